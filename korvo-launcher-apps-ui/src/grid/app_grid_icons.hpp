#pragma once

// The tiles' icons and accent colours through the state's icon store: each icon file's stamp is
// kept while its folder reports no change, and each file is decoded once per stamp, on as many
// threads as the machine has cores when many are new.

#include <QImage>

#include <vector>

#include "app_grid.hpp"
#include "app_state.hpp"
#include "records.hpp"

namespace korvo::launcher {

// Gives every entry its initial and accent colour, and returns the entries' tile images in their
// order (null for none). A worker's call: the icons not in the store are decoded here. Given
// `deferred`, when more icons are new than the state's first_screen_tiles, only those of the
// entries before it are decoded, the others get no image and the default accent for now, and
// *deferred is set.
std::vector<QImage> prepare_app_grid_items(std::vector<AppGridEntry>& entries, LauncherAppState& state,
                                           bool* deferred = nullptr);

// The model row of a prepared entry with its image.
AppTileData app_grid_item_to_ui(const AppGridEntry& entry, const QImage& icon);

}  // namespace korvo::launcher
