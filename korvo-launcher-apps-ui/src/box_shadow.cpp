#include "box_shadow.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "korvo/ui_common/icon.hpp"
#include "korvo/ui_common/shadow_sprite.hpp"

namespace korvo::launcher {

namespace {

const ui_common::BoxShadowSprite& sprite_of(int blur) {
  static std::mutex mutex;
  static std::map<int, ui_common::BoxShadowSprite> sprites;
  std::lock_guard lock(mutex);
  auto found = sprites.find(blur);
  if (found == sprites.end())
    found = sprites.emplace(blur, ui_common::render_box_shadow_sprite(std::uint32_t(blur))).first;
  return found->second;
}

}  // namespace

void BoxShadowImage::set_blur(int blur) {
  blur = std::max(blur, 0);
  if (blur == blur_) return;
  blur_ = blur;
  const ui_common::BoxShadowSprite& sprite = sprite_of(blur);
  image_ = UiImage(ui_common::to_qimage(sprite.image));
  reach_ = int(sprite.reach);
  emit changed();
}

}  // namespace korvo::launcher
