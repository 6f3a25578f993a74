#include "repeated_keys.hpp"

#include <fmt/format.h>

#include <cstdio>

namespace korvo::protocol::repeated_keys {
namespace {

struct Member {
  std::size_t key_begin = 0;  // the opening quote
  std::size_t key_end = 0;    // after the closing quote
  std::size_t value_end = 0;
  std::string key;
};

struct Object {
  std::string parent_key;
  std::vector<Member> members;
};

// A scan of a well-formed compact document (what the writer makes), recording every object.
struct Scanner {
  std::string_view doc;
  std::vector<Object> objects;

  std::size_t string_end(std::size_t at) const {
    for (std::size_t i = at + 1;; ++i) {
      if (doc[i] == '\\') ++i;
      else if (doc[i] == '"') return i + 1;
    }
  }

  std::size_t value(std::size_t at, const std::string& parent_key) {
    switch (doc[at]) {
      case '"': return string_end(at);
      case '[': {
        std::size_t i = at + 1;
        if (doc[i] == ']') return i + 1;
        for (;;) {
          i = value(i, parent_key);
          if (doc[i++] == ']') return i;
        }
      }
      case '{': {
        const std::size_t index = objects.size();
        objects.push_back({parent_key, {}});
        std::size_t i = at + 1;
        if (doc[i] == '}') return i + 1;
        for (;;) {
          Member m;
          m.key_begin = i;
          m.key_end = string_end(i);
          m.key = std::string(doc.substr(i + 1, m.key_end - i - 2));
          m.value_end = value(m.key_end + 1, m.key);
          i = m.value_end;
          objects[index].members.push_back(std::move(m));
          if (doc[i++] == '}') return i;
        }
      }
      default: {
        std::size_t i = at;
        while (i < doc.size() && doc[i] != ',' && doc[i] != ']' && doc[i] != '}') ++i;
        return i;
      }
    }
  }
};

}  // namespace

std::vector<std::string> faults(std::string_view document, const Reader& read) {
  Scanner scan{document, {}};
  scan.value(0, "");
  std::vector<std::string> out;
  for (const Object& object : scan.objects) {
    for (const Member& m : object.members) {
      const std::string_view member = document.substr(m.key_begin, m.value_end - m.key_begin);
      const std::string doubled = fmt::format("{},{}{}", document.substr(0, m.value_end), member,
                                              document.substr(m.value_end));
      const std::optional<std::string> error = read(doubled);
      const bool wrapper = object.members.size() == 1 && m.key[0] >= 'A' && m.key[0] <= 'Z';
      if (object.parent_key == "packages") {
        if (error) out.push_back(doubled + ": " + *error);
        continue;
      }
      if (!error) {
        out.push_back(doubled + ": accepted");
        continue;
      }
      if (wrapper) continue;
      const std::string expected = fmt::format("duplicate field `{}` at line 1 column ", m.key);
      // The column counts the bytes up to the end of the repeated key, or further for a value
      // held whole before it is read, which is placed behind what holds it.
      const std::size_t repeat_end = m.value_end + 1 + (m.key_end - m.key_begin);
      std::size_t column = 0;
      if (error->rfind(expected, 0) != 0 || std::sscanf(error->c_str() + expected.size(), "%zu", &column) != 1 ||
          column < repeat_end || column > doubled.size())
        out.push_back(doubled + ": " + *error);
    }
  }
  return out;
}

}  // namespace korvo::protocol::repeated_keys
