// Any bytes through each of the readers that parse icon files themselves: an image of the size it
// says, or nothing; never a crash, a read past the input or an allocation the limit does not allow.

#include <cstddef>
#include <cstdint>

#include "byte_formats.hpp"

namespace detail = korvo::ui_common::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const detail::Bytes bytes(data, size);
  // Smaller than the loader's, so that large valid images do not slow the run.
  const detail::ByteLimit limit{16 << 20};
  for (const auto reader : {detail::read_pam, detail::read_radiance, detail::read_openexr, detail::read_dds}) {
    const auto image = reader(bytes, limit);
    if (!image) continue;
    if (image->width == 0 || image->height == 0 ||
        image->pixels.size() != std::size_t{image->width} * image->height * 4 ||
        image->pixels.size() > static_cast<std::size_t>(limit.bytes))
      __builtin_trap();
  }
  return 0;
}
