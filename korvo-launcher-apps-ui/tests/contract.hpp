#pragma once

// The launcher's UI contract (CONTRACT.md beside the launcher's sources) read as a test fixture: its root
// properties with their types and defaults, and its callbacks with their arguments, handlers
// and wiring order. A name the launcher spells otherwise fails against it.

#include <QVariantList>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvo::launcher::testing {

struct ContractProperty {
  std::string name;
  std::string type;     // "bool", "int", "string", "model of …"
  std::string initial;  // as the table gives it: "true", "0", "\"auto\"", "empty", "\"\""
};

struct ContractCallback {
  std::string name;
  QVariantList arguments;  // one sample value per argument, of its kind
  std::optional<std::string> handler;
  std::optional<int> wiring_order;
  bool weak_only = false;
};

struct Contract {
  std::vector<ContractProperty> properties;  // the tables with a default column
  std::set<std::string> root_names;          // every name the property tables declare
  std::vector<ContractCallback> callbacks;
};

// The contract in the source tree the tests were built from.
std::string contract_path();

// Empty when that file cannot be read: the callers fail, naming contract_path().
std::optional<Contract> read_contract();

}  // namespace korvo::launcher::testing
