#pragma once

// How apps run on the host's hardware: native ABI, graphics back end, graphics policy and render
// resolution, for all apps and per app. An app without an entry follows the global value where
// there is one.

#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

namespace graphics_compat {
struct Host : UnitVariant {};
struct Predefined : Newtype<PredefinedGraphicsProfile> {};
}  // namespace graphics_compat
using GraphicsCompatProfile = std::variant<graphics_compat::Host, graphics_compat::Predefined>;

struct AppAbiOverride {
  std::string package_name;
  AbiPreference preference = AbiPreference::Auto;
  friend bool operator==(const AppAbiOverride&, const AppAbiOverride&) = default;
};

struct LauncherAbiSettings {
  std::vector<AppAbiOverride> app_overrides;
  friend bool operator==(const LauncherAbiSettings&, const LauncherAbiSettings&) = default;
};

struct AppGraphicsBackendOverride {
  std::string package_name;
  GraphicsBackend backend = GraphicsBackend::Auto;
  friend bool operator==(const AppGraphicsBackendOverride&, const AppGraphicsBackendOverride&) = default;
};

struct LauncherGraphicsBackendSettings {
  std::vector<AppGraphicsBackendOverride> app_overrides;
  friend bool operator==(const LauncherGraphicsBackendSettings&, const LauncherGraphicsBackendSettings&) = default;
};

// An app overrides its preference and compatibility profile together.
struct AppGraphicsPolicyOverride {
  std::string package_name;
  GraphicsPreference preference = GraphicsPreference::Default;
  GraphicsCompatProfile compat_profile;
  friend bool operator==(const AppGraphicsPolicyOverride&, const AppGraphicsPolicyOverride&) = default;
};

struct AppRenderResolutionOverride {
  std::string package_name;
  RenderResolutionPolicy policy = RenderResolutionPolicy::AppControlled;
  friend bool operator==(const AppRenderResolutionOverride&, const AppRenderResolutionOverride&) = default;
};

// Every member has a default, so any part of it may be left out (null is not a way to ask for
// one).
struct LauncherGraphicsPolicySettings {
  GraphicsPreference global_preference = GraphicsPreference::Default;
  GraphicsCompatProfile global_compat_profile = graphics_compat::Host{};
  RenderResolutionPolicy global_render_resolution = RenderResolutionPolicy::AppControlled;
  std::vector<AppGraphicsPolicyOverride> app_overrides;
  std::vector<AppRenderResolutionOverride> app_render_resolution_overrides;
  friend bool operator==(const LauncherGraphicsPolicySettings&, const LauncherGraphicsPolicySettings&) = default;
};

struct PredefinedGraphicsProfileInfo {
  PredefinedGraphicsProfile profile = PredefinedGraphicsProfile::Adreno830;
  std::string id;
  std::string display_name;
  std::string vulkan_device_name;
  std::string gles_renderer;
  friend bool operator==(const PredefinedGraphicsProfileInfo&, const PredefinedGraphicsProfileInfo&) = default;
};

template <>
struct Describe<GraphicsCompatProfile> {
  static constexpr std::string_view name = "GraphicsCompatProfile";
  static constexpr std::array variants = {variant("Host"), variant("Predefined")};
};

template <>
struct Describe<AppAbiOverride> {
  using T = AppAbiOverride;
  static constexpr std::string_view name = "AppAbiOverride";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name),
                                             required("preference", &T::preference)};
};

template <>
struct Describe<LauncherAbiSettings> {
  using T = LauncherAbiSettings;
  static constexpr std::string_view name = "LauncherAbiSettings";
  static constexpr auto members = std::tuple{required("app_overrides", &T::app_overrides)};
};

template <>
struct Describe<AppGraphicsBackendOverride> {
  using T = AppGraphicsBackendOverride;
  static constexpr std::string_view name = "AppGraphicsBackendOverride";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name),
                                             required("backend", &T::backend)};
};

template <>
struct Describe<LauncherGraphicsBackendSettings> {
  using T = LauncherGraphicsBackendSettings;
  static constexpr std::string_view name = "LauncherGraphicsBackendSettings";
  static constexpr auto members = std::tuple{required("app_overrides", &T::app_overrides)};
};

template <>
struct Describe<AppGraphicsPolicyOverride> {
  using T = AppGraphicsPolicyOverride;
  static constexpr std::string_view name = "AppGraphicsPolicyOverride";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name),
                                             required("preference", &T::preference),
                                             required("compat_profile", &T::compat_profile)};
};

template <>
struct Describe<AppRenderResolutionOverride> {
  using T = AppRenderResolutionOverride;
  static constexpr std::string_view name = "AppRenderResolutionOverride";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name),
                                             required("policy", &T::policy)};
};

template <>
struct Describe<LauncherGraphicsPolicySettings> {
  using T = LauncherGraphicsPolicySettings;
  static constexpr std::string_view name = "LauncherGraphicsPolicySettings";
  static constexpr auto members = std::tuple{
      defaulted("global_preference", &T::global_preference),
      defaulted("global_compat_profile", &T::global_compat_profile),
      defaulted("global_render_resolution", &T::global_render_resolution),
      defaulted("app_overrides", &T::app_overrides),
      defaulted("app_render_resolution_overrides", &T::app_render_resolution_overrides)};
};

template <>
struct Describe<PredefinedGraphicsProfileInfo> {
  using T = PredefinedGraphicsProfileInfo;
  static constexpr std::string_view name = "PredefinedGraphicsProfileInfo";
  static constexpr auto members = std::tuple{
      required("profile", &T::profile),
      required("id", &T::id),
      required("display_name", &T::display_name),
      required("vulkan_device_name", &T::vulkan_device_name),
      required("gles_renderer", &T::gles_renderer)};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_settings.cpp compiles.
#define KORVO_PROTOCOL_SETTINGS_TYPES(X) \
  X(korvo::protocol::GraphicsCompatProfile)                      \
  X(korvo::protocol::AppAbiOverride)                             \
  X(std::vector<korvo::protocol::AppAbiOverride>)                \
  X(korvo::protocol::LauncherAbiSettings)                        \
  X(korvo::protocol::AppGraphicsBackendOverride)                 \
  X(std::vector<korvo::protocol::AppGraphicsBackendOverride>)    \
  X(korvo::protocol::LauncherGraphicsBackendSettings)            \
  X(korvo::protocol::AppGraphicsPolicyOverride)                  \
  X(std::vector<korvo::protocol::AppGraphicsPolicyOverride>)     \
  X(korvo::protocol::AppRenderResolutionOverride)                \
  X(std::vector<korvo::protocol::AppRenderResolutionOverride>)   \
  X(korvo::protocol::LauncherGraphicsPolicySettings)             \
  X(korvo::protocol::PredefinedGraphicsProfileInfo)              \
  X(std::vector<korvo::protocol::PredefinedGraphicsProfileInfo>)
KORVO_PROTOCOL_SETTINGS_TYPES(KORVO_JSON_EXTERN_TYPE)
