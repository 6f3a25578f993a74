#pragma once

// Files in the formats read from bytes (PAM, Radiance HDR, OpenEXR, DDS), written byte by byte
// from their layouts, without Qt, so the fuzz build seeds its target with them too.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common::testing {

// "P7" with the given header values (no TUPLTYPE line when empty), then the samples, one byte
// each when maxval < 256, else two, big-endian.
std::string pam_file(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t maxval,
                     std::string_view tuple_type, const std::vector<std::uint32_t>& samples);

using Rgbe = std::array<std::uint8_t, 4>;
enum class Scanlines { Flat, Runs };
// "#?RADIANCE", `header_lines` (each ended by a newline), an empty line, `resolution`, then
// `pixels` in file order as scanlines of `length` pixels; Runs encodes each scanline's channels
// as runs and literals.
std::string radiance_file(std::string_view header_lines, std::string_view resolution, const std::vector<Rgbe>& pixels,
                          std::uint32_t length, Scanlines scanlines);

// One channel of an uncompressed OpenEXR image: its name and whether its samples are half floats
// (else 32-bit floats).
struct ExrChannel {
  std::string name;
  bool half = true;
};
struct ExrImage {
  std::int32_t x = 0, y = 0;  // the data window's top-left corner
  std::uint32_t width = 0, height = 0;
  std::vector<ExrChannel> channels;  // in alphabetical order, as the format keeps them
  // Per pixel, row by row, one value per channel in the order above; none for a header alone.
  std::vector<float> samples;
  // Tiles of this size, one level; scanlines when 0.
  std::uint32_t tile = 0;
  // Further attributes, as bytes, at the header's end.
  std::string more_attributes;
};
std::string exr_file(const ExrImage& image);

inline constexpr std::uint32_t dds_alpha_pixels = 0x1, dds_fourcc = 0x4, dds_rgb = 0x40;
// A DDS header with the pixel format's flags, FourCC, bit count and red, green, blue and alpha
// masks, then `data`.
std::string dds_file(std::uint32_t width, std::uint32_t height, std::uint32_t flags, std::string_view fourcc,
                     std::uint32_t bits, const std::array<std::uint32_t, 4>& masks, std::string_view data);
// A DDS file of block data under a DX10 header of the DXGI format.
std::string dds_dx10_file(std::uint32_t width, std::uint32_t height, std::uint32_t dxgi_format, std::string_view data);

// The bitmap in each format, for the tests that check any format alike: PAM RGB_ALPHA 8-bit,
// OpenEXR half RGBA (premultiplied, as the format stores it), Radiance flat scanlines, DDS
// 32-bit with alpha.
std::string pam_of(const RgbaBitmap& bitmap);
std::string exr_of(const RgbaBitmap& bitmap);
std::string radiance_of(const RgbaBitmap& bitmap);
std::string dds_of(const RgbaBitmap& bitmap);

// The small valid files of every format and layout the readers take, each with the pixels it
// decodes to: the tests' table, and the fuzz target's seeds.
struct SampleFile {
  std::string name;
  std::string bytes;
  RgbaBitmap decoded;
};
std::vector<SampleFile> sample_files();

}  // namespace korvo::ui_common::testing
