/*
 * Reads the contract's Markdown tables line by line into a Contract. The section headings decide
 * whether a table holds properties or callbacks, the first row of a table names its columns, and
 * later rows are looked up by those names. The small helpers split a row into cells, pull names
 * out of backticks and turn an arguments cell into sample values.
 */
#include "contract.hpp"

#include <fstream>
#include <regex>
#include <sstream>

namespace korvo::launcher::testing {

namespace {

// Strips blanks alone, not tabs; a text of nothing but blanks becomes empty.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Starts after the opening bar and emits a cell at each later bar, so "| a | b |" gives "a" and
// "b", and text after the last bar is dropped.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      out.push_back(trim(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return out;
}

// Matches lower-case identifiers alone, so a quoted default or a capitalised type in backticks is
// passed over.
std::vector<std::string> backticked(const std::string& text) {
  std::vector<std::string> names;
  static const std::regex name("`([a-z_][a-z0-9_]*)`");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// The arguments cell: one sample per argument, split at the commas outside parentheses.
QVariantList sample_arguments(const std::string& text) {
  QVariantList samples;
  if (text == "none") return samples;
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string part = trim(parts[i]);
    // Samples vary with the position, so swapped arguments of one kind can be told apart: "bool,
    // int, bool" gives true, 4, true.
    if (part.starts_with("bool"))
      samples.push_back(i % 2 == 0);
    else if (part.starts_with("int") || part.starts_with("row"))
      samples.push_back(int(i) + 3);
    else
      samples.push_back(QString::fromStdString("text " + std::to_string(i)));
  }
  return samples;
}

}  // namespace

std::string contract_path() { return std::string(KORVO_SOURCE_DIR) + "/korvo-launcher-apps-ui/CONTRACT.md"; }

std::optional<Contract> read_contract() {
  std::ifstream file(contract_path());
  if (!file) return std::nullopt;
  Contract contract;
  std::vector<std::string> header;
  bool properties = false, callbacks = false;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("## 1.")) properties = true, callbacks = false;
    if (line.starts_with("## 2.")) properties = false, callbacks = true;
    if (line.starts_with("## 3.")) properties = callbacks = false;
    // A line outside a table forgets the header, so the next table's first row is read as its
    // header.
    if (!line.starts_with("|")) {
      header.clear();
      continue;
    }
    const auto row = cells(line);
    if (header.empty()) {
      header = row;
      continue;
    }
    if (row.empty() || row[0].starts_with("---")) continue;
    // Finds a cell by column name; empty when the table lacks the column or the row is too short.
    // Columns may thus be reordered, but not renamed.
    const auto column = [&](const std::string& name) -> std::optional<std::string> {
      for (std::size_t i = 0; i < header.size() && i < row.size(); ++i)
        if (header[i] == name) return row[i];
      return std::nullopt;
    };
    if (properties && header[0] == "property") {
      // The graphics switch has the audio switch's eight names with graphics_ for audio_.
      std::vector<std::string> names = backticked(row[0]);
      // Cutting five characters takes off "audio" and keeps the underscore that follows.
      if (!names.empty() && names[0].starts_with("audio_diagnostics_")) names.push_back("graphics" + names[0].substr(5));
      // Names from tables without a default column are recorded here too, but get no entry in
      // properties.
      for (const auto& name : names) contract.root_names.insert(name);
      if (auto initial = column("default"))
        for (const auto& name : names) contract.properties.push_back({name, *column("type"), *initial});
    }
    if (callbacks && header[0] == "callback") {
      const auto names = backticked(row[0]);
      if (names.empty()) continue;
      ContractCallback callback{names[0], sample_arguments(*column("arguments")), {}, {}, false};
      const std::string handler_cell = *column("handler");
      for (const auto& name : backticked(handler_cell))
        if (name.starts_with("ui_cb_")) {
          callback.handler = name;
          break;
        }
      callback.weak_only = handler_cell.find("only a weak handle") != std::string::npos;
      const std::string order = *column("wiring order");
      // stoi stops at the first non-digit, so a note may follow the number; a cell that starts
      // with anything else leaves the order unset.
      if (!order.empty() && std::isdigit(static_cast<unsigned char>(order[0]))) callback.wiring_order = std::stoi(order);
      contract.callbacks.push_back(std::move(callback));
    }
  }
  return contract;
}

}  // namespace korvo::launcher::testing
