/*
 * Renders the shared glow, shadow and material sprites and wraps each as a UiImage. Every call
 * renders all five anew, so the caller should keep the result.
 */
#include "tile_images.hpp"

#include <utility>
#include <vector>

#include "korvo/ui_common/icon.hpp"
#include "korvo/ui_common/icon_material.hpp"
#include "korvo/ui_common/shadow_sprite.hpp"

namespace korvo::launcher {

namespace {

UiImage sprite_image(std::vector<std::uint8_t> pixels) {
  // All sprites are declared as sprite_size squares, so each renderer's pixels must match that
  // size, though only the glow renderer is passed it.
  return UiImage(ui_common::to_qimage({ui_common::sprite_size, ui_common::sprite_size, std::move(pixels)}));
}

}  // namespace

ImageGlobals render_image_globals() {
  return {.glow = sprite_image(ui_common::render_glow_sprite(ui_common::sprite_size)),
          .shadow = sprite_image(ui_common::render_shadow_sprite()),
          .shadow_scale = ui_common::shadow_sprite_scale,
          .material_a = sprite_image(ui_common::icon_gloss_material()),
          .material_b = sprite_image(ui_common::icon_shade_material()),
          .material_c = sprite_image(ui_common::icon_highlight_material())};
}

}  // namespace korvo::launcher
