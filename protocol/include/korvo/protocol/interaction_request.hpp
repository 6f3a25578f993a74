/*
 * Models a prompt as a std::variant of eight structs, each describing its own JSON members, and
 * ties them to names through Describe<InteractionRequest>. In JSON a prompt is an object with one
 * key, the variant's name, whose value is the struct's content. Reading turns that name into an
 * index, emplaces the alternative at that index and fills it; writing goes from the held index
 * back to the name. Every alternative has an interaction_id, so a generic visitor can fetch it
 * from whichever prompt is held.
 */
#pragma once

// The prompts that wait for the user's decision on what an Android app asked for. The daemon
// announces one in the notification InteractionRequested, a client raises one with the request
// RequestInteraction, and the answer goes back in ResolveInteraction with the prompt's id.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/payload_enum.hpp"

namespace korvo::protocol {

namespace interaction {
// The same text as Describe<InteractionRequest>::name further down; the two literals are separate
// and have to be kept equal by hand.
inline constexpr std::string_view variant_enum_name = "InteractionRequest";

struct ClipboardReadPrompt {
  // Must come as a JSON number: a quoted "7" is an invalid type. The initial 0 is not a marker for
  // a missing id, since the member is required and a 0 that was sent reads as 0.
  std::uint64_t interaction_id = 0;
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClipboardReadPrompt, required("interaction_id", &T::interaction_id),
                        required("package_name", &T::package_name));
};
struct PermissionPrompt {
  std::uint64_t interaction_id = 0;
  std::string package_name;
  std::string permission_name;
  KORVO_VARIANT_MEMBERS(PermissionPrompt, required("interaction_id", &T::interaction_id),
                        required("package_name", &T::package_name), required("permission_name", &T::permission_name));
};
// The app asks that the role go to target_package_name.
struct RolePrompt {
  std::uint64_t interaction_id = 0;
  std::string package_name;
  std::string role_name;
  std::string target_package_name;
  KORVO_VARIANT_MEMBERS(RolePrompt, required("interaction_id", &T::interaction_id),
                        required("package_name", &T::package_name), required("role_name", &T::role_name),
                        required("target_package_name", &T::target_package_name));
};
struct PackageUninstallPrompt {
  std::uint64_t interaction_id = 0;
  std::string package_name;
  // Has the same type as package_name, so in the array form only position tells them apart: the
  // second element is package_name and the third is this one.
  std::string target_package_name;
  KORVO_VARIANT_MEMBERS(PackageUninstallPrompt, required("interaction_id", &T::interaction_id),
                        required("package_name", &T::package_name),
                        required("target_package_name", &T::target_package_name));
};
// The one prompt without a package_name, so a visitor that reads package_name from every
// alternative does not compile.
struct OpenUrlConfirm {
  std::uint64_t interaction_id = 0;
  std::string url;
  KORVO_VARIANT_MEMBERS(OpenUrlConfirm, required("interaction_id", &T::interaction_id), required("url", &T::url));
};
// Which of the candidates, in the order offered, takes the app's intent.
struct IntentChooser {
  std::uint64_t interaction_id = 0;
  std::string package_name;
  // Empty when the member is absent or null; an empty string that was sent stays a present, empty
  // label. content_label reads the same way.
  std::optional<std::string> requester_label;
  IntentChooserFamily family = IntentChooserFamily::WebUrl;
  std::optional<std::string> content_label;
  // Required, but an empty list satisfies it. If one candidate is malformed, reading the whole
  // prompt fails instead of dropping that entry.
  std::vector<InteractionChooserCandidate> candidates;
  KORVO_VARIANT_MEMBERS(IntentChooser, required("interaction_id", &T::interaction_id),
                        required("package_name", &T::package_name), optional("requester_label", &T::requester_label),
                        required("family", &T::family), optional("content_label", &T::content_label),
                        required("candidates", &T::candidates));
};
// Has the same members as ClipboardReadPrompt and StubShare, so the variant's name is all that
// distinguishes the three in JSON.
struct StubFilePicker {
  std::uint64_t interaction_id = 0;
  std::string package_name;
  KORVO_VARIANT_MEMBERS(StubFilePicker, required("interaction_id", &T::interaction_id),
                        required("package_name", &T::package_name));
};
struct StubShare {
  std::uint64_t interaction_id = 0;
  std::string package_name;
  KORVO_VARIANT_MEMBERS(StubShare, required("interaction_id", &T::interaction_id),
                        required("package_name", &T::package_name));
};
}  // namespace interaction

using InteractionRequest =
    std::variant<interaction::ClipboardReadPrompt, interaction::PermissionPrompt, interaction::RolePrompt,
                 interaction::PackageUninstallPrompt, interaction::OpenUrlConfirm, interaction::IntentChooser,
                 interaction::StubFilePicker, interaction::StubShare>;

template <>
struct Describe<InteractionRequest> {
  static constexpr std::string_view name = "InteractionRequest";
  // Must list the names in the order of the std::variant's alternatives, since both directions go
  // by index: an OpenUrlConfirm has index 4, so it is written under variants[4]. The codec's
  // static_assert compares only the two counts, not the order. Insert a new prompt at the same
  // place in both lists. A bare name is refused for each of these, because a variant with members
  // needs the object form.
  static constexpr std::array variants = {
      variant("ClipboardReadPrompt"), variant("PermissionPrompt"), variant("RolePrompt"),
      variant("PackageUninstallPrompt"), variant("OpenUrlConfirm"), variant("IntentChooser"),
      variant("StubFilePicker"), variant("StubShare")};
};

}  // namespace korvo::protocol

// The types whose readers and writers interaction_request.cpp compiles.
#define KORVO_PROTOCOL_INTERACTION_REQUEST_TYPES(X) \
  X(korvo::protocol::interaction::ClipboardReadPrompt)    \
  X(korvo::protocol::interaction::PermissionPrompt)       \
  X(korvo::protocol::interaction::RolePrompt)             \
  X(korvo::protocol::interaction::PackageUninstallPrompt) \
  X(korvo::protocol::interaction::OpenUrlConfirm)         \
  X(korvo::protocol::interaction::IntentChooser)          \
  X(korvo::protocol::interaction::StubFilePicker)         \
  X(korvo::protocol::interaction::StubShare)              \
  X(korvo::protocol::InteractionRequest)
// The structs are listed along with the variant because its reader and writer call each
// alternative's own. The candidate list inside IntentChooser is declared by the type list in
// interaction.hpp, so it does not appear here.
KORVO_PROTOCOL_INTERACTION_REQUEST_TYPES(KORVO_JSON_EXTERN_TYPE)
