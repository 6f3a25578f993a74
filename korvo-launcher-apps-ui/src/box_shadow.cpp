#include "box_shadow.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "korvo/ui_common/icon.hpp"
#include "korvo/ui_common/shadow_sprite.hpp"

namespace korvo::launcher {

namespace {

struct Shadow {
  UiImage image;
  int reach = 0;
};

// One image per blur, so every box with that blur shares one URL and one texture. Never freed:
// destroyed at exit, an image would take the image registry's lock after it has gone.
const Shadow& shadow_of(int blur) {
  static std::mutex mutex;
  static auto* shadows = new std::map<int, Shadow>();
  std::lock_guard lock(mutex);
  auto found = shadows->find(blur);
  if (found == shadows->end()) {
    const ui_common::BoxShadowSprite sprite = ui_common::render_box_shadow_sprite(std::uint32_t(blur));
    found = shadows->emplace(blur, Shadow{UiImage(ui_common::to_qimage(sprite.image)), int(sprite.reach)}).first;
  }
  return found->second;
}

}  // namespace

void BoxShadowImage::set_blur(int blur) {
  blur = std::max(blur, 0);
  if (blur == blur_) return;
  blur_ = blur;
  const Shadow& shadow = shadow_of(blur);
  image_ = shadow.image;
  reach_ = shadow.reach;
  emit changed();
}

}  // namespace korvo::launcher
