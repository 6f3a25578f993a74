/*
 * Builds PAM, Radiance, OpenEXR and DDS files as byte strings in memory. The low-level writers
 * append to a string the caller passes in, so the order of the calls is the layout of the file.
 * The functions ending in _file take explicit header values and samples and check none of them, so
 * contradictory files can be built as easily as good ones. Those ending in _of bring an RgbaBitmap
 * into one format's channel order and scale, then hand it to the matching _file function.
 */
#include "format_files.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace korvo::ui_common::testing {

namespace {

// Lowest byte first, whatever the host's byte order: 0x202 in 4 bytes gives 02 02 00 00. `bytes`
// may be 8 at most, or the shift would pass the width of `v`.
void put_le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void put_f32(std::string& out, float v) { put_le(out, std::bit_cast<std::uint32_t>(v), 4); }

// Rounded to the nearest half float; values past its range become infinite.
std::uint16_t half_of(float v) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
  const std::uint32_t sign = b >> 16 & 0x8000;
  // Moves the exponent from the float's bias of 127 to the half's 15: 0.5 stores 126, which
  // becomes 14 and gives 0x3800.
  const int exponent = static_cast<int>(b >> 23 & 0xff) - 127 + 15;
  std::uint32_t mantissa = b & 0x7fffff;
  if ((b & 0x7fffffff) == 0) return static_cast<std::uint16_t>(sign);
  // Infinity and NaN come here too, their stored 255 becoming 143, so a NaN turns into an
  // infinity.
  if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7c00);
  if (exponent <= 0) {
    // Below 2^-25 even rounding up cannot reach the smallest half, 2^-24, so only the sign is
    // left.
    if (exponent < -10) return static_cast<std::uint16_t>(sign);
    mantissa |= 0x800000;
    // A subnormal half has no implicit leading one, so it was made explicit above. The shift grows
    // from 14 at exponent 0 to 24 at -10, and adding half of the last kept bit rounds: for 2^-25,
    // (0x800000 + 0x800000) >> 24 is 1.
    const int shift = 14 - exponent;
    return static_cast<std::uint16_t>(sign | (mantissa + (1U << (shift - 1))) >> shift);
  }
  // A carry out of the mantissa moves into the exponent, as it should.
  return static_cast<std::uint16_t>((sign | static_cast<std::uint32_t>(exponent) << 10 | mantissa >> 13) + (mantissa >> 12 & 1));
}

void attribute(std::string& out, std::string_view name, std::string_view type, std::string_view value) {
  out += name;
  out += '\0';
  out += type;
  out += '\0';
  put_le(out, value.size(), 4);
  out += value;
}

// The corners are inclusive, and negative coordinates are stored as two's complement.
std::string box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  std::string v;
  for (const std::int32_t n : {x0, y0, x1, y1}) put_le(v, static_cast<std::uint32_t>(n), 4);
  return v;
}

// Runs of three or more equal bytes as runs, the rest as literals, none longer than 127 or 128.
void encode_runs(std::string& out, const std::vector<std::uint8_t>& channel) {
  std::size_t i = 0;
  while (i < channel.size()) {
    std::size_t run = 1;
    while (i + run < channel.size() && run < 127 && channel[i + run] == channel[i]) ++run;
    if (run >= 3) {
      // The cap of 127 keeps this code within a byte, at 255 at most. The bytes 7 7 7 7 1 2 become
      // 84 07 for the run, then 02 01 02 for the literal.
      out.push_back(static_cast<char>(128 + run));
      out.push_back(static_cast<char>(channel[i]));
      i += run;
      continue;
    }
    std::size_t end = i;
    while (end < channel.size() && end - i < 128) {
      // Stops the literal where three equal bytes begin, so the next pass codes them as a run.
      // That cannot be at `i` itself, where the run was shorter than three, so a literal is never
      // empty and the loop advances.
      if (end + 2 < channel.size() && channel[end] == channel[end + 1] && channel[end] == channel[end + 2]) break;
      ++end;
    }
    out.push_back(static_cast<char>(end - i));
    for (; i < end; ++i) out.push_back(static_cast<char>(channel[i]));
  }
}

// The result is 128 bytes long: the magic and the 124 bytes that the size field counts. Height
// comes before width, at bytes 12 and 16; tests that patch a header depend on these offsets.
std::string dds_header(std::uint32_t width, std::uint32_t height, std::uint32_t flags, std::string_view fourcc,
                       std::uint32_t bits, const std::array<std::uint32_t, 4>& masks) {
  std::string out = "DDS ";
  put_le(out, 124, 4);
  put_le(out, 0x1 | 0x2 | 0x4 | 0x1000, 4);  // caps, height, width, pixel format
  put_le(out, height, 4);
  put_le(out, width, 4);
  put_le(out, 0, 4);  // pitch or linear size, which readers work out themselves
  put_le(out, 0, 4);  // depth
  put_le(out, 0, 4);  // mipmaps
  out.append(44, '\0');
  put_le(out, 32, 4);
  put_le(out, flags, 4);
  // Pads a short code with zeros and cuts a long one, so the fields after it keep their places.
  out += std::string(fourcc).append(4 - std::min<std::size_t>(fourcc.size(), 4), '\0').substr(0, 4);
  put_le(out, bits, 4);
  for (const std::uint32_t m : masks) put_le(out, m, 4);
  put_le(out, 0x1000, 4);  // a texture
  out.append(16, '\0');
  return out;
}

}  // namespace

std::string pam_file(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t maxval,
                     std::string_view tuple_type, const std::vector<std::uint32_t>& samples) {
  std::string out = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) + "\nDEPTH " +
                    std::to_string(depth) + "\nMAXVAL " + std::to_string(maxval) + "\n";
  if (!tuple_type.empty()) out += "TUPLTYPE " + std::string(tuple_type) + "\n";
  out += "ENDHDR\n";
  for (const std::uint32_t s : samples) {
    if (maxval >= 256) out.push_back(static_cast<char>(s >> 8));
    out.push_back(static_cast<char>(s));
  }
  return out;
}

std::string radiance_file(std::string_view header_lines, std::string_view resolution, const std::vector<Rgbe>& pixels,
                          std::uint32_t length, Scanlines scanlines) {
  std::string out = "#?RADIANCE\n";
  out += header_lines;
  out += "\n";
  out += resolution;
  out += "\n";
  // `length` is independent of the resolution line and must not be zero, or `start` would never
  // move. Pixels that do not fill a last scanline are left out.
  for (std::size_t start = 0; start + length <= pixels.size(); start += length) {
    if (scanlines == Scanlines::Flat) {
      for (std::size_t i = start; i < start + length; ++i) out.append(reinterpret_cast<const char*>(pixels[i].data()), 4);
      continue;
    }
    // The marker of an encoded scanline and its length, high byte first: 9 pixels start with 02 02
    // 00 09.
    out += std::string{2, 2, static_cast<char>(length >> 8), static_cast<char>(length & 0xff)};
    for (std::size_t c = 0; c < 4; ++c) {
      std::vector<std::uint8_t> channel;
      for (std::size_t i = start; i < start + length; ++i) channel.push_back(pixels[i][c]);
      encode_runs(out, channel);
    }
  }
  return out;
}

std::string exr_file(const ExrImage& image) {
  std::string out{0x76, 0x2f, 0x31, 0x01};
  put_le(out, image.tile > 0 ? 0x202 : 2, 4);  // version 2, tiled or not
  std::string list;
  for (const ExrChannel& c : image.channels) {
    list += c.name;
    list += '\0';
    // 1 stands for half, 2 for 32-bit float. The two ones further down are the sampling steps in x
    // and y: a sample at every pixel.
    put_le(list, c.half ? 1 : 2, 4);
    list.append(4, '\0');  // perceptually linear flag, reserved
    put_le(list, 1, 4);
    put_le(list, 1, 4);
  }
  list += '\0';
  // The window's last column and row are inclusive, hence the -1: a width of 40000 from 0 ends at
  // 39999.
  const auto x1 = static_cast<std::int32_t>(image.x + static_cast<std::int32_t>(image.width) - 1);
  const auto y1 = static_cast<std::int32_t>(image.y + static_cast<std::int32_t>(image.height) - 1);
  std::string one;
  put_f32(one, 1.0F);
  attribute(out, "channels", "chlist", list);
  attribute(out, "compression", "compression", std::string(1, '\0'));
  attribute(out, "dataWindow", "box2i", box(image.x, image.y, x1, y1));
  attribute(out, "displayWindow", "box2i", box(image.x, image.y, x1, y1));
  attribute(out, "lineOrder", "lineOrder", std::string(1, '\0'));
  attribute(out, "pixelAspectRatio", "float", one);
  attribute(out, "screenWindowCenter", "v2f", std::string(8, '\0'));
  attribute(out, "screenWindowWidth", "float", one);
  if (image.tile > 0) {
    std::string tiles;
    put_le(tiles, image.tile, 4);
    put_le(tiles, image.tile, 4);
    tiles += '\0';  // one level
    attribute(out, "tiles", "tiledesc", tiles);
  }
  out += image.more_attributes;
  // An empty attribute name ends the header, so extra attributes have to be added before it.
  out += '\0';

  // Blocks of `w` x `h` pixels from (bx, by): each line holds each channel's samples in turn.
  const std::size_t count = image.channels.size();
  const auto block = [&](std::uint32_t bx, std::uint32_t by, std::uint32_t w, std::uint32_t h) {
    std::string data;
    for (std::uint32_t y = by; y < by + h; ++y)
      for (std::size_t c = 0; c < count; ++c)
        for (std::uint32_t x = bx; x < bx + w; ++x) {
          // `samples` interleaves the channels per pixel, while the file separates them within
          // each line. With 4 channels and a width of 2, channel 2 of pixel (1, 1) is at (1 * 2 +
          // 1) * 4 + 2 = 14.
          const float v = image.samples[(std::size_t{y} * image.width + x) * count + c];
          if (image.channels[c].half)
            put_le(data, half_of(v), 2);
          else
            put_f32(data, v);
        }
    return data;
  };
  std::vector<std::string> chunks;
  if (image.samples.empty()) return out;
  if (image.tile == 0) {
    for (std::uint32_t y = 0; y < image.height; ++y) {
      std::string chunk;
      // Lines are numbered in data window coordinates, so the first is `image.y`, not 0.
      put_le(chunk, static_cast<std::uint32_t>(image.y + static_cast<std::int32_t>(y)), 4);
      const std::string data = block(0, y, image.width, 1);
      put_le(chunk, data.size(), 4);
      chunks.push_back(chunk + data);
    }
  } else {
    for (std::uint32_t ty = 0; ty * image.tile < image.height; ++ty)
      for (std::uint32_t tx = 0; tx * image.tile < image.width; ++tx) {
        std::string chunk;
        for (const std::uint32_t v : {tx, ty, 0U, 0U}) put_le(chunk, v, 4);
        // Tiles at the right and lower edges are cut to the image: with a width of 6 and tiles of
        // 4, the second starts at 4 and is 2 wide.
        const std::uint32_t bx = tx * image.tile, by = ty * image.tile;
        const std::string data =
            block(bx, by, std::min(image.tile, image.width - bx), std::min(image.tile, image.height - by));
        put_le(chunk, data.size(), 4);
        chunks.push_back(chunk + data);
      }
  }
  // Offsets count from the start of the file and stand before the chunks, so every chunk must be
  // built first. With two chunks of 10 bytes, the first offset is the header's size + 16 and the
  // second 10 more.
  std::uint64_t offset = out.size() + 8 * chunks.size();
  for (const std::string& chunk : chunks) {
    put_le(out, offset, 8);
    offset += chunk.size();
  }
  for (const std::string& chunk : chunks) out += chunk;
  return out;
}

std::string dds_file(std::uint32_t width, std::uint32_t height, std::uint32_t flags, std::string_view fourcc,
                     std::uint32_t bits, const std::array<std::uint32_t, 4>& masks, std::string_view data) {
  return dds_header(width, height, flags, fourcc, bits, masks) + std::string(data);
}

std::string dds_dx10_file(std::uint32_t width, std::uint32_t height, std::uint32_t dxgi_format, std::string_view data) {
  // The DX10 code announces 20 more bytes, which carry the format, so bit count and masks stay
  // zero. The format lands at byte 128 and the dimension at 132.
  std::string out = dds_header(width, height, dds_fourcc, "DX10", 0, {});
  put_le(out, dxgi_format, 4);
  put_le(out, 3, 4);  // a 2D texture
  put_le(out, 0, 4);
  put_le(out, 1, 4);  // one in the array
  put_le(out, 0, 4);
  return out + std::string(data);
}

std::string pam_of(const RgbaBitmap& bitmap) {
  return pam_file(bitmap.width, bitmap.height, 4, 255, "RGB_ALPHA",
                  std::vector<std::uint32_t>(bitmap.pixels.begin(), bitmap.pixels.end()));
}

std::string exr_of(const RgbaBitmap& bitmap) {
  ExrImage image{.width = bitmap.width, .height = bitmap.height, .channels = {{"A"}, {"B"}, {"G"}, {"R"}}};
  for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
    const float alpha = bitmap.pixels[i + 3] / 255.0F;
    // Walks RGBA backwards to match the channel list A, B, G, R. Multiplying by alpha means a
    // fully transparent pixel loses its colour.
    for (const std::size_t c : {3, 2, 1, 0})
      image.samples.push_back(c == 3 ? alpha : bitmap.pixels[i + c] / 255.0F * alpha);
  }
  return exr_file(image);
}

// Alpha is dropped, as the format has no place for it.
std::string radiance_of(const RgbaBitmap& bitmap) {
  std::vector<Rgbe> pixels;
  for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
    const float r = bitmap.pixels[i] / 255.0F, g = bitmap.pixels[i + 1] / 255.0F, b = bitmap.pixels[i + 2] / 255.0F;
    const float top = std::max({r, g, b});
    // Black is written directly, since the scale below would divide zero by zero.
    if (top <= 0.0F) {
      pixels.push_back({0, 0, 0, 0});
      continue;
    }
    int exponent = 0;
    // The scale is a power of two that brings the largest channel into 128 to 255. For 200, 100,
    // 50 the exponent is 0 and the scale 256, giving 200, 100, 50, 128; for white they are 1 and
    // 128, giving 128, 128, 128, 129.
    const float scale = std::frexp(top, &exponent) * 256.0F / top;
    pixels.push_back({static_cast<std::uint8_t>(r * scale), static_cast<std::uint8_t>(g * scale),
                      static_cast<std::uint8_t>(b * scale), static_cast<std::uint8_t>(exponent + 128)});
  }
  return radiance_file("FORMAT=32-bit_rle_rgbe\n", "-Y " + std::to_string(bitmap.height) + " +X " + std::to_string(bitmap.width),
                       pixels, bitmap.width, Scanlines::Flat);
}

std::string dds_of(const RgbaBitmap& bitmap) {
  // Bytes go out as blue, green, red, alpha, because the masks apply to a little-endian 32-bit
  // value: 0x00ff0000 selects the third byte.
  std::string data;
  for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4)
    for (const std::size_t c : {2, 1, 0, 3}) data.push_back(static_cast<char>(bitmap.pixels[i + c]));
  return dds_file(bitmap.width, bitmap.height, dds_rgb | dds_alpha_pixels, "", 32,
                  {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}, data);
}

}  // namespace korvo::ui_common::testing
