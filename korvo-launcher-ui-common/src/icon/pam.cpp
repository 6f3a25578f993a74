// The Netpbm arbitrary map: a text header of keyword lines, then the raster of tuples.

#include <algorithm>
#include <string>
#include <string_view>

#include "byte_formats.hpp"

namespace korvo::ui_common::detail {

namespace {

// A newline is left out because read_header has already split on it; '\r' is in, so a keyword line
// ending in "\r\n" reads like one ending in "\n".
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number of at most nine digits, so it fits in 32 bits; none for anything else.
std::optional<std::uint32_t> number(std::string_view s) {
  // The length counts leading zeros too, and the largest value let through, 999999999, is below
  // 2^32. An empty string is what a keyword without a value gives.
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::uint32_t v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return v;
}

// The optionals tell a keyword not yet seen from one given as 0, which is how read_header finds
// repeats and gaps.
struct Header {
  std::optional<std::uint32_t> width, height, depth, maxval;
  std::optional<std::string> tuple_type;
  std::size_t raster = 0;  // offset of the first sample
};

std::optional<Header> read_header(std::string_view text) {
  if (!text.starts_with("P7\n")) return std::nullopt;
  Header h;
  std::size_t pos = 3;
  while (true) {
    const std::size_t end = text.find('\n', pos);
    // A header that runs out before ENDHDR ends here, since each line must have its newline.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = trimmed(text.substr(pos, end - pos));
    // Moved on before the line is looked at, so that at ENDHDR it already stands on the first
    // raster byte.
    pos = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line == "ENDHDR") break;
    // npos is the largest size_t, so min picks whichever separator comes first, or npos when there
    // is neither. "WIDTH 12" gives gap 5, key "WIDTH" and value "12".
    const std::size_t gap = std::min(line.find(' '), line.find('\t'));
    const std::string_view key = line.substr(0, gap);
    // substr throws for a start beyond the end, so a line with no gap must not reach it.
    const std::string_view value = gap == std::string_view::npos ? std::string_view{} : trimmed(line.substr(gap));
    if (key == "TUPLTYPE") {
      // Repeated lines join with a space; no type read here is long.
      if (h.tuple_type)
        h.tuple_type->push_back(' ');
      else
        h.tuple_type.emplace();
      h.tuple_type->append(value);
      // Checked after every append, so many repeated lines cannot grow the string without bound.
      if (h.tuple_type->size() > 64) return std::nullopt;
      continue;
    }
    std::optional<std::uint32_t>* field = key == "WIDTH"    ? &h.width
                                          : key == "HEIGHT" ? &h.height
                                          : key == "DEPTH"  ? &h.depth
                                          : key == "MAXVAL" ? &h.maxval
                                                            : nullptr;
    // An unknown keyword or a second WIDTH, HEIGHT, DEPTH or MAXVAL refuses the file.
    if (field == nullptr || field->has_value()) return std::nullopt;
    *field = number(value);
    if (!*field) return std::nullopt;
  }
  // TUPLTYPE alone may be missing; layout_of and read_pam dereference the other four without
  // asking.
  if (!h.width || !h.height || !h.depth || !h.maxval) return std::nullopt;
  h.raster = pos;
  return h;
}

// How the tuple's samples map to red, green, blue and alpha.
enum class Layout { Grey, GreyAlpha, Rgb, RgbAlpha };

// The depth picks the layout and the tuple type can only confirm or refuse it: RGB with depth 4 is
// refused.
std::optional<Layout> layout_of(const Header& h) {
  const std::uint32_t depth = *h.depth;
  const std::optional<Layout> by_depth = depth == 1   ? Layout::Grey
                                         : depth == 2 ? Layout::GreyAlpha
                                         : depth == 3 ? Layout::Rgb
                                         : depth == 4 ? std::optional{Layout::RgbAlpha}
                                                      : std::nullopt;
  if (!by_depth || !h.tuple_type) return by_depth;
  // A named type must have its own depth (and a bilevel one its maxval).
  struct Named {
    std::string_view name;
    std::uint32_t depth;
    bool bilevel;
  };
  constexpr Named named[] = {{"GRAYSCALE", 1, false},     {"GRAYSCALE_ALPHA", 2, false},
                             {"RGB", 3, false},           {"RGB_ALPHA", 4, false},
                             {"BLACKANDWHITE", 1, true},  {"BLACKANDWHITE_ALPHA", 2, true}};
  const auto it = std::ranges::find(named, std::string_view(*h.tuple_type), &Named::name);
  if (it == std::end(named) || it->depth != depth || (it->bilevel && *h.maxval != 1)) return std::nullopt;
  return by_depth;
}

}  // namespace

std::optional<RgbaBitmap> read_pam(Bytes file, ByteLimit limit) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  const auto header = read_header(text);
  if (!header) return std::nullopt;
  const auto layout = layout_of(*header);
  const std::uint32_t maxval = *header->maxval;
  // A maxval of 0 would divide by zero below, and one above 65535 would not fit the two bytes of a
  // sample.
  if (!layout || maxval < 1 || maxval > 65535) return std::nullopt;
  const std::uint32_t width = *header->width, height = *header->height, depth = *header->depth;
  if (!limit.allows(width, height, 4)) return std::nullopt;
  const std::size_t sample_bytes = maxval < 256 ? 1 : 2;
  // Nine-digit sides, depth 4 and two bytes a sample stay under 8e18, so the product fits in 64
  // bits.
  const std::uint64_t raster_bytes = std::uint64_t{width} * height * depth * sample_bytes;
  // The raster offset is never past the end, so the subtraction cannot wrap. The loop below reads
  // without bounds checks on the strength of this test; bytes after the raster are ignored.
  if (file.size() - header->raster < raster_bytes) return std::nullopt;

  RgbaBitmap out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  const std::uint8_t* p = file.data() + header->raster;
  std::uint8_t* dst = out.pixels.data();
  const std::size_t pixels = std::size_t{width} * height;
  for (std::size_t i = 0; i < pixels; ++i, dst += 4) {
    std::uint8_t s[4] = {0, 0, 0, 255};
    for (std::uint32_t c = 0; c < depth; ++c, p += sample_bytes) {
      const std::uint32_t v = sample_bytes == 1 ? p[0] : std::uint32_t{p[0]} << 8 | p[1];
      // A larger sample would scale beyond 255 and wrap in the cast.
      if (v > maxval) return std::nullopt;
      // Adding half of maxval rounds to nearest: 7 of 15 gives (1785 + 7) / 15 = 119. The largest
      // product, 65535 * 255, fits in 32 bits.
      s[c] = static_cast<std::uint8_t>((v * 255 + maxval / 2) / maxval);
    }
    switch (*layout) {
      case Layout::Grey: dst[0] = dst[1] = dst[2] = s[0], dst[3] = 255; break;
      case Layout::GreyAlpha: dst[0] = dst[1] = dst[2] = s[0], dst[3] = s[1]; break;
      case Layout::Rgb: dst[0] = s[0], dst[1] = s[1], dst[2] = s[2], dst[3] = 255; break;
      case Layout::RgbAlpha: std::copy_n(s, 4, dst); break;
    }
  }
  return out;
}

}  // namespace korvo::ui_common::detail
