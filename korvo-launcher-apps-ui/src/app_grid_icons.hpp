#pragma once

// The tiles' icons and accent colours through the state's two caches, keyed by package (and icon
// path) and checked against the icon file's stamp, so an unchanged file is decoded once. Each
// cache is locked only to look up and to insert; decoding runs with no lock held, so two threads
// may decode the same file at once and the later insert wins.

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "app_grid.hpp"
#include "app_state.hpp"
#include "records.hpp"

namespace korvo::launcher {

// The accent of the icon file decoded whole; the default colour without a path or an image. Any
// thread. A miss also leaves the file's tile image in the image cache, from the same decode.
Rgb icon_accent_colour_cached(LauncherAppState& state, const std::string& package,
                              const std::optional<std::string>& icon_path);

// The tile image of the icon file (framed and cut to the squircle), or a null image. The same
// cached image while the file's stamp holds, so the UI sees the same image and loads nothing.
// The UI thread: the grid's rows and the switcher's.
QImage load_app_icon_cached(LauncherAppState& state, const std::string& package,
                            const std::optional<std::string>& icon_path);

// Gives every entry its initial and accent colour. The icons not in the caches are decoded on a
// few threads at once when there are many.
void prepare_app_grid_items(std::vector<AppGridEntry>& entries, LauncherAppState& state);

// The model row of a prepared entry, with its icon. UI thread.
AppTileData app_grid_item_to_ui(const AppGridEntry& entry, LauncherAppState& state);

}  // namespace korvo::launcher
