#include "app_grid_icons.hpp"

#include <QColor>
#include <QString>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace korvo::launcher {

namespace {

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

// A first publication decodes every icon at once, while the user waits for the grid: every core
// helps, up to a bound that keeps a very large machine from starting a crowd.
constexpr std::size_t decode_thread_bound = 32;
// Below this many decodes a thread's start costs more than it saves.
constexpr std::size_t decodes_per_thread = 4;

}  // namespace

std::vector<QImage> prepare_app_grid_items(std::vector<AppGridEntry>& entries, LauncherAppState& state, bool* deferred) {
  std::vector<QImage> images(entries.size());
  const auto take = [&](std::size_t i, DecodedIcon icon) {
    entries[i].accent_colour = icon.accent;
    images[i] = std::move(icon.image);
  };
  std::vector<std::pair<std::size_t, std::optional<IconStamp>>> misses;
  state.icon_stamps.refresh();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    AppGridEntry& entry = entries[i];
    entry.initial = grid_initial(entry.display_name);
    if (!entry.icon_path) {
      entry.accent_colour = default_accent;
      continue;
    }
    std::optional<IconStamp> stamp = state.icon_stamps.stamp(entry.icon_path);
    if (auto icon = state.icons.ready(*entry.icon_path, stamp)) take(i, std::move(*icon));
    else misses.emplace_back(i, stamp);
  }
  // More new icons than a screen holds (at start-up): those of the first screen's tiles now, the
  // others in the next publication, so the tiles in view show theirs without waiting for all.
  if (const std::size_t first = state.first_screen_tiles.load();
      deferred != nullptr && first > 0 && misses.size() > first && misses.front().first < first) {
    const auto later = std::ranges::find_if(misses, [&](const auto& miss) { return miss.first >= first; });
    for (auto it = later; it != misses.end(); ++it) entries[it->first].accent_colour = default_accent;
    *deferred = true;
    misses.erase(later, misses.end());
  }
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads =
      std::clamp<std::size_t>(misses.size() / decodes_per_thread, 1, std::min(decode_thread_bound, cores));
  share_out(misses.size(), threads, [&](std::size_t k) {
    const auto& [i, stamp] = misses[k];
    take(i, state.icons.get(*entries[i].icon_path, stamp));
  });
  return images;
}

AppTileData app_grid_item_to_ui(const AppGridEntry& entry, const QImage& icon) {
  const auto text = [](const std::string& s) { return QString::fromStdString(s); };
  UiImage image(icon);
  const bool has_icon = !image.is_null();
  return {.name = text(entry.display_name),
          .icon_text = text(entry.initial),
          .package = text(entry.package_name),
          .aux_text = text(entry.version_name),
          .icon = std::move(image),
          .accent = QColor(entry.accent_colour.red, entry.accent_colour.green, entry.accent_colour.blue),
          .has_icon = has_icon,
          .starting = entry.launching,
          .abi_unsupported = entry.no_abi,
          .running = entry.running,
          .stopping = entry.stopping};
}

}  // namespace korvo::launcher
