#pragma once

// Records and enums of the engine's tests, its fuzz target and its benchmark, declared the way the
// protocol's own are. Where a real type shows what a test needs, the test uses it; these are the
// shapes no real type has (every width of member, a record nesting itself, a catch-all enum) and
// cut-down forms of real ones, each named as a sample so that no test text passes for a real one.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/status.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol::samples {

enum class InstallPhase { Validating, Installing, Done, Failed, Unknown };




// A record whose third member is defaulted and fourth required.
struct SampleSummary {
  std::string package_name;
  std::optional<std::string> label;
  std::optional<std::string> icon_path;
  std::uint32_t pid = 0;
};

// Every width and kind of member value, and the write rules.
struct Kitchen {
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  float f32 = 0;
  bool flag = false;
  std::string text;
  std::vector<std::uint8_t> bytes;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::optional<std::uint16_t> maybe;
  std::optional<std::string> omitted_when_absent;
  std::vector<std::string> omitted_when_empty;
  friend bool operator==(const Kitchen&, const Kitchen&) = default;
};

struct SampleAssignments {
  std::uint32_t schema_version = 0;
  std::uint64_t revision = 0;
  std::map<std::string, Uuid> packages;
};


// A payload enum: unit, newtype and struct variants.
namespace sample_request {
struct Ping : UnitVariant {};
struct StopApp {
  std::string package_name;
  friend bool operator==(const StopApp&, const StopApp&) = default;
};
struct LaunchApp {
  std::string package_name;
  std::optional<ForcedPortraitMode> portrait;
  std::optional<std::vector<std::string>> display_sinks;
  friend bool operator==(const LaunchApp&, const LaunchApp&) = default;
};
struct SetBackend : Newtype<GraphicsBackend> {};
struct Shutdown : UnitVariant {};
}  // namespace sample_request
using SamplePayload =
    std::variant<sample_request::Ping, sample_request::StopApp, sample_request::LaunchApp, sample_request::SetBackend, sample_request::Shutdown>;

struct SampleRequest {
  std::uint64_t request_id = 0;
  SamplePayload payload;
};

// The benchmark's record: a typical summary of texts, flags, enums and a list.
struct SampleApp {
  std::string package_name;
  std::optional<std::string> label;
  std::optional<std::string> icon_path;
  bool desktop_entry_visible = false;
  bool native_abi_compatible = false;
  GraphicsBackend graphics_backend = GraphicsBackend::Auto;
  std::uint64_t version_code = 0;
  std::optional<std::string> version_name;
  std::vector<std::string> native_abis;
  std::uint32_t uid = 0;
  std::int64_t installed_unix_ms = 0;
  float ui_scale = 1;
  friend bool operator==(const SampleApp&, const SampleApp&) = default;
};

// `n` summaries of every shape (labels with quotes, absent members, lists), for the benchmarks.
std::vector<SampleApp> sample_apps(std::size_t n);

// Kind-tagged enums of the input-profile kind.
enum class SampleAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, HatX, HatY };

namespace sample_selector {
struct Persistent {
  std::string persistent_id;
  friend bool operator==(const Persistent&, const Persistent&) = default;
};
struct Connection {
  std::uint8_t controller_id = 0;
  std::uint64_t connection_generation = 0;
  friend bool operator==(const Connection&, const Connection&) = default;
};
}  // namespace sample_selector
using SampleSelector = std::variant<sample_selector::Persistent, sample_selector::Connection>;

namespace sample_action {
struct ActivateLayer {
  std::string layer_id;
  friend bool operator==(const ActivateLayer&, const ActivateLayer&) = default;
};
struct DeactivateLayer {
  std::string layer_id;
  friend bool operator==(const DeactivateLayer&, const DeactivateLayer&) = default;
};
struct SwitchActionSet {
  std::string action_set_id;
  friend bool operator==(const SwitchActionSet&, const SwitchActionSet&) = default;
};
struct OpenSwitcher : UnitVariant {};
struct OpenControlsEditor : UnitVariant {};
}  // namespace sample_action
using SampleSystemAction =
    std::variant<sample_action::ActivateLayer, sample_action::DeactivateLayer, sample_action::SwitchActionSet,
                 sample_action::OpenSwitcher, sample_action::OpenControlsEditor>;

namespace sample_context {
struct Base : UnitVariant {};
struct ActionSet {
  std::string action_set_id;
  friend bool operator==(const ActionSet&, const ActionSet&) = default;
};
}  // namespace sample_context
using SampleContext = std::variant<sample_context::Base, sample_context::ActionSet>;

namespace sample_output {
struct AndroidKey {
  std::uint16_t key_code = 0;
  friend bool operator==(const AndroidKey&, const AndroidKey&) = default;
};
struct GamepadAxisOut {
  SampleAxis axis = SampleAxis::LeftX;
  float value = 0;
  friend bool operator==(const GamepadAxisOut&, const GamepadAxisOut&) = default;
};
struct System {
  SampleSystemAction action;
  friend bool operator==(const System&, const System&) = default;
};
struct Swipe {
  std::vector<NormalizedPoint> points;
  bool looped = false;
  friend bool operator==(const Swipe&, const Swipe&) = default;
};
}  // namespace sample_output
using SampleOutput = std::variant<sample_output::AndroidKey, sample_output::GamepadAxisOut, sample_output::System, sample_output::Swipe>;

struct SampleBinding {
  std::string id;
  SampleSelector selector;
  SampleContext context;
  std::vector<SampleOutput> outputs;
  friend bool operator==(const SampleBinding&, const SampleBinding&) = default;
};

// A record that nests itself: "[]" is one in the array form, so each bracket is one level.
struct Deep {
  std::vector<Deep> inner;
};

}  // namespace korvo::protocol::samples

namespace korvo::protocol {


template <>
struct Describe<samples::InstallPhase> {
  static constexpr std::string_view name = "InstallPhase";
  static constexpr std::array variants = {variant("Validating", "validating"), variant("Installing", "installing"),
                                          variant("Done", "done"), variant("Failed", "failed"),
                                          catch_all_variant("Unknown", "unknown")};
};


template <>
struct Describe<samples::SampleSummary> {
  using T = samples::SampleSummary;
  static constexpr std::string_view name = "SampleSummary";
  static constexpr auto members =
      std::tuple{required("package_name", &T::package_name), optional("label", &T::label),
                 defaulted("icon_path", &T::icon_path, omit_when_absent), required("pid", &T::pid)};
};

template <>
struct Describe<samples::Kitchen> {
  using T = samples::Kitchen;
  static constexpr std::string_view name = "Kitchen";
  static constexpr auto members = std::tuple{
      required("u8", &T::u8),
      required("u16", &T::u16),
      required("u32", &T::u32),
      required("u64", &T::u64),
      required("i32", &T::i32),
      required("i64", &T::i64),
      required("f32", &T::f32),
      required("flag", &T::flag),
      required("text", &T::text),
      defaulted("bytes", &T::bytes),
      defaulted("pairs", &T::pairs),
      optional("maybe", &T::maybe),
      optional("omitted_when_absent", &T::omitted_when_absent, omit_when_absent),
      defaulted("omitted_when_empty", &T::omitted_when_empty, omit_when_empty)};
};

template <>
struct Describe<samples::SampleAssignments> {
  using T = samples::SampleAssignments;
  static constexpr std::string_view name = "SampleAssignments";
  static constexpr auto members = std::tuple{required("schema_version", &T::schema_version),
                                             required("revision", &T::revision), required("packages", &T::packages)};
};

template <>
struct Describe<samples::sample_request::StopApp> {
  static constexpr std::string_view enum_name = "SamplePayload";
  static constexpr std::string_view name = "StopApp";
  static constexpr auto members = std::tuple{required("package_name", &samples::sample_request::StopApp::package_name)};
};

template <>
struct Describe<samples::sample_request::LaunchApp> {
  using T = samples::sample_request::LaunchApp;
  static constexpr std::string_view enum_name = "SamplePayload";
  static constexpr std::string_view name = "LaunchApp";
  static constexpr auto members =
      std::tuple{required("package_name", &T::package_name), optional("portrait", &T::portrait),
                 defaulted("display_sinks", &T::display_sinks, omit_when_absent)};
};

template <>
struct Describe<samples::SamplePayload> {
  static constexpr std::string_view name = "SamplePayload";
  static constexpr std::array variants = {variant("Ping"), variant("StopApp"), variant("LaunchApp"),
                                          variant("SetBackend"), variant("Shutdown")};
};

template <>
struct Describe<samples::SampleRequest> {
  using T = samples::SampleRequest;
  static constexpr std::string_view name = "SampleRequest";
  static constexpr auto members = std::tuple{required("request_id", &T::request_id), required("payload", &T::payload)};
};

template <>
struct Describe<samples::SampleApp> {
  using T = samples::SampleApp;
  static constexpr std::string_view name = "SampleApp";
  static constexpr auto members = std::tuple{
      required("package_name", &T::package_name),
      optional("label", &T::label),
      optional("icon_path", &T::icon_path),
      required("desktop_entry_visible", &T::desktop_entry_visible),
      required("native_abi_compatible", &T::native_abi_compatible),
      required("graphics_backend", &T::graphics_backend),
      defaulted("version_code", &T::version_code),
      defaulted("version_name", &T::version_name, omit_when_absent),
      defaulted("native_abis", &T::native_abis, omit_when_empty),
      required("uid", &T::uid),
      required("installed_unix_ms", &T::installed_unix_ms),
      required("ui_scale", &T::ui_scale)};
};

template <>
struct Describe<samples::Deep> {
  static constexpr std::string_view name = "Deep";
  static constexpr auto members = std::tuple{defaulted("inner", &samples::Deep::inner)};
};

template <>
struct Describe<samples::SampleAxis> {
  static constexpr std::string_view name = "SampleAxis";
  static constexpr std::array variants = {
      variant("LeftX", "left_x"),         variant("LeftY", "left_y"),           variant("RightX", "right_x"),
      variant("RightY", "right_y"),       variant("LeftTrigger", "left_trigger"), variant("RightTrigger", "right_trigger"),
      variant("HatX", "hat_x"),           variant("HatY", "hat_y")};
};

template <>
struct Describe<samples::sample_selector::Persistent> {
  static constexpr std::string_view enum_name = "SampleSelector";
  static constexpr std::string_view name = "Persistent";
  static constexpr auto members = std::tuple{required("persistent_id", &samples::sample_selector::Persistent::persistent_id)};
};
template <>
struct Describe<samples::sample_selector::Connection> {
  using T = samples::sample_selector::Connection;
  static constexpr std::string_view enum_name = "SampleSelector";
  static constexpr std::string_view name = "Connection";
  static constexpr auto members = std::tuple{required("controller_id", &T::controller_id),
                                             required("connection_generation", &T::connection_generation)};
};
template <>
struct Describe<samples::SampleSelector> {
  static constexpr std::string_view name = "SampleSelector";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {variant("Persistent", "persistent"), variant("Connection", "connection")};
};

template <>
struct Describe<samples::sample_action::ActivateLayer> {
  static constexpr std::string_view enum_name = "SampleSystemAction";
  static constexpr std::string_view name = "ActivateLayer";
  static constexpr auto members = std::tuple{required("layer_id", &samples::sample_action::ActivateLayer::layer_id)};
};
template <>
struct Describe<samples::sample_action::DeactivateLayer> {
  static constexpr std::string_view enum_name = "SampleSystemAction";
  static constexpr std::string_view name = "DeactivateLayer";
  static constexpr auto members = std::tuple{required("layer_id", &samples::sample_action::DeactivateLayer::layer_id)};
};
template <>
struct Describe<samples::sample_action::SwitchActionSet> {
  static constexpr std::string_view enum_name = "SampleSystemAction";
  static constexpr std::string_view name = "SwitchActionSet";
  static constexpr auto members =
      std::tuple{required("action_set_id", &samples::sample_action::SwitchActionSet::action_set_id)};
};
template <>
struct Describe<samples::SampleSystemAction> {
  static constexpr std::string_view name = "SampleSystemAction";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {
      variant("ActivateLayer", "activate_layer"), variant("DeactivateLayer", "deactivate_layer"),
      variant("SwitchActionSet", "switch_action_set"), variant("OpenSwitcher", "open_switcher"),
      variant("OpenControlsEditor", "open_controls_editor")};
};

template <>
struct Describe<samples::sample_context::ActionSet> {
  static constexpr std::string_view enum_name = "SampleContext";
  static constexpr std::string_view name = "ActionSet";
  static constexpr auto members = std::tuple{required("action_set_id", &samples::sample_context::ActionSet::action_set_id)};
};
template <>
struct Describe<samples::SampleContext> {
  static constexpr std::string_view name = "SampleContext";
  static constexpr std::string_view tag_key = "scope";
  static constexpr std::array variants = {variant("Base", "base"), variant("ActionSet", "action_set")};
};

template <>
struct Describe<samples::sample_output::AndroidKey> {
  static constexpr std::string_view enum_name = "SampleOutput";
  static constexpr std::string_view name = "AndroidKey";
  static constexpr auto members = std::tuple{required("key_code", &samples::sample_output::AndroidKey::key_code)};
};
template <>
struct Describe<samples::sample_output::GamepadAxisOut> {
  using T = samples::sample_output::GamepadAxisOut;
  static constexpr std::string_view enum_name = "SampleOutput";
  static constexpr std::string_view name = "GamepadAxis";
  static constexpr auto members = std::tuple{required("axis", &T::axis), required("value", &T::value)};
};
template <>
struct Describe<samples::sample_output::System> {
  static constexpr std::string_view enum_name = "SampleOutput";
  static constexpr std::string_view name = "System";
  static constexpr auto members = std::tuple{required("action", &samples::sample_output::System::action)};
};
template <>
struct Describe<samples::sample_output::Swipe> {
  using T = samples::sample_output::Swipe;
  static constexpr std::string_view enum_name = "SampleOutput";
  static constexpr std::string_view name = "TouchSwipe";
  static constexpr auto members = std::tuple{required("points", &T::points), required("looped", &T::looped)};
};
template <>
struct Describe<samples::SampleOutput> {
  static constexpr std::string_view name = "SampleOutput";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {variant("AndroidKey", "android_key"), variant("GamepadAxis", "gamepad_axis"),
                                          variant("System", "system"), variant("TouchSwipe", "touch_swipe")};
};

template <>
struct Describe<samples::SampleBinding> {
  using T = samples::SampleBinding;
  static constexpr std::string_view name = "SampleBinding";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("id", &T::id), required("selector", &T::selector),
                                             required("context", &T::context), required("outputs", &T::outputs)};
};

}  // namespace korvo::protocol
