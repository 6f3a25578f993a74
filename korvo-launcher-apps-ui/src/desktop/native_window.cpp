#include "native_window.hpp"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <fmt/format.h>

namespace korvo::launcher {

std::string native_platform_name() { return QGuiApplication::platformName().toStdString(); }

Result<rasterpane::DisplayHandle> native_display_handle() {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  const std::string platform = native_platform_name();
  if (native == nullptr) return fail(fmt::format("the {} back end has no native interface", platform));
  if (platform.starts_with("wayland")) {
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (display == nullptr) return fail("the Wayland back end gives no wl_display");
    return rasterpane::WaylandDisplayHandle{display};
  }
  if (platform == "xcb") {
    auto* connection = static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"));
    if (connection == nullptr) return fail("the X11 back end gives no xcb connection");
    return rasterpane::XcbDisplayHandle{connection, 0};
  }
  return rasterpane::OtherDisplayHandle{platform};
}

Result<rasterpane::WindowHandle> native_window_handle(QWindow& window) {
  const std::string platform = native_platform_name();
  if (window.handle() == nullptr) return fail("the window has no native window yet");
  if (platform.starts_with("wayland")) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* surface = native != nullptr ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window))
                                      : nullptr;
    if (surface == nullptr) return fail("the window has no wl_surface");
    return rasterpane::WaylandWindowHandle{surface};
  }
  if (platform == "xcb") return rasterpane::XcbWindowHandle{static_cast<std::uint32_t>(window.winId()), std::nullopt};
  return rasterpane::OtherWindowHandle{platform};
}

std::expected<WaylandHandles, std::string> wayland_handles(QWindow& window) {
  auto display = native_display_handle();
  auto surface = native_window_handle(window);
  const auto no_display = std::unexpected(std::string("window does not expose a Wayland display handle"));
  const auto no_surface = std::unexpected(std::string("window does not expose a Wayland surface handle"));
  if (!display) return no_display;
  if (!surface) return no_surface;
  const auto* wayland_display = std::get_if<rasterpane::WaylandDisplayHandle>(&*display);
  if (wayland_display == nullptr) return no_display;
  const auto* wayland_surface = std::get_if<rasterpane::WaylandWindowHandle>(&*surface);
  if (wayland_surface == nullptr) return no_surface;
  return WaylandHandles{wayland_display->display, wayland_surface->surface};
}

}  // namespace korvo::launcher
