#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "app_launch/app_commands.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/transport/daemon_client.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
using PackageGraph = std::set<std::string>;  // byte order

std::string graph_text(const PackageGraph& graph) {
  std::string out = "{";
  for (const std::string& name : graph) {
    if (out.size() > 1) out += ", ";
    out += fmt::format("\"{}\"", name);
  }
  return out + "}";
}

// One request whose reply must be `Expected`; anything else fails with `what` and its text form.
template <class Expected>
Result<Expected> request(const std::string& admin_socket, p::AdminRequestPayload payload, std::string_view what) {
  auto reply = transport::send_admin_request(admin_socket, std::move(payload));
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto* expected = reply->get_if<Expected>();
  if (expected == nullptr) {
    return fail(ErrorKind::InvalidData, fmt::format("unexpected {} payload: {}", what, p::text_form(*reply)));
  }
  return std::move(*expected);
}

Status install_primary(const std::string& admin_socket, const manifest::CapsulePolicy& capsule) {
  auto installed =
      request<p::response::InstalledApp>(admin_socket, p::request::InstallApp{capsule.esb_path}, "install");
  if (!installed) return std::unexpected(std::move(installed.error()));
  if (installed->value.package_name != capsule.primary_package) {
    return fail(fmt::format("Capsule ESB installed primary {}, expected {}", installed->value.package_name,
                            capsule.primary_package));
  }
  return {};
}

Status check_package_graph(const std::string& admin_socket, const manifest::CapsulePolicy& capsule) {
  auto apps = request<p::response::InstalledApps>(admin_socket, p::request::ListInstalledApps{}, "installed-apps");
  if (!apps) return std::unexpected(std::move(apps.error()));
  PackageGraph expected(capsule.component_packages.begin(), capsule.component_packages.end());
  expected.insert(capsule.extension_package_names.begin(), capsule.extension_package_names.end());
  PackageGraph found;
  for (const p::AppSummary& app : apps->value) found.insert(app.package_name);
  if (found != expected) {
    return fail(fmt::format("Capsule state contains an unexpected package graph: expected {}, found {}",
                            graph_text(expected), graph_text(found)));
  }
  return {};
}

Status install_input_profile(const std::string& admin_socket, const manifest::CapsulePolicy& capsule,
                             const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return fail(bytes.error().kind, fmt::format("read input profile {}: {}", path, bytes.error().text));
  auto profile = p::input_profile_from_json_slice(*bytes);
  if (!profile) {
    return fail(ErrorKind::InvalidData, fmt::format("parse input profile {}: {}", path, profile.error().text()));
  }
  p::Uuid id = profile->id.value;
  auto saved = request<p::response::InputProfile>(admin_socket, p::request::SaveInputProfile{std::move(*profile)},
                                                  "input-profile save");
  if (!saved) return std::unexpected(std::move(saved.error()));
  if (!saved->value) {
    return fail(ErrorKind::InvalidData,
                fmt::format("unexpected input-profile save payload: {}",
                            p::text_form(p::AdminResponsePayload(std::move(*saved)))));
  }
  auto assigned = request<p::response::InputProfileAssignments>(
      admin_socket, p::request::AssignInputProfile{capsule.primary_package, id}, "input-profile assignment");
  if (!assigned) return std::unexpected(std::move(assigned.error()));
  return {};
}

// In pieces: an ESB can be far larger than is worth holding in memory.
Result<Sha256::Digest> file_sha256(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  Sha256 digest;
  std::vector<char> buffer(1 << 16);
  while (true) {
    ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (n == 0) return digest.finish();
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

}  // namespace

Status verify_managed_capsule_input(const std::string& path, std::string_view expected) {
  auto digest = file_sha256(path);
  if (!digest) {
    return fail(digest.error().kind, fmt::format("read managed Capsule input {}: {}", path, digest.error().text));
  }
  if (Sha256::hex(*digest) != expected) {
    return fail(ErrorKind::InvalidData, fmt::format("managed Capsule input SHA-256 mismatch: {}", path));
  }
  return {};
}

Status app_entry(const std::optional<StagedBundle>& bundle, bool headless, const AppSurroundings& surroundings) {
  if (!bundle) return fail("app entry requires a staged Capsule launch.manifest");
  if (!bundle->manifest.capsule) return fail("app entry requires Capsule policy");
  const manifest::CapsulePolicy& capsule = *bundle->manifest.capsule;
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

  auto flag = surroundings.termination_flag();
  if (!flag) return std::unexpected(std::move(flag.error()));
  auto launched = request<p::response::LaunchedRuntime>(
      *admin_socket,
      p::request::LaunchApp{
          .package_name = capsule.primary_package, .activity_name = capsule.entry_activity, .headless = headless},
      "launch");
  if (!launched) return std::unexpected(std::move(launched.error()));
  return wait_for_app_session({.admin_socket = *admin_socket,
                               .package_name = std::nullopt,
                               .display_session_id = launched->value.display_session_id,
                               .poll_interval = std::chrono::milliseconds(100),
                               .termination = *flag},
                              surroundings.clock);
}

Status run_app_entry_command(bool headless) { return app_entry(staged_bundle_env(), headless, {}); }

}  // namespace korvo::cli
