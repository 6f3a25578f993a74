/*
 * Gives the library its public entry points: picking a backend for a display or window handle,
 * forwarding surface calls to it, and turning handles and errors into text. A context is created
 * first and then passed to surface creation, where each backend gets a chance to claim the window.
 * From then on the surface passes its calls straight to the backend it owns. Failures travel back
 * as error values whose fields are filled where the failure is found and turned into a sentence
 * only on request.
 */
#include "rasterpane/rasterpane.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "internal.hpp"
#include "korvo/support/log.hpp"

namespace rasterpane {

namespace {

// Merges several lambdas into one visitor. There is no catch-all lambda, so a new handle
// alternative that none of them accepts stops the build until it gets its own case.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// fmt formats void pointers but rejects other object pointers, so the parameter type does the
// needed conversion.
std::string pointer_text(const void* pointer) { return fmt::format("{}", pointer); }

}  // namespace

std::string platform_name(const DisplayHandle& handle) {
  return std::visit(Overloaded{[](const WaylandDisplayHandle&) { return std::string("Wayland"); },
                               [](const XcbDisplayHandle&) { return std::string("Xcb"); },
                               [](const OtherDisplayHandle& other) { return other.platform; }},
                    handle);
}

std::string platform_name(const WindowHandle& handle) {
  return std::visit(Overloaded{[](const WaylandWindowHandle&) { return std::string("Wayland"); },
                               [](const XcbWindowHandle&) { return std::string("Xcb"); },
                               [](const OtherWindowHandle& other) { return other.platform; }},
                    handle);
}

// This text ends up in the unsupported-display error. Doubled braces are fmt's escape for a
// literal brace, and a platform without a case of its own shows only its name, as in "Web(..)".
std::string debug_form(const DisplayHandle& handle) {
  return std::visit(
      Overloaded{[](const WaylandDisplayHandle& h) {
                   return fmt::format("Wayland(WaylandDisplayHandle {{ display: {} }})", pointer_text(h.display));
                 },
                 [](const XcbDisplayHandle& h) {
                   return fmt::format("Xcb(XcbDisplayHandle {{ connection: {}, screen: {} }})",
                                      pointer_text(h.connection), h.screen);
                 },
                 [](const OtherDisplayHandle& h) { return fmt::format("{}(..)", h.platform); }},
      handle);
}

std::string debug_form(const WindowHandle& handle) {
  return std::visit(
      Overloaded{[](const WaylandWindowHandle& h) {
                   return fmt::format("Wayland(WaylandWindowHandle {{ surface: {} }})", pointer_text(h.surface));
                 },
                 [](const XcbWindowHandle& h) {
                   // An optional visual is spelled out either way: window 7 with visual 33 gives
                   // "window: 7, visual_id: Some(33)", and without a visual it ends in "visual_id:
                   // None".
                   return fmt::format("Xcb(XcbWindowHandle {{ window: {}, visual_id: {} }})", h.window,
                                      h.visual_id ? fmt::format("Some({})", *h.visual_id) : std::string("None"));
                 },
                 [](const OtherWindowHandle& h) { return fmt::format("{}(..)", h.platform); }},
      handle);
}

SurfaceError SurfaceError::platform_failure(std::string message, std::optional<std::string> source) {
  SurfaceError error;
  error.kind = Kind::PlatformFailure;
  error.message = std::move(message);
  error.source = std::move(source);
  return error;
}

SurfaceError SurfaceError::size_too_large(std::uint32_t width, std::uint32_t height) {
  SurfaceError error;
  error.kind = Kind::SizeTooLarge;
  error.width = width;
  error.height = height;
  return error;
}

// Each kind reads only its own fields, so whoever builds an error must fill those that its case
// prints; the rest are ignored.
std::string SurfaceError::text() const {
  switch (kind) {
    case Kind::HandleError:
      return handle;
    case Kind::UnsupportedDisplay:
      return fmt::format("The provided display returned an unsupported platform: {}.\nDisplay handle: {}", platform,
                         handle);
    case Kind::UnsupportedWindow:
      return fmt::format("The provided window returned an unsupported platform: {}, {}.\nWindow handle: {}", platform,
                         display_platform, handle);
    case Kind::NullWindowHandle:
      return "The provided window handle is null.";
    case Kind::NullDisplayHandle:
      return "The provided display handle is null.";
    case Kind::SizeTooLarge:
      return fmt::format("Surface size {}x{} out of range for backend.", width, height);
    case Kind::DamageTooLarge:
      return fmt::format("Damage rect {}x{} at ({}, {}) out of range for backend.", rect.width, rect.height, rect.x,
                         rect.y);
    case Kind::PlatformFailure: {
      // A missing message still prints, as None, while a missing source drops its colon too. No
      // message with source "BadAlloc" gives "Platform error: None: BadAlloc".
      const std::string shown = message ? fmt::format("Some(\"{}\")", *message) : std::string("None");
      return source ? fmt::format("Platform error: {}: {}", shown, *source) : fmt::format("Platform error: {}", shown);
    }
    case Kind::NotImplemented:
      break;
  }
  return "This function is unimplemented on this platform.";
}

// Callable only on an rvalue, so callers write std::move(*buffer) and thereby give the handle up.
// The rectangles are not checked here; a refusal comes from the backend's result.
Result<void> BufferHandle::present_with_damage(std::span<const DamageRect> damage) && {
  return surface_->present_with_damage(damage);
}

// The surface is the sole owner of its backend. After a move the source has none, and the
// forwarding methods below dereference it unchecked, so a moved-from surface may only be assigned
// to or destroyed.
Surface::Surface(std::unique_ptr<detail::SurfaceBackend> impl) : impl_(std::move(impl)) {}
Surface::Surface(Surface&&) noexcept = default;
Surface& Surface::operator=(Surface&&) noexcept = default;
Surface::~Surface() = default;

Result<void> Surface::resize(std::uint32_t width, std::uint32_t height) { return impl_->resize(width, height); }
Result<BufferHandle> Surface::buffer_mut() { return impl_->buffer_mut(); }
std::span<const std::uint32_t> Surface::front_pixels() const { return impl_->front_pixels(); }
std::size_t Surface::retired_buffers() const { return impl_->retired_buffers(); }

Result<Context> create_context(const DisplayHandle& display) {
  // An empty optional means the handle is not this backend's and the search goes on. A filled one
  // ends it even when it holds an error, so a failure in the matching backend is reported as it is
  // and not as an unsupported platform.
  if (auto x11 = backends::x11::create_context(display)) return std::move(*x11);
  if (auto wayland = backends::wayland::create_context(display)) return std::move(*wayland);
  SurfaceError error;
  error.kind = SurfaceError::Kind::UnsupportedDisplay;
  error.platform = platform_name(display);
  error.handle = debug_form(display);
  return std::unexpected(std::move(error));
}

Result<Surface> create_surface(const Context& context, const WindowHandle& window) {
  if (auto x11 = backends::x11::create_surface(context, window)) return std::move(*x11);
  if (auto wayland = backends::wayland::create_surface(context, window)) return std::move(*wayland);
  // Reached when neither backend claims the pair of context and window; this kind's text is fixed,
  // so no handle details are filled in.
  return std::unexpected(SurfaceError{.kind = SurfaceError::Kind::NotImplemented});
}

namespace detail {

void fatal(std::string_view text) {
  // Logged first because std::abort runs no destructors or exit handlers, so nothing could write
  // the text afterwards.
  korvo::log::line(text);
  std::abort();
}

}  // namespace detail

}  // namespace rasterpane
