#pragma once

#include <string>

#include "base/arguments.hpp"
#include "base/process_env.hpp"
#include "flatpak/sandbox.hpp"
#include "korvo/manifest/flatpak_entry.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// The packaged entry file: a FlatpakEntry of schema 1 with a valid app id.
Result<manifest::FlatpakEntry> flatpak_read_entry_file(const std::string& path);

// korvo-flatpak: proves the sandbox is the pinned, complete deployment of the packaged app, then
// runs the one host command the words ask for. Gives that command's wait status.
Result<int> flatpak_main(const ArgList& args, const ProcessEnv& env, const FlatpakSandboxPaths& paths = {});

}  // namespace korvo::runner
