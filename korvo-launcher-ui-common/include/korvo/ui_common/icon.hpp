#pragma once

// Icon files turned into the launcher's tiles: decoded by extension, framed and cut to the
// squircle. Every function here is pure: it reads its inputs, returns a new value and keeps no
// state, so workers may call them at once.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QImage;

namespace korvo::ui_common {

// 8-bit RGBA, straight alpha, rows top to bottom without padding.
struct RgbaBitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  friend bool operator==(const RgbaBitmap&, const RgbaBitmap&) = default;
};

// Side of every icon load_icon returns.
inline constexpr std::uint32_t icon_size = 256;
// Decoded images larger than this on either side are reduced to fit it first.
inline constexpr std::uint32_t icon_decode_bound = 1024;
// Image files larger than this give no image: no real icon comes near it.
inline constexpr std::int64_t icon_file_bound = std::int64_t{64} << 20;

// The tile outline (four cubics through the edge midpoints of a 100 x 100 box) stretched to
// width x height and rasterised antialiased: one coverage byte per pixel, row-major. None for a
// zero side or a raster too large to paint.
std::optional<std::vector<std::uint8_t>> squircle_mask(std::uint32_t width, std::uint32_t height);

// How much of an image file to decode.
enum class DecodeSize {
  // The whole image.
  Full,
  // Reduced to fit icon_decode_bound x icon_decode_bound, aspect kept, when larger.
  IconBound,
};

// The file decoded to 8-bit RGBA, the decoder chosen by the file name's extension alone (case
// ignored; the content never picks it). None for an unknown extension, a file that does not
// open or decode, an empty image, or one whose decoded size exceeds the image reader's
// allocation limit (read from the header, before anything is allocated). Only a regular file of
// at most icon_file_bound bytes is read, opened without blocking: a FIFO, a device or a
// directory gives none at once.
std::optional<RgbaBitmap> decode_image_file(std::string_view path, DecodeSize size);

// The file as the toolkit's own image reader decodes it, whatever its name (the content picks
// the format), neither framed nor reduced. The same file checks as decode_image_file: only a
// regular file of at most icon_file_bound bytes is read, opened without blocking. A null image
// for any failure.
QImage load_toolkit_image(std::string_view path);

// A decoded image framed as a tile: a dense (full-bleed) image cropped square and resampled, any
// other centred at 192 px on white; then its edge pixels extended and the squircle cut into its
// alpha. None when no pixel has alpha >= 16. The result is icon_size square.
std::optional<RgbaBitmap> frame_icon(const RgbaBitmap& decoded);

// The app's tile image from its icon file: decode_image_file at the icon bound, then
// frame_icon. None without a path or for any failure.
std::optional<RgbaBitmap> load_icon(std::optional<std::string_view> path);

// Colours packed red | green << 8 | blue << 16.
using PackedRgb = std::uint32_t;
inline constexpr PackedRgb default_accent_colour = 62u | 166u << 8 | 255u << 16;

// The mean of the icon's opaque (alpha >= 128), clearly coloured (channel spread >= 24) pixels;
// default_accent_colour when none counts. `rgba` is 8-bit RGBA of any size; a trailing partial
// pixel is ignored.
PackedRgb icon_accent_colour(std::span<const std::uint8_t> rgba);
// The accent of an icon file decoded whole; default_accent_colour without a path or when the
// file gives no image.
PackedRgb icon_file_accent_colour(std::optional<std::string_view> path);

// load_icon of the file and the accent of the same decode, once reduced to the icon bound: one
// decode, never a second one for the colour.
struct IconWithAccent {
  std::optional<RgbaBitmap> icon;
  PackedRgb accent = default_accent_colour;
  friend bool operator==(const IconWithAccent&, const IconWithAccent&) = default;
};
IconWithAccent load_icon_with_accent(std::optional<std::string_view> path);

// The same pixels with every colour replaced by `colour`, alpha kept: how a white sprite is
// tinted once per colour instead of per frame. The QImage form gives Format_RGBA8888.
RgbaBitmap tinted(const RgbaBitmap& sprite, PackedRgb colour);
QImage tinted(const QImage& sprite, PackedRgb colour);

// A QImage (Format_RGBA8888) holding a copy of the bitmap; a null image for an empty one.
QImage to_qimage(const RgbaBitmap& bitmap);

}  // namespace korvo::ui_common
