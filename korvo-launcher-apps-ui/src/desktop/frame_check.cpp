#include "frame_check.hpp"

#include <QQuickWindow>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "korvo/support/log.hpp"
#include "launcher_quick_window.hpp"
#include "ui_platform.hpp"

namespace korvo::launcher {

namespace {

// What no frame has: the window before its first frame is shown.
constexpr std::uint32_t nothing_shown = 0xff00ff;
// Edges drawn with antialiasing come out a step or two apart when a node is painted through a
// smaller clip; a colour further off than this is the renderer's or the presenter's fault.
constexpr int channel_tolerance = 16;

bool same_colour(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > channel_tolerance) return false;
  }
  return true;
}

// The pixels of `pixels` that are not the full repaint's, and where they lie.
struct Difference {
  std::size_t count = 0;
  QRect bounds;

  void add(int index, int width) { ++count, bounds |= QRect(index % width, index / width, 1, 1); }
  std::string text() const {
    return fmt::format("{} pixels in {}x{} at ({}, {})", count, bounds.width(), bounds.height(), bounds.x(),
                       bounds.y());
  }
};

}  // namespace

std::unique_ptr<FrameCheck> FrameCheck::from_environment() {
  const char* value = std::getenv("KORVO_LAUNCHER_CHECK_FRAMES");
  if (!frame_check_override_enabled() || value == nullptr || std::string_view(value) != "1") return nullptr;
  log::line("checking every frame against a full repaint");
  return std::make_unique<FrameCheck>();
}

void FrameCheck::check(QQuickRenderControl& control, QQuickWindow& window, std::span<const std::uint32_t> pixels,
                       QSize size, qreal device_pixel_ratio, QRect presented) {
  ++frames_;
  std::vector<std::uint32_t> full(pixels.size());
  forget_last_frame(control, window);
  render_scene_into(control, window, full, size, device_pixel_ratio);

  const int width = size.width();
  if (shown_size_ != size || shown_.size() != pixels.size()) {
    shown_.assign(pixels.size(), nothing_shown);
    shown_size_ = size;
  }
  for (int y = presented.top(); y <= presented.bottom(); ++y) {
    const auto row = pixels.subspan(std::size_t(y) * std::size_t(width), std::size_t(width));
    std::copy(row.begin() + presented.left(), row.begin() + presented.right() + 1,
              shown_.begin() + y * width + presented.left());
  }

  Difference held, shown;
  for (int i = 0; i < int(full.size()); ++i) {
    if (!same_colour(pixels[std::size_t(i)], full[std::size_t(i)])) held.add(i, width);
    if (!same_colour(shown_[std::size_t(i)], full[std::size_t(i)])) shown.add(i, width);
  }
  if (held.count == 0 && shown.count == 0) return;
  log::line(fmt::format("frame {} differs from a full repaint: the buffer {}, the window {}", frames_, held.text(),
                        shown.text()));
}

}  // namespace korvo::launcher
