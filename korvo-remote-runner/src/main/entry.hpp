#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/arguments.hpp"
#include "base/process_env.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// The program's personalities. The Flatpak ones are filled in by the Flatpak module; runner
// mode is the start-up of a session from a launch manifest.
struct Personalities {
  // Removes the generated Flatpak launchers; gives how many.
  std::function<Result<std::size_t>(std::string_view flatpak_id, std::string_view host_data_home)> flatpak_cleanup;
  // The korvo-flatpak personality with its arguments; gives the host engine's wait status.
  std::function<Result<int>(const ArgList& args)> flatpak_main;
  std::function<Status(const ArgList& args, bool stop, const std::string& manifest_path)> runner_mode;
};

Personalities default_personalities(const ProcessEnv& env);

// Picks the personality from the arguments and runs it.
Status runner_run(const ArgList& args, const Personalities& personalities);

// The whole life of the runner process (run_program): it ends with 0, or 1 after its error line.
[[noreturn]] void runner_main(int argc, char** argv);

}  // namespace korvo::runner
