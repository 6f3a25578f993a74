#include "app_grid_icons.hpp"

#include <QColor>
#include <QString>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "korvo/ui_common/icon.hpp"

namespace korvo::launcher {

namespace {

std::optional<std::string_view> view_of(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return std::string_view(*path);
}

Rgb unpacked(ui_common::PackedRgb colour) {
  return {std::uint8_t(colour & 0xFF), std::uint8_t(colour >> 8 & 0xFF), std::uint8_t(colour >> 16 & 0xFF)};
}

// The scene graph draws premultiplied pixels: converted here, on the decoding thread, each shown
// tile's upload is a plain copy on the UI thread.
QImage tile_image(const std::optional<ui_common::RgbaBitmap>& icon) {
  if (!icon) return {};
  return ui_common::to_qimage(*icon).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<Rgb> cached_accent(LauncherAppState& state, const std::string& package,
                                 const std::optional<IconStamp>& stamp) {
  std::optional<Rgb> cached;
  state.icon_accent_cache.with([&](std::map<std::string, AccentCacheEntry>& cache) {
    if (auto found = cache.find(package); found != cache.end() && found->second.stamp == stamp)
      cached = found->second.colour;
  });
  return cached;
}

// The file is decoded once for both caches, so the UI thread finds the tile image ready.
Rgb decode_into_caches(LauncherAppState& state, const std::string& package,
                       const std::optional<std::string>& icon_path, const std::optional<IconStamp>& stamp) {
  const auto loaded = ui_common::load_icon_with_accent(view_of(icon_path));
  const Rgb colour = icon_path ? unpacked(loaded.accent) : default_accent;
  QImage image = tile_image(loaded.icon);
  state.icon_accent_cache.with(
      [&](std::map<std::string, AccentCacheEntry>& cache) { cache[package] = AccentCacheEntry{stamp, colour}; });
  state.icon_cache.with(
      [&](auto& cache) { cache[std::pair(package, icon_path)] = IconCacheEntry{stamp, std::move(image)}; });
  return colour;
}

// Runs `work(i)` for every i below `count`, on the calling thread and up to `threads - 1` more,
// each taking the next index not yet taken. Without a further thread the caller does it all.
template <typename Work>
void share_out(std::size_t count, std::size_t threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto take = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> helpers;
  try {
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(take);
  } catch (const std::system_error&) {
    // No further thread now: the ones started and the caller share the rest.
  }
  take();
}

// A first publication decodes every icon; a few threads shorten it, and leave cores to the rest.
constexpr std::size_t decode_threads = 4;
// Below this many decodes a thread's start costs more than it saves.
constexpr std::size_t decodes_per_thread = 8;

}  // namespace

Rgb icon_accent_colour_cached(LauncherAppState& state, const std::string& package,
                              const std::optional<std::string>& icon_path) {
  const std::optional<IconStamp> stamp = icon_file_stamp(icon_path);
  if (const auto cached = cached_accent(state, package, stamp)) return *cached;
  return decode_into_caches(state, package, icon_path, stamp);
}

QImage load_app_icon_cached(LauncherAppState& state, const std::string& package,
                            const std::optional<std::string>& icon_path) {
  const std::optional<IconStamp> stamp = icon_file_stamp(icon_path);
  auto key = std::pair(package, icon_path);
  std::optional<QImage> cached;
  state.icon_cache.with([&](auto& cache) {
    if (auto found = cache.find(key); found != cache.end() && found->second.stamp == stamp)
      cached = found->second.image;
  });
  if (cached) return *cached;
  QImage image = tile_image(ui_common::load_icon(view_of(icon_path)));
  state.icon_cache.with([&](auto& cache) { cache[std::move(key)] = IconCacheEntry{stamp, image}; });
  return image;
}

void prepare_app_grid_items(std::vector<AppGridEntry>& entries, LauncherAppState& state) {
  std::vector<std::pair<AppGridEntry*, std::optional<IconStamp>>> misses;
  for (AppGridEntry& entry : entries) {
    entry.initial = grid_initial(entry.display_name);
    std::optional<IconStamp> stamp = icon_file_stamp(entry.icon_path);
    if (const auto cached = cached_accent(state, entry.package_name, stamp))
      entry.accent_colour = *cached;
    else
      misses.emplace_back(&entry, std::move(stamp));
  }
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::clamp<std::size_t>(misses.size() / decodes_per_thread, 1, std::min(decode_threads, cores));
  share_out(misses.size(), threads, [&](std::size_t i) {
    auto& [entry, stamp] = misses[i];
    entry->accent_colour = decode_into_caches(state, entry->package_name, entry->icon_path, stamp);
  });
}

AppTileData app_grid_item_to_ui(const AppGridEntry& entry, LauncherAppState& state) {
  const auto text = [](const std::string& s) { return QString::fromStdString(s); };
  UiImage icon(load_app_icon_cached(state, entry.package_name, entry.icon_path));
  const bool has_icon = !icon.is_null();
  return {.name = text(entry.display_name),
          .icon_text = text(entry.initial),
          .package = text(entry.package_name),
          .aux_text = text(entry.version_name),
          .icon = std::move(icon),
          .accent = QColor(entry.accent_colour.red, entry.accent_colour.green, entry.accent_colour.blue),
          .has_icon = has_icon,
          .starting = entry.launching,
          .abi_unsupported = entry.no_abi,
          .running = entry.running,
          .stopping = entry.stopping};
}

}  // namespace korvo::launcher
