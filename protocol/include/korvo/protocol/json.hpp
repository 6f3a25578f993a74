#pragma once

// The light entry points of the JSON mapping. A program that reads or writes a type includes
// this and the type's own header; the generic code behind it (json_codec.hpp) is compiled once,
// in the .cpp file that instantiates the type's group (KORVO_JSON_INSTANTIATE).

#include <string>
#include <string_view>

#include "korvo/protocol/json_error.hpp"
#include "korvo/protocol/json_reader.hpp"
#include "korvo/protocol/json_writer.hpp"

namespace korvo::protocol {

// The reader and writer of one type. The generic ones walk Describe<T>; a type that reads or
// writes differently from every rule specialises this with static read(JsonReader&, T&) and
// write(JsonWriter&, const T&).
template <class T>
struct JsonCodec;

// Reads one value into `out`, which must be freshly default-constructed (defaulted members keep
// what it holds). The reader stands before the value and ends just after it.
template <class T>
JsonStatus json_read_into(JsonReader& reader, T& out);
template <class T>
void json_write(JsonWriter& writer, const T& value);

// The quick reader of the same value: true with `out` as json_read_into() would leave it, or
// false (with `out` in any state) where the careful reader might fail or where the input takes a
// form it leaves to the careful reader. It builds no error.
template <class T>
bool json_read_quick(JsonReader& reader, T& out);

template <class T>
JsonResult<T> json_read(JsonReader& reader) {
  T value{};
  if (auto st = json_read_into(reader, value); !st) return json_fail(std::move(st.error()));
  return value;
}

// A whole document read carefully: every error with its text and position.
template <class T>
JsonResult<T> read_json_document_carefully(std::string_view document) {
  JsonReader reader(document);
  T value{};
  if (auto st = json_read_into(reader, value); !st) return json_fail(reader.fix_position(std::move(st.error())));
  if (auto st = reader.finish(); !st) return json_fail(std::move(st.error()));
  return value;
}

// A whole document read by the quick reader alone: true with `out` as the careful reader would
// read it, false (with `out` in any state) where the careful reader has to have its say.
template <class T>
bool read_json_document_quickly(std::string_view document, T& out) {
  JsonReader reader(document);
  if (!json_read_quick(reader, out)) return false;
  reader.skip_whitespace();
  return reader.at_end();
}

// A whole document: one value, then nothing but whitespace ("trailing characters"). Read
// quickly first; a document the quick reader declines is read again carefully, which gives the
// error.
template <class T>
JsonResult<T> read_json_document(std::string_view document) {
  if (T value{}; read_json_document_quickly(document, value)) return value;
  return read_json_document_carefully<T>(document);
}

template <class T>
std::string to_json(const T& value) {
  JsonWriter writer(JsonWriter::Style::Compact);
  json_write(writer, value);
  return writer.take();
}

template <class T>
std::string to_json_indented(const T& value) {
  JsonWriter writer(JsonWriter::Style::Indented);
  json_write(writer, value);
  return writer.take();
}

}  // namespace korvo::protocol

// Compiles the reader and writer of a type in the current .cpp file, which includes
// json_codec.hpp and the type's header: one such file per group of types.
#define KORVO_JSON_INSTANTIATE(...)                                                                        \
  template ::korvo::protocol::JsonStatus korvo::protocol::json_read_into<__VA_ARGS__>(                     \
      ::korvo::protocol::JsonReader&, __VA_ARGS__&);                                                       \
  template bool korvo::protocol::json_read_quick<__VA_ARGS__>(::korvo::protocol::JsonReader&, __VA_ARGS__&); \
  template void korvo::protocol::json_write<__VA_ARGS__>(::korvo::protocol::JsonWriter&, const __VA_ARGS__&)

// Declares that a type's reader and writer are compiled in another group's .cpp file, so that a
// group that uses the type (a payload enum and its struct variants, say) does not compile them
// again. Place it after the type's description: in its header, or in the file that uses it.
#define KORVO_JSON_EXTERN(...)                                                                             \
  extern template ::korvo::protocol::JsonStatus korvo::protocol::json_read_into<__VA_ARGS__>(              \
      ::korvo::protocol::JsonReader&, __VA_ARGS__&);                                                       \
  extern template bool korvo::protocol::json_read_quick<__VA_ARGS__>(::korvo::protocol::JsonReader&,       \
                                                                      __VA_ARGS__&);                       \
  extern template void korvo::protocol::json_write<__VA_ARGS__>(::korvo::protocol::JsonWriter&, const __VA_ARGS__&)

// For lists of a group's types (X-macros): declared in the group's header, compiled in its .cpp.
#define KORVO_JSON_EXTERN_TYPE(...) KORVO_JSON_EXTERN(__VA_ARGS__);
#define KORVO_JSON_INSTANTIATE_TYPE(...) KORVO_JSON_INSTANTIATE(__VA_ARGS__);
