/*
 * Decodes icon files into premultiplied images with an accent colour and keeps the latest result
 * for each path. A worker's get() claims the path's entry under the lock, decodes with the lock
 * released, then stores the result and wakes the callers waiting on the same stamp. The UI thread
 * goes through icon_for() to peek(), which neither decodes nor waits for a decode, and so may show
 * an older icon.
 */
#include "icon_store.hpp"

#include <QCoreApplication>
#include <QThread>

#include "korvo/ui_common/icon.hpp"

namespace korvo::launcher {

namespace {

// The lowest byte is the first component: 0x332211 gives {0x11, 0x22, 0x33}.
Rgb unpacked(ui_common::PackedRgb colour) {
  return {std::uint8_t(colour & 0xFF), std::uint8_t(colour >> 8 & 0xFF), std::uint8_t(colour >> 16 & 0xFF)};
}

// The scene graph draws premultiplied pixels: converted here, on the decoding thread, each shown
// tile's upload is a plain copy on the UI thread.
DecodedIcon decode(const std::string& path, int side, IconStore::Decode kind) {
  if (kind == IconStore::Decode::Picture)
    return {.image = ui_common::load_toolkit_image(path).convertToFormat(QImage::Format_ARGB32_Premultiplied)};
  const auto loaded = ui_common::load_icon_with_accent(path);
  DecodedIcon icon{.accent = unpacked(loaded.accent)};
  if (!loaded.icon) return icon;
  icon.image = ui_common::to_qimage(*loaded.icon).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Reduced here, once, rather than by every texture of it: the accent stays the framed icon's.
  if (side > 0 && side < icon.image.width())
    icon.image = icon.image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return icon;
}

// False when no application object exists, so icon_for() then takes the worker's way.
bool on_ui_thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

DecodedIcon IconStore::get(const std::string& path, const std::optional<IconStamp>& stamp) {
  if (!stamp) return {};
  std::unique_lock lock(mutex_);
  // Looked up afresh after each wake: the wait releases the lock, and one condition serves all
  // paths, so the entry may still be undecoded or hold another stamp by now.
  for (;;) {
    auto found = entries_.find(path);
    if (found == entries_.end() || found->second.stamp != *stamp) break;
    if (found->second.ready) return found->second.icon;
    ready_.wait(lock);
  }
  Entry& entry = entries_[path];
  std::optional<DecodedIcon> previous;
  // If A is ready and B's decode is overtaken by C's, B's entry was never ready, so A is carried
  // on for peek().
  if (entry.ready) previous = entry.icon;
  else previous = entry.previous;
  entry = Entry{.stamp = *stamp, .previous = std::move(previous)};
  ++decodes_;
  lock.unlock();

  DecodedIcon icon;
  try {
    icon = decode(path, side_.load(), decode_);
  } catch (...) {
    // Whoever waits for this decode is let go with no icon.
    lock.lock();
    // The failed entry counts as ready with an empty icon, so later calls with this stamp get that
    // without another try.
    if (auto again = entries_.find(path); again != entries_.end() && again->second.stamp == *stamp && !again->second.ready)
      again->second.ready = true;
    ready_.notify_all();
    throw;
  }
  lock.lock();
  // A newer stamp's decode started meanwhile keeps its place; this caller still gets its own.
  if (auto again = entries_.find(path); again != entries_.end() && again->second.stamp == *stamp) {
    again->second.ready = true;
    again->second.icon = icon;
    again->second.previous.reset();
  }
  ready_.notify_all();
  return icon;
}

// With 96, an image 256 wide becomes 96 by 96 and one 64 wide stays; icons already stored are not
// scaled again.
void IconStore::set_image_side(int side) { side_ = side; }

std::optional<DecodedIcon> IconStore::ready(const std::string& path, const std::optional<IconStamp>& stamp) const {
  if (!stamp) return DecodedIcon{};
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end() || found->second.stamp != *stamp || !found->second.ready) return std::nullopt;
  return found->second.icon;
}

std::optional<DecodedIcon> IconStore::peek(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end()) return std::nullopt;
  if (found->second.ready) return found->second.icon;
  return found->second.previous;
}

std::size_t IconStore::decodes() const {
  std::lock_guard lock(mutex_);
  return decodes_;
}

DecodedIcon icon_for(IconStore& store, const std::optional<std::string>& path, const std::optional<IconStamp>& stamp) {
  if (!path) return {};
  if (on_ui_thread()) return store.peek(*path).value_or(DecodedIcon{});
  return store.get(*path, stamp);
}

DecodedIcon icon_for(IconStore& store, const std::optional<std::string>& path) {
  // The UI thread passes no stamp, since peek() needs none and taking one would read the file's
  // metadata there.
  if (!path || on_ui_thread()) return icon_for(store, path, std::nullopt);
  return store.get(*path, icon_file_stamp(path));
}

}  // namespace korvo::launcher
