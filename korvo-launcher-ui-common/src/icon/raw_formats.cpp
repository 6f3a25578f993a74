/*
 * Decodes two image formats from a QIODevice into a QImage, front to back and without seeking.
 * Both decoders take a fixed-size header through read_exact, check magic and dimensions, allocate
 * the image and then fill it row by row. The size checks come before the allocation, so a header
 * over the limit costs no pixel memory. A failure midway through the pixels drops the partly
 * filled image and returns none.
 */
#include "raw_formats.hpp"

#include <array>
#include <cstring>

namespace korvo::ui_common::detail {

namespace {

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool read_exact(QIODevice& file, void* out, qint64 size) {
  auto* p = static_cast<char*>(out);
  // A device may hand over fewer bytes than asked, so reads repeat until size is used up; end of
  // data and a device error both give n <= 0.
  while (size > 0) {
    const qint64 n = file.read(p, size);
    if (n <= 0) return false;
    p += n;
    size -= n;
  }
  return true;
}

}  // namespace

std::optional<QImage> read_farbfeld(QIODevice& file, ByteLimit limit) {
  std::array<unsigned char, 16> header{};
  if (!read_exact(file, header.data(), header.size()) || std::memcmp(header.data(), "farbfeld", 8) != 0)
    return std::nullopt;
  const std::uint32_t width = be32(&header[8]);
  const std::uint32_t height = be32(&header[12]);
  if (!limit.allows(width, height, 8) || width > INT32_MAX / 8 || height > INT32_MAX) return std::nullopt;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA64);
  if (image.isNull()) return std::nullopt;
  const qint64 row_bytes = qint64{width} * 8;
  for (int y = 0; y < image.height(); ++y) {
    uchar* row = image.scanLine(y);
    if (!read_exact(file, row, row_bytes)) return std::nullopt;
    // Swaps each sample in place to the machine's byte order: bytes 0x12 0x34 become the value
    // 0x1234.
    for (qint64 i = 0; i < row_bytes; i += 2) {
      const auto value = static_cast<std::uint16_t>(row[i] << 8 | row[i + 1]);
      std::memcpy(row + i, &value, 2);
    }
  }
  return image;
}

std::optional<QImage> read_qoi(QIODevice& file, ByteLimit limit) {
  std::array<unsigned char, 14> header{};
  if (!read_exact(file, header.data(), header.size()) || std::memcmp(header.data(), "qoif", 4) != 0)
    return std::nullopt;
  const std::uint32_t width = be32(&header[4]);
  const std::uint32_t height = be32(&header[8]);
  const unsigned channels = header[12];
  if ((channels != 3 && channels != 4) || header[13] > 1) return std::nullopt;
  if (!limit.allows(width, height, 4) || width > INT32_MAX / 4 || height > INT32_MAX) return std::nullopt;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
  if (image.isNull()) return std::nullopt;

  // No chunk is longer than 5 bytes per pixel, so the stream is read in slices as it goes.
  QByteArray buffer;
  qsizetype pos = 0;
  // Unread bytes move to the front before a refill, so a chunk split across two slices stays
  // whole.
  const auto next = [&](int count, unsigned char* out) {
    if (buffer.size() - pos < count) {
      buffer = buffer.mid(pos) + file.read(64 * 1024);
      pos = 0;
      if (buffer.size() < count) return false;
    }
    std::memcpy(out, buffer.constData() + pos, static_cast<std::size_t>(count));
    pos += count;
    return true;
  };

  std::array<std::array<unsigned char, 4>, 64> seen{};
  std::array<unsigned char, 4> px{0, 0, 0, 255};
  unsigned run = 0;
  for (int y = 0; y < image.height(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, row += 4) {
      if (run > 0) {
        --run;
      } else {
        unsigned char op = 0;
        if (!next(1, &op)) return std::nullopt;
        // 0xfe and 0xff share their top two bits with the run chunk, so they must be tested first.
        if (op == 0xfe) {
          if (!next(3, px.data())) return std::nullopt;
        } else if (op == 0xff) {
          if (!next(4, px.data())) return std::nullopt;
        } else if ((op & 0xc0) == 0x00) {
          px = seen[op];
        } else if ((op & 0xc0) == 0x40) {
          // Each two-bit field is a step of -2 to 1, wrapping modulo 256: 1 with step -2 becomes
          // 255.
          px[0] = static_cast<unsigned char>(px[0] + ((op >> 4) & 3) - 2);
          px[1] = static_cast<unsigned char>(px[1] + ((op >> 2) & 3) - 2);
          px[2] = static_cast<unsigned char>(px[2] + (op & 3) - 2);
        } else if ((op & 0xc0) == 0x80) {
          unsigned char second = 0;
          if (!next(1, &second)) return std::nullopt;
          // Red and blue move relative to green: bytes 0xa5 0xa3 give green +5, red +5-8+10 = +7,
          // blue +5-8+3 = 0.
          const int green = (op & 0x3f) - 32;
          px[0] = static_cast<unsigned char>(px[0] + green - 8 + ((second >> 4) & 0x0f));
          px[1] = static_cast<unsigned char>(px[1] + green);
          px[2] = static_cast<unsigned char>(px[2] + green - 8 + (second & 0x0f));
        } else {
          // This pixel is written too, so 0xc5 yields six; the count carries over row ends.
          run = op & 0x3f;
        }
        seen[(px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64] = px;
      }
      row[0] = px[0];
      row[1] = px[1];
      row[2] = px[2];
      row[3] = channels == 3 ? 255 : px[3];
    }
  }
  return image;
}

}  // namespace korvo::ui_common::detail
