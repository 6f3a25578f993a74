#include "execute/controls.hpp"

#include <fmt/format.h>

#include <iterator>

#include "korvo/protocol/finite_numbers.hpp"
#include "korvo/support/file.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;

std::string profile_line(const p::InputProfile& profile) {
  return fmt::format("{} revision={} {}\n", profile.id.value.to_string(), profile.revision, shown(profile.name));
}

// The document as the file and `show` hold it. A float JSON cannot carry would be written as null
// and refused when read back, so such a profile is not written at all.
Result<std::string> profile_document(const p::InputProfile& profile) {
  if (auto bad = p::first_non_finite_number(profile)) {
    return fail(ErrorKind::InvalidData, fmt::format("input profile {} cannot be written as JSON: {} is {}",
                                                    profile.id.value.to_string(), bad->path, bad->value));
  }
  return p::input_profile_to_pretty_json(profile) + "\n";
}

Result<p::InputProfile> found_profile(const DaemonEndpoint& daemon, const p::Uuid& id) {
  auto profile = request_input_profile(daemon, id);
  if (!profile) return std::unexpected(std::move(profile.error()));
  if (!*profile) return fail(fmt::format("input profile {} was not found", id.to_string()));
  return std::move(**profile);
}

// The answers to create, save and import: a document, and nothing else.
Status print_returned_profile(const DaemonEndpoint& daemon, p::AdminRequestPayload payload) {
  auto reply = request_any(daemon, std::move(payload));
  if (!reply) return std::unexpected(std::move(reply.error()));
  const auto* profile = reply->get_if<response::InputProfile>();
  if (profile == nullptr || !profile->value) return std::unexpected(unexpected_payload_error(*reply));
  write_stdout_lines(profile_line(*profile->value));
  return {};
}

Status print_assignments(const DaemonEndpoint& daemon, p::AdminRequestPayload payload) {
  auto table = request_value<response::InputProfileAssignments>(daemon, std::move(payload));
  if (!table) return std::unexpected(std::move(table.error()));
  std::string out;
  for (const auto& [package, id] : table->packages) {
    fmt::format_to(std::back_inserter(out), "{} {}\n", shown(package), id.value.to_string());
  }
  if (!out.empty()) write_stdout_lines(out);
  return {};
}

}  // namespace

Status run_command(const command::ControlsList&, const DaemonEndpoint& daemon) {
  auto profiles = request_value<response::InputProfiles>(daemon, request::ListInputProfiles{});
  if (!profiles) return std::unexpected(std::move(profiles.error()));
  std::string out;
  for (const auto& profile : *profiles) out += profile_line(profile);
  if (!out.empty()) write_stdout_lines(out);
  return {};
}

Status run_command(const command::ControlsShow& c, const DaemonEndpoint& daemon) {
  auto profile = found_profile(daemon, c.profile_id);
  if (!profile) return std::unexpected(std::move(profile.error()));
  auto document = profile_document(*profile);
  if (!document) return std::unexpected(std::move(document.error()));
  write_stdout_lines(*document);
  return {};
}

Status run_command(const command::ControlsCreate& c, const DaemonEndpoint& daemon) {
  return print_returned_profile(daemon, request::CreateInputProfileFromTemplate{c.template_, c.name});
}

Status run_command(const command::ControlsSave& c, const DaemonEndpoint& daemon) {
  auto profile = read_record_file<p::InputProfile>(c.json_path);
  if (!profile) return std::unexpected(std::move(profile.error()));
  return print_returned_profile(daemon, request::SaveInputProfile{std::move(*profile)});
}

Status run_command(const command::ControlsImport& c, const DaemonEndpoint& daemon) {
  auto profile = read_record_file<p::InputProfile>(c.json_path);
  if (!profile) return std::unexpected(std::move(profile.error()));
  return print_returned_profile(daemon, request::ImportInputProfile{std::move(*profile)});
}

Status run_command(const command::ControlsExport& c, const DaemonEndpoint& daemon) {
  auto profile = found_profile(daemon, c.profile_id);
  if (!profile) return std::unexpected(std::move(profile.error()));
  auto document = profile_document(*profile);
  if (!document) return std::unexpected(std::move(document.error()));
  if (auto written = write_output_file(c.json_path, *document); !written) {
    end_if_stdout_reader_gone(c.json_path, written.error());
    return fail(write_failure_text(c.json_path, written.error().text));
  }
  print("exported {} to {}\n", profile->id.value.to_string(), shown(c.json_path));
  return {};
}

Status run_command(const command::ControlsValidate& c, const DaemonEndpoint& daemon) {
  auto profile = read_record_file<p::InputProfile>(c.json_path);
  if (!profile) return std::unexpected(std::move(profile.error()));
  auto reply = request_any(daemon, request::ValidateInputProfile{std::move(*profile)});
  if (!reply) return std::unexpected(std::move(reply.error()));
  const auto* validation = reply->get_if<response::InputProfileValidation>();
  if (validation != nullptr && validation->valid && !validation->error) {
    write_stdout_lines("valid\n");
    return {};
  }
  if (validation != nullptr && !validation->valid && validation->error) {
    return fail(fmt::format("invalid input profile: {}", *validation->error));
  }
  return std::unexpected(unexpected_payload_error(*reply));
}

Status run_command(const command::ControlsDelete& c, const DaemonEndpoint& daemon) {
  return request_ack(daemon, request::DeleteInputProfile{c.profile_id});
}

Status run_command(const command::ControlsAssignments&, const DaemonEndpoint& daemon) {
  return print_assignments(daemon, request::GetInputProfileAssignments{});
}

Status run_command(const command::ControlsAssign& c, const DaemonEndpoint& daemon) {
  return print_assignments(daemon, request::AssignInputProfile{c.package_name, c.profile_id});
}

Status run_command(const command::ControlsClear& c, const DaemonEndpoint& daemon) {
  return print_assignments(daemon, request::ClearAppInputProfile{c.package_name});
}

Status run_command(const command::ControlsEdit& c, const DaemonEndpoint& daemon) {
  return request_ack(daemon, request::OpenAppControlsEditor{c.package_name, std::nullopt});
}

}  // namespace korvo::cli
