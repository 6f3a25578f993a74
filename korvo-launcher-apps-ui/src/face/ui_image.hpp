#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <memory>

namespace korvo::launcher {

// An image as the root window's records and globals hold it. QML reaches it through the one
// image provider by URL ("image://korvo/<key>"), keyed by the image's identity: the same image
// data is the same URL, so republishing an unchanged record reloads nothing. The provider can
// serve an image while at least one value holds it; any thread may make and drop values.
class UiImage {
 public:
  UiImage() = default;
  explicit UiImage(QImage image);

  bool is_null() const { return entry_ == nullptr; }
  QImage image() const;
  // The provider URL; empty for no image.
  QString url() const;
  // The URL of the image with every pixel's colour replaced by `colour`, its alpha kept; the
  // provider makes it when asked (Qt caches it by URL), so each colour is tinted once. Empty for
  // no image.
  QString tinted_url(const QColor& colour) const;

  friend bool operator==(const UiImage& a, const UiImage& b) { return a.key() == b.key(); }

  struct Entry;

 private:
  qint64 key() const;
  std::shared_ptr<const Entry> entry_;
};

inline constexpr const char* ui_image_provider_id = "korvo";

// Serves every image that a live UiImage holds; an unknown key yields a null image.
class UiImageProvider : public QQuickImageProvider {
 public:
  UiImageProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;
};

}  // namespace korvo::launcher
