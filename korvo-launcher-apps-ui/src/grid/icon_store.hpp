#pragma once

// The decoded icons of the launcher's tiles, one per icon file, keyed by its path and checked
// against the file's stamp (size and modification time), so that a file is decoded once for as
// long as its stamp holds, whatever publications overlap: a caller that finds the file being
// decoded waits for that decode instead of starting another. The lock is held only to look up
// and to store, never while a file is read.

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "app_grid.hpp"

namespace korvo::launcher {

// A tile's image (framed, cut to the squircle, premultiplied; null when the file gives none)
// and its accent colour, both from one decode.
struct DecodedIcon {
  QImage image;
  Rgb accent = default_accent;
  friend bool operator==(const DecodedIcon&, const DecodedIcon&) = default;
};

class IconStore {
 public:
  // What a decode makes of a file: the tile (framed, with its accent), or the file's own picture
  // as the toolkit's reader gives it (unframed, the default accent).
  enum class Decode { Tile, Picture };
  explicit IconStore(Decode decode = Decode::Tile) : decode_(decode) {}

  // The side of the images the store keeps, at most the framed icon's: the largest the tiles draw
  // them (in device pixels), so that no tile's memory holds more pixels than it shows. Set before
  // the first decode; the framed size until then.
  void set_image_side(int side);

  // The icon of the file as `stamp` (taken once by the caller) finds it. A worker's call: it may
  // decode the file, or wait for the decode under way. Without a stamp, no icon, and no read.
  DecodedIcon get(const std::string& path, const std::optional<IconStamp>& stamp);

  // The icon when the file is decoded under this stamp already (no icon without a stamp); none
  // when get() would decode it or wait for its decode.
  std::optional<DecodedIcon> ready(const std::string& path, const std::optional<IconStamp>& stamp) const;

  // What the store last decoded for the path, whatever the file is now; none before that. Reads
  // no file: the UI thread's way in.
  std::optional<DecodedIcon> peek(const std::string& path) const;

  // How many decodes the store has made, for the tests and benchmarks that count them.
  std::size_t decodes() const;

 private:
  struct Entry {
    IconStamp stamp;
    bool ready = false;
    DecodedIcon icon;
    // What was ready before this stamp's decode started, for peek() meanwhile.
    std::optional<DecodedIcon> previous;
  };
  const Decode decode_;
  std::atomic<int> side_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::string, Entry> entries_;
  std::size_t decodes_ = 0;
};

// The icon of an optional path: a worker decodes (through the store) under the stamp it took; the
// UI thread only peeks.
DecodedIcon icon_for(IconStore& store, const std::optional<std::string>& path,
                     const std::optional<IconStamp>& stamp);
// The same, taking the stamp itself (on a worker only).
DecodedIcon icon_for(IconStore& store, const std::optional<std::string>& path);

}  // namespace korvo::launcher
