#pragma once

#include <string_view>

#include "base/process_env.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// The directories a fresh session writes into, and no socket or pid file of an earlier session
// left in its runtime directories. The runtime directories (the bundle's "run" and the control
// socket's directory) are also made private to the user: a symbolic link, a non-directory or a
// foreign owner is refused, and group and other bits are taken away.
Status runner_prepare_session_dirs(const manifest::LaunchManifest& manifest, const ProcessEnv& env);

// Removes the entries of `dir` whose names end in ".sock", ".seqpacket" or ".pid" (not
// recursing, never following a link), unless one of those sockets is live: something accepts a
// connection on it, or its queue is still full after a second. Then nothing is removed and the
// error names it ("another session's daemon is listening on {path}"). A termination request
// ends the look (kind Interrupted). A directory that cannot be listed, or an entry that cannot
// be removed, is passed over without a word.
Status runtime_dir_remove_stale_endpoints(std::string_view dir);

}  // namespace korvo::runner
