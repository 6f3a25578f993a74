#pragma once

// Small records and enums declared the way the protocol's own are, for the engine's tests, its
// fuzz target and its benchmark.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol::samples {

enum class LogLevel { Verbose, Debug, Info, Warn, Error, Fatal };
enum class ForcedPortraitMode { Letterbox, Rotate, Landscape };
enum class GraphicsBackend { SoftwareCanvas, SwiftshaderVulkan, Host, Auto };
enum class InstallPhase { Validating, Installing, Done, Failed, Unknown };

struct LogRecord {
  std::uint64_t timestamp_ms = 0;
  std::string source;
  LogLevel level = LogLevel::Info;
  std::string message;
  std::uint32_t pid = 0;
  std::uint32_t tid = 0;
  std::string tag;
  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

struct AccountSummary {
  std::uint64_t id = 0;
  std::string name;
  std::string account_type;
  std::optional<std::string> owner_package;
  friend bool operator==(const AccountSummary&, const AccountSummary&) = default;
};

struct EndpointDiscovery {
  std::string admin_socket_path;
};

// A record whose third member is defaulted and fourth required.
struct RuntimeSummary {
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

struct ProfileAssignments {
  std::uint32_t schema_version = 0;
  std::uint64_t revision = 0;
  std::map<std::string, Uuid> packages;
};

// An input-profile style record: unknown keys are refused.
struct NormalizedPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const NormalizedPoint&, const NormalizedPoint&) = default;
};

// A payload enum: unit, newtype and struct variants.
namespace request {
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
}  // namespace request
using RequestPayload =
    std::variant<request::Ping, request::StopApp, request::LaunchApp, request::SetBackend, request::Shutdown>;

struct AdminRequest {
  std::uint64_t request_id = 0;
  RequestPayload payload;
};

// The benchmark's record: a typical summary of texts, flags, enums and a list.
struct AppSummary {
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
  friend bool operator==(const AppSummary&, const AppSummary&) = default;
};

// `n` summaries of every shape (labels with quotes, absent members, lists), for the benchmarks.
std::vector<AppSummary> sample_apps(std::size_t n);

// Kind-tagged enums of the input-profile kind.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, HatX, HatY };

namespace selector {
struct Persistent {
  std::string persistent_id;
  friend bool operator==(const Persistent&, const Persistent&) = default;
};
struct Connection {
  std::uint8_t controller_id = 0;
  std::uint64_t connection_generation = 0;
  friend bool operator==(const Connection&, const Connection&) = default;
};
}  // namespace selector
using ControllerSelector = std::variant<selector::Persistent, selector::Connection>;

namespace system_action {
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
}  // namespace system_action
using SystemAction = std::variant<system_action::ActivateLayer, system_action::DeactivateLayer,
                                  system_action::SwitchActionSet, system_action::OpenSwitcher,
                                  system_action::OpenControlsEditor>;

namespace context {
struct Base : UnitVariant {};
struct ActionSet {
  std::string action_set_id;
  friend bool operator==(const ActionSet&, const ActionSet&) = default;
};
}  // namespace context
using BindingContext = std::variant<context::Base, context::ActionSet>;

namespace output {
struct AndroidKey {
  std::uint16_t key_code = 0;
  friend bool operator==(const AndroidKey&, const AndroidKey&) = default;
};
struct GamepadAxisOut {
  GamepadAxis axis = GamepadAxis::LeftX;
  float value = 0;
  friend bool operator==(const GamepadAxisOut&, const GamepadAxisOut&) = default;
};
struct System {
  SystemAction action;
  friend bool operator==(const System&, const System&) = default;
};
struct Swipe {
  std::vector<NormalizedPoint> points;
  bool looped = false;
  friend bool operator==(const Swipe&, const Swipe&) = default;
};
}  // namespace output
using ActionOutput = std::variant<output::AndroidKey, output::GamepadAxisOut, output::System, output::Swipe>;

struct Binding {
  std::string id;
  ControllerSelector selector;
  BindingContext context;
  std::vector<ActionOutput> outputs;
  friend bool operator==(const Binding&, const Binding&) = default;
};

// A record that nests itself: "[]" is one in the array form, so each bracket is one level.
struct Deep {
  std::vector<Deep> inner;
};

}  // namespace korvo::protocol::samples

namespace korvo::protocol {

template <>
struct Describe<samples::LogLevel> {
  static constexpr std::string_view name = "LogLevel";
  static constexpr std::array variants = {variant("Verbose"), variant("Debug"), variant("Info"),
                                          variant("Warn"),    variant("Error"), variant("Fatal")};
};

template <>
struct Describe<samples::ForcedPortraitMode> {
  static constexpr std::string_view name = "ForcedPortraitMode";
  static constexpr std::array variants = {variant("Letterbox", "letterbox"), variant("Rotate", "rotate"),
                                          variant("Landscape", "landscape")};
};

template <>
struct Describe<samples::GraphicsBackend> {
  static constexpr std::string_view name = "GraphicsBackend";
  static constexpr std::array variants = {
      variant("SoftwareCanvas", "software-canvas"), variant("SwiftshaderVulkan", "swiftshader-vulkan"),
      variant("Host", "host"), variant("Auto", "auto")};
};

template <>
struct Describe<samples::InstallPhase> {
  static constexpr std::string_view name = "InstallPhase";
  static constexpr std::array variants = {variant("Validating", "validating"), variant("Installing", "installing"),
                                          variant("Done", "done"), variant("Failed", "failed"),
                                          catch_all_variant("Unknown", "unknown")};
};

template <>
struct Describe<samples::LogRecord> {
  using T = samples::LogRecord;
  static constexpr std::string_view name = "LogRecord";
  static constexpr auto members = std::tuple{
      required("timestamp_ms", &T::timestamp_ms), required("source", &T::source), required("level", &T::level),
      required("message", &T::message),           defaulted("pid", &T::pid),       defaulted("tid", &T::tid),
      defaulted("tag", &T::tag)};
};

template <>
struct Describe<samples::AccountSummary> {
  using T = samples::AccountSummary;
  static constexpr std::string_view name = "AccountSummary";
  static constexpr auto members = std::tuple{required("id", &T::id), required("name", &T::name),
                                             required("account_type", &T::account_type),
                                             optional("owner_package", &T::owner_package)};
};

template <>
struct Describe<samples::EndpointDiscovery> {
  static constexpr std::string_view name = "EndpointDiscovery";
  static constexpr auto members =
      std::tuple{required("admin_socket_path", &samples::EndpointDiscovery::admin_socket_path)};
};

template <>
struct Describe<samples::RuntimeSummary> {
  using T = samples::RuntimeSummary;
  static constexpr std::string_view name = "RuntimeSummary";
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
struct Describe<samples::ProfileAssignments> {
  using T = samples::ProfileAssignments;
  static constexpr std::string_view name = "ProfileAssignments";
  static constexpr auto members = std::tuple{required("schema_version", &T::schema_version),
                                             required("revision", &T::revision), required("packages", &T::packages)};
};

template <>
struct Describe<samples::NormalizedPoint> {
  using T = samples::NormalizedPoint;
  static constexpr std::string_view name = "NormalizedPoint";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("x", &T::x), required("y", &T::y)};
};

template <>
struct Describe<samples::request::StopApp> {
  static constexpr std::string_view enum_name = "AdminRequestPayload";
  static constexpr std::string_view name = "StopApp";
  static constexpr auto members = std::tuple{required("package_name", &samples::request::StopApp::package_name)};
};

template <>
struct Describe<samples::request::LaunchApp> {
  using T = samples::request::LaunchApp;
  static constexpr std::string_view enum_name = "AdminRequestPayload";
  static constexpr std::string_view name = "LaunchApp";
  static constexpr auto members =
      std::tuple{required("package_name", &T::package_name), optional("portrait", &T::portrait),
                 defaulted("display_sinks", &T::display_sinks, omit_when_absent)};
};

template <>
struct Describe<samples::RequestPayload> {
  static constexpr std::string_view name = "AdminRequestPayload";
  static constexpr std::array variants = {variant("Ping"), variant("StopApp"), variant("LaunchApp"),
                                          variant("SetBackend"), variant("Shutdown")};
};

template <>
struct Describe<samples::AdminRequest> {
  using T = samples::AdminRequest;
  static constexpr std::string_view name = "AdminRequest";
  static constexpr auto members = std::tuple{required("request_id", &T::request_id), required("payload", &T::payload)};
};

template <>
struct Describe<samples::AppSummary> {
  using T = samples::AppSummary;
  static constexpr std::string_view name = "AppSummary";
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
struct Describe<samples::GamepadAxis> {
  static constexpr std::string_view name = "GamepadAxis";
  static constexpr std::array variants = {
      variant("LeftX", "left_x"),         variant("LeftY", "left_y"),           variant("RightX", "right_x"),
      variant("RightY", "right_y"),       variant("LeftTrigger", "left_trigger"), variant("RightTrigger", "right_trigger"),
      variant("HatX", "hat_x"),           variant("HatY", "hat_y")};
};

template <>
struct Describe<samples::selector::Persistent> {
  static constexpr std::string_view enum_name = "ControllerSelector";
  static constexpr std::string_view name = "Persistent";
  static constexpr auto members = std::tuple{required("persistent_id", &samples::selector::Persistent::persistent_id)};
};
template <>
struct Describe<samples::selector::Connection> {
  using T = samples::selector::Connection;
  static constexpr std::string_view enum_name = "ControllerSelector";
  static constexpr std::string_view name = "Connection";
  static constexpr auto members = std::tuple{required("controller_id", &T::controller_id),
                                             required("connection_generation", &T::connection_generation)};
};
template <>
struct Describe<samples::ControllerSelector> {
  static constexpr std::string_view name = "ControllerSelector";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {variant("Persistent", "persistent"), variant("Connection", "connection")};
};

template <>
struct Describe<samples::system_action::ActivateLayer> {
  static constexpr std::string_view enum_name = "SystemAction";
  static constexpr std::string_view name = "ActivateLayer";
  static constexpr auto members = std::tuple{required("layer_id", &samples::system_action::ActivateLayer::layer_id)};
};
template <>
struct Describe<samples::system_action::DeactivateLayer> {
  static constexpr std::string_view enum_name = "SystemAction";
  static constexpr std::string_view name = "DeactivateLayer";
  static constexpr auto members = std::tuple{required("layer_id", &samples::system_action::DeactivateLayer::layer_id)};
};
template <>
struct Describe<samples::system_action::SwitchActionSet> {
  static constexpr std::string_view enum_name = "SystemAction";
  static constexpr std::string_view name = "SwitchActionSet";
  static constexpr auto members =
      std::tuple{required("action_set_id", &samples::system_action::SwitchActionSet::action_set_id)};
};
template <>
struct Describe<samples::SystemAction> {
  static constexpr std::string_view name = "SystemAction";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {
      variant("ActivateLayer", "activate_layer"), variant("DeactivateLayer", "deactivate_layer"),
      variant("SwitchActionSet", "switch_action_set"), variant("OpenSwitcher", "open_switcher"),
      variant("OpenControlsEditor", "open_controls_editor")};
};

template <>
struct Describe<samples::context::ActionSet> {
  static constexpr std::string_view enum_name = "BindingContext";
  static constexpr std::string_view name = "ActionSet";
  static constexpr auto members = std::tuple{required("action_set_id", &samples::context::ActionSet::action_set_id)};
};
template <>
struct Describe<samples::BindingContext> {
  static constexpr std::string_view name = "BindingContext";
  static constexpr std::string_view tag_key = "scope";
  static constexpr std::array variants = {variant("Base", "base"), variant("ActionSet", "action_set")};
};

template <>
struct Describe<samples::output::AndroidKey> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "AndroidKey";
  static constexpr auto members = std::tuple{required("key_code", &samples::output::AndroidKey::key_code)};
};
template <>
struct Describe<samples::output::GamepadAxisOut> {
  using T = samples::output::GamepadAxisOut;
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "GamepadAxis";
  static constexpr auto members = std::tuple{required("axis", &T::axis), required("value", &T::value)};
};
template <>
struct Describe<samples::output::System> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "System";
  static constexpr auto members = std::tuple{required("action", &samples::output::System::action)};
};
template <>
struct Describe<samples::output::Swipe> {
  using T = samples::output::Swipe;
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "TouchSwipe";
  static constexpr auto members = std::tuple{required("points", &T::points), required("looped", &T::looped)};
};
template <>
struct Describe<samples::ActionOutput> {
  static constexpr std::string_view name = "ActionOutput";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {variant("AndroidKey", "android_key"), variant("GamepadAxis", "gamepad_axis"),
                                          variant("System", "system"), variant("TouchSwipe", "touch_swipe")};
};

template <>
struct Describe<samples::Binding> {
  using T = samples::Binding;
  static constexpr std::string_view name = "Binding";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("id", &T::id), required("selector", &T::selector),
                                             required("context", &T::context), required("outputs", &T::outputs)};
};

}  // namespace korvo::protocol
