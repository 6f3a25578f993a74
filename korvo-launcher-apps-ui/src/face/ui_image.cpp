#include "ui_image.hpp"

#include <map>
#include <mutex>
#include <optional>

#include "korvo/ui_common/icon.hpp"

namespace korvo::launcher {

struct UiImage::Entry {
  Entry(qint64 key, QImage image) : key(key), image(std::move(image)) {}
  ~Entry();
  const qint64 key;
  const QImage image;
};

namespace {

// By cache key: the identity of an image's data.
std::mutex registry_lock;
std::map<qint64, std::weak_ptr<const UiImage::Entry>>& registry() {
  static auto* entries = new std::map<qint64, std::weak_ptr<const UiImage::Entry>>();
  return *entries;
}

}  // namespace

UiImage::Entry::~Entry() {
  std::lock_guard lock(registry_lock);
  // A value made while this entry was going holds a newer entry under the same key.
  if (auto found = registry().find(key); found != registry().end() && found->second.expired()) registry().erase(found);
}

UiImage::UiImage(QImage image) {
  if (image.isNull()) return;
  const qint64 key = image.cacheKey();
  std::lock_guard lock(registry_lock);
  auto& slot = registry()[key];
  if (auto existing = slot.lock()) {
    entry_ = std::move(existing);
    return;
  }
  auto entry = std::make_shared<const Entry>(key, std::move(image));
  slot = entry;
  entry_ = std::move(entry);
}

QImage UiImage::image() const { return entry_ ? entry_->image : QImage(); }

qint64 UiImage::key() const { return entry_ ? entry_->key : 0; }

QString UiImage::url() const {
  if (!entry_) return {};
  return QStringLiteral("image://%1/%2").arg(QLatin1String(ui_image_provider_id)).arg(entry_->key);
}

namespace {

constexpr QLatin1String tint_marker("/tinted/");

}  // namespace

QString UiImage::tinted_url(const QColor& colour) const {
  if (!entry_) return {};
  return url() + tint_marker + colour.toRgb().name(QColor::HexRgb).mid(1);
}

UiImageProvider::UiImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

// The item scales what it gets, so the requested size is left to it.
QImage UiImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
  // "<key>", or "<key>/tinted/<rrggbb>".
  const qsizetype marker = id.indexOf(tint_marker);
  bool valid = false;
  const qint64 key = (marker < 0 ? id : id.left(marker)).toLongLong(&valid);
  std::optional<ui_common::PackedRgb> tint;
  if (marker >= 0) {
    const QString hex = id.mid(marker + tint_marker.size());
    bool hex_valid = false;
    const uint rgb = hex.toUInt(&hex_valid, 16);
    if (hex.size() != 6 || !hex_valid) valid = false;
    tint = (rgb >> 16 & 0xff) | (rgb & 0xff00) | (rgb & 0xff) << 16;
  }
  // Released after the lock: the last holder's entry takes the lock to leave the registry.
  std::shared_ptr<const UiImage::Entry> entry;
  if (valid) {
    std::lock_guard lock(registry_lock);
    if (auto found = registry().find(key); found != registry().end()) entry = found->second.lock();
  }
  QImage image = entry ? entry->image : QImage();
  if (tint && !image.isNull()) image = ui_common::tinted(image, *tint);
  if (size != nullptr) *size = image.size();
  return image;
}

}  // namespace korvo::launcher
