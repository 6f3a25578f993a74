#pragma once

#include <string>
#include <vector>

#include "base/arguments.hpp"
#include "base/process_env.hpp"
#include "flatpak/sandbox.hpp"
#include "korvo/manifest/flatpak_entry.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

using manifest::FlatpakMode;

inline constexpr std::string_view kFlatpakLauncherUsage = "usage: korvo-flatpak [stop|launch <package>]";
inline constexpr std::string_view kFlatpakUninstallUsage = "usage: korvo-flatpak uninstall [--delete-data]";

// The deployment's own runner on the host.
std::string flatpak_host_engine_path(const FlatpakInstance& instance);

// The flatpak-spawn command line that runs the host engine for the command words; the log
// settings are copied from `env` (korvo-flatpak's environment). Wrong words: the usage error.
Result<std::vector<std::string>> flatpak_launcher_command_line(FlatpakMode mode, const FlatpakInstance& instance,
                                                               const ArgList& words, const ProcessEnv& env);

// Runs that command with korvo-flatpak's standard streams; gives the host engine's wait status.
Result<int> flatpak_launcher_command(FlatpakMode mode, const FlatpakInstance& instance, const ArgList& words,
                                     const ProcessEnv& env);

// The two host commands of an uninstall: the launcher clean-up, then flatpak's own uninstall.
Result<std::vector<std::vector<std::string>>> flatpak_uninstall_command_lines(const FlatpakInstance& instance,
                                                                              const ArgList& words);

// The clean-up must succeed before the application is uninstalled; gives flatpak's wait status.
Result<int> flatpak_uninstall(const FlatpakInstance& instance, const ArgList& words, const ProcessEnv& env);

}  // namespace korvo::runner
