// OpenEXR through the library's C core, which reports every fault as a code and throws nothing.
// The file is read from memory; the data window is checked against the limit before any pixel
// is asked for, the chunk table against the bytes present, and every allocation the library makes
// counts against a budget, so a hostile header can neither make it allocate hugely nor loop long.

#include <openexr.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "byte_formats.hpp"

namespace korvo::ui_common::detail {

namespace {

// What the library may still allocate on this thread. Its allocator has no user data, and one
// read runs on one thread from start to end.
thread_local std::size_t allocation_budget = 0;

// Each block carries its size in front, so that freeing gives the budget back.
constexpr std::size_t block_prefix = alignof(std::max_align_t);

void* counted_alloc(std::size_t size) {
  if (size > allocation_budget) return nullptr;
  void* block = std::malloc(size + block_prefix);
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  allocation_budget -= size;
  return static_cast<char*>(block) + block_prefix;
}

void counted_free(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - block_prefix;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  allocation_budget += size;
  std::free(block);
}

void quiet(exr_const_context_t, exr_result_t, const char*) {}

int64_t read_bytes(exr_const_context_t, void* user, void* buffer, uint64_t size, uint64_t offset,
                   exr_stream_error_func_ptr_t) {
  const Bytes& file = *static_cast<const Bytes*>(user);
  if (offset > file.size()) return -1;
  const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(size, file.size() - offset));
  std::memcpy(buffer, file.data() + offset, n);
  return static_cast<int64_t>(n);
}

int64_t size_of(exr_const_context_t, void* user) { return static_cast<int64_t>(static_cast<const Bytes*>(user)->size()); }

// A read context, finished on every way out.
class Context {
 public:
  ~Context() {
    if (decoder_live) exr_decoding_destroy(handle, &decoder);
    if (handle != nullptr) exr_finish(&handle);
  }
  exr_context_t handle = nullptr;
  exr_decode_pipeline_t decoder = EXR_DECODE_PIPELINE_INITIALIZER;
  bool decoder_live = false;
};

// Where each of red, green, blue and alpha comes from in the file's channel list; grey (Y) fills
// the three colours.
struct Channels {
  std::array<int, 4> index{-1, -1, -1, -1};
  bool grey = false;
};

std::optional<Channels> find_channels(const exr_attr_chlist_t& list) {
  Channels found;
  int luminance = -1;
  for (int i = 0; i < list.num_channels; ++i) {
    const exr_attr_chlist_entry_t& e = list.entries[i];
    const std::string_view name(e.name.str, static_cast<std::size_t>(std::max(e.name.length, 0)));
    int* slot = name == "R"   ? &found.index[0]
                : name == "G" ? &found.index[1]
                : name == "B" ? &found.index[2]
                : name == "A" ? &found.index[3]
                : name == "Y" ? &luminance
                              : nullptr;
    if (slot == nullptr) continue;
    // Subsampled channels come only with chroma, which is not read.
    if (e.x_sampling != 1 || e.y_sampling != 1) return std::nullopt;
    *slot = i;
  }
  if (found.index[0] < 0 && found.index[1] < 0 && found.index[2] < 0) {
    if (luminance < 0) return std::nullopt;
    found.index[0] = luminance;
    found.grey = true;
  }
  return found;
}

// One chunk decoded into `planes` (red, green, blue and alpha one after the other, alpha 1
// where the file has none, then one that every other channel overwrites) and written straight,
// 8-bit, into the image at (x0, y0) of the data window. Planes rather than interleaved pixels:
// the library's interleaving shortcuts for four half channels put them in the wrong places. And
// every channel has somewhere to go: some of its conversions write through a channel's pointer
// even when it is null.
bool decode_chunk(Context& c, const exr_chunk_info_t& chunk, const Channels& channels, std::uint32_t x0,
                  std::uint32_t y0, std::vector<float>& planes, RgbaBitmap& out) {
  if (chunk.width <= 0 || chunk.height <= 0 || std::uint64_t{x0} + static_cast<std::uint32_t>(chunk.width) > out.width ||
      std::uint64_t{y0} + static_cast<std::uint32_t>(chunk.height) > out.height)
    return false;
  const auto w = static_cast<std::size_t>(chunk.width), h = static_cast<std::size_t>(chunk.height);
  const std::size_t plane = w * h;
  const exr_result_t started = c.decoder_live ? exr_decoding_update(c.handle, 0, &chunk, &c.decoder)
                                              : exr_decoding_initialize(c.handle, 0, &chunk, &c.decoder);
  if (started != EXR_ERR_SUCCESS) return false;
  c.decoder_live = true;
  planes.assign(plane * 5, 0.0F);
  std::fill_n(planes.begin() + static_cast<std::ptrdiff_t>(plane * 3), plane, 1.0F);
  for (int k = 0; k < c.decoder.channel_count; ++k) {
    const auto slot = static_cast<std::size_t>(std::ranges::find(channels.index, k) - channels.index.begin());
    exr_coding_channel_info_t& info = c.decoder.channels[k];
    // A channel read must cover the chunk; any other (subsampled chroma, say) covers less.
    if (slot < 4 ? info.width != chunk.width || info.height != chunk.height
                 : info.width > chunk.width || info.height > chunk.height)
      return false;
    info.decode_to_ptr = reinterpret_cast<std::uint8_t*>(planes.data() + std::min<std::size_t>(slot, 4) * plane);
    info.user_pixel_stride = sizeof(float);
    info.user_line_stride = static_cast<int32_t>(w * sizeof(float));
    info.user_bytes_per_element = sizeof(float);
    info.user_data_type = EXR_PIXEL_FLOAT;
  }
  for (const int k : channels.index)
    if (k >= c.decoder.channel_count) return false;
  if (exr_decoding_choose_default_routines(c.handle, 0, &c.decoder) != EXR_ERR_SUCCESS ||
      exr_decoding_run(c.handle, 0, &c.decoder) != EXR_ERR_SUCCESS)
    return false;
  const float* colour[3] = {planes.data(), planes.data() + (channels.grey ? 0 : plane),
                            planes.data() + (channels.grey ? 0 : 2 * plane)};
  const float* alpha = planes.data() + 3 * plane;
  for (std::size_t y = 0; y < h; ++y) {
    std::uint8_t* dst = &out.pixels[((y0 + y) * out.width + x0) * 4];
    for (std::size_t x = 0, i = y * w; x < w; ++x, ++i, dst += 4) {
      // Colours are stored multiplied by alpha.
      const float a = alpha[i];
      const float unmultiply = a > 0.0F ? 1.0F / a : 0.0F;
      for (std::size_t ch = 0; ch < 3; ++ch) dst[ch] = unit_to_byte(colour[ch][i] * unmultiply);
      dst[3] = unit_to_byte(a);
    }
  }
  return true;
}

std::optional<RgbaBitmap> read(Context& c, Bytes file, ByteLimit limit) {
  exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
  init.error_handler_fn = quiet;
  init.alloc_fn = counted_alloc;
  init.free_fn = counted_free;
  init.user_data = &file;
  init.read_fn = read_bytes;
  init.size_fn = size_of;
  init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE | EXR_CONTEXT_FLAG_DISABLE_CHUNK_RECONSTRUCTION;
  if (exr_start_read(&c.handle, "icon.exr", &init) != EXR_ERR_SUCCESS) return std::nullopt;

  exr_storage_t storage{};
  exr_attr_box2i_t window{};
  const exr_attr_chlist_t* list = nullptr;
  int32_t chunks = 0;
  if (exr_get_storage(c.handle, 0, &storage) != EXR_ERR_SUCCESS ||
      (storage != EXR_STORAGE_SCANLINE && storage != EXR_STORAGE_TILED) ||
      exr_get_data_window(c.handle, 0, &window) != EXR_ERR_SUCCESS ||
      exr_get_channels(c.handle, 0, &list) != EXR_ERR_SUCCESS || list == nullptr ||
      exr_get_chunk_count(c.handle, 0, &chunks) != EXR_ERR_SUCCESS)
    return std::nullopt;
  const std::int64_t width = std::int64_t{window.max.x} - window.min.x + 1;
  const std::int64_t height = std::int64_t{window.max.y} - window.min.y + 1;
  if (!limit.allows(width, height, 4)) return std::nullopt;
  // Every chunk has an 8-byte offset in the table.
  if (chunks <= 0 || static_cast<std::uint64_t>(chunks) > file.size() / 8) return std::nullopt;
  const auto channels = find_channels(*list);
  if (!channels) return std::nullopt;

  RgbaBitmap out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                 std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 4)};
  std::vector<float> planes;
  exr_chunk_info_t chunk{};
  if (storage == EXR_STORAGE_SCANLINE) {
    int32_t lines = 0;
    if (exr_get_scanlines_per_chunk(c.handle, 0, &lines) != EXR_ERR_SUCCESS || lines <= 0) return std::nullopt;
    for (std::int64_t y = 0; y < height; y += lines) {
      if (exr_read_scanline_chunk_info(c.handle, 0, static_cast<int>(window.min.y + y), &chunk) != EXR_ERR_SUCCESS ||
          chunk.start_y != window.min.y + y ||
          !decode_chunk(c, chunk, *channels, 0, static_cast<std::uint32_t>(y), planes, out))
        return std::nullopt;
    }
  } else {
    // The full-resolution level's tiles.
    int32_t tile_width = 0, tile_height = 0;
    if (exr_get_tile_sizes(c.handle, 0, 0, 0, &tile_width, &tile_height) != EXR_ERR_SUCCESS || tile_width <= 0 ||
        tile_height <= 0)
      return std::nullopt;
    const std::int64_t across = (width + tile_width - 1) / tile_width, down = (height + tile_height - 1) / tile_height;
    if (across * down > chunks) return std::nullopt;
    for (std::int64_t ty = 0; ty < down; ++ty) {
      for (std::int64_t tx = 0; tx < across; ++tx) {
        if (exr_read_tile_chunk_info(c.handle, 0, static_cast<int>(tx), static_cast<int>(ty), 0, 0, &chunk) !=
                EXR_ERR_SUCCESS ||
            !decode_chunk(c, chunk, *channels, static_cast<std::uint32_t>(tx * tile_width),
                          static_cast<std::uint32_t>(ty * tile_height), planes, out))
          return std::nullopt;
      }
    }
  }
  return out;
}

// Whether the headers (one, or a list for a multi-part file) hold at most a few thousand
// attributes, each within the bytes present. The library is then not handed a header whose
// attribute count alone would keep it busy.
bool modest_headers(Bytes file) {
  constexpr std::size_t most_attributes = 4096;
  constexpr std::uint32_t multi_part = 0x1000;
  const std::uint32_t flags = file[4] | std::uint32_t{file[5]} << 8 | std::uint32_t{file[6]} << 16 | std::uint32_t{file[7]} << 24;
  std::size_t pos = 8, count = 0;
  // The text up to a null byte, which is consumed.
  const auto text = [&]() -> std::optional<std::string_view> {
    for (std::size_t i = pos; i < file.size() && i < pos + 256; ++i) {
      if (file[i] == 0) {
        const std::string_view t(reinterpret_cast<const char*>(file.data() + pos), i - pos);
        pos = i + 1;
        return t;
      }
    }
    return std::nullopt;
  };
  while (true) {
    while (true) {
      const auto name = text();
      if (!name) return false;
      if (name->empty()) break;
      if (!text() || file.size() - pos < 4 || ++count > most_attributes) return false;
      const std::uint32_t size =
          file[pos] | std::uint32_t{file[pos + 1]} << 8 | std::uint32_t{file[pos + 2]} << 16 | std::uint32_t{file[pos + 3]} << 24;
      pos += 4;
      if (size > file.size() - pos) return false;
      pos += size;
    }
    // A multi-part file's list of headers ends with an empty one.
    if ((flags & multi_part) == 0) return true;
    if (pos >= file.size()) return false;
    if (file[pos] == 0) return true;
  }
}

}  // namespace

std::optional<RgbaBitmap> read_openexr(Bytes file, ByteLimit limit) {
  static constexpr std::uint8_t magic[] = {0x76, 0x2f, 0x31, 0x01};
  if (file.size() < 8 || std::memcmp(file.data(), magic, 4) != 0 || !modest_headers(file)) return std::nullopt;
  // The library's own buffers (header, chunk table, one chunk packed and unpacked) stay within
  // the image's limit; the pixels out are ours.
  const std::size_t previous = allocation_budget;
  allocation_budget = limit.bytes > 0 ? static_cast<std::size_t>(limit.bytes) : SIZE_MAX / 2;
  std::optional<RgbaBitmap> out;
  {
    Context c;
    out = read(c, file, limit);
  }
  allocation_budget = previous;
  return out;
}

}  // namespace korvo::ui_common::detail
