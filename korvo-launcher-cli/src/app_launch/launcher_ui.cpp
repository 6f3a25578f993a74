/*
 * Turns this process into the launcher UI of the staged bundle. The stack is brought up first,
 * then the program and its desktop file hint are chosen from the manifest, and finally execve
 * replaces the process with the manifest's environment laid over the inherited one. Control comes
 * back only with an error.
 */
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "app_launch/app_commands.hpp"
#include "stdout_writer.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::cli {
namespace {

// stat follows symbolic links, so a link to a regular file counts; a path that cannot be examined
// counts as absent.
bool regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Replaces this process; returns only when that failed.
Error exec_program(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
  // The program is looked up on the PATH it will run with, taken from env and not from this
  // process. The view points into env, which must stay unchanged until the lookup is done.
  std::optional<std::string_view> path_list;
  for (const std::string& entry : env) {
    if (entry.starts_with("PATH=")) path_list = std::string_view(entry).substr(5);
  }
  auto resolved = find_program(program, path_list);
  if (!resolved) {
    return Error(resolved.error().kind, fmt::format("failed to exec {}: {}", program, resolved.error().text));
  }
  // execve takes arrays of pointers ended by a null. They point into program, args and env, which
  // therefore have to outlive the call. argv[0] keeps the name as given, while the resolved path
  // is what gets executed.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // This client ignores SIGPIPE; the program it becomes must not inherit that.
  ::signal(SIGPIPE, SIG_DFL);
  flush_stdout();  // the buffer does not survive the exec
  ::execve(resolved->c_str(), argv.data(), envp.data());
  // Saved at once, since the calls after it may change errno.
  int err = errno;
  ::signal(SIGPIPE, SIG_IGN);
  return Error(Error::kind_from_errno(err), fmt::format("failed to exec {}: {}", program, Error::errno_text(err)));
}

}  // namespace

std::string launcher_ui_program(const StagedBundle& bundle) {
  if (bundle.manifest.launcher_ui_binary) return *bundle.manifest.launcher_ui_binary;
  if (bundle.manifest.mobile_ui_binary) return *bundle.manifest.mobile_ui_binary;
  return bundle.root + "/bin/korvo-launcher-mobile-ui";
}

std::optional<std::string> launcher_ui_desktop_hint(const manifest::EnvList& env,
                                                    std::optional<std::string_view> app_id) {
  if (env.empty()) return std::nullopt;
  const manifest::EnvEntry* apps = manifest::env_list_first(env, "KORVO_UT_APPLICATIONS_DIR");
  if (apps != nullptr && !apps->value.empty()) {
    std::vector<std::string> candidates = {path_join(apps->value, "korvo-launcher.desktop")};
    if (app_id && !app_id->empty()) {
      // Only an entry directly inside the applications directory: an APP_ID with a slash or an
      // absolute path never names a file elsewhere.
      std::string own = path_join(apps->value, fmt::format("{}.desktop", *app_id));
      auto parent = path_parent(own);
      // With an APP_ID of org/x the parent is the org subdirectory, not the applications
      // directory, so the candidate is dropped.
      if (parent && path_equal(*parent, apps->value)) candidates.push_back(std::move(own));
    }
    // The order matters: korvo-launcher.desktop wins even when the APP_ID entry exists too.
    for (const std::string& candidate : candidates) {
      if (regular_file(candidate)) return utf8_lossy(candidate);
    }
  }
  // Unlike the candidates above, this value is passed on without checking that the file exists.
  const manifest::EnvEntry* hint = manifest::env_list_first(env, "KORVO_WINDOW_DESKTOP_FILE_HINT");
  if (hint != nullptr && !hint->value.empty()) return hint->value;
  return std::nullopt;
}

Status run_launcher_ui_command() {
  auto bundle = staged_bundle_env();
  if (auto started = start_staged_stack(bundle); !started) return std::unexpected(std::move(started.error()));
  if (!bundle) return fail("launcher-ui requires a staged bundle (launch.manifest next to this binary)");

  std::string program = launcher_ui_program(*bundle);
  std::optional<std::string> app_id;
  // An APP_ID that is not valid UTF-8 is treated as unset.
  if (const char* value = ::getenv("APP_ID"); value != nullptr && utf8_valid(value)) app_id = value;
  std::vector<std::string> args;
  if (auto hint = launcher_ui_desktop_hint(bundle->manifest.env, app_id)) {
    args.push_back("--desktop_file_hint=" + *hint);
  }
  return std::unexpected(exec_program(program, args, environment_with(bundle->manifest.env)));
}

}  // namespace korvo::cli
