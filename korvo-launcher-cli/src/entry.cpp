#include "entry.hpp"

#include <fmt/format.h>

#include "execute/execute.hpp"
#include "getprop.hpp"
#include "korvo/error_tracking/program.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"
#include "logcat.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

Status run_personality(int argc, char** argv) {
  auto exe = current_executable_path();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
    if (!utf8_valid(args.back())) {
      return fail(fmt::format("argument is not valid unicode: {}", utf8_lossy(args.back())));
    }
  }
  if (!exe) return fail(fmt::format("failed to resolve current executable: {}", exe.error().text));
  switch (personality_for_executable(*exe)) {
    case Personality::Logcat: return run_logcat(args);
    case Personality::Getprop: return run_getprop(args);
    case Personality::CommandLine: break;
  }
  return execute_command(std::move(args));
}

}  // namespace

Personality personality_for_executable(std::string_view path) {
  auto name = path_file_name(path);
  if (name == "logcat") return Personality::Logcat;
  if (name == "getprop") return Personality::Getprop;
  return Personality::CommandLine;
}

void run_cli(int argc, char** argv) {
  // Neither end waits for crash reporting: a command's own end is not held up by a slow service.
  run_program({"korvo", "launcher-cli", {.on_success = false, .on_error = false}}, [&] {
    auto outcome = run_personality(argc, argv);
    // What is buffered is printed before the end or the error line, and its failure decides.
    flush_stdout();
    return outcome;
  });
}

}  // namespace korvo::cli
