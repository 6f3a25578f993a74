#include "display.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "korvo/support/unique_fd.hpp"
#include "rasterpane/wayland_registry.hpp"

namespace korvo::launcher {

namespace {

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string xcb_error_text(int code) {
  switch (code) {
    case XCB_CONN_ERROR: return "connection failed";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "extension not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "request too long";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name cannot be parsed";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "no such screen";
    default: return fmt::format("error {}", code);
  }
}

std::optional<bool> takes_gpu_buffers;

// What the launcher reads of the compositor's globals on a connection of its own, before Qt's:
// - Qt 6.4's Wayland input-method context reads the first seat without checking there is one, so
//   on a compositor without seats (a headless one) the first text field made would crash the
//   launcher. Without a seat there is no keyboard to type with: no input method is asked for then.
// - Whether clients may hand it buffers a GPU drew (Mesa's wl_drm, or linux-dmabuf), without
//   which Mesa's EGL can only draw on the CPU.
void look_at_compositor_globals() {
  // A socket handed over would be taken by this connection.
  if (env("WAYLAND_SOCKET") != nullptr) return;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return;
  wl_event_queue* queue = wl_display_create_queue(display);
  bool listed = false;
  bool has_seat = false;
  if (auto registry = rasterpane::wayland::Registry::list(display, queue)) {
    listed = true;
    has_seat = registry->find(wl_seat_interface, 1).has_value();
    takes_gpu_buffers = std::ranges::any_of(registry->globals(), [](const rasterpane::wayland::Global& global) {
      return global.interface == "wl_drm" || global.interface == "zwp_linux_dmabuf_v1";
    });
  }
  wl_event_queue_destroy(queue);
  wl_display_disconnect(display);
  // A chosen module stays.
  if (listed && !has_seat) ::setenv("QT_IM_MODULE", "none", 0);
}

}  // namespace

Status wayland_display_answers() {
  // A socket handed over by the parent is already connected; Qt takes it as it is.
  if (env("WAYLAND_SOCKET") != nullptr) return {};
  const char* name = env("WAYLAND_DISPLAY");
  if (name == nullptr) return fail(ErrorKind::NotFound, "WAYLAND_DISPLAY is not set");
  std::string path = name;
  if (path.front() != '/') {
    const char* runtime = env("XDG_RUNTIME_DIR");
    if (runtime == nullptr)
      return fail(ErrorKind::NotFound, fmt::format("WAYLAND_DISPLAY {}: XDG_RUNTIME_DIR is not set", name));
    path = fmt::format("{}/{}", runtime, name);
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path))
    return fail(ErrorKind::InvalidInput, fmt::format("WAYLAND_DISPLAY {}: socket path is too long", name));
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(Error::from_errno(errno, fmt::format("WAYLAND_DISPLAY {}", name)));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return std::unexpected(Error::from_errno(errno, fmt::format("WAYLAND_DISPLAY {}", name)));
  return {};
}

namespace {
xcb_connection_t* held = nullptr;
}  // namespace

Status x11_display_answers() {
  const char* name = env("DISPLAY");
  if (name == nullptr) return fail(ErrorKind::NotFound, "DISPLAY is not set");
  xcb_connection_t* connection = xcb_connect(name, nullptr);
  const int code = xcb_connection_has_error(connection);
  // Kept open: an X server whose last client leaves resets itself (Xvfb does), and Qt's own
  // connection, made right after, would find it resetting and abort the process.
  if (held != nullptr) xcb_disconnect(held);
  held = connection;
  if (code != 0) return fail(ErrorKind::ConnectionRefused, fmt::format("DISPLAY {}: {}", name, xcb_error_text(code)));
  return {};
}

std::optional<bool> wayland_compositor_takes_gpu_buffers() { return takes_gpu_buffers; }

xcb_connection_t* answering_x11_connection() {
  return held != nullptr && xcb_connection_has_error(held) == 0 ? held : nullptr;
}

Result<std::string> choose_display_platform() {
  // QT_QPA_PLATFORM may name a list ("wayland;xcb"); plugins that need no display (offscreen,
  // vnc…) are taken as they are. Every entry whose display answers is kept, in order, so Qt
  // still falls back when the first plugin cannot start.
  std::vector<std::string> entries;
  const char* requested = env("QT_QPA_PLATFORM");
  for (std::string_view list = requested != nullptr ? requested : "wayland;xcb"; !list.empty();) {
    const std::size_t end = std::min(list.find(';'), list.size());
    if (end > 0) entries.emplace_back(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  std::vector<std::string> answering, reasons;
  for (const std::string& entry : entries) {
    const std::string_view plugin = std::string_view(entry).substr(0, entry.find(':'));
    Status answers = plugin.starts_with("wayland") ? wayland_display_answers()
                     : plugin == "xcb"             ? x11_display_answers()
                                                   : Status{};
    if (answers)
      answering.push_back(entry);
    else
      reasons.push_back(answers.error().text);
  }
  if (!answering.empty()) {
    if (answering.front().starts_with("wayland")) look_at_compositor_globals();
    return fmt::format("{}", fmt::join(answering, ";"));
  }
  if (requested != nullptr)
    return fail(ErrorKind::NotFound,
                fmt::format("no display answers for QT_QPA_PLATFORM {}: {}", requested, fmt::join(reasons, ", ")));
  return fail(ErrorKind::NotFound, fmt::format("no Wayland or X11 display answers: {}", fmt::join(reasons, ", ")));
}

}  // namespace korvo::launcher
