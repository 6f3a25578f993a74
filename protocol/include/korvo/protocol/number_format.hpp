#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace korvo::protocol {

// Room for any number these functions write.
inline constexpr std::size_t number_buffer_size = 40;

// The written forms of floats: shortest round-trip digits laid out as plain decimals with ".0"
// for integral values, or with an "e+"/"e-" exponent outside the form's plain range
// (32-bit: exponents -6 to 12; 64-bit: -5 to 15). A value that is not finite is "null".
// Each returns the number of bytes written into `out`.
std::size_t format_f32(float value, char* out);
std::size_t format_f64(double value, char* out);

// The text form's floats: the same shortest digits, plain from 1e-4 up to below 1e16 ("0.0001",
// "1.0"), else "1e-5", "2.5e16"; "NaN", "inf", "-inf".
std::size_t format_f32_text_form(float value, char* out);
std::size_t format_f64_text_form(double value, char* out);

// Inline: the writer's integers go through these on its hot path.
inline std::size_t format_u64(std::uint64_t value, char* out) {
  return static_cast<std::size_t>(std::to_chars(out, out + number_buffer_size, value).ptr - out);
}
inline std::size_t format_i64(std::int64_t value, char* out) {
  return static_cast<std::size_t>(std::to_chars(out, out + number_buffer_size, value).ptr - out);
}

}  // namespace korvo::protocol
