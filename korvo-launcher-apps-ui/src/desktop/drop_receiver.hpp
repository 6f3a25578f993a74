#pragma once

// Package files dropped on the launcher's window, through Qt's own drag and drop on Wayland: the
// window takes only drags that carry a text/uri-list, and reads that list on a drop. (A data device
// of the launcher's own beside Qt's would get the same offers and fight Qt over them.)

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QStringList>

#include "app_state.hpp"

class QQuickWindow;

namespace korvo::launcher {

namespace drop {
// A drag that carries a text/uri-list entered the window.
struct HoverStarted {};
// That hover ended: the drag left, was dropped, or went away.
struct HoverEnded {};
// A drop gave at least one local path (bytes, absolute), in the order of the list.
struct FilesDropped {
  std::vector<std::string> paths;
};
struct Failed {
  std::string message;
};
}  // namespace drop

using DropEvent = std::variant<drop::HoverStarted, drop::HoverEnded, drop::FilesDropped, drop::Failed>;
using DropEventSink = std::function<void(DropEvent)>;

// The first advertised type that is "text/uri-list" without regard to ASCII case, exactly as it
// was advertised.
std::optional<QString> choose_uri_list_type(const QStringList& formats);

// What a drop whose text/uri-list held these bytes reports: the paths, or why there are none.
DropEvent read_dropped_uri_list(std::string_view bytes);

// Takes drags on the window (shown, Wayland) and reports them to the sink on the UI thread.
// Errors: "window does not expose a Wayland display handle" (on X11 too) and "window does not
// expose a Wayland surface handle". A compositor without a wl_data_device_manager of version 1
// to 3 is reported as a Failed event ("failed to bind wl_data_device_manager: …"), after which
// no drag is taken. Releasing the receiver stops it (UI thread).
std::expected<std::shared_ptr<DropReceiver>, std::string> start_wayland_drop_receiver(QQuickWindow& window,
                                                                                     DropEventSink sink);

}  // namespace korvo::launcher
