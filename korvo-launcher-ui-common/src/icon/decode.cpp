#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "byte_formats.hpp"
#include "korvo/ui_common/icon.hpp"
#include "pixels.hpp"
#include "raw_formats.hpp"
#include "resample.hpp"
#include "vector_state.hpp"

namespace korvo::ui_common {

namespace {

enum class Decoder { Qt, Pnm, Farbfeld, Qoi, Bytes };

using ByteReader = std::optional<RgbaBitmap> (*)(detail::Bytes, detail::ByteLimit);

struct FormatEntry {
  std::string_view extension;
  Decoder decoder;
  const char* qt_format = "";
  ByteReader read_bytes = nullptr;
};

constexpr std::array formats{
    FormatEntry{"png", Decoder::Qt, "png"},   FormatEntry{"apng", Decoder::Qt, "png"},
    FormatEntry{"jpg", Decoder::Qt, "jpeg"},  FormatEntry{"jpeg", Decoder::Qt, "jpeg"},
    FormatEntry{"jfif", Decoder::Qt, "jpeg"}, FormatEntry{"gif", Decoder::Qt, "gif"},
    FormatEntry{"webp", Decoder::Qt, "webp"}, FormatEntry{"tif", Decoder::Qt, "tiff"},
    FormatEntry{"tiff", Decoder::Qt, "tiff"}, FormatEntry{"tga", Decoder::Qt, "tga"},
    FormatEntry{"bmp", Decoder::Qt, "bmp"},   FormatEntry{"ico", Decoder::Qt, "ico"},
    // Any of the netpbm names takes every netpbm file: Qt's reader P1 to P6, ours P7.
    FormatEntry{"pbm", Decoder::Pnm, "pbm"},  FormatEntry{"pgm", Decoder::Pnm, "pgm"},
    FormatEntry{"ppm", Decoder::Pnm, "ppm"},  FormatEntry{"pnm", Decoder::Pnm, "ppm"},
    FormatEntry{"pam", Decoder::Pnm, "ppm"},
    FormatEntry{"ff", Decoder::Farbfeld},     FormatEntry{"qoi", Decoder::Qoi},
    FormatEntry{"dds", Decoder::Bytes, "", detail::read_dds},
    FormatEntry{"hdr", Decoder::Bytes, "", detail::read_radiance},
    FormatEntry{"exr", Decoder::Bytes, "", detail::read_openexr},
};

const FormatEntry* format_for(std::string_view path) {
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension.size() < 2) return nullptr;
  extension.erase(0, 1);
  std::ranges::transform(extension, extension.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  const auto it = std::ranges::find(formats, extension, &FormatEntry::extension);
  return it == formats.end() ? nullptr : &*it;
}

// The whole file, read once: none unless it is a regular file of at most icon_file_bound bytes.
// Opened without blocking, so that a FIFO or a device under an icon's name never holds the
// caller; the type and size are taken from the descriptor, not from the name, so a file swapped
// in after a stat cannot slip past.
std::optional<QByteArray> read_icon_bytes(std::string_view path) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= icon_file_bound) {
    // One byte more than the bound is asked for, so a file that grew past it is seen to.
    QByteArray data(static_cast<qsizetype>(std::min<std::int64_t>(info.st_size, icon_file_bound) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    bool failed = false;
    while (filled < data.size()) {
      const ssize_t got = ::read(fd, data.data() + filled, static_cast<std::size_t>(data.size() - filled));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        failed = got < 0;
        break;
      }
      filled += got;
      if (filled == data.size() && filled <= icon_file_bound) data.resize(std::min<qsizetype>(filled * 2, icon_file_bound + 1));
    }
    if (!failed && filled <= icon_file_bound) {
      data.resize(filled);
      bytes = std::move(data);
    }
  }
  ::close(fd);
  return bytes;
}

// Decoded images in flight at once may hold at most this many bytes together, so that many
// workers meeting many huge icons do not multiply the peak: a decode waits for room, and one
// alone always gets it.
class DecodeBudget {
 public:
  class Claim {
   public:
    Claim(DecodeBudget& budget, std::int64_t bytes) : budget_(budget), bytes_(bytes) { budget_.take(bytes_); }
    ~Claim() { budget_.give(bytes_); }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

   private:
    DecodeBudget& budget_;
    std::int64_t bytes_;
  };

 private:
  static constexpr std::int64_t bound = std::int64_t{512} << 20;
  void take(std::int64_t bytes) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return used_ == 0 || used_ + bytes <= bound; });
    used_ += bytes;
  }
  void give(std::int64_t bytes) {
    {
      std::lock_guard lock(mutex_);
      used_ -= bytes;
    }
    room_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable room_;
  std::int64_t used_ = 0;
};

DecodeBudget& decode_budget() {
  static DecodeBudget budget;
  return budget;
}

detail::ByteLimit reader_limit() {
  return {std::int64_t{QImageReader::allocationLimit()} * 1024 * 1024};
}

// The largest size within the bound with the image's aspect ratio, each side at least 1.
QSize bounded_size(QSize size) {
  const double ratio = std::min(static_cast<double>(icon_decode_bound) / size.width(),
                                static_cast<double>(icon_decode_bound) / size.height());
  return {std::max(1, static_cast<int>(std::lround(size.width() * ratio))),
          std::max(1, static_cast<int>(std::lround(size.height() * ratio)))};
}

// Area averaging in premultiplied 16-bit samples, converting the decoded image a strip at a
// time so that no second full-size copy exists.
QImage reduce(const QImage& image, QSize target) {
  constexpr int strip_rows = 32;
  QImage strip;
  int strip_first = 0;
  const detail::RowReader read = [&](std::uint32_t y, float* row) {
    const int iy = static_cast<int>(y);
    if (strip.isNull() || iy < strip_first || iy >= strip_first + strip.height()) {
      strip_first = iy;
      strip = image.copy(0, iy, image.width(), std::min(strip_rows, image.height() - iy))
                  .convertToFormat(QImage::Format_RGBA64_Premultiplied);
      detail::after_qt_pixel_code();
    }
    const auto* p = reinterpret_cast<const std::uint16_t*>(strip.constScanLine(iy - strip_first));
    for (int i = 0; i < image.width() * 4; ++i) row[i] = p[i] / 65535.0F;
  };
  QImage out(target, QImage::Format_RGBA8888);
  if (out.isNull()) return out;
  detail::resample(static_cast<std::uint32_t>(image.width()), read,
                   detail::area_weights(static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(target.width())),
                   detail::area_weights(static_cast<std::uint32_t>(image.height()), static_cast<std::uint32_t>(target.height())),
                   out.bits(), static_cast<std::size_t>(out.bytesPerLine()));
  return out;
}

// A decoded bitmap as a QImage that owns it, without a copy.
QImage image_of(RgbaBitmap&& bitmap) {
  auto* owned = new std::vector<std::uint8_t>(std::move(bitmap.pixels));
  return QImage(owned->data(), static_cast<int>(bitmap.width), static_cast<int>(bitmap.height),
                static_cast<qsizetype>(bitmap.width) * 4, QImage::Format_RGBA8888,
                [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
}

// The readers of our own learn the size inside their header, so their claim on the decode
// budget follows the decode and lasts until the image is reduced.
std::optional<QImage> read_bytes(const QByteArray& bytes, ByteReader reader, std::optional<DecodeBudget::Claim>& claim) {
  auto bitmap = reader({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())},
                       reader_limit());
  if (!bitmap) return std::nullopt;
  claim.emplace(decode_budget(), static_cast<std::int64_t>(bitmap->pixels.size()));
  return image_of(std::move(*bitmap));
}

// The claim on the decode budget is made here, where the size is known, and held by the caller
// until the image is reduced.
std::optional<QImage> read_with_qt(QIODevice& file, const char* format, DecodeSize size,
                                   std::optional<DecodeBudget::Claim>& claim) {
  QImageReader reader(&file, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  // The header's size, so that an image too large to allocate is refused before it is read. A
  // reader that cannot tell leaves the check to its own allocation limit.
  const QSize header = reader.size();
  std::int64_t decoded_bytes = 0;
  if (header.isValid()) {
    const int depth = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    if (!reader_limit().allows(header.width(), header.height(), std::max(4, depth / 8))) return std::nullopt;
    if (size == DecodeSize::IconBound &&
        (header.width() > static_cast<int>(icon_decode_bound) || header.height() > static_cast<int>(icon_decode_bound)) &&
        reader.supportsOption(QImageIOHandler::ScaledSize))
      reader.setScaledSize(bounded_size(header));
    const QSize out = reader.scaledSize().isValid() ? reader.scaledSize() : header;
    decoded_bytes = std::int64_t{out.width()} * out.height() * std::max(4, depth / 8);
  }
  claim.emplace(decode_budget(), decoded_bytes);
  QImage image = reader.read();
  detail::after_qt_pixel_code();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace

namespace detail {

std::optional<QImage> decode_image(std::string_view path, DecodeSize size) {
  const FormatEntry* format = format_for(path);
  if (format == nullptr) return std::nullopt;
  std::optional<QByteArray> bytes = read_icon_bytes(path);
  if (!bytes) return std::nullopt;
  QBuffer file(&*bytes);
  file.open(QIODevice::ReadOnly);

  std::optional<DecodeBudget::Claim> claim;
  std::optional<QImage> image;
  switch (format->decoder) {
    case Decoder::Qt: image = read_with_qt(file, format->qt_format, size, claim); break;
    case Decoder::Pnm:
      image = bytes->startsWith("P7") ? read_bytes(*bytes, detail::read_pam, claim)
                                      : read_with_qt(file, format->qt_format, size, claim);
      break;
    case Decoder::Bytes: image = read_bytes(*bytes, format->read_bytes, claim); break;
    case Decoder::Farbfeld: image = read_farbfeld(file, reader_limit()); break;
    case Decoder::Qoi: image = read_qoi(file, reader_limit()); break;
  }
  if (!image || image->width() <= 0 || image->height() <= 0) return std::nullopt;

  const QSize decoded = image->size();
  if (size == DecodeSize::IconBound &&
      (decoded.width() > static_cast<int>(icon_decode_bound) || decoded.height() > static_cast<int>(icon_decode_bound)))
    image = reduce(*image, bounded_size(decoded));
  else if (!viewable(image->format()))
    image = image->convertToFormat(QImage::Format_RGBA8888);
  after_qt_pixel_code();
  if (image->isNull()) return std::nullopt;
  return image;
}

}  // namespace detail

QImage load_toolkit_image(std::string_view path) {
  std::optional<QByteArray> bytes = read_icon_bytes(path);
  if (!bytes) return {};
  QBuffer file(&*bytes);
  file.open(QIODevice::ReadOnly);
  // Qt's own reader, choosing the format from the content; its allocation limit refuses an
  // image too large to hold before a pixel is read.
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  detail::after_qt_pixel_code();
  return image;
}

std::optional<RgbaBitmap> decode_image_file(std::string_view path, DecodeSize size) {
  const auto image = detail::decode_image(path, size);
  if (!image) return std::nullopt;
  const detail::PixelView view = detail::view_of(*image);
  RgbaBitmap out{view.width, view.height, std::vector<std::uint8_t>(std::size_t{view.width} * view.height * 4)};
  std::uint8_t* dst = out.pixels.data();
  for (std::uint32_t y = 0; y < view.height; ++y) {
    for (std::uint32_t x = 0; x < view.width; ++x, dst += 4) {
      const std::uint8_t* p = view.pixel(x, y);
      for (int c = 0; c < 4; ++c) dst[c] = p[view.order[static_cast<std::size_t>(c)]];
    }
  }
  return out;
}

}  // namespace korvo::ui_common
