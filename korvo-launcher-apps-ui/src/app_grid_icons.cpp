#include "app_grid_icons.hpp"

#include <QColor>
#include <QString>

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

}  // namespace

Rgb icon_accent_colour_cached(LauncherAppState& state, const std::string& package,
                              const std::optional<std::string>& icon_path) {
  const std::optional<IconStamp> stamp = icon_file_stamp(icon_path);
  std::optional<Rgb> cached;
  state.icon_accent_cache.with([&](std::map<std::string, AccentCacheEntry>& cache) {
    if (auto found = cache.find(package); found != cache.end() && found->second.stamp == stamp)
      cached = found->second.colour;
  });
  if (cached) return *cached;
  // The file is decoded once for both caches, so the UI thread finds the tile image ready.
  const auto loaded = ui_common::load_icon_with_accent(view_of(icon_path));
  const Rgb colour = icon_path ? unpacked(loaded.accent) : default_accent;
  QImage image = loaded.icon ? ui_common::to_qimage(*loaded.icon) : QImage();
  state.icon_accent_cache.with(
      [&](std::map<std::string, AccentCacheEntry>& cache) { cache[package] = AccentCacheEntry{stamp, colour}; });
  state.icon_cache.with(
      [&](auto& cache) { cache[std::pair(package, icon_path)] = IconCacheEntry{stamp, std::move(image)}; });
  return colour;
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
  const auto icon = ui_common::load_icon(view_of(icon_path));
  QImage image = icon ? ui_common::to_qimage(*icon) : QImage();
  state.icon_cache.with([&](auto& cache) { cache[std::move(key)] = IconCacheEntry{stamp, image}; });
  return image;
}

void prepare_app_grid_items(std::vector<AppGridEntry>& entries, LauncherAppState& state) {
  for (AppGridEntry& entry : entries) {
    entry.initial = grid_initial(entry.display_name);
    entry.accent_colour = icon_accent_colour_cached(state, entry.package_name, entry.icon_path);
  }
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
