#include "format_files.hpp"

#include <algorithm>
#include <cmath>

namespace korvo::ui_common::testing {

namespace {

void put_le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Runs of three or more equal bytes as runs, the rest as literals, none longer than 127 or 128.
void encode_runs(std::string& out, const std::vector<std::uint8_t>& channel) {
  std::size_t i = 0;
  while (i < channel.size()) {
    std::size_t run = 1;
    while (i + run < channel.size() && run < 127 && channel[i + run] == channel[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<char>(128 + run));
      out.push_back(static_cast<char>(channel[i]));
      i += run;
      continue;
    }
    std::size_t end = i;
    while (end < channel.size() && end - i < 128) {
      if (end + 2 < channel.size() && channel[end] == channel[end + 1] && channel[end] == channel[end + 2]) break;
      ++end;
    }
    out.push_back(static_cast<char>(end - i));
    for (; i < end; ++i) out.push_back(static_cast<char>(channel[i]));
  }
}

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
  for (std::size_t start = 0; start + length <= pixels.size(); start += length) {
    if (scanlines == Scanlines::Flat) {
      for (std::size_t i = start; i < start + length; ++i) out.append(reinterpret_cast<const char*>(pixels[i].data()), 4);
      continue;
    }
    out += std::string{2, 2, static_cast<char>(length >> 8), static_cast<char>(length & 0xff)};
    for (std::size_t c = 0; c < 4; ++c) {
      std::vector<std::uint8_t> channel;
      for (std::size_t i = start; i < start + length; ++i) channel.push_back(pixels[i][c]);
      encode_runs(out, channel);
    }
  }
  return out;
}

std::string dds_file(std::uint32_t width, std::uint32_t height, std::uint32_t flags, std::string_view fourcc,
                     std::uint32_t bits, const std::array<std::uint32_t, 4>& masks, std::string_view data) {
  return dds_header(width, height, flags, fourcc, bits, masks) + std::string(data);
}

std::string dds_dx10_file(std::uint32_t width, std::uint32_t height, std::uint32_t dxgi_format, std::string_view data) {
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

std::string radiance_of(const RgbaBitmap& bitmap) {
  std::vector<Rgbe> pixels;
  for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
    const float r = bitmap.pixels[i] / 255.0F, g = bitmap.pixels[i + 1] / 255.0F, b = bitmap.pixels[i + 2] / 255.0F;
    const float top = std::max({r, g, b});
    if (top <= 0.0F) {
      pixels.push_back({0, 0, 0, 0});
      continue;
    }
    int exponent = 0;
    const float scale = std::frexp(top, &exponent) * 256.0F / top;
    pixels.push_back({static_cast<std::uint8_t>(r * scale), static_cast<std::uint8_t>(g * scale),
                      static_cast<std::uint8_t>(b * scale), static_cast<std::uint8_t>(exponent + 128)});
  }
  return radiance_file("FORMAT=32-bit_rle_rgbe\n", "-Y " + std::to_string(bitmap.height) + " +X " + std::to_string(bitmap.width),
                       pixels, bitmap.width, Scanlines::Flat);
}

std::string dds_of(const RgbaBitmap& bitmap) {
  std::string data;
  for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4)
    for (const std::size_t c : {2, 1, 0, 3}) data.push_back(static_cast<char>(bitmap.pixels[i + c]));
  return dds_file(bitmap.width, bitmap.height, dds_rgb | dds_alpha_pixels, "", 32,
                  {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}, data);
}

}  // namespace korvo::ui_common::testing
