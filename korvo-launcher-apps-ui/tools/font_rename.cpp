// Build-time tool: copies a TrueType font under a new family name, so the launcher carries
// Debian's Manrope faces without colliding with the system's own "Manrope" family.
//
//   font_rename IN OUT FROM FAMILY POSTSCRIPT
//
// In the family names (name ids 1, 4, 16, 18) FROM becomes FAMILY; in the unique id and the
// PostScript name (ids 3, 6) it becomes POSTSCRIPT. Every other table is copied unchanged; the
// table checksums and the font's checksum adjustment are computed anew.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// All reads of the input's numbers pass through this check, so a font that ends early becomes an
// exception instead of a read past the end.
std::uint32_t be16(const Bytes& b, std::size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("truncated font");
  return std::uint32_t(b[at]) << 8 | b[at + 1];
}
std::uint32_t be32(const Bytes& b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}
// Overwrites in place without a bounds check: the caller must make sure that four bytes exist at
// `at`.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v >> 24);
  b[at + 1] = std::uint8_t(v >> 16);
  b[at + 2] = std::uint8_t(v >> 8);
  b[at + 3] = std::uint8_t(v);
}

// Sums the table as big-endian 32-bit words, wrapping on overflow, with a short last word filled
// up with zeros. The bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
std::uint32_t checksum(const Bytes& table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < table.size() ? table[i + k] : 0);
    sum += word;
  }
  return sum;
}

// Name strings are UTF-16BE on the Unicode and Windows platforms, single bytes on the Mac one.
Bytes encode(const std::string& ascii, bool wide) {
  Bytes out;
  for (unsigned char c : ascii) {
    // A zero high byte makes an ASCII character UTF-16BE: "A" is 00 41 when wide and 41 when not.
    if (wide) out.push_back(0);
    out.push_back(c);
  }
  return out;
}

// Replaces every occurrence, going on behind the inserted text, so a new name that contains the
// old one is not replaced again. The position is kept as an index because erase and insert
// invalidate iterators.
void replace_all(Bytes& text, const Bytes& from, const Bytes& to) {
  for (auto it = std::search(text.begin(), text.end(), from.begin(), from.end()); it != text.end();
       it = std::search(it, text.end(), from.begin(), from.end())) {
    auto at = it - text.begin();
    text.erase(it, it + std::ptrdiff_t(from.size()));
    text.insert(text.begin() + at, to.begin(), to.end());
    it = text.begin() + at + std::ptrdiff_t(to.size());
  }
}

// Takes the name table apart into records that own their text, edits the text and lays the table
// out anew. Lengths may change freely, since all offsets are recomputed. The records keep their
// order, which the format wants sorted by their ids.
Bytes rename_table(const Bytes& name, const std::string& from, const std::string& family,
                   const std::string& postscript) {
  const std::uint32_t count = be16(name, 2);
  const std::uint32_t storage = be16(name, 4);
  struct Record {
    std::uint32_t platform, encoding, language, id;
    Bytes text;
  };
  std::vector<Record> records;
  for (std::uint32_t i = 0; i < count; ++i) {
    // A header of 6 bytes is followed by records of 12, so record 2 starts at byte 30. The string
    // offsets in the records count from `storage`, not from the start of the table.
    const std::size_t at = 6 + 12 * i;
    Record r{be16(name, at), be16(name, at + 2), be16(name, at + 4), be16(name, at + 6), {}};
    const std::size_t length = be16(name, at + 8), offset = storage + be16(name, at + 10);
    if (offset + length > name.size()) throw std::runtime_error("name record outside its table");
    r.text.assign(name.begin() + std::ptrdiff_t(offset), name.begin() + std::ptrdiff_t(offset + length));
    const bool wide = r.platform != 1;
    if (r.id == 1 || r.id == 4 || r.id == 16 || r.id == 18)
      replace_all(r.text, encode(from, wide), encode(family, wide));
    else if (r.id == 3 || r.id == 6)
      replace_all(r.text, encode(from, wide), encode(postscript, wide));
    records.push_back(std::move(r));
  }
  Bytes out;
  put16(out, 0);
  put16(out, count);
  // The strings start right behind the records: with 3 records that is byte 42.
  put16(out, 6 + 12 * count);
  Bytes strings;
  for (const auto& r : records) {
    put16(out, r.platform);
    put16(out, r.encoding);
    put16(out, r.language);
    put16(out, r.id);
    put16(out, std::uint32_t(r.text.size()));
    // The offset is taken before the text is appended, so it points at this record's own string.
    // Records that shared a string in the input each get a copy.
    put16(out, std::uint32_t(strings.size()));
    strings.insert(strings.end(), r.text.begin(), r.text.end());
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

}  // namespace

// Returns 2 for wrong usage and 1 for a failure, so a build stops on either.
int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: font_rename IN OUT FROM FAMILY POSTSCRIPT\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    const Bytes font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) throw std::runtime_error("cannot read the font");
    const std::uint32_t version = be32(font, 0), tables = be16(font, 4);
    if (version != 0x00010000) throw std::runtime_error("not a TrueType font");

    std::map<std::uint32_t, Bytes> contents;  // by tag: the directory is sorted by tag
    for (std::uint32_t i = 0; i < tables; ++i) {
      const std::size_t at = 12 + 16 * i;
      const std::uint32_t tag = be32(font, at), offset = be32(font, at + 8), length = be32(font, at + 12);
      // Widened before adding, since two 32-bit numbers from the file could wrap around and pass
      // the check.
      if (std::size_t(offset) + length > font.size()) throw std::runtime_error("table outside the font");
      contents[tag].assign(font.begin() + offset, font.begin() + offset + length);
    }
    const std::uint32_t name_tag = 0x6E616D65, head_tag = 0x68656164;
    // The adjustment takes bytes 8 to 11 of head, so 12 bytes are the least that set32 can work
    // on.
    if (!contents.count(name_tag) || !contents.count(head_tag) || contents[head_tag].size() < 12)
      throw std::runtime_error("font has no name or head table");
    contents[name_tag] = rename_table(contents[name_tag], argv[3], argv[4], argv[5]);
    // The format defines both the head table's checksum and the whole font's with this field at
    // zero, so it must be cleared before either is computed.
    set32(contents[head_tag], 8, 0);

    // Finds the largest power of two not above the table count, and its exponent, for the
    // directory's search fields. 17 tables give 16 and 4, so the fields are 256, 4 and 17 * 16 -
    // 256 = 16.
    std::uint32_t search = 1, selector = 0;
    while (search * 2 <= tables) search *= 2, ++selector;
    Bytes out;
    put32(out, version);
    put16(out, tables);
    put16(out, search * 16);
    put16(out, selector);
    put16(out, tables * 16 - search * 16);
    std::uint32_t offset = 12 + 16 * tables;
    for (const auto& [tag, table] : contents) {
      put32(out, tag);
      put32(out, checksum(table));
      put32(out, offset);
      put32(out, std::uint32_t(table.size()));
      // Tables start on 4-byte boundaries: one of 10 bytes moves the next by 12, while the
      // directory keeps the true length of 10.
      offset += (std::uint32_t(table.size()) + 3) & ~3u;
    }
    std::size_t head_at = 0;
    // Must walk the same map in the same order and pad in the same way as the loop above, or the
    // offsets already written would point at the wrong bytes.
    for (const auto& [tag, table] : contents) {
      if (tag == head_tag) head_at = out.size();
      out.insert(out.end(), table.begin(), table.end());
      out.resize((out.size() + 3) & ~std::size_t(3), 0);
    }
    // Makes the sum over the finished file come to 0xB1B0AFBA. It has to be the last change, as
    // any later one would upset the sum.
    set32(out, head_at + 8, 0xB1B0AFBA - checksum(out));

    // Opened only once the whole font is built, so bad input leaves an existing output file
    // untouched.
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) throw std::runtime_error("cannot write the renamed font");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "font_rename: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
