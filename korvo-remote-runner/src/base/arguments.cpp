#include "base/arguments.hpp"

#include <algorithm>

namespace korvo::runner {

bool runner_arg_present(const ArgList& args, std::string_view name) {
  return std::find(args.begin(), args.end(), name) != args.end();
}

std::optional<std::string> runner_arg_value(const ArgList& args, std::string_view name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

}  // namespace korvo::runner
