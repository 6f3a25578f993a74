#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QQuickRenderControl;
class QQuickWindow;

namespace korvo::launcher {

// The tests' check of the software presenter (their builds only, KORVO_LAUNCHER_CHECK_FRAMES=1):
// each frame the window presents is compared with a full repaint of the same scene, as its buffer
// holds it and as a compositor that takes the presented rectangle of each buffer shows it. A
// frame that differs writes one line, "frame N differs from a full repaint: ...".
class FrameCheck {
 public:
  // None unless the build and the environment ask for it.
  static std::unique_ptr<FrameCheck> from_environment();

  // A new surface of the window system: nothing of the window is shown on it yet.
  void surface_changed() { shown_.clear(); }
  // Before `pixels` (the frame the renderer has just drawn, `size` pixels) is presented with the
  // rectangle. Renders the scene again, in full, into a buffer of its own.
  void check(QQuickRenderControl& control, QQuickWindow& window, std::span<const std::uint32_t> pixels, QSize size,
             qreal device_pixel_ratio, QRect presented);

 private:
  std::vector<std::uint32_t> shown_;
  QSize shown_size_;
  std::uint64_t frames_ = 0;
};

}  // namespace korvo::launcher
