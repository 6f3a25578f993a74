/*
 * Looks up icon outlines by name in a constant table and shifts SVG paths vertically. The shift
 * walks the path once, tracking the current command and the parameter's position within it to tell
 * absolute y coordinates from everything else. Only those are parsed and rewritten; other numbers
 * are copied as spelled. QML gets the shifted outlines from a cache indexed like the table, the
 * C++ lookup the unshifted ones.
 */
#include "material_icons.hpp"

#include <array>
#include <charconv>
#include <iterator>
#include <string>
#include <utility>

namespace korvo::launcher {

namespace {

using Glyph = std::pair<std::u16string_view, std::u16string_view>;

constexpr Glyph glyphs[] = {
#include "material_icon_table.inc"
};
constexpr std::size_t glyph_count = std::size(glyphs);
// The count is pinned, so adding or removing a table entry means changing this number too.
static_assert(glyph_count == 42);

bool is_command(char16_t c) {
  // No 'e' in this list: inside a path it belongs to a number's exponent.
  return std::u16string_view(u"MmLlHhVvCcSsQqTtAaZz").find(c) != std::u16string_view::npos;
}

// Whether parameter `index` of an absolute command is a y coordinate.
bool is_absolute_y(char16_t command, std::size_t index) {
  switch (command) {
    case u'M':
    case u'L':
    case u'T':
    case u'Q':
    case u'C':
    case u'S':
      // These commands take x y pairs, so odd positions are y, also when the parameters repeat
      // without a new letter.
      return index % 2 == 1;
    case u'V':
      return true;
    case u'A':
      // An arc takes seven parameters (two radii, rotation, two flags, x, y); only the last is a y
      // coordinate.
      return index % 7 == 6;
    default:
      return false;
  }
}

// One number of SVG's path grammar starting at `at`: sign, digits, fraction, exponent. "8.5.5"
// is two numbers.
std::size_t number_end(std::u16string_view path, std::size_t at) {
  auto digits = [&](std::size_t i) {
    while (i < path.size() && path[i] >= u'0' && path[i] <= u'9') ++i;
    return i;
  };
  std::size_t i = at;
  if (i < path.size() && (path[i] == u'-' || path[i] == u'+')) ++i;
  i = digits(i);
  // For "8.5.5" this stops at the second point, and the next call reads ".5".
  if (i < path.size() && path[i] == u'.') i = digits(i + 1);
  if (i < path.size() && (path[i] == u'e' || path[i] == u'E')) {
    std::size_t e = i + 1;
    if (e < path.size() && (path[e] == u'-' || path[e] == u'+')) ++e;
    // The exponent is taken only when a digit follows; otherwise the number ends before the 'e'.
    if (e < path.size() && path[e] >= u'0' && path[e] <= u'9') i = digits(e);
  }
  return i;
}

// The table position of the glyph named `name`, compared byte for byte; glyph_count for none.
std::size_t glyph_index(QStringView name) {
  const std::u16string_view wanted(name.utf16(), static_cast<std::size_t>(name.size()));
  std::size_t i = 0;
  while (i < glyph_count && glyphs[i].first != wanted) ++i;
  return i;
}

}  // namespace

std::u16string_view material_icon_path_for_name(QStringView name) {
  const std::size_t i = glyph_index(name);
  // The view points into the static table, so it stays valid and the caller owns nothing.
  return i < glyph_count ? glyphs[i].second : std::u16string_view();
}

QString svg_path_moved_down(std::u16string_view path, double dy) {
  QString out;
  out.reserve(static_cast<qsizetype>(path.size() + path.size() / 4));
  char16_t command = 0;
  std::size_t index = 0;
  bool first_pair = true;  // a leading "m" starts at absolute coordinates
  bool after_number = false;
  std::size_t i = 0;
  while (i < path.size()) {
    const char16_t c = path[i];
    if (is_command(c)) {
      if (command != 0) first_pair = false;
      command = c;
      index = 0;
      out.append(QChar(c));
      after_number = false;
      ++i;
      continue;
    }
    const std::size_t end = number_end(path, i);
    // An unchanged position means a space or comma; it is dropped, and a single space is written
    // between neighbouring numbers instead.
    if (end == i) {  // separators
      ++i;
      continue;
    }
    if (after_number) out.append(u' ');
    // Only the first pair of a path's opening "m" is absolute; further pairs are relative lines
    // and stay as they are.
    const bool leading_move = command == u'm' && first_pair && index < 2;
    // With dy 960, "M480-120" becomes "M480 840": 480 is at index 0 and copied, -120 at index 1
    // and moved.
    if (is_absolute_y(command, index) || (leading_move && index == 1)) {
      const std::size_t digits_at = path[i] == u'+' ? i + 1 : i;  // from_chars takes no '+'
      std::string text(path.begin() + static_cast<std::ptrdiff_t>(digits_at),
                       path.begin() + static_cast<std::ptrdiff_t>(end));
      double value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value);
      // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
      std::array<char, 32> buffer{};
      const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value + dy);
      out.append(QLatin1StringView(buffer.data(), written.ptr - buffer.data()));
    } else {
      out.append(QStringView(path.data() + i, static_cast<qsizetype>(end - i)));
    }
    after_number = true;
    ++index;
    i = end;
  }
  return out;
}

QString MaterialIconPaths::path_for_name(const QString& name) const {
  // The first call moves all the outlines; later calls return implicitly shared strings.
  static const auto moved = [] {
    std::array<QString, glyph_count> paths;
    for (std::size_t i = 0; i < glyph_count; ++i) paths[i] = svg_path_moved_down(glyphs[i].second, 960);
    return paths;
  }();
  const std::size_t i = glyph_index(name);
  return i < glyph_count ? moved[i] : QString();
}

}  // namespace korvo::launcher
