/*
 * Builds image files as byte strings for the tests and reads decoded pixels back for comparison.
 * encode turns one QImage into the named format: QOI, farbfeld and TGA are written by hand here,
 * PAM, EXR, Radiance and DDS go through an RgbaBitmap to other helpers, and the remaining names go
 * to Qt's writer. Other builders need only a size or a colour, so a file can claim large
 * dimensions with little data. No state is kept between calls. A failed encode or write is
 * recorded as a non-fatal test failure, and the caller carries on.
 */
#include "image_files.hpp"

#include <QBuffer>
#include <QImageWriter>

#include <array>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "format_files.hpp"

namespace korvo::ui_common::testing {

namespace {

// Highest byte first, as PNG, QOI and farbfeld store sizes: 0x01020304 becomes 01 02 03 04.
void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// Lowest byte first, as TGA wants it: 300 becomes 2c 01. Values above 65535 lose their upper bits.
void put_le16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xffffffffU;
  for (const char c : bytes) {
    // Without the cast a char above 0x7f could be sign-extended and disturb the upper 24 bits.
    crc ^= static_cast<std::uint8_t>(c);
    // 0 - (crc & 1) is all ones or all zeros, so the polynomial is applied only when the bit
    // shifted out was set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// The length counts the data alone, while the checksum covers type and data together; readers
// reject a chunk that mixes these up. The type must be four bytes.
void png_chunk(std::string& out, std::string_view type, std::string_view data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body += data;
  out += body;
  put_be32(out, crc32(body));
}

std::string qoi(const QImage& source) {
  // Fixes the byte order to R, G, B, A with straight alpha, whatever format the source has.
  const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
  std::string out = "qoif";
  put_be32(out, static_cast<std::uint32_t>(image.width()));
  put_be32(out, static_cast<std::uint32_t>(image.height()));
  out.push_back(4);
  out.push_back(0);
  // Every pixel written whole, repeats as runs: a valid stream without the other chunks.
  std::array<uchar, 4> previous{0, 0, 0, 255};
  int run = 0;
  const auto flush = [&] {
    if (run > 0) out.push_back(static_cast<char>(0xc0 | (run - 1)));
    run = 0;
  };
  for (int y = 0; y < image.height(); ++y) {
    const uchar* p = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x, p += 4) {
      const std::array<uchar, 4> px{p[0], p[1], p[2], p[3]};
      // A run holds at most 62 pixels, stored as 61 in the low six bits. 63 and 64 would give the
      // bytes 0xfe and 0xff, which mark whole pixels.
      if (px == previous && run < 62) {
        ++run;
        continue;
      }
      flush();
      // Reached with an equal pixel only when the run was full: 63 equal pixels become a run of 62
      // and a run of 1.
      if (px == previous) {
        run = 1;
        continue;
      }
      out.push_back(static_cast<char>(0xff));
      out.append(reinterpret_cast<const char*>(px.data()), 4);
      previous = px;
    }
  }
  // A run that reaches the end of the image is still pending and must be written before the end
  // marker.
  flush();
  out.append(7, '\0');
  out.push_back(1);
  return out;
}

std::string farbfeld(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
  std::string out = "farbfeld";
  put_be32(out, static_cast<std::uint32_t>(image.width()));
  put_be32(out, static_cast<std::uint32_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const uchar* p = image.constScanLine(y);
    for (int i = 0; i < image.width() * 4; ++i) {
      out.push_back(static_cast<char>(p[i]));
      out.push_back(static_cast<char>(p[i]));  // v * 257: the 16-bit value of v
    }
  }
  return out;
}

std::string tga(const QImage& source) {
  // This format stores each pixel as a QRgb, which the cast below and qBlue and its siblings rely
  // on.
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  std::string out;
  // The length is passed because the literal contains zero bytes, where a plain C string would
  // end.
  out += std::string("\0\0\x02", 3);       // no id, no colour map, uncompressed true colour
  out += std::string(5, '\0');             // colour map spec
  put_le16(out, 0);                        // x origin
  put_le16(out, 0);                        // y origin
  put_le16(out, static_cast<unsigned>(image.width()));
  put_le16(out, static_cast<unsigned>(image.height()));
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, rows top to bottom
  for (int y = 0; y < image.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // TGA stores the channels as blue, green, red, alpha.
      out.push_back(static_cast<char>(qBlue(p[x])));
      out.push_back(static_cast<char>(qGreen(p[x])));
      out.push_back(static_cast<char>(qRed(p[x])));
      out.push_back(static_cast<char>(qAlpha(p[x])));
    }
  }
  out += std::string(8, '\0');  // no extension or developer area
  out += std::string("TRUEVISION-XFILE.\0", 18);
  return out;
}

}  // namespace

// Calls colour once per pixel, row by row. Alpha is kept straight, so a faint pixel does not lose
// colour precision.
QImage picture(int width, int height, const std::function<QColor(int x, int y)>& colour) {
  QImage image(width, height, QImage::Format_RGBA8888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, colour(x, y));
  return image;
}

std::string encode(const QImage& image, std::string_view format) {
  if (format == "pam" || format == "exr" || format == "hdr" || format == "dds") {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    RgbaBitmap bitmap{static_cast<std::uint32_t>(rgba.width()), static_cast<std::uint32_t>(rgba.height()), {}};
    for (int y = 0; y < rgba.height(); ++y)
      bitmap.pixels.insert(bitmap.pixels.end(), rgba.constScanLine(y), rgba.constScanLine(y) + rgba.width() * 4);
    if (format == "pam") return pam_of(bitmap);
    if (format == "exr") return exr_of(bitmap);
    if (format == "hdr") return radiance_of(bitmap);
    return dds_of(bitmap);
  }
  if (format == "qoi") return qoi(image);
  if (format == "ff") return farbfeld(image);
  if (format == "tga") return tga(image);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, QByteArray(format.data(), static_cast<qsizetype>(format.size())));
  // At 100 Qt writes WebP without loss; JPEG stays lossy, which is why tests allow it a tolerance.
  if (format == "jpeg" || format == "webp") writer.setQuality(100);
  if (!writer.write(image)) ADD_FAILURE() << "Qt cannot write " << format << ": " << writer.errorString().toStdString();
  return data.toStdString();
}

std::string gif_1x1(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::string out = "GIF89a";
  out += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);  // 1 x 1, a two-colour global table
  out.push_back(static_cast<char>(red));
  out.push_back(static_cast<char>(green));
  out.push_back(static_cast<char>(blue));
  out += std::string("\0\0\0", 3);
  out += std::string(",\0\0\0\0\x01\0\x01\0\0", 10);  // the image at (0, 0), 1 x 1
  out += std::string("\x02\x02\x44\x01\0;", 6);       // LZW: clear, index 0, end
  return out;
}

namespace {

// An 8-bit PNG of the colour type (0 grey, 6 RGBA) with one data chunk.
std::string png_file(std::uint32_t width, std::uint32_t height, char colour_type, std::string_view data) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put_be32(header, width);
  put_be32(header, height);
  header += '\x08';
  header += colour_type;
  header += std::string(3, '\0');  // deflate, adaptive filters, no interlace
  png_chunk(out, "IHDR", header);
  png_chunk(out, "IDAT", data);
  png_chunk(out, "IEND", "");
  return out;
}

}  // namespace

// The data is the same nine bytes for any size, so a file claiming 60000 x 60000 stays tiny.
std::string png_header_only(std::uint32_t width, std::uint32_t height) {
  return png_file(width, height, 6, std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
}

// Unlike png_header_only, this holds every row. They are built in memory first: 1000 x 1000 takes
// 1,001,000 bytes before compression.
std::string png_black(std::uint32_t width, std::uint32_t height) {
  // Each row a filter byte and the samples, all zero; qCompress puts a length before the
  // zlib stream.
  const QByteArray rows(static_cast<qsizetype>(height) * (width + 1), '\0');
  return png_file(width, height, 0, qCompress(rows, 9).mid(4).toStdString());
}

std::string qoi_black(std::uint32_t width, std::uint32_t height) {
  std::string out = qoi_header_only(width, height);
  out += std::string("\xfe\0\0\0", 4);
  // One pixel is already written, so the runs cover the rest: 100 x 1 leaves 99, a run of 62 and
  // one of 37. Neither side may be zero, or the subtraction wraps.
  std::uint64_t left = std::uint64_t{width} * height - 1;
  for (; left >= 62; left -= 62) out.push_back(static_cast<char>(0xc0 | 61));
  if (left > 0) out.push_back(static_cast<char>(0xc0 | (left - 1)));
  out.append(7, '\0');
  out.push_back(1);
  return out;
}

std::string farbfeld_header_only(std::uint32_t width, std::uint32_t height) {
  std::string out = "farbfeld";
  put_be32(out, width);
  put_be32(out, height);
  return out;
}

std::string qoi_header_only(std::uint32_t width, std::uint32_t height) {
  std::string out = "qoif";
  put_be32(out, width);
  put_be32(out, height);
  out += std::string("\x04\x00", 2);
  return out;
}

// Binary mode keeps newline bytes in the image data from being translated.
void write_file_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

// Returns the stored bytes unchanged, with straight alpha. The position is not checked, so x and y
// must lie inside the bitmap.
QColor pixel(const RgbaBitmap& bitmap, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &bitmap.pixels[(std::size_t{y} * bitmap.width + x) * 4];
  return QColor(p[0], p[1], p[2], p[3]);
}

int max_difference(const RgbaBitmap& a, const RgbaBitmap& b) {
  // 256 is more than two bytes can differ, so bitmaps of unequal size fail any tolerance.
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
  return worst;
}

}  // namespace korvo::ui_common::testing
