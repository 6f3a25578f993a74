#pragma once

// Qt's image and drawing code takes AVX paths on machines that have them and can come back with
// the upper halves of the vector registers in use. Plain SSE code run after that pays for every
// instruction (the resampler ran four times slower after one painter), so the library clears
// that state after each call into Qt's pixel code.

namespace korvo::ui_common::detail {

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx")]] inline void zero_vector_upper_halves() { __builtin_ia32_vzeroupper(); }

inline void after_qt_pixel_code() {
  static const bool has_avx = __builtin_cpu_supports("avx");
  if (has_avx) zero_vector_upper_halves();
}
#else
inline void after_qt_pixel_code() {}
#endif

}  // namespace korvo::ui_common::detail
