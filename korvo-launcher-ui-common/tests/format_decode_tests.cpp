// The formats read from the file's bytes (PAM, Radiance HDR, OpenEXR, DDS): each layout decodes
// to its pixels and frames as any icon does, and every broken, cut or oversized file gives none.

#include <gtest/gtest.h>

#include <OpenEXR/ImfRgbaFile.h>

#include <string>
#include <vector>

#include "format_files.hpp"
#include "image_files.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common {
namespace {

using testing::sample_files;

// Where two bitmaps first differ, for a readable failure.
std::string first_difference(const RgbaBitmap& got, const RgbaBitmap& want) {
  if (got.width != want.width || got.height != want.height)
    return std::to_string(got.width) + " x " + std::to_string(got.height) + " instead of " + std::to_string(want.width) +
           " x " + std::to_string(want.height);
  for (std::size_t i = 0; i < got.pixels.size(); ++i)
    if (got.pixels[i] != want.pixels[i])
      return "pixel " + std::to_string(i / 4 % got.width) + ", " + std::to_string(i / 4 / got.width) + " channel " +
             std::to_string(i % 4) + ": " + std::to_string(got.pixels[i]) + " instead of " + std::to_string(want.pixels[i]);
  return "none";
}

TEST(ByteFormats, EveryLayoutDecodesToItsPixelsAndFramesAsAnyIcon) {
  korvo::testing::TempDir dir;
  for (const auto& sample : sample_files()) {
    SCOPED_TRACE(sample.name);
    const std::string path = dir / sample.name;
    testing::write_file_bytes(path, sample.bytes);
    const auto decoded = decode_image_file(path, DecodeSize::Full);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == sample.decoded) << first_difference(*decoded, sample.decoded);
    const auto icon = load_icon(path);
    const auto framed = frame_icon(sample.decoded);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(framed);
    EXPECT_EQ(icon->width, icon_size);
    EXPECT_EQ(icon->height, icon_size);
    EXPECT_TRUE(*icon == *framed) << first_difference(*icon, *framed);
    // Cut anywhere, the file gives nothing.
    for (const std::size_t size : {sample.bytes.size() - 1, sample.bytes.size() / 2, std::size_t{20}}) {
      SCOPED_TRACE(size);
      testing::write_file_bytes(path, std::string_view(sample.bytes).substr(0, size));
      EXPECT_FALSE(load_icon(path));
    }
  }
}

// One pixel of the known colour through the whole loader: a 1 x 1 opaque image is dense, so the
// tile is that colour throughout, cut to the squircle.
TEST(ByteFormats, AKnownPixelFillsTheTile) {
  const RgbaBitmap one{1, 1, {200, 100, 50, 255}};
  korvo::testing::TempDir dir;
  for (const char* format : {"pam", "exr", "dds", "hdr"}) {
    SCOPED_TRACE(format);
    const std::string path = dir / (std::string("one.") + format);
    testing::write_file_bytes(path, testing::encode(to_qimage(one), format));
    const auto icon = load_icon(path);
    ASSERT_TRUE(icon);
    // Radiance keeps 8 bits of mantissa under a shared exponent: 100 and 50 come back a little off.
    const int tolerance = std::string_view(format) == "hdr" ? 1 : 0;
    const QColor centre = testing::pixel(*icon, 128, 128);
    EXPECT_NEAR(centre.red(), 200, tolerance);
    EXPECT_NEAR(centre.green(), 100, tolerance);
    EXPECT_NEAR(centre.blue(), 50, tolerance);
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_EQ(testing::pixel(*icon, 0, 0).alpha(), 0);
  }
}

TEST(ByteFormats, CompressedOpenExrFilesOfTheLibraryDecode) {
  // Half RGBA, premultiplied, in the library's compressions: 1 px opaque red, 1 px half-covered
  // (0.5, 0.25, 0.125), repeated over 40 x 20 so the compressors have runs to find. (The
  // library's C core of this version does not decode DWAA or DWAB: those files give nothing.)
  korvo::testing::TempDir dir;
  std::vector<Imf::Rgba> pixels;
  for (int i = 0; i < 40 * 20; ++i) pixels.push_back(i % 2 == 0 ? Imf::Rgba(1, 0, 0, 1) : Imf::Rgba(0.25F, 0.125F, 0.0625F, 0.5F));
  for (const auto compression : {Imf::ZIP_COMPRESSION, Imf::ZIPS_COMPRESSION, Imf::PIZ_COMPRESSION, Imf::RLE_COMPRESSION,
                                 Imf::PXR24_COMPRESSION, Imf::B44_COMPRESSION, Imf::B44A_COMPRESSION}) {
    SCOPED_TRACE(static_cast<int>(compression));
    const std::string path = dir / "compressed.exr";
    {
      Imf::RgbaOutputFile file(path.c_str(), 40, 20, Imf::WRITE_RGBA, 1, Imath::V2f(0, 0), 1, Imf::INCREASING_Y, compression);
      file.setFrameBuffer(pixels.data(), 1, 40);
      file.writePixels(20);
    }
    const auto decoded = decode_image_file(path, DecodeSize::Full);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 40U);
    ASSERT_EQ(decoded->height, 20U);
    // B44 is lossy in general, but exact on a pattern this plain.
    for (const std::uint32_t x : {0U, 1U, 38U, 39U}) {
      const QColor c = testing::pixel(*decoded, x, 19);
      EXPECT_EQ(c, x % 2 == 0 ? QColor(255, 0, 0, 255) : QColor(128, 64, 32, 128)) << x;
    }
  }
}

struct Broken {
  std::string name;
  std::string bytes;
};

// Sample bytes with `count` bytes at `at` replaced by `with`.
std::string patched(const std::string& name, std::size_t at, std::string_view with) {
  for (const auto& s : sample_files())
    if (s.name == name) return s.bytes.substr(0, at) + std::string(with) + s.bytes.substr(std::min(s.bytes.size(), at + with.size()));
  ADD_FAILURE() << "no sample " << name;
  return {};
}

std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A one-pixel OpenEXR file with `count` integer attributes of its own.
std::string exr_with_attributes(int count) {
  std::string more;
  for (int i = 0; i < count; ++i) more += "n" + std::to_string(i) + std::string("\0int\0", 5) + le32(4) + le32(7);
  return testing::exr_file({.width = 1, .height = 1, .channels = {{"Y"}}, .samples = {1.0F}, .more_attributes = more});
}

TEST(ByteFormats, MalformedFilesGiveNoIcon) {
  using testing::pam_file;
  const std::vector<std::uint32_t> grey(16, 7);
  const std::string rle_9 = testing::radiance_file("", "-Y 1 +X 9", std::vector<testing::Rgbe>(9, {128, 64, 32, 129}), 9,
                                                   testing::Scanlines::Runs);
  const std::size_t rle_start = rle_9.size() - 4 * 2 - 4;  // each channel one run of 9: two bytes
  const std::vector<Broken> files{
      {"depth-5.pam", pam_file(2, 2, 5, 255, "", std::vector<std::uint32_t>(20, 7))},
      {"maxval-0.pam", pam_file(4, 4, 1, 0, "GRAYSCALE", grey)},
      {"maxval-65536.pam", pam_file(4, 4, 1, 65536, "GRAYSCALE", grey)},
      {"type-against-depth.pam", pam_file(4, 4, 1, 255, "RGB", grey)},
      {"bilevel-maxval-255.pam", pam_file(4, 4, 1, 255, "BLACKANDWHITE", grey)},
      {"unknown-type.pam", pam_file(4, 4, 1, 255, "FLOATS", grey)},
      {"over-maxval.pam", pam_file(2, 2, 1, 6, "GRAYSCALE", {1, 2, 7, 3})},
      {"no-height.pam", "P7\nWIDTH 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x01"},
      {"twice-width.pam", "P7\nWIDTH 1\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x01"},
      {"no-endhdr.pam", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n\x01"},
      {"zero-width.pam", "P7\nWIDTH 0\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n"},
      {"xyze.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n\x80\x40\x20\x81"},
      {"other-magic.hdr", "#?PICTURE\n\n-Y 1 +X 1\n\x80\x40\x20\x81"},
      {"one-axis-twice.hdr", "#?RADIANCE\n\n-Y 1 +Y 1\n\x80\x40\x20\x81"},
      {"resolution-trailer.hdr", "#?RADIANCE\n\n-Y 1 +X 1 x\n\x80\x40\x20\x81"},
      {"run-first.hdr", "#?RADIANCE\n\n-Y 1 +X 2\n\x01\x01\x01\x02\x80\x40\x20\x81"},
      {"run-past-the-end.hdr", "#?RADIANCE\n\n-Y 1 +X 2\n\x80\x40\x20\x81\x01\x01\x01\x02"},
      // Encoded scanlines: a length unlike the picture's, a run over the end, an empty literal.
      {"runs-other-length.hdr", rle_9.substr(0, rle_start) + std::string("\x02\x02\x00\x08", 4) + rle_9.substr(rle_start + 4)},
      {"runs-too-long.hdr", rle_9.substr(0, rle_start + 4) + "\x8a" + rle_9.substr(rle_start + 5)},
      {"runs-empty-literal.hdr", rle_9.substr(0, rle_start + 4) + std::string(1, '\0') + rle_9.substr(rle_start + 5)},
      {"no-colour.exr", testing::exr_file({.width = 1, .height = 1, .channels = {{"Z"}}, .samples = {1.0F}})},
      // More attributes than any icon's header needs: refused before the library parses them.
      {"many-attributes.exr", exr_with_attributes(5000)},
      {"png-named.exr", testing::encode(testing::picture(2, 2, [](int, int) { return QColor(1, 2, 3); }), "png")},
      // The second scanline's offset points past the end.
      {"chunk-past-the-end.exr", [] {
         std::string f = testing::exr_file({.width = 1, .height = 2, .channels = {{"Y"}}, .samples = {1.0F, 1.0F}});
         const std::size_t table = f.size() - 2 * 10 - 16;
         return f.substr(0, table + 8) + std::string("\xff\xff\x00\x00\x00\x00\x00\x00", 8) + f.substr(table + 16);
       }()},
      {"dx10-bc7.dds", testing::dds_dx10_file(4, 4, 98, std::string(16, '\0'))},
      {"dx10-rgba8.dds", testing::dds_dx10_file(1, 1, 28, std::string(4, '\x7f'))},
      {"dx10-volume.dds", patched("dx10-bc1.dds", 132, le32(4))},
      {"dxt2.dds", testing::dds_file(4, 4, testing::dds_fourcc, "DXT2", 0, {}, std::string(16, '\0'))},
      {"rgb16.dds", testing::dds_file(1, 1, testing::dds_rgb, "", 16, {0xf800, 0x7e0, 0x1f, 0}, std::string(2, '\0'))},
      {"no-rgb-flag.dds", testing::dds_file(1, 1, 0, "", 32, {0xff0000, 0xff00, 0xff, 0}, std::string(4, '\0'))},
      {"header-size.dds", patched("argb.dds", 4, le32(100))},
      {"zero-height.dds", patched("argb.dds", 12, le32(0))},
  };
  korvo::testing::TempDir dir;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    testing::write_file_bytes(path, bytes);
    EXPECT_FALSE(decode_image_file(path, DecodeSize::Full));
  }
  // A hundred attributes are many, but not too many.
  testing::write_file_bytes(dir / "attributes.exr", exr_with_attributes(100));
  EXPECT_TRUE(decode_image_file(dir / "attributes.exr", DecodeSize::Full));
}

}  // namespace
}  // namespace korvo::ui_common
