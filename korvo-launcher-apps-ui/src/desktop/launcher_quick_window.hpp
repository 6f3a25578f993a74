#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "rasterpane/rasterpane.hpp"

class QQuickRenderControl;

namespace korvo::launcher {

class FrameCheck;

// Whether windows made from now on show their frames through the software-buffer presenter:
// decided once, when the software renderer is chosen on Wayland or X11, before the root window
// exists. On Wayland Qt's own decorations are then turned off: they are drawn only into Qt's own
// buffers (a compositor's server-side decorations stay).
void use_software_presenter(bool enabled);
bool software_presenter_in_use();

// Renders the window's scene with the software renderer into `pixels` (width × height words
// 0x00RRGGBB, rows without gaps), which the renderer takes to hold its previous frame: it
// repaints only what changed. The bounding box of what it repainted, in pixels.
QRect render_scene_into(QQuickRenderControl& control, QQuickWindow& window, std::span<std::uint32_t> pixels,
                        QSize size, qreal device_pixel_ratio);

// Makes the renderer take the next target it renders into as holding nothing: it paints all of it.
void forget_last_frame(QQuickRenderControl& control, QQuickWindow& window);

// The root window's Qt Quick window (QML type LauncherQuickWindow). Under the software presenter
// it renders through a QQuickRenderControl into the presenter's buffers and presents them on its
// own native window, so its input, states, drags and activation stay Qt's; otherwise it is a
// plain QQuickWindow.
class LauncherQuickWindow : public QQuickWindow {
  Q_OBJECT
  QML_ELEMENT
  // True from the turn of the event loop after the first frame reached the screen: the parts no
  // one sees in that frame are made then (RootWindow.qml).
  Q_PROPERTY(bool first_frame_shown READ first_frame_shown NOTIFY first_frame_shown_changed)

 public:
  LauncherQuickWindow();
  ~LauncherQuickWindow() override;

  QQuickRenderControl* render_control() const { return control_.get(); }
  bool first_frame_shown() const { return first_frame_shown_; }
  // QQuickItem::stackBefore, which QML cannot call: a part made later takes its place among
  // its siblings.
  Q_INVOKABLE void stack_before(QQuickItem* item, QQuickItem* sibling);

 signals:
  void first_frame_shown_changed();

 protected:
  bool event(QEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render_frame();
  bool ensure_surface();
  void report(std::string text);

  std::unique_ptr<QQuickRenderControl> control_;
  std::optional<rasterpane::Context> context_;
  std::optional<rasterpane::Surface> surface_;
  // The native window the presenter's surface was made for: Qt makes a new wl_surface each time
  // a Wayland window is shown.
  std::uintptr_t surface_for_ = 0;
  // From an expose that finds the window exposed until it is hidden: only then may the surface be
  // drawn. Qt tells a Wayland window's hide by an expose it delivers later, so after a hide and a
  // show in one turn isExposed() still holds while the new surface waits for its first configure,
  // and a buffer committed then comes before the configure is acknowledged: a protocol error, and
  // the frame of the real expose finds nothing changed to present.
  bool surface_exposed_ = false;
  // From an expose until a frame is presented: that frame presents the whole window.
  bool present_all_ = false;
  // The renderer's last target, to tell when a buffer without the last frame needs everything
  // painted again.
  QSize last_size_;
  qreal last_ratio_ = 0;
  bool context_failed_ = false;
  std::string last_report_;
  bool first_frame_shown_ = false;
  std::unique_ptr<FrameCheck> frame_check_;
};

}  // namespace korvo::launcher
