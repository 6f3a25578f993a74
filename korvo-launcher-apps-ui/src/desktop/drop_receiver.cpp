/*
 * Filters the window's drag events and reports them to a sink as hover, files or failure. Starting
 * checks the Wayland handles, then probes the compositor for drag support, and only then installs
 * a DropFilter, owned by the returned receiver. On a drop the filter ends the hover, picks the URI
 * list among the offered types and passes its bytes to read_dropped_uri_list, whose result goes to
 * the sink.
 */
#include "drop_receiver.hpp"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QQuickWindow>
#include <wayland-client.h>

#include "korvo/support/utf8.hpp"
#include "native_window.hpp"
#include "rasterpane/wayland_registry.hpp"
#include "uri_list.hpp"

namespace korvo::launcher {

namespace {

// The window's drag events by the receiver's rules; nothing reaches the items.
class DropFilter : public QObject {
 public:
  explicit DropFilter(DropEventSink sink) : sink_(std::move(sink)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
        enter(*static_cast<QDragEnterEvent*>(event));
        return true;
      case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        // A drag refused on entry never set the flag, so its moves are refused too without looking
        // at its types again.
        if (hovering_) accept(*move);
        else move->ignore();
        return true;
      }
      case QEvent::DragLeave:
        end_hover();
        return true;
      case QEvent::Drop:
        drop(*static_cast<QDropEvent*>(event));
        return true;
      default:
        return false;
    }
  }

 private:
  static void accept(QDropEvent& event) {
    // Copy is forced whatever the source proposes: after a move the source may delete its file,
    // which is still to be installed.
    event.setDropAction(Qt::CopyAction);
    event.accept();
  }
  void end_hover() {
    if (!hovering_) return;
    hovering_ = false;
    sink_(drop::HoverEnded{});
  }
  void enter(QDragEnterEvent& event) {
    if (!choose_uri_list_type(event.mimeData()->formats())) {
      event.ignore();
      return;
    }
    accept(event);
    // A repeated enter during a hover is accepted but not reported, so starts and ends alternate
    // at the sink.
    if (hovering_) return;
    hovering_ = true;
    sink_(drop::HoverStarted{});
  }
  void drop(QDropEvent& event) {
    // The hover ends first, so the sink gets HoverEnded before the drop's result. Qt sends no
    // DragLeave after a drop that would end it later.
    end_hover();
    const auto type = choose_uri_list_type(event.mimeData()->formats());
    if (!type) {
      event.ignore();
      sink_(drop::Failed{"Dropped data does not advertise local file URIs"});
      return;
    }
    // Qt reads the offer's pipe to its end.
    const QByteArray bytes = event.mimeData()->data(*type);
    accept(event);
    sink_(read_dropped_uri_list(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
  }

  DropEventSink sink_;
  bool hovering_ = false;
};

class QtDropReceiver : public DropReceiver {
 public:
  // A null filter makes a receiver that does nothing. The body tests the member, as the parameter
  // has been moved from.
  QtDropReceiver(QQuickWindow* window, std::unique_ptr<DropFilter> filter) : window_(window), filter_(std::move(filter)) {
    if (filter_) window_->installEventFilter(filter_.get());
  }
  ~QtDropReceiver() override {
    // The QPointer turns null when the window is destroyed first, and there is then nothing to
    // remove the filter from.
    if (window_ && filter_) window_->removeEventFilter(filter_.get());
  }

 private:
  QPointer<QQuickWindow> window_;
  std::unique_ptr<DropFilter> filter_;
};

// The compositor must offer drags at all: a wl_data_device_manager of version 1 to 3, looked up
// on a registry of the receiver's own.
std::optional<std::string> data_device_manager_missing(wl_display* display) {
  wl_event_queue* queue = wl_display_create_queue(display);
  std::optional<std::string> missing;
  {
    // The inner block releases the registry before its queue is destroyed below; Wayland objects
    // must not outlive the queue they are attached to. The manager is only a probe and is let go
    // at once.
    auto registry = rasterpane::wayland::Registry::list(display, queue);
    if (!registry) {
      missing = "failed to initialize Wayland registry: " + registry.error();
    } else if (auto manager = registry->find(wl_data_device_manager_interface, 1); !manager) {
      missing = "failed to bind wl_data_device_manager: " + manager.error();
    }
  }
  wl_event_queue_destroy(queue);
  return missing;
}

}  // namespace

std::optional<QString> choose_uri_list_type(const QStringList& formats) {
  // "TEXT/URI-LIST" matches and is returned in that spelling, which the later data lookup uses;
  // "text/uri-list;charset=utf-8" does not match.
  for (const QString& format : formats)
    if (format.compare(QLatin1String("text/uri-list"), Qt::CaseInsensitive) == 0 && format.size() == 13) return format;
  return std::nullopt;
}

DropEvent read_dropped_uri_list(std::string_view bytes) {
  // The whole payload is checked before parsing, so one bad byte refuses the entire drop.
  if (const auto broken = utf8_error(bytes))
    return drop::Failed{"drag-and-drop payload is not valid UTF-8: " + utf8_error_text(*broken)};
  DroppedPaths dropped = parse_uri_list(bytes);
  // One usable path is enough: errors of other entries are then not reported.
  if (!dropped.paths.empty()) return drop::FilesDropped{std::move(dropped.paths)};
  return drop::Failed{dropped.first_error.value_or("drop did not contain any local files")};
}

std::expected<std::shared_ptr<DropReceiver>, std::string> start_wayland_drop_receiver(QQuickWindow& window,
                                                                                     DropEventSink sink) {
  auto handles = wayland_handles(window);
  if (!handles) return std::unexpected(std::move(handles.error()));
  // Counts as a successful start: the sink hears of the failure before this function returns, and
  // the caller gets a receiver without a filter.
  if (auto missing = data_device_manager_missing(handles->display)) {
    sink(drop::Failed{std::move(*missing)});
    return std::make_shared<QtDropReceiver>(&window, nullptr);
  }
  return std::make_shared<QtDropReceiver>(&window, std::make_unique<DropFilter>(std::move(sink)));
}

}  // namespace korvo::launcher
