#pragma once

// The one-line text form of protocol values: what error messages about unexpected replies end
// with ("unexpected admin response: AdminNotification(AdminNotification { payload: RaiseLauncher })").
// It names records, fields and variants by their declared names (never the JSON ones), is never
// read back, and is derived from the same descriptions as reading and writing. The generic code
// behind these declarations (text_form_codec.hpp) is compiled once per group of types
// (KORVO_TEXT_FORM_INSTANTIATE).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "korvo/support/error.hpp"

namespace korvo::protocol {

// 128-bit integers, which the performance comparison's differences need.
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// Where a text form goes. A write that fails stops the rendering at once; the rendering returns
// that failure.
class TextSink {
 public:
  virtual korvo::Status write(std::string_view text) = 0;

 protected:
  TextSink() = default;
  TextSink(const TextSink&) = default;
  TextSink& operator=(const TextSink&) = default;
  ~TextSink() = default;
};

// Appends to a string; never fails.
class StringSink final : public TextSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  korvo::Status write(std::string_view text) override {
    out_.append(text);
    return {};
  }

 private:
  std::string& out_;
};

// Appends the text form of `value` to the sink, written straight into it piece by piece.
template <class T>
korvo::Status write_text_form(TextSink& sink, const T& value);

// Appends to a string, which cannot fail.
template <class T>
void write_text_form(std::string& out, const T& value) {
  StringSink sink(out);
  (void)write_text_form(static_cast<TextSink&>(sink), value);
}

template <class T>
std::string to_text_form(const T& value) {
  std::string out;
  write_text_form(out, value);
  return out;
}

// A message argument that formats as its text form:
//   fmt::format("unexpected admin payload: {}", text_form(payload))
template <class T>
struct TextFormArg {
  const T& value;
};
template <class T>
TextFormArg<T> text_form(const T& value) {
  return {value};
}

// Writes the quoted text form of a text: escapes for NUL, tab, CR, LF, the double quote and the
// backslash, \u{hex} for every unprintable or grapheme-extending character, the rest as it is.
korvo::Status write_quoted_text(TextSink& sink, std::string_view text);

}  // namespace korvo::protocol

template <class T>
struct fmt::formatter<korvo::protocol::TextFormArg<T>> {
  constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }

  template <class Context>
  auto format(const korvo::protocol::TextFormArg<T>& arg, Context& ctx) const {
    Sink<decltype(ctx.out())> sink{ctx.out()};
    (void)korvo::protocol::write_text_form(static_cast<korvo::protocol::TextSink&>(sink), arg.value);
    return sink.out;
  }

 private:
  template <class It>
  struct Sink final : korvo::protocol::TextSink {
    explicit Sink(It it) : out(it) {}
    korvo::Status write(std::string_view text) override {
      out = std::copy(text.begin(), text.end(), out);
      return {};
    }
    It out;
  };
};

// Compiles the text form of a type in the current .cpp file, which includes text_form_codec.hpp
// and the type's header. The _TYPE forms suit a group's X-macro list of types.
#define KORVO_TEXT_FORM_INSTANTIATE(...)                                                   \
  template ::korvo::Status korvo::protocol::write_text_form<__VA_ARGS__>(                   \
      ::korvo::protocol::TextSink&, const __VA_ARGS__&)
#define KORVO_TEXT_FORM_EXTERN(...)                                                       \
  extern template ::korvo::Status korvo::protocol::write_text_form<__VA_ARGS__>(            \
      ::korvo::protocol::TextSink&, const __VA_ARGS__&)
#define KORVO_TEXT_FORM_INSTANTIATE_TYPE(...) KORVO_TEXT_FORM_INSTANTIATE(__VA_ARGS__);
#define KORVO_TEXT_FORM_EXTERN_TYPE(...) KORVO_TEXT_FORM_EXTERN(__VA_ARGS__);
