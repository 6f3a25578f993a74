#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "rasterpane/rasterpane.hpp"

namespace rasterpane::detail {

struct ContextImpl {
  virtual ~ContextImpl() = default;
};

class SurfaceBackend {
 public:
  virtual ~SurfaceBackend() = default;
  virtual Result<void> resize(std::uint32_t width, std::uint32_t height) = 0;
  virtual Result<BufferHandle> buffer_mut() = 0;
  virtual Result<void> present_with_damage(std::span<const DamageRect> damage) = 0;
  virtual std::span<const std::uint32_t> front_pixels() const { return {}; }
  virtual std::size_t retired_buffers() const { return 0; }
};

// A contract violation or a failure the presenter cannot go on from: the text on standard
// error, then the process aborts.
[[noreturn]] void fatal(std::string_view text);

// Byte sizes the presenter serves: the Wayland pool size is a signed 32-bit value, and nothing
// larger fits a window anyway.
inline constexpr std::uint64_t max_buffer_bytes = 0x7fffffff;
inline bool fits_buffer(std::uint32_t width, std::uint32_t height) {
  return std::uint64_t{width} * std::uint64_t{height} * 4 <= max_buffer_bytes;
}

}  // namespace rasterpane::detail

namespace rasterpane::backends::wayland {
// None when the handle is not a Wayland display.
std::optional<Result<Context>> create_context(const DisplayHandle& display);
std::optional<Result<Surface>> create_surface(const Context& context, const WindowHandle& window);
}  // namespace rasterpane::backends::wayland

namespace rasterpane::backends::x11 {
std::optional<Result<Context>> create_context(const DisplayHandle& display);
std::optional<Result<Surface>> create_surface(const Context& context, const WindowHandle& window);
}  // namespace rasterpane::backends::x11
