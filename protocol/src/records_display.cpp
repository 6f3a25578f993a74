// The readers and writers of the display settings, compiled once, and the checked constructor of
// a display configuration.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/display.hpp"

namespace korvo::protocol {

korvo::Status launcher_display_config_validate(const LauncherDisplayConfig& config) {
  if (config.width == 0) return korvo::fail(ErrorKind::InvalidInput, "display width must be greater than zero");
  if (config.height == 0) return korvo::fail(ErrorKind::InvalidInput, "display height must be greater than zero");
  if (config.density_dpi == 0)
    return korvo::fail(ErrorKind::InvalidInput, "display density_dpi must be greater than zero");
  return {};
}

korvo::Result<LauncherDisplayConfig> launcher_display_config_new(std::uint32_t width, std::uint32_t height,
                                                                 std::uint32_t density_dpi) {
  LauncherDisplayConfig config{width, height, density_dpi};
  if (auto st = launcher_display_config_validate(config); !st) return std::unexpected(std::move(st.error()));
  return config;
}

}  // namespace korvo::protocol

KORVO_PROTOCOL_DISPLAY_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
