#include "box_shadow.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>

#include "korvo/ui_common/icon.hpp"
#include "korvo/ui_common/shadow_sprite.hpp"

namespace korvo::launcher {

namespace {

struct Shadow {
  UiImage image;
  int reach = 0;
  int slice = 0;
};

// (blur, radius in 64ths, whole box width, height; 0 and 0 for the nine-slice sprite).
using ShadowKey = std::tuple<int, int, int, int>;

// The nine-slice sprites, one per blur and radius, are few and kept; never freed: destroyed at
// exit, an image would take the image registry's lock after it has gone. The whole sprites of
// small boxes follow their sizes, so only the latest are kept (a shown one lives on in its item).
const Shadow& shadow_of(const ShadowKey& key) {
  static std::mutex mutex;
  static auto* shadows = new std::map<ShadowKey, Shadow>();
  static auto* whole_order = new std::deque<ShadowKey>();
  constexpr std::size_t whole_kept = 32;
  std::lock_guard lock(mutex);
  auto found = shadows->find(key);
  if (found != shadows->end()) return found->second;
  const auto [blur, radius_64ths, width, height] = key;
  const float radius = static_cast<float>(radius_64ths) / 64.0F;
  const bool whole = width > 0;
  const ui_common::BoxShadowSprite sprite =
      whole ? ui_common::render_box_shadow(std::uint32_t(width), std::uint32_t(height), radius, std::uint32_t(blur))
            : ui_common::render_box_shadow_sprite(std::uint32_t(blur), radius);
  if (whole) {
    if (whole_order->size() == whole_kept) {
      shadows->erase(whole_order->front());
      whole_order->pop_front();
    }
    whole_order->push_back(key);
  }
  return shadows
      ->emplace(key, Shadow{UiImage(ui_common::to_qimage(sprite.image)), int(sprite.reach), int(sprite.slice)})
      .first->second;
}

}  // namespace

void BoxShadowImage::set_blur(int blur) { assign(blur_, std::max(blur, 0)); }
void BoxShadowImage::set_radius(qreal radius) { assign(radius_, radius); }
void BoxShadowImage::set_colour(const QColor& colour) { assign(colour_, colour); }
void BoxShadowImage::set_box_width(qreal width) { assign(box_width_, width); }
void BoxShadowImage::set_box_height(qreal height) { assign(box_height_, height); }

void BoxShadowImage::update() {
  if (building_) return;
  const int reach = int(std::ceil(3.0 * blur_ / 2.0));
  const int corner = int(std::ceil(std::max(radius_, 0.0)));
  // The slices fit a box at least 2 (slice - reach) on a side.
  const int least = 2 * (reach + corner);
  const bool sliced = box_width_ >= least && box_height_ >= least;
  const int width = sliced ? 0 : std::max(1, int(std::ceil(box_width_)));
  const int height = sliced ? 0 : std::max(1, int(std::ceil(box_height_)));
  const int radius_64ths = int(std::lround(std::max(radius_, 0.0) * 64));
  const Shadow& shadow = shadow_of({blur_, radius_64ths, width, height});
  image_ = shadow.image;
  reach_ = shadow.reach;
  slice_ = shadow.slice;
  const QColor rgb = colour_.toRgb();
  source_ = rgb.red() == 0 && rgb.green() == 0 && rgb.blue() == 0 ? image_.url() : image_.tinted_url(rgb);
  emit changed();
}

}  // namespace korvo::launcher
