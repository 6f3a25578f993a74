// DirectDraw surfaces: the 128-byte header (and a DX10 one after it), then the first image's
// pixels, either packed with channel masks or as 4 x 4 blocks of BC1, BC2 or BC3.

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "byte_formats.hpp"

namespace korvo::ui_common::detail {

namespace {

constexpr std::uint32_t pixel_alpha = 0x1;  // DDPF_ALPHAPIXELS: the alpha mask counts
constexpr std::uint32_t pixel_fourcc = 0x4;
constexpr std::uint32_t pixel_rgb = 0x40;
// The 4-byte magic plus the 124-byte header, so the offsets in read_dds count from the start of
// the file.
constexpr std::size_t header_bytes = 128;
constexpr std::size_t dx10_bytes = 20;
constexpr std::uint32_t dimension_2d = 3;

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Packs the letters lowest byte first, as le32 reads them, so the two compare equal on any host:
// "DXT1" gives 0x31545844.
constexpr std::uint32_t fourcc(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

enum class Blocks { Bc1, Bc2, Bc3 };

// The block format of a DXGI format number: BC1, BC2 and BC3, plain or sRGB.
std::optional<Blocks> dxgi_blocks(std::uint32_t format) {
  switch (format) {
    case 71: case 72: return Blocks::Bc1;
    case 74: case 75: return Blocks::Bc2;
    case 77: case 78: return Blocks::Bc3;
    default: return std::nullopt;
  }
}

using Block = std::array<std::array<std::uint8_t, 4>, 16>;  // row-major RGBA

// The top bits of each field are repeated below it, so that 0 stays 0 and a full field reaches
// 255; a 5-bit 16 becomes 128 + 4 = 132.
std::array<std::uint8_t, 4> rgb565(std::uint32_t c) {
  const std::uint32_t r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
  return {static_cast<std::uint8_t>(r << 3 | r >> 2), static_cast<std::uint8_t>(g << 2 | g >> 4),
          static_cast<std::uint8_t>(b << 3 | b >> 2), 255};
}

// Weighted mean rounded to nearest by adding half the divisor: mix(255, 2, 0, 1) is (510 + 1) / 3
// = 170.
std::uint8_t mix(std::uint32_t a, std::uint32_t wa, std::uint32_t b, std::uint32_t wb) {
  const std::uint32_t sum = wa + wb;
  return static_cast<std::uint8_t>((a * wa + b * wb + sum / 2) / sum);
}

// Two 5:6:5 end points and sixteen 2-bit indices. BC1 alone has the three-colour mode (the first
// end point not above the second) whose fourth entry is transparent black.
void colour_block(const std::uint8_t* p, bool bc1, Block& out) {
  const std::uint32_t c0 = p[0] | std::uint32_t{p[1]} << 8, c1 = p[2] | std::uint32_t{p[3]} << 8;
  std::array<std::array<std::uint8_t, 4>, 4> palette{rgb565(c0), rgb565(c1)};
  // The end points are compared as raw 16-bit numbers, not as colours; their order in the file is
  // what selects the mode.
  const bool four = !bc1 || c0 > c1;
  for (std::size_t c = 0; c < 3; ++c) {
    const std::uint8_t a = palette[0][c], b = palette[1][c];
    palette[2][c] = four ? mix(a, 2, b, 1) : mix(a, 1, b, 1);
    palette[3][c] = four ? mix(a, 1, b, 2) : 0;
  }
  palette[2][3] = 255;
  palette[3][3] = four ? 255 : 0;
  const std::uint32_t indices = le32(p + 4);
  for (std::size_t i = 0; i < 16; ++i) {
    // The palette entry overwrites all four bytes, so the alpha already in place is set aside
    // first. For BC2 and BC3 the alpha half must therefore be decoded before this runs.
    const std::uint8_t alpha = out[i][3];
    out[i] = palette[indices >> (2 * i) & 3];
    if (!bc1) out[i][3] = alpha;  // BC2 and BC3 carry alpha apart
  }
}

// BC2: sixteen explicit 4-bit alphas.
void explicit_alpha(const std::uint8_t* p, Block& out) {
  // Two pixels share a byte, the low nibble first, and 17 stretches 15 to 255: the byte 0xF8 gives
  // alpha 136, then 255.
  for (std::size_t i = 0; i < 16; ++i) out[i][3] = static_cast<std::uint8_t>((p[i / 2] >> (i % 2 * 4) & 15) * 17);
}

// BC3: two end points and sixteen 3-bit indices into six or eight steps between them.
void interpolated_alpha(const std::uint8_t* p, Block& out) {
  const std::uint32_t a0 = p[0], a1 = p[1];
  std::array<std::uint8_t, 8> steps{p[0], p[1]};
  // The order of the end points picks the mode, as in a colour block. With 255 and 0 there are six
  // steps between, the first (255 * 6 + 3) / 7 = 219; otherwise there are four, and the last two
  // entries are fixed at 0 and 255.
  if (a0 > a1) {
    for (std::uint32_t k = 1; k <= 6; ++k) steps[k + 1] = mix(a0, 7 - k, a1, k);
  } else {
    for (std::uint32_t k = 1; k <= 4; ++k) steps[k + 1] = mix(a0, 5 - k, a1, k);
    steps[6] = 0;
    steps[7] = 255;
  }
  // The indices straddle byte borders, so the six bytes are first joined into one little-endian
  // 48-bit number, from which pixel i takes the three bits at 3i.
  std::uint64_t bits = 0;
  for (int i = 5; i >= 0; --i) bits = bits << 8 | p[2 + i];
  for (std::size_t i = 0; i < 16; ++i) out[i][3] = steps[bits >> (3 * i) & 7];
}

std::optional<RgbaBitmap> read_blocks(Bytes data, std::uint32_t width, std::uint32_t height, Blocks kind) {
  const std::size_t block_bytes = kind == Blocks::Bc1 ? 8 : 16;
  const std::uint64_t across = (std::uint64_t{width} + 3) / 4, down = (std::uint64_t{height} + 3) / 4;
  // Dividing instead of multiplying keeps a huge announced size from overflowing, and the check
  // comes before the allocation. A 5 x 5 BC1 image needs 2 x 2 blocks, 32 bytes; bytes beyond the
  // first image are ignored. The width must not be 0, which read_dds has already ensured.
  if (data.size() / block_bytes / across < down) return std::nullopt;
  RgbaBitmap out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  const std::uint8_t* p = data.data();
  // One block is reused throughout, because each kind rewrites the colour and alpha of all sixteen
  // pixels.
  Block block{};
  for (std::uint64_t by = 0; by < down; ++by) {
    for (std::uint64_t bx = 0; bx < across; ++bx, p += block_bytes) {
      switch (kind) {
        case Blocks::Bc1: colour_block(p, true, block); break;
        case Blocks::Bc2: explicit_alpha(p, block), colour_block(p + 8, false, block); break;
        case Blocks::Bc3: interpolated_alpha(p, block), colour_block(p + 8, false, block); break;
      }
      // Blocks over the right and bottom edges hold pixels outside the image.
      for (std::uint32_t i = 0; i < 16; ++i) {
        const std::uint64_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x < width && y < height) std::memcpy(&out.pixels[(y * width + x) * 4], block[i].data(), 4);
      }
    }
  }
  return out;
}

// One channel of a packed pixel: its mask's bits, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  unsigned shift = 0;
  std::uint64_t top = 0;  // the mask's largest value
  // A zero mask takes shift 0, since countr_zero would give 32 and a shift that wide is undefined.
  // The members are initialised in declaration order, so shift must stay declared before top.
  explicit Channel(std::uint32_t m) : mask(m), shift(m == 0 ? 0 : static_cast<unsigned>(std::countr_zero(m))), top(m >> shift) {}
  std::uint8_t of(std::uint32_t pixel) const {
    if (top == 0) return 0;
    // Rounded to nearest: with mask 0x7C00 the shift is 10 and top is 31, so a field of 16 becomes
    // (4080 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255 + top / 2) / top);
  }
};

std::optional<RgbaBitmap> read_packed(Bytes data, std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                      const std::array<std::uint32_t, 4>& masks, bool alpha) {
  if (bits != 24 && bits != 32) return std::nullopt;
  const std::size_t bytes = bits / 8;
  if (data.size() / bytes / width < height) return std::nullopt;
  const std::array channels{Channel(masks[0]), Channel(masks[1]), Channel(masks[2]), Channel(alpha ? masks[3] : 0)};
  RgbaBitmap out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  const std::uint8_t* p = data.data();
  std::uint8_t* dst = out.pixels.data();
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i, p += bytes, dst += 4) {
    // A 24-bit pixel is put together from its three bytes, because le32 on the last one would read
    // past the end of the data.
    const std::uint32_t pixel = bytes == 4 ? le32(p) : p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    for (std::size_t c = 0; c < 3; ++c) dst[c] = channels[c].of(pixel);
    dst[3] = alpha ? channels[3].of(pixel) : 255;
  }
  return out;
}

}  // namespace

// Checks the header, then the size against the limit, then the pixel format; the block and packed
// readers rely on those checks and only test that enough data follows.
std::optional<RgbaBitmap> read_dds(Bytes file, ByteLimit limit) {
  if (file.size() < header_bytes || std::memcmp(file.data(), "DDS ", 4) != 0) return std::nullopt;
  const std::uint8_t* h = file.data();
  if (le32(h + 4) != 124 || le32(h + 76) != 32) return std::nullopt;
  const std::uint32_t height = le32(h + 12), width = le32(h + 16);
  // This also refuses a zero side, which would otherwise be a divisor in the length checks of
  // read_blocks and read_packed.
  if (!limit.allows(width, height, 4)) return std::nullopt;
  const std::uint32_t flags = le32(h + 80), code = le32(h + 84);
  if ((flags & pixel_fourcc) != 0) {
    if (code == fourcc("DX10")) {
      // The extra header has to be present before its format and dimension fields are read; the
      // blocks then start at byte 148.
      if (file.size() < header_bytes + dx10_bytes) return std::nullopt;
      const auto kind = dxgi_blocks(le32(h + header_bytes));
      if (!kind || le32(h + header_bytes + 4) != dimension_2d) return std::nullopt;
      return read_blocks(file.subspan(header_bytes + dx10_bytes), width, height, *kind);
    }
    const std::optional<Blocks> kind = code == fourcc("DXT1")   ? Blocks::Bc1
                                       : code == fourcc("DXT3") ? Blocks::Bc2
                                       : code == fourcc("DXT5") ? std::optional{Blocks::Bc3}
                                                                : std::nullopt;
    if (!kind) return std::nullopt;
    return read_blocks(file.subspan(header_bytes), width, height, *kind);
  }
  // Only block formats and RGB masks are read, so a surface with neither flag, such as a luminance
  // one, is refused.
  if ((flags & pixel_rgb) == 0) return std::nullopt;
  return read_packed(file.subspan(header_bytes), width, height, le32(h + 88),
                     {le32(h + 92), le32(h + 96), le32(h + 100), le32(h + 104)}, (flags & pixel_alpha) != 0);
}

}  // namespace korvo::ui_common::detail
