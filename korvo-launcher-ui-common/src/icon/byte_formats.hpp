#pragma once

// The formats read in-house from the file's bytes: PAM, Radiance HDR, OpenEXR (through the
// OpenEXR core library) and DDS. Each reader is a pure function of the bytes it is given: it
// reads only what the header announces, checks every length against the bytes present, and
// refuses an image whose decoded 8-bit RGBA would exceed the limit before allocating it. None
// for anything malformed, truncated or unsupported. No Qt here, so the fuzz build links them alone.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common::detail {

// Refuses, before allocating, an image whose decoded bytes would exceed this.
struct ByteLimit {
  std::int64_t bytes = 0;  // 0: no limit
  bool allows(std::int64_t width, std::int64_t height, int bytes_per_pixel) const {
    if (width <= 0 || height <= 0) return false;
    // Either side alone past 2^31 is refused, so the product cannot overflow.
    if (width > INT32_MAX || height > INT32_MAX) return false;
    return bytes == 0 || width * height <= bytes / bytes_per_pixel;
  }
};

using Bytes = std::span<const std::uint8_t>;

// "P7", then WIDTH, HEIGHT, DEPTH (1 to 4), MAXVAL (1 to 65535) and TUPLTYPE lines up to ENDHDR;
// one or two big-endian bytes a sample.
std::optional<RgbaBitmap> read_pam(Bytes file, ByteLimit limit);

// "#?RADIANCE" or "#?RGBE", header lines, the resolution line in any of its eight orientations,
// then RGBE scanlines, flat or run-length encoded (either kind of run).
std::optional<RgbaBitmap> read_radiance(Bytes file, ByteLimit limit);

// The first part of an OpenEXR file (scanlines or tiles, any compression the library has): its R,
// G, B and A channels, or Y for grey; colours are stored premultiplied and come out straight.
std::optional<RgbaBitmap> read_openexr(Bytes file, ByteLimit limit);

// "DDS ": uncompressed 24- and 32-bit RGB(A) given by channel masks, and the block formats
// BC1, BC2 and BC3 (DXT1, DXT3, DXT5), under their FourCC or a DX10 header. The first image only.
std::optional<RgbaBitmap> read_dds(Bytes file, ByteLimit limit);

// A linear light value as an 8-bit sample: clamped to [0, 1] and scaled, NaN giving 0.
inline std::uint8_t unit_to_byte(float v) {
  if (!(v > 0.0F)) return 0;
  if (v >= 1.0F) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255.0F));
}

}  // namespace korvo::ui_common::detail
