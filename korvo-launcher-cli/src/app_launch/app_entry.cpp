/*
 * Runs the Capsule product of a staged bundle in the foreground. The inputs named by the
 * manifest's Capsule policy are hashed first, then the stack is started, and the admin socket it
 * yields carries the requests that follow: install the primary app, compare the installed packages
 * with the policy, save and assign an input profile if there is one, launch. Each step returns its
 * error at once, so a later step can rely on the earlier ones. The last step hands the launched
 * display session to the session wait, whose result becomes the command's result.
 */
#include <set>

#include <fmt/format.h>

#include "app_launch/app_commands.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/transport/frame.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
using PackageGraph = std::set<std::string>;  // byte order

// Quotes each name, so an empty graph gives {} and two packages give {"a", "b"}. A length above 1
// means that a name already follows the opening brace, so a separator is due.
std::string graph_text(const PackageGraph& graph) {
  std::string out = "{";
  for (const std::string& name : graph) {
    if (out.size() > 1) out += ", ";
    out += fmt::format("\"{}\"", name);
  }
  return out + "}";
}

// The daemon reports which package the ESB contained. A name other than the policy's
// primary_package is an error, because the later profile assignment and launch both address that
// name.
Status install_primary(const std::string& admin_socket, const manifest::CapsulePolicy& capsule) {
  auto installed =
      request_expecting<p::response::InstalledApp>({admin_socket}, p::request::InstallApp{capsule.esb_path}, "install");
  if (!installed) return std::unexpected(std::move(installed.error()));
  if (installed->value.package_name() != capsule.primary_package) {
    return fail(fmt::format("Capsule ESB installed primary {}, expected {}", installed->value.package_name(),
                            capsule.primary_package));
  }
  return {};
}

// The comparison is exact in both directions: a missing package fails as surely as an extra one.
// It runs after install_primary, so the primary is expected to be in the daemon's answer by then.
Status check_package_graph(const std::string& admin_socket, const manifest::CapsulePolicy& capsule) {
  auto apps =
      request_expecting<p::response::InstalledApps>({admin_socket}, p::request::ListInstalledApps{}, "installed-apps");
  if (!apps) return std::unexpected(std::move(apps.error()));
  PackageGraph expected(capsule.component_packages.begin(), capsule.component_packages.end());
  // A name listed as both component and extension counts once in the set. The primary package is
  // not added here, so the policy's own lists have to contain it if the daemon reports it.
  expected.insert(capsule.extension_package_names.begin(), capsule.extension_package_names.end());
  PackageGraph found;
  for (const p::AppSummary& app : apps->value) found.insert(std::string(app.package_name()));
  if (found != expected) {
    return fail(fmt::format("Capsule state contains an unexpected package graph: expected {}, found {}",
                            graph_text(expected), graph_text(found)));
  }
  return {};
}

Status install_input_profile(const std::string& admin_socket, const manifest::CapsulePolicy& capsule,
                             const std::string& path) {
  // A FIFO or a device of the bundle's is refused unread, and a file longer than a frame to the
  // daemon can carry unread too.
  auto bytes = read_regular_file(path, transport::max_frame_length);
  if (!bytes) return fail(bytes.error().kind, fmt::format("read input profile {}: {}", path, bytes.error().text));
  auto profile = p::input_profile_from_json_slice(*bytes);
  if (!profile) {
    return fail(ErrorKind::InvalidData, fmt::format("parse input profile {}: {}", path, profile.error().text()));
  }
  // Copied out now, because the profile is moved into the save request below and the assignment
  // still needs its id.
  p::Uuid id = profile->id.value;
  auto saved = request_expecting<p::response::InputProfile>(
      {admin_socket}, p::request::SaveInputProfile{std::move(*profile)}, "input-profile save");
  if (!saved) return std::unexpected(std::move(saved.error()));
  // A save answered with no profile is no save.
  if (!saved->value) {
    return std::unexpected(unexpected_payload_error(p::AdminResponsePayload(std::move(*saved)), "input-profile save"));
  }
  auto assigned = request_expecting<p::response::InputProfileAssignments>(
      {admin_socket}, p::request::AssignInputProfile{capsule.primary_package, id}, "input-profile assignment");
  // Only the kind of the answer is checked; the returned assignments themselves are not compared.
  if (!assigned) return std::unexpected(std::move(assigned.error()));
  return {};
}

}  // namespace

Status verify_managed_capsule_input(const std::string& path, std::string_view expected) {
  auto digest = file_sha256_hex(path);
  if (!digest) {
    return fail(digest.error().kind, fmt::format("read managed Capsule input {}: {}", path, digest.error().text));
  }
  // An exact text comparison, so a digest written with uppercase letters in the manifest does not
  // match.
  if (*digest != expected) {
    return fail(ErrorKind::InvalidData, fmt::format("managed Capsule input SHA-256 mismatch: {}", path));
  }
  return {};
}

Status app_entry(const std::optional<StagedBundle>& bundle, bool headless, const AppSurroundings& surroundings) {
  if (!bundle) return fail("app entry requires a staged Capsule launch.manifest");
  if (!bundle->manifest.capsule) return fail("app entry requires Capsule policy");
  const manifest::CapsulePolicy& capsule = *bundle->manifest.capsule;
  // The digests are checked before the stack starts, so a mismatch returns with nothing started or
  // installed.
  if (auto ok = verify_managed_capsule_input(capsule.esb_path, capsule.esb_sha256); !ok) return ok;
  if (capsule.input_profile_path && capsule.input_profile_sha256) {
    auto ok = verify_managed_capsule_input(*capsule.input_profile_path, *capsule.input_profile_sha256);
    if (!ok) return ok;
  }

  auto admin_socket = start_staged_stack(bundle, surroundings.clock);
  if (!admin_socket) return std::unexpected(std::move(admin_socket.error()));
  if (auto ok = install_primary(*admin_socket, capsule); !ok) return ok;
  if (auto ok = check_package_graph(*admin_socket, capsule); !ok) return ok;
  if (capsule.input_profile_path) {
    if (auto ok = install_input_profile(*admin_socket, capsule, *capsule.input_profile_path); !ok) return ok;
  }

  // The handlers go in before the launch request. A signal that arrives while the launch is being
  // answered stays in the flag, and the wait then stops the new session instead of leaving it
  // running.
  auto flag = surroundings.termination_flag();
  if (!flag) return std::unexpected(std::move(flag.error()));
  auto launched = request_expecting<p::response::LaunchedRuntime>(
      {*admin_socket},
      p::request::LaunchApp{
          .package_name = capsule.primary_package, .activity_name = capsule.entry_activity, .headless = headless},
      "launch");
  if (!launched) return std::unexpected(std::move(launched.error()));
  // With no package name the wait follows the display session alone. At 100 ms between polls, the
  // eight failures in a row that end the wait span seven pauses, about 0.7 s plus the time the
  // requests take.
  return wait_for_app_session({.admin_socket = *admin_socket,
                               .package_name = std::nullopt,
                               .display_session_id = launched->value.display_session_id,
                               .poll_interval = std::chrono::milliseconds(100),
                               .termination = *flag},
                              surroundings.clock);
}

Status run_app_entry_command(bool headless) { return app_entry(staged_bundle_env(), headless, {}); }

}  // namespace korvo::cli
