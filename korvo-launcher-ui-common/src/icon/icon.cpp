/*
 * Turns a decoded image into a tile cut to the squircle, takes an accent colour from the same
 * pixels, and tints sprites. An icon file passes through decode_image into a PixelView, and frame
 * then either crops the picture to fill the tile or centres it, scaled, on a white canvas, before
 * the mask multiplies the alpha. A view points into the decoded image, which must outlive it, and
 * carries the channel order; the bitmaps made here are RGBA. Packed colours hold red in the lowest
 * byte.
 */
#include <QImage>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "korvo/ui_common/icon.hpp"
#include "pixels.hpp"
#include "resample.hpp"
#include "vector_state.hpp"

namespace korvo::ui_common {

namespace {

// Alpha 16 anywhere is enough for an image to get a tile, but only 200 and up counts as solid when
// its content is measured. A picture of alpha 100 throughout therefore goes to shaped, not to
// full_bleed.
constexpr std::uint8_t visible_alpha = 16;
constexpr std::uint8_t opaque_alpha = 200;
constexpr std::uint32_t shaped_icon_size = 192;
constexpr float crop_factor = 0.93F;

struct Box {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
};

// The pixels of alpha >= 200 among `count` from `pixels`, the alpha at byte `alpha_at` of each.
std::size_t count_opaque(const std::uint8_t* pixels, std::uint32_t count, std::uint8_t alpha_at) {
  std::size_t opaque = 0;
  std::uint32_t x = 0;
  // Shifting by 8 * alpha_at finds the alpha byte only where the lowest byte comes first in
  // memory; other hosts count everything in the scalar loop below.
  if constexpr (std::endian::native == std::endian::little) {
    // Four pixels a step, each a 32-bit lane whose alpha byte is shifted down and compared.
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    using Counts = std::int32_t __attribute__((vector_size(16)));
    Counts sums{};
    const std::uint32_t shift = 8U * alpha_at;
    for (; x + 4 <= count; x += 4, pixels += 16) {
      Lanes lanes;
      // Copied instead of cast, as a row may start at an address that is not aligned for the
      // vector.
      std::memcpy(&lanes, pixels, sizeof lanes);
      // A lane that passes the comparison is all ones, that is -1, so subtracting it adds one to
      // the count.
      sums -= reinterpret_cast<Counts>(((lanes >> shift) & 0xffU) >= opaque_alpha);
    }
    opaque = static_cast<std::size_t>(sums[0]) + static_cast<std::size_t>(sums[1]) + static_cast<std::size_t>(sums[2]) +
             static_cast<std::size_t>(sums[3]);
  }
  for (; x < count; ++x, pixels += 4) opaque += pixels[alpha_at] >= opaque_alpha;
  return opaque;
}

// The smallest box holding every pixel of alpha >= 200, with their count; none without any.
std::optional<std::pair<Box, std::size_t>> opaque_content(const detail::PixelView& v) {
  std::uint32_t left = v.width, right = 0, top = v.height, bottom = 0;
  std::size_t count = 0;
  for (std::uint32_t y = 0; y < v.height; ++y) {
    const std::uint8_t* a = v.pixel(0, y) + v.order[3];
    std::uint32_t first = 0;
    while (first < v.width && a[std::size_t{first} * 4] < opaque_alpha) ++first;
    // Skipping a row without opaque pixels also guarantees that the scan from the right, which has
    // no bound of its own, stops at first or before it.
    if (first == v.width) continue;
    std::uint32_t last = v.width - 1;
    while (a[std::size_t{last} * 4] < opaque_alpha) --last;
    count += count_opaque(v.pixel(first, y), last - first + 1, v.order[3]);
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (count == 0) return std::nullopt;
  return std::pair{Box{left, top, right - left + 1, bottom - top + 1}, count};
}

bool has_visible_pixel(const detail::PixelView& v) {
  for (std::uint32_t y = 0; y < v.height; ++y) {
    const std::uint8_t* a = v.pixel(0, y) + v.order[3];
    for (std::uint32_t x = 0; x < v.width; ++x, a += 4)
      if (*a >= visible_alpha) return true;
  }
  return false;
}

RgbaBitmap copy_of(const detail::PixelView& v) {
  RgbaBitmap out{v.width, v.height, std::vector<std::uint8_t>(std::size_t{v.width} * v.height * 4)};
  std::uint8_t* dst = out.pixels.data();
  for (std::uint32_t y = 0; y < v.height; ++y) {
    for (std::uint32_t x = 0; x < v.width; ++x, dst += 4) {
      const std::uint8_t* p = v.pixel(x, y);
      for (std::size_t c = 0; c < 4; ++c) dst[c] = p[v.order[c]];
    }
  }
  return out;
}

std::uint32_t round_side(float value) { return static_cast<std::uint32_t>(std::round(value)); }

RgbaBitmap shaped(const detail::PixelView& source) {
  // The longer side becomes 192 and the other follows: 100 x 50 is scaled by 1.92 to 192 x 96. A
  // very thin image, such as 1000 x 1, would round to a height of 0 and is held at 1.
  const float scale = static_cast<float>(shaped_icon_size) / static_cast<float>(std::max(source.width, source.height));
  const std::uint32_t width = std::max(1U, round_side(static_cast<float>(source.width) * scale));
  const std::uint32_t height = std::max(1U, round_side(static_cast<float>(source.height) * scale));
  const RgbaBitmap icon = detail::resample_lanczos3(source, width, height);

  RgbaBitmap canvas{icon_size, icon_size, std::vector<std::uint8_t>(std::size_t{icon_size} * icon_size * 4, 255)};
  const std::uint32_t left = (icon_size - width) / 2;
  const std::uint32_t top = (icon_size - height) / 2;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* s = &icon.pixels[(std::size_t{y} * width + x) * 4];
      std::uint8_t* d = &canvas.pixels[(std::size_t{top + y} * icon_size + left + x) * 4];
      const unsigned a = s[3];
      // A fully transparent pixel leaves the white canvas as it is.
      if (a == 0) continue;
      // src * a + dst * (1 - a) on 0..1 values, truncated: exact in integers.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a)) / 255);
      d[3] = 255;
    }
  }
  return canvas;
}

// Pixels before the first and after the last opaque one of each line take that pixel's colour,
// opaque, so the squircle cut never reaches a transparent margin.
void extend_edges(RgbaBitmap& b, bool rows) {
  const std::uint32_t lines = rows ? b.height : b.width;
  const std::uint32_t length = rows ? b.width : b.height;
  const auto pixel = [&](std::uint32_t line, std::uint32_t i) {
    return &b.pixels[(rows ? std::size_t{line} * b.width + i : std::size_t{i} * b.width + line) * 4];
  };
  for (std::uint32_t line = 0; line < lines; ++line) {
    std::uint32_t first = 0;
    while (first < length && pixel(line, first)[3] < opaque_alpha) ++first;
    // A line with nothing opaque has no colour to extend and is left alone, which also keeps the
    // backward scan below within the line.
    if (first == length) continue;
    std::uint32_t last = length - 1;
    while (pixel(line, last)[3] < opaque_alpha) --last;
    const auto fill = [&](std::uint32_t from, std::uint32_t to, const std::uint8_t* colour) {
      const std::array<std::uint8_t, 4> c{colour[0], colour[1], colour[2], 255};
      for (std::uint32_t i = from; i < to; ++i) std::memcpy(pixel(line, i), c.data(), 4);
    };
    fill(0, first, pixel(line, first));
    fill(last + 1, length, pixel(line, last));
  }
}

// Cuts a centred square out of the content, scales it to the tile and fills what is left of the
// margins. A square source whose content reaches all four sides is used whole.
RgbaBitmap full_bleed(const detail::PixelView& source, const Box& box) {
  detail::PixelView square = source;
  if (box.width != source.width || box.height != source.height || source.width != source.height) {
    // The square is 93 % of the box's shorter side, which trims soft or rounded borders. A box at
    // left 10, 100 wide and 80 high, gives side 74, centre 60 and x0 = 60 - 37 = 23.
    std::uint32_t side = round_side(crop_factor * static_cast<float>(std::min(box.width, box.height)));
    side = side == 0 ? 1 : std::min(side, std::min(source.width, source.height));
    const auto centre_x = static_cast<std::int64_t>(box.left + box.width / 2);
    const auto centre_y = static_cast<std::int64_t>(box.top + box.height / 2);
    const auto half = static_cast<std::int64_t>(side / 2);
    const auto x0 = std::min<std::int64_t>(std::max<std::int64_t>(centre_x - half, 0), source.width - side);
    const auto y0 = std::min<std::int64_t>(std::max<std::int64_t>(centre_y - half, 0), source.height - side);
    square = source.part(static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), side, side);
  }
  RgbaBitmap tile = square.width == icon_size && square.height == icon_size
                        ? copy_of(square)
                        : detail::resample_lanczos3(square, icon_size, icon_size);
  // Rows go first: each row with an opaque pixel is then opaque at both ends, so the column pass
  // finds a colour in every column and can fill the rows that had none. Translucent pixels between
  // opaque ones keep their alpha.
  extend_edges(tile, true);
  extend_edges(tile, false);
  return tile;
}

std::optional<RgbaBitmap> frame(const detail::PixelView& decoded) {
  if (decoded.width == 0 || decoded.height == 0 || !has_visible_pixel(decoded)) return std::nullopt;

  RgbaBitmap tile;
  const auto content = opaque_content(decoded);
  // Content counts as full when at least nine tenths of its box is opaque, tested in integers. A
  // 100 x 100 box needs 9000 such pixels; a full square passes, while a disc, covering about 79 %
  // of its box, goes to shaped.
  if (content && content->second * 10 >= std::size_t{content->first.width} * content->first.height * 9)
    tile = full_bleed(decoded, content->first);
  else
    tile = shaped(decoded);

  // The tile's alpha is multiplied by the mask, rounded, so an opaque pixel takes the mask's value
  // exactly. If there is no mask the tile stays uncut.
  if (const auto mask = squircle_mask(tile.width, tile.height)) {
    for (std::size_t i = 0; i < mask->size(); ++i) {
      std::uint8_t& a = tile.pixels[i * 4 + 3];
      a = static_cast<std::uint8_t>((unsigned{a} * (*mask)[i] + 127) / 255);
    }
  }
  return tile;
}

// Averages the pixels that are at least half opaque and have some colour, so that white, grey and
// black areas do not wash out the accent.
PackedRgb accent_of(const detail::PixelView& v) {
  std::uint64_t red = 0, green = 0, blue = 0, count = 0;
  const std::size_t ri = v.order[0], gi = v.order[1], bi = v.order[2], ai = v.order[3];
  // Runs of at most 2^16 pixels in 32-bit sums without branches, which the compiler vectorises.
  constexpr std::uint32_t run = 1U << 16;
  for (std::uint32_t y = 0; y < v.height; ++y) {
    for (std::uint32_t from = 0; from < v.width; from += run) {
      const std::uint8_t* p = v.pixel(from, y);
      const std::uint32_t end = std::min(v.width, from + run);
      std::uint32_t run_red = 0, run_green = 0, run_blue = 0, run_count = 0;
      for (std::uint32_t x = from; x < end; ++x, p += 4) {
        const std::uint32_t r = p[ri], g = p[gi], b = p[bi];
        const std::uint32_t high = std::max(r, std::max(g, b)), low = std::min(r, std::min(g, b));
        // The spread between the strongest and weakest channel stands for colour: (200, 190, 180)
        // spreads 20 and is left out, (200, 190, 170) spreads 30 and counts.
        const std::uint32_t counts = static_cast<std::uint32_t>(p[ai] >= 128) & static_cast<std::uint32_t>(high - low >= 24);
        run_red += r * counts;
        run_green += g * counts;
        run_blue += b * counts;
        run_count += counts;
      }
      red += run_red;
      green += run_green;
      blue += run_blue;
      count += run_count;
    }
  }
  // Nothing counted means a grey or transparent image, or an empty view, and the averages below
  // would divide by zero.
  if (count == 0) return default_accent_colour;
  return static_cast<PackedRgb>(red / count | (green / count) << 8 | (blue / count) << 16);
}

}  // namespace

std::optional<RgbaBitmap> frame_icon(const RgbaBitmap& decoded) {
  // The view is read up to width * height * 4 bytes, so a shorter buffer is refused here.
  if (decoded.pixels.size() < std::size_t{decoded.width} * decoded.height * 4) return std::nullopt;
  return frame(detail::view_of(decoded));
}

std::optional<RgbaBitmap> load_icon(std::optional<std::string_view> path) {
  if (!path) return std::nullopt;
  const auto decoded = detail::decode_image(*path, DecodeSize::IconBound);
  if (!decoded) return std::nullopt;
  return frame(detail::view_of(*decoded));
}

PackedRgb icon_accent_colour(std::span<const std::uint8_t> rgba) {
  const auto count = static_cast<std::uint32_t>(rgba.size() / 4);
  // The pixels are viewed as a single row, since their arrangement does not matter to an average.
  // Fewer than four leftover bytes are dropped, and an empty span yields the default accent.
  return accent_of({count, count ? 1U : 0U, rgba.data(), rgba.size(), {0, 1, 2, 3}});
}

PackedRgb icon_file_accent_colour(std::optional<std::string_view> path) {
  if (!path) return default_accent_colour;
  // Averages the image at full size, so for a large icon the colour can differ slightly from that
  // of load_icon_with_accent, which averages the reduced one.
  const auto decoded = detail::decode_image(*path, DecodeSize::Full);
  return decoded ? accent_of(detail::view_of(*decoded)) : default_accent_colour;
}

IconWithAccent load_icon_with_accent(std::optional<std::string_view> path) {
  if (!path) return {};
  const auto decoded = detail::decode_image(*path, DecodeSize::IconBound);
  if (!decoded) return {};
  const detail::PixelView view = detail::view_of(*decoded);
  // One decode serves both results, and the accent comes from the picture itself, before any crop,
  // canvas or mask.
  return {frame(view), accent_of(view)};
}

namespace {

// Replaces the colour and keeps the alpha, so the sprite's shape survives whatever colour it had.
// This suits straight alpha only; premultiplied pixels would need scaling.
void tint_pixels(std::span<std::uint8_t> rgba, PackedRgb colour) {
  for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
    rgba[i] = static_cast<std::uint8_t>(colour);
    rgba[i + 1] = static_cast<std::uint8_t>(colour >> 8);
    rgba[i + 2] = static_cast<std::uint8_t>(colour >> 16);
  }
}

}  // namespace

RgbaBitmap tinted(const RgbaBitmap& sprite, PackedRgb colour) {
  RgbaBitmap out = sprite;
  tint_pixels(out.pixels, colour);
  return out;
}

QImage tinted(const QImage& sprite, PackedRgb colour) {
  QImage out = sprite.convertToFormat(QImage::Format_RGBA8888);
  detail::after_qt_pixel_code();
  // Taking a writable scan line detaches the image from any data it shares, so the caller's sprite
  // keeps its colours.
  for (int y = 0; y < out.height(); ++y) tint_pixels({out.scanLine(y), static_cast<std::size_t>(out.width()) * 4}, colour);
  return out;
}

QImage to_qimage(const RgbaBitmap& bitmap) {
  if (bitmap.width == 0 || bitmap.height == 0 || bitmap.pixels.size() < std::size_t{bitmap.width} * bitmap.height * 4)
    return {};
  // The image gets memory of its own and is filled row by row, so the bitmap may be freed
  // afterwards. If Qt cannot allocate it, the image is null with height 0, and the loop copies
  // nothing.
  QImage image(static_cast<int>(bitmap.width), static_cast<int>(bitmap.height), QImage::Format_RGBA8888);
  const std::size_t row_bytes = std::size_t{bitmap.width} * 4;
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(image.scanLine(y), &bitmap.pixels[row_bytes * static_cast<std::size_t>(y)], row_bytes);
  return image;
}

}  // namespace korvo::ui_common
