#pragma once

// Installed and running apps, what a launch produced or prepared, and a request to present a
// package in a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

// An app as the daemon lists it. Lists hold thousands of short records, so the package name, the
// optional texts and the version code are packed in one block, which leaves the record a few
// words wide and costs one allocation: read them as `app.package_name()` or `app.label()`, set
// them with `app.set_package_name(…)` or `app.details.edit([](auto& d) { d.label = … })`, or make
// one as `{.details = {{.package_name = "com.example", .label = "Maps"}}}`.
struct AppSummary {
  struct Details {
    std::optional<std::string> package_name;  // always a text on the wire; empty is left out
    std::optional<std::string> label;
    std::optional<std::string> icon_path;
    std::optional<std::string> selected_native_abi;
    std::optional<std::string> native_bridge_name;
    std::optional<std::string> bundle_id;
    std::optional<std::string> bundle_display_name;
    std::optional<std::string> bundle_primary_component;
    std::optional<std::string> version_name;
    std::optional<std::uint64_t> version_code;
    static constexpr std::uint32_t empty_means_absent = 1u << 0;
    static constexpr auto packed_members = std::tuple{&Details::package_name,
                                                      &Details::label,
                                                      &Details::icon_path,
                                                      &Details::selected_native_abi,
                                                      &Details::native_bridge_name,
                                                      &Details::bundle_id,
                                                      &Details::bundle_display_name,
                                                      &Details::bundle_primary_component,
                                                      &Details::version_name,
                                                      &Details::version_code};
  };

  Packed<Details> details;
  std::vector<std::string> native_abis;
  bool desktop_entry_visible = true;
  bool native_abi_compatible = true;
  bool abi_setting_available = false;
  bool force_x86_64_available = false;
  bool force_arm64_v8a_available = false;
  NativeCodeMode native_code_mode = NativeCodeMode::PureJava;
  AbiPreference abi_preference = AbiPreference::Auto;

  std::string_view package_name() const { return details.get<&Details::package_name>().value_or(std::string_view()); }
  void set_package_name(std::string_view name) {
    details.edit([&](Details& d) { d.package_name = std::string(name); });
  }
  std::optional<std::string_view> label() const { return details.get<&Details::label>(); }
  std::optional<std::string_view> icon_path() const { return details.get<&Details::icon_path>(); }
  std::optional<std::string_view> selected_native_abi() const { return details.get<&Details::selected_native_abi>(); }
  std::optional<std::string_view> native_bridge_name() const { return details.get<&Details::native_bridge_name>(); }
  std::optional<std::string_view> bundle_id() const { return details.get<&Details::bundle_id>(); }
  std::optional<std::string_view> bundle_display_name() const { return details.get<&Details::bundle_display_name>(); }
  std::optional<std::string_view> bundle_primary_component() const {
    return details.get<&Details::bundle_primary_component>();
  }
  std::optional<std::string_view> version_name() const { return details.get<&Details::version_name>(); }
  std::optional<std::uint64_t> version_code() const { return details.get<&Details::version_code>(); }

  friend bool operator==(const AppSummary&, const AppSummary&) = default;
};

struct RunningAppSummary {
  std::string package_name;
  std::optional<std::string> display_session_id;
  std::optional<std::string> launcher_package_name;
  friend bool operator==(const RunningAppSummary&, const RunningAppSummary&) = default;
};

struct LaunchedAppSummary {
  std::string package_name;
  std::uint32_t pid = 0;
  friend bool operator==(const LaunchedAppSummary&, const LaunchedAppSummary&) = default;
};

struct LaunchedRuntimeSummary {
  std::string package_name;
  std::optional<std::string> label;
  std::optional<std::string> icon_path;
  std::uint32_t pid = 0;
  std::string display_session_id;
  std::string window_socket_path;
  std::optional<std::string> display_sink_socket_path;
  std::optional<std::string> audio_adapter_socket_path;
  bool has_renderable_surface = false;
  GraphicsBackend graphics_backend = GraphicsBackend::SwiftshaderVulkan;  // not Auto
  ForcedPortraitMode forced_portrait_mode = ForcedPortraitMode::Letterbox;
  friend bool operator==(const LaunchedRuntimeSummary&, const LaunchedRuntimeSummary&) = default;
};

struct PreparedRuntimeLaunchSummary {
  std::string package_name;
  std::string display_session_id;
  std::string window_socket_path;
  std::string display_sink_socket_path;
  std::string audio_adapter_socket_path;
  std::string camera_adapter_socket_path;
  friend bool operator==(const PreparedRuntimeLaunchSummary&, const PreparedRuntimeLaunchSummary&) = default;
};

struct LauncherPresentationRequest {
  std::string package_name;
  std::optional<std::string> label;
  std::string display_session_id;
  std::string window_socket_path;
  LauncherDisplayConfig display;
  std::optional<std::string> icon_path;
  std::optional<std::string> forced_portrait_mode;  // free text here, not ForcedPortraitMode
  friend bool operator==(const LauncherPresentationRequest&, const LauncherPresentationRequest&) = default;
};

template <>
struct Describe<AppSummary> {
  using T = AppSummary;
  using D = AppSummary::Details;
  static constexpr std::string_view name = "AppSummary";
  static constexpr auto members = std::tuple{
      required<&D::package_name>("package_name", &T::details),
      optional<&D::label>("label", &T::details),
      optional<&D::icon_path>("icon_path", &T::details),
      defaulted("desktop_entry_visible", &T::desktop_entry_visible),
      defaulted("native_abis", &T::native_abis, omit_when_empty),
      defaulted("native_abi_compatible", &T::native_abi_compatible),
      defaulted<&D::selected_native_abi>("selected_native_abi", &T::details, omit_when_absent),
      defaulted("native_code_mode", &T::native_code_mode),
      defaulted<&D::native_bridge_name>("native_bridge_name", &T::details, omit_when_absent),
      defaulted("abi_preference", &T::abi_preference),
      defaulted("abi_setting_available", &T::abi_setting_available),
      defaulted("force_x86_64_available", &T::force_x86_64_available),
      defaulted("force_arm64_v8a_available", &T::force_arm64_v8a_available),
      defaulted<&D::bundle_id>("bundle_id", &T::details, omit_when_absent),
      defaulted<&D::bundle_display_name>("bundle_display_name", &T::details, omit_when_absent),
      defaulted<&D::bundle_primary_component>("bundle_primary_component", &T::details, omit_when_absent),
      defaulted<&D::version_name>("version_name", &T::details, omit_when_absent),
      defaulted<&D::version_code>("version_code", &T::details, omit_when_absent)};
};

template <>
struct Describe<RunningAppSummary> {
  using T = RunningAppSummary;
  static constexpr std::string_view name = "RunningAppSummary";
  static constexpr auto members =
      std::tuple{required("package_name", &T::package_name), optional("display_session_id", &T::display_session_id),
                 defaulted("launcher_package_name", &T::launcher_package_name, omit_when_absent)};
};

template <>
struct Describe<LaunchedAppSummary> {
  using T = LaunchedAppSummary;
  static constexpr std::string_view name = "LaunchedAppSummary";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name), required("pid", &T::pid)};
};

template <>
struct Describe<LaunchedRuntimeSummary> {
  using T = LaunchedRuntimeSummary;
  static constexpr std::string_view name = "LaunchedRuntimeSummary";
  static constexpr auto members = std::tuple{
      required("package_name", &T::package_name),
      optional("label", &T::label),
      defaulted("icon_path", &T::icon_path, omit_when_absent),
      required("pid", &T::pid),
      required("display_session_id", &T::display_session_id),
      required("window_socket_path", &T::window_socket_path),
      defaulted("display_sink_socket_path", &T::display_sink_socket_path, omit_when_absent),
      defaulted("audio_adapter_socket_path", &T::audio_adapter_socket_path, omit_when_absent),
      defaulted("has_renderable_surface", &T::has_renderable_surface),
      defaulted("graphics_backend", &T::graphics_backend),
      defaulted("forced_portrait_mode", &T::forced_portrait_mode)};
};

template <>
struct Describe<PreparedRuntimeLaunchSummary> {
  using T = PreparedRuntimeLaunchSummary;
  static constexpr std::string_view name = "PreparedRuntimeLaunchSummary";
  static constexpr auto members = std::tuple{
      required("package_name", &T::package_name),
      required("display_session_id", &T::display_session_id),
      required("window_socket_path", &T::window_socket_path),
      required("display_sink_socket_path", &T::display_sink_socket_path),
      required("audio_adapter_socket_path", &T::audio_adapter_socket_path),
      required("camera_adapter_socket_path", &T::camera_adapter_socket_path)};
};

template <>
struct Describe<LauncherPresentationRequest> {
  using T = LauncherPresentationRequest;
  static constexpr std::string_view name = "LauncherPresentationRequest";
  static constexpr auto members = std::tuple{
      required("package_name", &T::package_name),
      optional("label", &T::label),
      required("display_session_id", &T::display_session_id),
      required("window_socket_path", &T::window_socket_path),
      required("display", &T::display),
      optional("icon_path", &T::icon_path),
      defaulted("forced_portrait_mode", &T::forced_portrait_mode)};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_apps.cpp compiles.
#define KORVO_PROTOCOL_APPS_TYPES(X) \
  X(korvo::protocol::AppSummary)                          \
  X(std::vector<korvo::protocol::AppSummary>)             \
  X(korvo::protocol::RunningAppSummary)                   \
  X(std::vector<korvo::protocol::RunningAppSummary>)      \
  X(korvo::protocol::LaunchedAppSummary)                  \
  X(korvo::protocol::LaunchedRuntimeSummary)              \
  X(std::vector<korvo::protocol::LaunchedRuntimeSummary>) \
  X(korvo::protocol::PreparedRuntimeLaunchSummary)        \
  X(korvo::protocol::LauncherPresentationRequest)
KORVO_PROTOCOL_APPS_TYPES(KORVO_JSON_EXTERN_TYPE)
