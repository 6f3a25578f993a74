// Each file below is a few pixels, written from the format's layout; the pixels it must decode to
// are spelled out, not worked out.

#include <map>

#include "format_files.hpp"

namespace korvo::ui_common::testing {

namespace {

using Px = std::array<std::uint8_t, 4>;

RgbaBitmap bitmap(std::uint32_t width, std::uint32_t height, const std::vector<Px>& pixels) {
  RgbaBitmap out{width, height, {}};
  for (const Px& p : pixels) out.pixels.insert(out.pixels.end(), p.begin(), p.end());
  return out;
}

// 4 x 4 in four 2 x 2 quadrants: top left, top right, bottom left, bottom right.
RgbaBitmap quadrants(Px tl, Px tr, Px bl, Px br) {
  std::vector<Px> pixels;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pixels.push_back(y < 2 ? (x < 2 ? tl : tr) : (x < 2 ? bl : br));
  return bitmap(4, 4, pixels);
}

constexpr Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
// The quadrant of known colour and alpha.
constexpr Px brown_half{128, 64, 32, 128}, brown{128, 64, 32, 255};

// The samples of a 4 x 4 quadrant picture, `per_pixel` values for each quadrant.
std::vector<std::uint32_t> quadrant_samples(const std::array<std::vector<std::uint32_t>, 4>& q) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const auto& v = q[static_cast<std::size_t>((y < 2 ? 0 : 2) + (x < 2 ? 0 : 1))];
      out.insert(out.end(), v.begin(), v.end());
    }
  return out;
}

void pam_samples(std::vector<SampleFile>& out) {
  const auto file = [&](std::string name, std::uint32_t depth, std::uint32_t maxval, std::string_view type,
                        const std::array<std::vector<std::uint32_t>, 4>& q, RgbaBitmap decoded) {
    out.push_back({std::move(name), pam_file(4, 4, depth, maxval, type, quadrant_samples(q)), std::move(decoded)});
  };
  file("rgb-alpha.pam", 4, 255, "RGB_ALPHA", {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {128, 64, 32, 128}}},
       quadrants(red, green, blue, brown_half));
  file("rgb.pam", 3, 255, "RGB", {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 32}}}, quadrants(red, green, blue, brown));
  file("untyped.pam", 3, 255, "", {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 32}}}, quadrants(red, green, blue, brown));
  file("grey.pam", 1, 255, "GRAYSCALE", {{{0}, {85}, {170}, {255}}},
       quadrants({0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}));
  file("grey-alpha.pam", 2, 255, "GRAYSCALE_ALPHA", {{{0, 255}, {85, 255}, {170, 0}, {255, 128}}},
       quadrants({0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 0}, {255, 255, 255, 128}));
  // 1 is white here, unlike in PBM.
  file("bilevel.pam", 1, 1, "BLACKANDWHITE", {{{0}, {1}, {1}, {0}}},
       quadrants({0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}));
  file("deep.pam", 4, 65535, "RGB_ALPHA",
       {{{65535, 0, 0, 65535}, {0, 65535, 0, 65535}, {0, 0, 65535, 65535}, {0x8080, 0x4040, 0x2020, 0x8080}}},
       quadrants(red, green, blue, brown_half));
  // 333 / 1000 and 500 / 1000 of 255, rounded: 85 and 128.
  file("maxval-1000.pam", 1, 1000, "GRAYSCALE", {{{0}, {333}, {500}, {1000}}},
       quadrants({0, 0, 0, 255}, {85, 85, 85, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}));
}

void radiance_samples(std::vector<SampleFile>& out) {
  // Mantissas times 2^(exponent - 136), clamped to [0, 1], times 255.
  const std::map<char, Rgbe> file_pixel{{'a', {128, 64, 32, 129}},   // 1, 0.5, 0.25
                                        {'b', {0, 0, 0, 0}},         // black
                                        {'c', {200, 100, 50, 128}},  // 0.781, 0.391, 0.195
                                        {'d', {255, 128, 0, 127}},   // 0.498, 0.25, 0
                                        {'e', {64, 128, 192, 130}},  // 1, 2, 3
                                        {'f', {96, 48, 24, 128}}};   // 0.375, 0.188, 0.094
  const std::map<char, Px> decoded{{'a', {255, 128, 64, 255}}, {'b', {0, 0, 0, 255}},       {'c', {199, 100, 50, 255}},
                                   {'d', {127, 64, 0, 255}},   {'e', {255, 255, 255, 255}}, {'f', {96, 48, 24, 255}}};
  const auto pixels = [&](std::string_view letters) {
    std::vector<Rgbe> v;
    for (const char c : letters) v.push_back(file_pixel.at(c));
    return v;
  };
  const auto image = [&](std::uint32_t width, std::uint32_t height, std::string_view letters) {
    std::vector<Px> v;
    for (const char c : letters) v.push_back(decoded.at(c));
    return bitmap(width, height, v);
  };
  // The picture "abc" over "def" in each scanline order.
  const RgbaBitmap abc_def = image(3, 2, "abcdef");
  const std::vector<std::pair<std::string, std::string>> orders{
      {"-Y 2 +X 3", "abcdef"}, {"-Y 2 -X 3", "cbafed"}, {"+Y 2 +X 3", "defabc"}, {"+Y 2 -X 3", "fedcba"},
      {"+X 3 -Y 2", "adbecf"}, {"+X 3 +Y 2", "daebfc"}, {"-X 3 -Y 2", "cfbead"}, {"-X 3 +Y 2", "fcebda"},
  };
  for (const auto& [resolution, order] : orders) {
    std::string name = "order " + resolution + ".hdr";
    out.push_back({name, radiance_file("FORMAT=32-bit_rle_rgbe\n", resolution, pixels(order), 3, Scanlines::Flat), abc_def});
  }
  out.push_back({"rgbe.hdr",
                 "#?RGBE\n# a comment\nEXPOSURE=1.0\nFORMAT=32-bit_rle_rgbe\n" +
                     radiance_file("", "-Y 2 +X 3", pixels("abcdef"), 3, Scanlines::Flat).substr(11),
                 abc_def});
  out.push_back({"runs.hdr", radiance_file("", "-Y 2 +X 9", pixels("aaaaaccccdefdefbbb"), 9, Scanlines::Runs),
                 image(9, 2, "aaaaaccccdefdefbbb")});
  // (1, 1, 1, n) repeats the pixel before; a second one right after counts 256 times.
  out.push_back({"old-runs.hdr", radiance_file("", "-Y 1 +X 9", {file_pixel.at('a'), {1, 1, 1, 4}, file_pixel.at('c'), {1, 1, 1, 3}}, 4, Scanlines::Flat),
                 image(9, 1, "aaaaacccc")});
  out.push_back({"old-runs-long.hdr",
                 radiance_file("", "-Y 1 +X 300", {file_pixel.at('f'), {1, 1, 1, 43}, {1, 1, 1, 1}}, 3, Scanlines::Flat),
                 image(300, 1, std::string(300, 'f'))});
}

void exr_samples(std::vector<SampleFile>& out) {
  // Colours premultiplied, as the format keeps them: the last quadrant is (0.5, 0.25, 0.125) at
  // alpha 0.5. Values past [0, 1] are clamped.
  const std::array<std::array<float, 4>, 4> rgba{{{2.0F, -1.0F, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.25F, 0.125F, 0.0625F, 0.5F}}};
  // Samples of the channels named, in alphabetical order, from the RGBA of each quadrant.
  const auto samples = [&](std::string_view names) {
    std::vector<float> v;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        for (const char c : names) {
          const auto& p = rgba[static_cast<std::size_t>((y < 2 ? 0 : 2) + (x < 2 ? 0 : 1))];
          v.push_back(c == 'R' ? p[0] : c == 'G' ? p[1] : c == 'B' ? p[2] : p[3]);
        }
    return v;
  };
  const RgbaBitmap rgba_out = quadrants(red, green, blue, brown_half);
  out.push_back({"float.exr",
                 exr_file({.x = -2, .y = 3, .width = 4, .height = 4, .channels = {{"A", false}, {"B", false}, {"G", false}, {"R", false}},
                           .samples = samples("ABGR")}),
                 rgba_out});
  out.push_back({"half.exr",
                 exr_file({.x = 5, .y = -7, .width = 4, .height = 4, .channels = {{"A"}, {"B"}, {"G"}, {"R"}}, .samples = samples("ABGR")}),
                 rgba_out});
  out.push_back({"tiled.exr",
                 exr_file({.width = 4, .height = 4, .channels = {{"A"}, {"B", false}, {"G"}, {"R", false}}, .samples = samples("ABGR"), .tile = 3}),
                 rgba_out});
  out.push_back({"rgb.exr", exr_file({.width = 4, .height = 4, .channels = {{"B"}, {"G"}, {"R"}}, .samples = samples("BGR")}),
                 quadrants(red, green, blue, {64, 32, 16, 255})});
  // A channel not read (depth) and none for red: red is 0.
  std::vector<float> bgz;
  for (std::size_t i = 0; i < 16; ++i) bgz.insert(bgz.end(), {1.0F, 0.5F, 7.0F});
  out.push_back({"blue-green-depth.exr", exr_file({.width = 4, .height = 4, .channels = {{"B"}, {"G"}, {"Z"}}, .samples = bgz}),
                 quadrants({0, 128, 255, 255}, {0, 128, 255, 255}, {0, 128, 255, 255}, {0, 128, 255, 255})});
  std::vector<float> luminance;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) luminance.push_back(std::array{0.0F, 0.25F, 0.5F, 1.0F}[static_cast<std::size_t>((y < 2 ? 0 : 2) + (x < 2 ? 0 : 1))]);
  out.push_back({"grey.exr", exr_file({.width = 4, .height = 4, .channels = {{"Y"}}, .samples = luminance}),
                 quadrants({0, 0, 0, 255}, {64, 64, 64, 255}, {128, 128, 128, 255}, {255, 255, 255, 255})});
}

void dds_samples(std::vector<SampleFile>& out) {
  const RgbaBitmap picture = quadrants(red, green, blue, brown_half);
  const RgbaBitmap opaque = quadrants(red, green, blue, brown);
  // The picture's pixels as bytes in the order given (0 red, 1 green, 2 blue, 3 alpha).
  const auto packed = [&](std::vector<std::size_t> order, std::uint8_t alpha_value = 0) {
    std::string data;
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
      for (const std::size_t c : order) data.push_back(static_cast<char>(c == 4 ? alpha_value : picture.pixels[i + c]));
    return data;
  };
  out.push_back({"argb.dds", dds_of(picture), picture});
  out.push_back({"abgr.dds",
                 dds_file(4, 4, dds_rgb | dds_alpha_pixels, "", 32, {0xff, 0xff00, 0xff0000, 0xff000000}, packed({0, 1, 2, 3})),
                 picture});
  // Without the alpha flag the alpha mask does not count.
  out.push_back({"xrgb.dds", dds_file(4, 4, dds_rgb, "", 32, {0xff0000, 0xff00, 0xff, 0xff000000}, packed({2, 1, 0, 4})), opaque});
  out.push_back({"rgb24.dds", dds_file(4, 4, dds_rgb, "", 24, {0xff0000, 0xff00, 0xff, 0}, packed({2, 1, 0})), opaque});

  // BC1: red and blue end points (red first, so four colours), then the thirds between them;
  // index rows 0 0 1 1, 0 0 1 1, 2 2 3 3, 2 2 3 3.
  const std::string bc1{"\x00\xf8\x1f\x00\x50\x50\xfa\xfa", 8};
  const RgbaBitmap bc1_out = quadrants(red, blue, {170, 0, 85, 255}, {85, 0, 170, 255});
  out.push_back({"dxt1.dds", dds_file(4, 4, dds_fourcc, "DXT1", 0, {}, bc1), bc1_out});
  out.push_back({"dx10-bc1.dds", dds_dx10_file(4, 4, 71, bc1), bc1_out});
  // 5 x 3 over two blocks. The first has black before (132, 0, 0), so three colours and
  // transparent black, index rows 0 1 2 3; the second, white to black, shows its first column.
  const std::string cutout = std::string("\x00\x00\x00\x80\xe4\xe4\xe4\xe4", 8) + std::string("\xff\xff\x00\x00\x00\x01\x02\x03", 8);
  std::vector<Px> cutout_px;
  for (const Px last : {Px{255, 255, 255, 255}, Px{0, 0, 0, 255}, Px{170, 170, 170, 255}})
    cutout_px.insert(cutout_px.end(), {{0, 0, 0, 255}, {132, 0, 0, 255}, {66, 0, 0, 255}, {0, 0, 0, 0}, last});
  out.push_back({"dxt1-cutout.dds", dds_file(5, 3, dds_fourcc, "DXT1", 0, {}, cutout), bitmap(5, 3, cutout_px)});

  // BC2: alpha i x 17 at pixel i; the colour block always has four colours, whichever end point
  // is larger (blue first here).
  const std::string bc2 = std::string("\x10\x32\x54\x76\x98\xba\xdc\xfe", 8) + std::string("\x1f\x00\x00\xf8\x50\x50\xfa\xfa", 8);
  RgbaBitmap bc2_out = quadrants(blue, red, {85, 0, 170, 255}, {170, 0, 85, 255});
  for (std::size_t i = 0; i < 16; ++i) bc2_out.pixels[i * 4 + 3] = static_cast<std::uint8_t>(i * 17);
  out.push_back({"dxt3.dds", dds_file(4, 4, dds_fourcc, "DXT3", 0, {}, bc2), bc2_out});
  out.push_back({"dx10-bc2-srgb.dds", dds_dx10_file(4, 4, 75, bc2), bc2_out});

  // BC3: index i % 8 at pixel i, 3 bits each. End points 70 over 0 give eight steps of 10; 0
  // under 250 give six steps of 50, then 0 and 255.
  std::string indices;
  std::uint64_t bits = 0;
  for (std::uint64_t i = 0; i < 16; ++i) bits |= (i % 8) << (3 * i);
  for (int i = 0; i < 6; ++i) indices.push_back(static_cast<char>(bits >> (8 * i)));
  const auto bc3_out = [&](std::array<std::uint8_t, 8> steps) {
    RgbaBitmap b = bc1_out;
    for (std::size_t i = 0; i < 16; ++i) b.pixels[i * 4 + 3] = steps[i % 8];
    return b;
  };
  const std::string bc3_eight = "\x46" + std::string(1, '\0') + indices + bc1;
  const std::string bc3_six = std::string(1, '\0') + "\xfa" + indices + bc1;
  out.push_back({"dxt5.dds", dds_file(4, 4, dds_fourcc, "DXT5", 0, {}, bc3_eight), bc3_out({70, 0, 60, 50, 40, 30, 20, 10})});
  out.push_back({"dxt5-six.dds", dds_file(4, 4, dds_fourcc, "DXT5", 0, {}, bc3_six), bc3_out({0, 250, 50, 100, 150, 200, 0, 255})});
  out.push_back({"dx10-bc3.dds", dds_dx10_file(4, 4, 77, bc3_eight), bc3_out({70, 0, 60, 50, 40, 30, 20, 10})});
}

}  // namespace

std::vector<SampleFile> sample_files() {
  std::vector<SampleFile> out;
  pam_samples(out);
  radiance_samples(out);
  exr_samples(out);
  dds_samples(out);
  return out;
}

}  // namespace korvo::ui_common::testing
