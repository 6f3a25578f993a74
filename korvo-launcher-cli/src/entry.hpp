#pragma once

#include <string_view>

namespace korvo::cli {

enum class Personality { CommandLine, Getprop, Logcat };

// By the last component of the executable's path alone, compared whole and byte for byte.
Personality personality_for_executable(std::string_view path);

// The whole life of one korvo process; ends it with 0 (success), 1 (an error, printed once as
// "korvo: {}") or 101 (a fatal internal error).
[[noreturn]] void run_cli(int argc, char** argv);

}  // namespace korvo::cli
