#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::runner {

// The process arguments, the program name at index 0. Every option test scans the whole list.
using ArgList = std::vector<std::string>;

// A flag is present when any argument equals its name exactly; no prefixes, no "name=value", no
// grouping, no "--" terminator.
bool runner_arg_present(const ArgList& args, std::string_view name);

// The argument after the first one equal to `name`; absent when that first one is the last
// argument (a later occurrence is not consulted). Taken unchanged, even when it starts with "--".
std::optional<std::string> runner_arg_value(const ArgList& args, std::string_view name);

inline bool runner_arg_stop(const ArgList& a) { return runner_arg_present(a, "--stop"); }
inline bool runner_arg_ensure_extensions(const ArgList& a) { return runner_arg_present(a, "--ensure-extensions"); }
inline bool runner_arg_desktop(const ArgList& a) { return runner_arg_present(a, "--desktop"); }
inline bool runner_arg_mobile(const ArgList& a) { return runner_arg_present(a, "--mobile"); }
inline bool runner_arg_deck(const ArgList& a) { return runner_arg_present(a, "--deck"); }
inline bool runner_arg_windowed(const ArgList& a) { return runner_arg_present(a, "--windowed"); }
inline bool runner_arg_headless(const ArgList& a) { return runner_arg_present(a, "--headless"); }
inline bool runner_arg_no_app(const ArgList& a) { return runner_arg_present(a, "--no-app"); }

// The launch choices of runner mode, read where the start-up needs them.
struct RunOptions {
  bool desktop = false;
  bool mobile = false;
  bool deck = false;
  bool no_app = false;
  bool headless = false;  // the headless choice handed to every target launch
  std::optional<std::string> graphics_backend;
  std::optional<std::string> launch_package;
};

}  // namespace korvo::runner
