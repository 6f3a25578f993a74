// Radiance's RGBE pictures: a text header, a resolution line that also gives the scanline order,
// then one run-length encoded or flat scanline after another.

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "byte_formats.hpp"

namespace korvo::ui_common::detail {

namespace {

// One axis of the resolution line: "-Y 480" or "+X 640".
struct Axis {
  char sign = 0;
  char name = 0;
  std::uint32_t size = 0;
};

std::optional<Axis> axis(std::string_view& line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (line.size() < 2 || (line[0] != '+' && line[0] != '-') || (line[1] != 'X' && line[1] != 'Y')) return std::nullopt;
  Axis a{line[0], line[1], 0};
  line.remove_prefix(2);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  std::size_t digits = 0;
  for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
    if (digits == 9) return std::nullopt;
    a.size = a.size * 10 + static_cast<std::uint32_t>(line[digits] - '0');
  }
  if (digits == 0) return std::nullopt;
  line.remove_prefix(digits);
  return a;
}

class Reader {
 public:
  explicit Reader(Bytes bytes) : bytes_(bytes) {}
  std::size_t left() const { return bytes_.size() - pos_; }
  const std::uint8_t* peek(std::size_t n) const { return left() < n ? nullptr : bytes_.data() + pos_; }
  const std::uint8_t* take(std::size_t n) {
    if (left() < n) return nullptr;
    const std::uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }
  // The text up to the next newline, which is consumed; none at the end of the bytes.
  std::optional<std::string_view> line() {
    const std::uint8_t* start = bytes_.data() + pos_;
    for (std::size_t i = pos_; i < bytes_.size(); ++i) {
      if (bytes_[i] == '\n') {
        const std::string_view text(reinterpret_cast<const char*>(start), i - pos_);
        pos_ = i + 1;
        return text;
      }
    }
    return std::nullopt;
  }

 private:
  Bytes bytes_;
  std::size_t pos_ = 0;
};

// One scanline of `rgbe.size() / 4` pixels.
bool read_scanline(Reader& in, std::vector<std::uint8_t>& rgbe) {
  const std::size_t length = rgbe.size() / 4;
  const std::uint8_t* mark = in.peek(4);
  if (length >= 8 && length <= 0x7fff && mark != nullptr && mark[0] == 2 && mark[1] == 2 && (mark[2] & 0x80) == 0) {
    // Each channel in turn as runs (count above 128: one byte repeated) and literals.
    in.take(4);
    if ((std::size_t{mark[2]} << 8 | mark[3]) != length) return false;
    for (std::size_t c = 0; c < 4; ++c) {
      for (std::size_t x = 0; x < length;) {
        const std::uint8_t* count = in.take(1);
        if (count == nullptr) return false;
        const bool run = *count > 128;
        const std::size_t n = run ? *count - 128U : *count;
        if (n == 0 || n > length - x) return false;
        const std::uint8_t* values = in.take(run ? 1 : n);
        if (values == nullptr) return false;
        for (std::size_t i = 0; i < n; ++i, ++x) rgbe[x * 4 + c] = values[run ? 0 : i];
      }
    }
    return true;
  }
  // Flat pixels, where (1, 1, 1, n) repeats the pixel before n times, each further such pixel in a
  // row counting 256 times as much as the one before it.
  unsigned shift = 0;
  for (std::size_t x = 0; x < length;) {
    const std::uint8_t* p = in.take(4);
    if (p == nullptr) return false;
    if (p[0] == 1 && p[1] == 1 && p[2] == 1) {
      if (x == 0 || shift > 16) return false;
      const std::size_t n = std::size_t{p[3]} << shift;
      if (n > length - x) return false;
      for (std::size_t i = 0; i < n; ++i, ++x)
        for (std::size_t c = 0; c < 4; ++c) rgbe[x * 4 + c] = rgbe[(x - 1) * 4 + c];
      shift += 8;
    } else {
      for (std::size_t c = 0; c < 4; ++c) rgbe[x * 4 + c] = p[c];
      ++x;
      shift = 0;
    }
  }
  return true;
}

}  // namespace

std::optional<RgbaBitmap> read_radiance(Bytes file, ByteLimit limit) {
  Reader in(file);
  const auto magic = in.line();
  if (!magic || (*magic != "#?RADIANCE" && *magic != "#?RGBE")) return std::nullopt;
  // Variables up to the empty line; only the pixel format matters here.
  while (true) {
    const auto line = in.line();
    if (!line) return std::nullopt;
    if (line->empty()) break;
    if (line->starts_with("FORMAT=") && *line != "FORMAT=32-bit_rle_rgbe") return std::nullopt;
  }
  auto resolution = in.line();
  if (!resolution) return std::nullopt;
  const auto major = axis(*resolution);
  const auto minor = axis(*resolution);
  if (!major || !minor || major->name == minor->name || !resolution->empty()) return std::nullopt;
  const bool rows = major->name == 'Y';  // scanlines are rows, else columns
  const std::uint32_t width = rows ? minor->size : major->size;
  const std::uint32_t height = rows ? major->size : minor->size;
  if (!limit.allows(width, height, 4)) return std::nullopt;
  // Every scanline takes four bytes at least.
  if (in.left() / 4 < major->size) return std::nullopt;

  RgbaBitmap out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  std::vector<std::uint8_t> rgbe(std::size_t{minor->size} * 4);
  // "-Y" runs from the top down, "+X" from the left.
  const bool major_forward = (major->sign == '-') == rows;
  const bool minor_forward = (minor->sign == '-') != rows;
  for (std::uint32_t i = 0; i < major->size; ++i) {
    if (!read_scanline(in, rgbe)) return std::nullopt;
    const std::uint32_t a = major_forward ? i : major->size - 1 - i;
    for (std::uint32_t j = 0; j < minor->size; ++j) {
      const std::uint32_t b = minor_forward ? j : minor->size - 1 - j;
      const std::uint32_t x = rows ? b : a, y = rows ? a : b;
      const std::uint8_t* p = &rgbe[std::size_t{j} * 4];
      std::uint8_t* dst = &out.pixels[(std::size_t{y} * width + x) * 4];
      // Mantissas scaled by 2^(exponent - 136); exponent 0 is black.
      const float scale = p[3] == 0 ? 0.0F : std::ldexp(1.0F, int{p[3]} - 136);
      for (int c = 0; c < 3; ++c) dst[c] = unit_to_byte(static_cast<float>(p[c]) * scale);
      dst[3] = 255;
    }
  }
  return out;
}

}  // namespace korvo::ui_common::detail
