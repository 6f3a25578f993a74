#pragma once

// Every member of every object in a compact document given twice in a row, for the tests that
// walk whole messages: a record must refuse the repeat at any depth.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::protocol::repeated_keys {

// The error text of reading a document, or none when it was accepted.
using Reader = std::function<std::optional<std::string>(std::string_view)>;

// What went wrong, one line per repeat, or nothing. A repeated member must fail with
// "duplicate field `key`" placed no earlier than the repeated key; the one member of an
// externally tagged wrapper (a key starting with a capital) must fail somehow; the package map
// (under "packages") keeps the later value.
std::vector<std::string> faults(std::string_view document, const Reader& read);

}  // namespace korvo::protocol::repeated_keys
