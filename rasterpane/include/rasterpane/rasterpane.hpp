#pragma once

// The software-buffer presenter: a window layer that renders in software asks it for a CPU
// buffer per frame and hands the buffer back with the rectangle it repainted. On Wayland the
// buffers come from a pool of shared-memory buffers that never waits for the compositor; on X11
// they are MIT-SHM segments, or process memory sent with PutImage when MIT-SHM cannot be used.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

struct wl_display;
struct wl_surface;
struct xcb_connection_t;

namespace rasterpane {

// The window system's handles, as the toolkit gives them.
struct WaylandDisplayHandle {
  wl_display* display = nullptr;
};
struct XcbDisplayHandle {
  xcb_connection_t* connection = nullptr;  // null: the presenter opens a connection of its own
  int screen = 0;
};
// A window system the presenter does not serve, by name.
struct OtherDisplayHandle {
  std::string platform;
};
using DisplayHandle = std::variant<WaylandDisplayHandle, XcbDisplayHandle, OtherDisplayHandle>;

struct WaylandWindowHandle {
  wl_surface* surface = nullptr;
};
struct XcbWindowHandle {
  std::uint32_t window = 0;
  std::optional<std::uint32_t> visual_id;
};
struct OtherWindowHandle {
  std::string platform;
};
using WindowHandle = std::variant<WaylandWindowHandle, XcbWindowHandle, OtherWindowHandle>;

std::string platform_name(const DisplayHandle& handle);
std::string platform_name(const WindowHandle& handle);
std::string debug_form(const DisplayHandle& handle);
std::string debug_form(const WindowHandle& handle);

// One changed region of a frame; width and height are never zero.
struct DamageRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const DamageRect&, const DamageRect&) = default;
};

struct SurfaceError {
  enum class Kind {
    HandleError,
    UnsupportedDisplay,
    UnsupportedWindow,
    NullWindowHandle,
    NullDisplayHandle,
    SizeTooLarge,
    DamageTooLarge,
    PlatformFailure,
    NotImplemented,
  };
  Kind kind = Kind::NotImplemented;
  // HandleError: the handle layer's text. Unsupported*: the handle's debug form.
  std::string handle;
  // Unsupported*: the platform names.
  std::string platform, display_platform;
  // SizeTooLarge.
  std::uint32_t width = 0, height = 0;
  // DamageTooLarge.
  DamageRect rect;
  // PlatformFailure: the step that failed and the underlying error.
  std::optional<std::string> message, source;

  static SurfaceError platform_failure(std::string message, std::optional<std::string> source = std::nullopt);
  static SurfaceError size_too_large(std::uint32_t width, std::uint32_t height);

  // The display form.
  std::string text() const;
};

template <class T>
using Result = std::expected<T, SurfaceError>;

namespace detail {
struct ContextImpl;
class SurfaceBackend;
}  // namespace detail

// One connection of the presenter to a display, shared by the surfaces made from it.
class Context {
 public:
  explicit Context(std::shared_ptr<detail::ContextImpl> impl) : impl_(std::move(impl)) {}
  const std::shared_ptr<detail::ContextImpl>& impl() const { return impl_; }

 private:
  std::shared_ptr<detail::ContextImpl> impl_;
};

class Surface;

// A buffer to draw one frame into; it borrows its surface until it is presented or dropped.
class BufferHandle {
 public:
  BufferHandle(detail::SurfaceBackend& surface, std::span<std::uint32_t> pixels, std::int32_t width,
               std::int32_t height, std::uint8_t age)
      : surface_(&surface), pixels_(pixels), width_(width), height_(height), age_(age) {}

  // width × height words 0x00RRGGBB, row after row without gaps.
  std::span<std::uint32_t> pixels() const { return pixels_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  // 1 when the buffer holds the frame presented last, 0 when its contents are undefined.
  std::uint8_t age() const { return age_; }

  Result<void> present_with_damage(std::span<const DamageRect> damage) &&;

 private:
  detail::SurfaceBackend* surface_;
  std::span<std::uint32_t> pixels_;
  std::int32_t width_, height_;
  std::uint8_t age_;
};

// The presenter's side of one window. The window layer resizes it before every frame, asks for
// a buffer, draws and presents. UI thread only.
class Surface {
 public:
  explicit Surface(std::unique_ptr<detail::SurfaceBackend> impl);
  Surface(Surface&&) noexcept;
  Surface& operator=(Surface&&) noexcept;
  ~Surface();

  // Width and height are non-zero. A size whose pixels take more than 2^31 − 1 bytes is refused.
  Result<void> resize(std::uint32_t width, std::uint32_t height);
  Result<BufferHandle> buffer_mut();
  // The frame presented last, where the back end keeps it apart from the buffer it hands out
  // (Wayland's front buffer) and it has the surface's size; empty otherwise. A window layer whose
  // renderer repaints only what changed copies it into a buffer of age 0.
  std::span<const std::uint32_t> front_pixels() const;
  // Buffers replaced while the compositor still held them (Wayland), not yet freed.
  std::size_t retired_buffers() const;

 private:
  std::unique_ptr<detail::SurfaceBackend> impl_;
};

// X11 is tried first; a handle it does not serve goes to Wayland.
Result<Context> create_context(const DisplayHandle& display);
Result<Surface> create_surface(const Context& context, const WindowHandle& window);

// The Wayland pool's process-wide counters (never reset).
struct PoolStatistics {
  std::uint64_t calls = 0, fresh = 0, reuse_newest = 0, reuse_other = 0, restored = 0;
};
PoolStatistics pool_statistics();

}  // namespace rasterpane
