#pragma once

// The display the daemon gives to apps: a default configuration and per-package overrides.

#include <cstdint>
#include <string>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/support/error.hpp"

namespace korvo::protocol {

// Any values are read, zero included; the ones a client builds go through
// launcher_display_config_new.
struct LauncherDisplayConfig {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t density_dpi = 0;
  friend bool operator==(const LauncherDisplayConfig&, const LauncherDisplayConfig&) = default;
};

struct AppDisplaySettings {
  std::string package_name;
  LauncherDisplayConfig display;
  friend bool operator==(const AppDisplaySettings&, const AppDisplaySettings&) = default;
};

struct LauncherDisplaySettings {
  LauncherDisplayConfig default_display{720, 1280, 320};
  std::vector<AppDisplaySettings> app_overrides;  // as the daemon lists them; repeats kept
  friend bool operator==(const LauncherDisplaySettings&, const LauncherDisplaySettings&) = default;
};

// Refuses a zero width, height or density, checked in that order.
korvo::Status launcher_display_config_validate(const LauncherDisplayConfig& config);
korvo::Result<LauncherDisplayConfig> launcher_display_config_new(std::uint32_t width, std::uint32_t height,
                                                                 std::uint32_t density_dpi);

template <>
struct Describe<LauncherDisplayConfig> {
  using T = LauncherDisplayConfig;
  static constexpr std::string_view name = "LauncherDisplayConfig";
  static constexpr auto members = std::tuple{required("width", &T::width), required("height", &T::height),
                                             required("density_dpi", &T::density_dpi)};
};

template <>
struct Describe<AppDisplaySettings> {
  using T = AppDisplaySettings;
  static constexpr std::string_view name = "AppDisplaySettings";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name),
                                             required("display", &T::display)};
};

template <>
struct Describe<LauncherDisplaySettings> {
  using T = LauncherDisplaySettings;
  static constexpr std::string_view name = "LauncherDisplaySettings";
  static constexpr auto members = std::tuple{defaulted("default_display", &T::default_display),
                                             defaulted("app_overrides", &T::app_overrides)};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_display.cpp compiles.
#define KORVO_PROTOCOL_DISPLAY_TYPES(X) \
  X(korvo::protocol::LauncherDisplayConfig)           \
  X(korvo::protocol::AppDisplaySettings)              \
  X(std::vector<korvo::protocol::AppDisplaySettings>) \
  X(korvo::protocol::LauncherDisplaySettings)
KORVO_PROTOCOL_DISPLAY_TYPES(KORVO_JSON_EXTERN_TYPE)
