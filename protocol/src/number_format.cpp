#include "korvo/protocol/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace korvo::protocol {
namespace {

// Lays out the shortest digits `digits` (no leading or trailing zeros) with decimal exponent
// `exp` of the first digit, for the plain range [lo, hi]; outside it, with an exponent that has
// a sign of its own ("e+13") or, for the text form, only when negative ("e16").
std::size_t layout(bool negative, const char* digits, int n, int exp, int lo, int hi, bool plus_sign, char* out) {
  char* p = out;
  if (negative) *p++ = '-';
  if (exp >= lo && exp <= hi && n <= exp + 1) {
    std::memcpy(p, digits, n);
    p += n;
    for (int i = 0; i < exp + 1 - n; ++i) *p++ = '0';
    *p++ = '.';
    *p++ = '0';
  } else if (exp >= 0 && exp <= hi) {
    std::memcpy(p, digits, exp + 1);
    p += exp + 1;
    *p++ = '.';
    std::memcpy(p, digits + exp + 1, n - exp - 1);
    p += n - exp - 1;
  } else if (exp >= lo && exp < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -exp - 1; ++i) *p++ = '0';
    std::memcpy(p, digits, n);
    p += n;
  } else {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, n - 1);
      p += n - 1;
    }
    *p++ = 'e';
    if (exp < 0)
      *p++ = '-';
    else if (plus_sign)
      *p++ = '+';
    p = std::to_chars(p, out + number_buffer_size, exp < 0 ? -exp : exp).ptr;
  }
  return static_cast<std::size_t>(p - out);
}

std::size_t put(std::string_view text, char* out) {
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

template <class F>
std::size_t format_float(F value, int lo, int hi, bool text_form, char* out) {
  if (!std::isfinite(value)) {
    if (!text_form) return put("null", out);
    if (std::isnan(value)) return put("NaN", out);
    return put(value < 0 ? "-inf" : "inf", out);
  }
  const bool negative = std::signbit(value);
  if (value == 0) {
    char* p = out;
    if (negative) *p++ = '-';
    std::memcpy(p, "0.0", 3);
    return static_cast<std::size_t>(p + 3 - out);
  }
  // The shortest round-trip digits in scientific form: "d[.ddd]e[+-]XX".
  char sci[number_buffer_size];
  auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
  char digits[number_buffer_size];
  int n = 0;
  const char* q = sci;
  for (; q < res.ptr && *q != 'e'; ++q) {
    if (*q != '.') digits[n++] = *q;
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  int exp = 0;
  ++q;  // 'e'
  bool exp_negative = *q == '-';
  ++q;  // sign
  std::from_chars(q, res.ptr, exp);
  if (exp_negative) exp = -exp;
  return layout(negative, digits, n, exp, lo, hi, !text_form, out);
}

}  // namespace

std::size_t format_f32(float value, char* out) { return format_float(value, -6, 12, false, out); }
std::size_t format_f64(double value, char* out) { return format_float(value, -5, 15, false, out); }

// The shortest digits of a value are below 1e-4 or at least 1e16 exactly when the value is
// below or at least the nearest value of its width, so the plain range is the same for both.
std::size_t format_f32_text_form(float value, char* out) { return format_float(value, -4, 15, true, out); }
std::size_t format_f64_text_form(double value, char* out) { return format_float(value, -4, 15, true, out); }


}  // namespace korvo::protocol
