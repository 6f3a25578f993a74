#pragma once

// The small readers the grammar builds its commands from: each reads one value into a member.

#include <string_view>
#include <utility>

#include "args.hpp"
#include "command.hpp"

namespace korvo::cli {

// Reads the command's values in order, then the end check.
template <class Command, class... Readers>
Parsed<CliCommand> read_command(ArgCursor& args, Readers... readers) {
  Command command{};
  std::string error;
  bool ok = (... && [&] {
    auto st = readers(args, command);
    if (!st) error = std::move(st.error());
    return st.has_value();
  }());
  if (!ok) return parse_error(std::move(error));
  if (auto end = args.expect_end(); !end) return std::unexpected(std::move(end.error()));
  return CliCommand(std::move(command));
}

template <auto Member>
auto text_value(std::string_view name) {
  return [name](ArgCursor& args, auto& command) -> Parsed<void> {
    auto value = args.require_value(name);
    if (!value) return std::unexpected(std::move(value.error()));
    command.*Member = std::move(*value);
    return {};
  };
}

}  // namespace korvo::cli
