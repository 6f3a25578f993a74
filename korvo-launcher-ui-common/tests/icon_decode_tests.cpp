// Decoding by extension: which files give an icon at all, the QOI chunks, the bound on large
// images and the refusal of images too large to allocate.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "format_files.hpp"
#include "image_files.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common {
namespace {

using testing::encode;
using testing::pixel;

QImage filled(int width, int height, QColor colour) {
  return testing::picture(width, height, [&](int, int) { return colour; });
}

// One file and what load_icon must make of it. `tolerance` is the allowed difference per colour
// channel, for formats that do not return the exact colour: 6 for JPEG and 1 for Radiance.
struct FileCase {
  std::string name;
  std::string bytes;  // not written when empty
  std::optional<QColor> centre;  // of the icon; none: no icon
  int tolerance = 0;
};

TEST(IconFiles, TheExtensionAloneChoosesTheDecoder) {
  const QImage red = filled(4, 4, QColor(220, 20, 30));
  const QColor r(220, 20, 30);
  const std::string png = encode(red, "png");
  // Most cases pair a name with matching content, some in capitals, since case must not matter.
  // The rest must give no icon: real PNG bytes under a name that selects another decoder or none,
  // with only the last extension counting in a.png.txt, and files cut short. The cut farbfeld file
  // keeps 40 bytes, which is its 16-byte header and 3 of its 16 pixels at 8 bytes each.
  const std::vector<FileCase> cases{
      {"a.png", png, r},
      {"ICON.PNG", png, r},
      {"a.apng", png, r},
      {"a.jpg", encode(red, "jpeg"), r, 6},
      {"a.JPEG", encode(red, "jpeg"), r, 6},
      {"a.jfif", encode(red, "jpeg"), r, 6},
      {"a.gif", testing::gif_1x1(220, 20, 30), r},
      {"a.webp", encode(red, "webp"), r},
      {"a.tif", encode(red, "tiff"), r},
      {"a.tiff", encode(red, "tiff"), r},
      {"a.tga", encode(red, "tga"), r},
      {"a.bmp", encode(red, "bmp"), r},
      {"a.ico", encode(red, "ico"), r},
      {"a.ppm", encode(red, "ppm"), r},
      {"a.pnm", encode(red, "ppm"), r},
      {"a.pgm", encode(filled(4, 4, QColor(90, 90, 90)), "pgm"), QColor(90, 90, 90)},
      {"a.pbm", encode(filled(4, 4, QColor(0, 0, 0)), "pbm"), QColor(0, 0, 0)},
      {"a.ff", encode(red, "ff"), r},
      {"a.qoi", encode(red, "qoi"), r},
      // The content never chooses: a PNG under another name gives nothing.
      {"png-named.jpg", png, std::nullopt},
      {"a.svg", png, std::nullopt},
      {"a.avif", png, std::nullopt},
      {"no-extension", png, std::nullopt},
      {"a.png.txt", png, std::nullopt},
      {"a.dds", encode(red, "dds"), r},
      {"A.DDS", encode(red, "dds"), r},
      {"a.hdr", encode(red, "hdr"), r, 1},
      {"a.exr", encode(red, "exr"), r},
      {"a.pam", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n\xdc\x14\x1e\xff", r},
      // Every netpbm name takes every netpbm file.
      {"p7.ppm", encode(red, "pam"), r},
      {"p6.pam", encode(red, "ppm"), r},
      {"png-named.dds", png, std::nullopt},
      {"png-named.pam", png, std::nullopt},
      {"truncated.png", png.substr(0, png.size() / 2), std::nullopt},
      {"truncated.qoi", encode(red, "qoi").substr(0, 17), std::nullopt},
      {"truncated.ff", encode(red, "ff").substr(0, 40), std::nullopt},
      {"empty.png", "", std::nullopt},
      {"missing.png", "", std::nullopt},
  };
  korvo::testing::TempDir dir;
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    // An absent file and an empty one are separate cases: empty.png is created with no bytes,
    // while missing.png never reaches the disk.
    if (c.name != "missing.png") testing::write_file_bytes(path, c.bytes);
    const auto icon = load_icon(path);
    // Compares presence first, so a file that wrongly gives an icon fails as surely as one that
    // wrongly gives none. The `continue` below then skips only cases where having no icon is
    // correct.
    ASSERT_EQ(icon.has_value(), c.centre.has_value());
    if (!icon) continue;
    ASSERT_EQ(icon->width, icon_size);
    ASSERT_EQ(icon->height, icon_size);
    const QColor centre = pixel(*icon, 128, 128);
    EXPECT_NEAR(centre.red(), c.centre->red(), c.tolerance);
    EXPECT_NEAR(centre.green(), c.centre->green(), c.tolerance);
    EXPECT_NEAR(centre.blue(), c.centre->blue(), c.tolerance);
    EXPECT_EQ(centre.alpha(), 255);
  }
  // Having no path at all is valid input and gives no icon.
  EXPECT_FALSE(load_icon(std::nullopt));
}

TEST(IconFiles, QoiChunksDecode) {
  // The stream uses every kind of QOI chunk once and adds up to the 8 pixels of a 4 x 2 image:
  // five chunks of one pixel, then a run of three.
  std::string stream = testing::qoi_header_only(4, 2);
  stream += std::string("\xfe\x10\x20\x30", 4);  // RGB
  // 0x76 is 01 11 01 10 in bits: the tag, then three differences stored with 2 added, so 3, 1, 2
  // mean +1, -1, 0.
  stream += '\x76';                             // DIFF +1 -1 0
  // The low six bits of 0xaa are 42, less 32 is green +10. The second byte holds red and blue
  // relative to green with 8 added: 5 - 8 = -3 and 10 - 8 = +2, so red changes by 7 and blue by
  // 12.
  stream += std::string("\xaa\x5a", 2);          // LUMA green +10, red -3, blue +2 from it
  stream += std::string("\xff\x01\x02\x03\x80", 5);  // RGBA
  // The slot is (3r + 5g + 7b + 11a) % 64. For 16, 32, 48, 255 that is 3349 % 64 = 21, or 0x15, so
  // a decoder has to count the opaque alpha in the hash.
  stream += '\x15';                             // INDEX of the first pixel
  // Runs are stored less one: the low bits of 0xc2 are 2, for 3 pixels.
  stream += '\xc2';                             // RUN of 3
  stream += std::string(7, '\0') + '\x01';
  const std::vector<std::array<int, 4>> expected{{16, 32, 48, 255}, {17, 31, 48, 255}, {24, 41, 60, 255},
                                                 {1, 2, 3, 128},    {16, 32, 48, 255}, {16, 32, 48, 255},
                                                 {16, 32, 48, 255}, {16, 32, 48, 255}};
  korvo::testing::TempDir dir;
  for (const int channels : {4, 3}) {
    SCOPED_TRACE(channels);
    std::string file = stream;
    // Byte 12 of the header is the channel count. The chunks stay the same, but with 3 channels
    // the fourth pixel's alpha of 128 must come out as 255.
    file[12] = static_cast<char>(channels);
    testing::write_file_bytes(dir / "ops.qoi", file);
    const auto image = decode_image_file(dir / "ops.qoi", DecodeSize::Full);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 4U);
    ASSERT_EQ(image->height, 2U);
    for (std::uint32_t i = 0; i < 8; ++i) {
      const QColor c = pixel(*image, i % 4, i / 4);
      EXPECT_EQ(c.red(), expected[i][0]) << i;
      EXPECT_EQ(c.green(), expected[i][1]) << i;
      EXPECT_EQ(c.blue(), expected[i][2]) << i;
      EXPECT_EQ(c.alpha(), channels == 3 ? 255 : expected[i][3]) << i;
    }
    // One pixel short of the last run.
    file = file.substr(0, file.size() - 9) + '\xc1';
    // The nine bytes taken off were the run and the eight-byte end marker. The 0xc1 in their place
    // is a run of 2, so the data ends after 7 of the 8 pixels and the whole file must be refused.
    testing::write_file_bytes(dir / "short.qoi", file);
    EXPECT_FALSE(decode_image_file(dir / "short.qoi", DecodeSize::Full));
  }
}

TEST(IconFiles, LargeImagesAreReducedToTheBoundWithTheirAspect) {
  // Red left of x = 1000, blue from it; the formats that reduce while reading and those
  // reduced afterwards agree.
  const QImage wide = testing::picture(2000, 1000, [](int x, int) { return x < 1000 ? QColor(255, 0, 0) : QColor(0, 0, 255); });
  // Here the height is the longer side, so the bound has to apply to it and the width has to
  // follow.
  const QImage tall = testing::picture(1000, 3000, [](int, int y) { return y < 1500 ? QColor(0, 255, 0) : QColor(0, 0, 255); });
  korvo::testing::TempDir dir;
  for (const char* format : {"png", "jpeg", "webp", "bmp", "qoi", "pam", "dds"}) {
    SCOPED_TRACE(format);
    const std::string path = dir / (std::string("wide.") + format);
    testing::write_file_bytes(path, encode(wide, format));
    const auto reduced = decode_image_file(path, DecodeSize::IconBound);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->width, 1024U);
    EXPECT_EQ(reduced->height, 512U);
    // The colour edge at x = 1000 moves to 512 in the reduced image. The points lie 32 pixels to
    // either side, clear of any blending from scaling or lossy compression.
    EXPECT_NEAR(pixel(*reduced, 480, 256).red(), 255, 4);
    EXPECT_NEAR(pixel(*reduced, 544, 256).blue(), 255, 4);
    EXPECT_NEAR(pixel(*reduced, 544, 256).red(), 0, 4);
    // The same file read at full size keeps its 2000 columns, so the bound belongs to the
    // requested size and not to the format.
    const auto full = decode_image_file(path, DecodeSize::Full);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width, 2000U);
  }
  const std::string path = dir / "tall.bmp";
  testing::write_file_bytes(path, encode(tall, "bmp"));
  const auto reduced = decode_image_file(path, DecodeSize::IconBound);
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->width, 341U);  // 1000 x 1024 / 3000, rounded
  EXPECT_EQ(reduced->height, 1024U);
}

// The process's peak resident size, in KiB, after the peak was reset to the current size; none
// where the kernel does not allow the reset.
std::optional<long> reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  // On Linux, writing 5 here sets the peak, VmHWM, back to the current resident size.
  clear << "5";
  // The stream is buffered, so a refused write may show only when it is flushed. Closing before
  // the test of `clear` makes that failure visible.
  clear.close();
  if (!clear) return std::nullopt;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return std::nullopt;
}

// The peak in KiB since the last reset, or 0 when the line is not found. The number starts after
// the six characters of the label; std::stol skips the blanks before it and stops at the unit.
long peak_rss() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

TEST(IconFiles, AnImageTooLargeToAllocateIsRefusedFromItsHeader) {
  korvo::testing::TempDir dir;
  // The headers announce 40000 x 40000 pixels, 6.4 GB at four bytes each, with no pixel data
  // behind them. A decoder that allocates before it checks the size would show up in the peak
  // measured below.
  const std::vector<std::pair<std::string, std::string>> files{
      {"huge.png", testing::png_header_only(40000, 40000)},
      {"huge.ff", testing::farbfeld_header_only(40000, 40000)},
      {"huge.qoi", testing::qoi_header_only(40000, 40000)},
      {"huge.pam", "P7\nWIDTH 40000\nHEIGHT 40000\nDEPTH 4\nMAXVAL 255\nENDHDR\n"},
      {"huge.hdr", "#?RADIANCE\n\n-Y 40000 +X 40000\n"},
      {"huge.exr", testing::exr_file({.width = 40000, .height = 40000, .channels = {{"Y"}}})},
      {"huge.dds", testing::dds_file(40000, 40000, testing::dds_rgb, "", 32, {0xff0000, 0xff00, 0xff, 0}, "")},
      {"huge-blocks.dds", testing::dds_file(40000, 40000, testing::dds_fourcc, "DXT1", 0, {}, "")},
      // Whole images of 144 MB decoded: over the limit, although they could be read reduced.
      {"over.png", testing::png_black(6000, 6000)},
      {"over.qoi", testing::qoi_black(6000, 6000)},
      {"over.hdr", [] {
         // Each scanline a black pixel repeated 0x6f + 0x17 * 256 = 5999 times.
         std::vector<testing::Rgbe> lines;
         // A pixel of 1, 1, 1, n repeats the one before it n times, and a second such pixel in a
         // row counts in units of 256. With the black pixel itself, three entries make 1 + 111 +
         // 5888 = 6000 pixels, so the file takes 12 bytes a line.
         for (int y = 0; y < 6000; ++y) lines.insert(lines.end(), {{0, 0, 0, 0}, {1, 1, 1, 0x6f}, {1, 1, 1, 0x17}});
         return testing::radiance_file("", "-Y 6000 +X 6000", lines, 3, testing::Scanlines::Flat);
       }()},
  };
  // Keeps the files under 1 MiB each, so that reading one adds little to the memory measured.
  for (const auto& [name, bytes] : files) ASSERT_LT(bytes.size(), 1U << 20) << name;
  // Reset only after the files are built, since the memory used to build them would otherwise
  // count towards the peak.
  const auto before = reset_peak_rss();
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    testing::write_file_bytes(path, bytes);
    EXPECT_FALSE(load_icon(path));
    EXPECT_FALSE(decode_image_file(path, DecodeSize::Full));
    // The accent colour reads the file by its own call, which must refuse it as well and fall back
    // to the default.
    EXPECT_EQ(icon_file_accent_colour(path), default_accent_colour);
  }
  // Without a reset the peak would include earlier tests, so memory is compared only where the
  // kernel allowed it. The limit is 32 MiB, far below the 144 MB of the smallest decoded image
  // here.
  if (before) {
    EXPECT_LT(peak_rss() - *before, 32 * 1024) << "KiB more at the peak";
  }
}

// What sits under an icon's name may be no file to read: each of these gives no icon at once,
// without waiting for a writer or reading gigabytes.
TEST(IconFiles, OnlyARegularFileWithinTheBoundIsRead) {
  korvo::testing::TempDir dir;
  const std::string png = encode(filled(8, 8, QColor(200, 20, 30)), "png");
  const std::string fifo = dir / "fifo.png";
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // here does.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.png");
  // A real PNG grown past the bound: its first bytes still decode.
  const std::string large = dir / "large.png";
  testing::write_file_bytes(large, png);
  // One byte past the bound, so the size alone has to refuse the file.
  std::filesystem::resize_file(large, std::uintmax_t(icon_file_bound) + 1);
  const std::string device = dir / "zero.png";
  // The link has a valid name but leads to a device that never reaches an end of file.
  std::filesystem::create_symlink("/dev/zero", device);
  const std::string at_bound = dir / "at_bound.png";
  testing::write_file_bytes(at_bound, png);
  // Exactly at the bound the file must still load, which makes the limit inclusive. The zeros
  // added after the PNG's end must not disturb its decoding.
  std::filesystem::resize_file(at_bound, std::uintmax_t(icon_file_bound));

  // The loads run on their own thread so that the test can limit how long it waits for them.
  auto loads = std::async(std::launch::async, [&] {
    std::vector<bool> given;
    for (const std::string& path : {fifo, dir / "folder.png", large, device, at_bound})
      given.push_back(load_icon_with_accent(path).icon.has_value());
    return given;
  });
  if (loads.wait_for(korvo::testing::wait_bound(std::chrono::seconds(20))) != std::future_status::ready) {
    // Frees a reader stuck on the FIFO, so the test ends with its failure.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ADD_FAILURE() << "a load waits on the FIFO";
    loads.wait();
    if (writer >= 0) ::close(writer);
    return;
  }
  // The results follow the order of the path list: FIFO, folder, too large, device, at the bound.
  EXPECT_EQ(loads.get(), (std::vector<bool>{false, false, false, false, true}));
}

TEST(IconFiles, WorkersLoadAtOnce) {
  korvo::testing::TempDir dir;
  const QImage logo = testing::picture(300, 200, [](int x, int y) {
    return (x - 150) * (x - 150) + (y - 100) * (y - 100) < 90 * 90 ? QColor(40, 200, 90) : QColor(0, 0, 0, 0);
  });
  const QImage photo = testing::picture(640, 640, [](int x, int y) { return QColor(x % 256, y % 256, 90); });
  std::vector<std::string> paths{dir / "logo.png", dir / "logo.qoi", dir / "photo.jpg", dir / "photo.webp"};
  testing::write_file_bytes(paths[0], encode(logo, "png"));
  testing::write_file_bytes(paths[1], encode(logo, "qoi"));
  testing::write_file_bytes(paths[2], encode(photo, "jpeg"));
  testing::write_file_bytes(paths[3], encode(photo, "webp"));
  // Each file is loaded once before any thread starts, to give the result the concurrent loads are
  // compared with. From then on `paths` and `alone` are only read, so the threads share them
  // without a lock.
  std::vector<std::optional<RgbaBitmap>> alone;
  for (const auto& path : paths) alone.push_back(load_icon(path));

  std::vector<std::future<bool>> workers;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop changes it while the threads run.
    workers.push_back(std::async(std::launch::async, [&, t] {
      bool same = true;
      for (std::size_t i = 0; i < paths.size(); ++i) {
        // Each worker starts one file further on, so different decoders overlap: worker 1 takes
        // files 1, 2, 3, 0. Workers 0 and 4 begin with the same file, which also sets one decoder
        // against itself.
        const std::size_t k = (i + static_cast<std::size_t>(t)) % paths.size();
        same = same && load_icon(paths[k]) == alone[k];
      }
      return same;
    }));
  }
  // Workers only return a bool, and the expectations are checked here on the test's own thread.
  // get() also passes on an exception thrown in a worker.
  for (auto& w : workers) EXPECT_TRUE(w.get());
}

}  // namespace
}  // namespace korvo::ui_common
