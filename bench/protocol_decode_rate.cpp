// Decodes a file holding a JSON list of app summaries through the programs' own entry, for
// about a second, and prints the rate in the same line as the serde_json reference does, so the
// two can be run one after the other on the same bytes:
//   protocol_decode_rate FILE          bytes=… records=… MB/s=…
//   protocol_decode_rate --encode FILE the same line for writing the decoded list back (bytes and
//                                      MB/s of the written text)
//   protocol_decode_rate --peak FILE   the peak of one decode's heap, beside the input's size
//   protocol_decode_rate --make SHAPE N
//                                      prints N generated app summaries as one JSON list, for
//                                      the shapes the reference's own file does not have:
//                                      "sparse" (only package_name) and the label mixes
//                                      "escapes" (\" \\ \n \t \/), "unicode-escapes"
//                                      (\u00e9, \u65e5, surrogate pairs), "utf8" (non-ASCII
//                                      UTF-8 as it is, up to four-byte characters) and "mixed"
//                                      (all of them in each label); with every member present,
//                                      "scripts-100" and "scripts-30" (labels of about that
//                                      many characters of mixed scripts and emoji), "escaped-400"
//                                      and "escaped-100" (labels of about that many bytes dense
//                                      with escapes beside raw UTF-8); "escape-runs" (labels of
//                                      300 to 500 bytes where runs of escapes, \u and surrogate
//                                      pairs among them, alternate with raw UTF-8) and
//                                      "escape-runs-400" (the same at 400 bytes, \t and \/
//                                      among the escapes); "escape-pieces" (labels of 300 to
//                                      500 bytes built piece by piece, each piece either one
//                                      escape or one short raw piece); "unknown" (members the
//                                      record does not know between its own)
#include <malloc.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/json.hpp"

namespace {

namespace kp = korvo::protocol;

// Heap bytes in use and their high-water mark, counted only while `counting` is set.
bool counting = false;
std::size_t live = 0, high = 0;

void note_allocated(void* p) {
  if (!counting || p == nullptr) return;
  live += malloc_usable_size(p);
  if (live > high) high = live;
}

void note_released(void* p) {
  if (counting && p != nullptr) live -= std::min(live, malloc_usable_size(p));
}

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int peak(const std::string& text) {
  std::size_t records = 0;
  counting = true;
  {
    auto apps = kp::read_json_document<std::vector<kp::AppSummary>>(text);
    if (!apps) {
      std::fprintf(stderr, "decode: %s\n", apps.error().text().c_str());
      return 1;
    }
    records = apps->size();
  }
  counting = false;
  std::printf("bytes=%zu records=%zu peak_heap=%zu peak/input=%.2f\n", text.size(), records, high,
              static_cast<double>(high) / static_cast<double>(text.size()));
  return 0;
}

// Runs `step` (which returns the records it handled) for about a second, at least ten times, and
// prints the rate of `bytes` per round.
template <class Step>
int rate(std::size_t bytes, Step step) {
  using clock = std::chrono::steady_clock;
  std::size_t rounds = 0, records = 0;
  const auto start = clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
  while (elapsed() < 1.0 || rounds < 10) {
    const long n = step();
    if (n < 0) return 1;
    records += static_cast<std::size_t>(n);
    ++rounds;
  }
  const double seconds = elapsed();
  std::printf("bytes=%zu records=%zu MB/s=%.1f\n", bytes, records / rounds,
              static_cast<double>(bytes * rounds) / seconds / 1e6);
  return 0;
}

long decode(const std::string& text) {
  auto apps = kp::read_json_document<std::vector<kp::AppSummary>>(text);
  if (!apps) {
    std::fprintf(stderr, "decode: %s\n", apps.error().text().c_str());
    return -1;
  }
  return static_cast<long>(apps->size());
}

// A label of the mix `shape` for record i: two to four words, as long as store labels run.
std::string label_of(std::string_view shape, std::size_t i) {
  static constexpr std::string_view escapes[] = {R"(Say \"hi\")", R"(Back\\slash)", R"(Two\nlines)", R"(Tab\tbed)",
                                                 R"(and\/or)", R"(\"Quoted\" Notes)"};
  static constexpr std::string_view unicode[] = {R"(Caf\u00e9)", R"(\u65e5\u8a18)", R"(\ud83c\udfae Arcade)",
                                                 R"(Radio \u03a9)", R"(\u00c9crire)", R"(Stra\u00dfe)"};
  static constexpr std::string_view utf8[] = {"Café", "日記", "🎮 Arcade", "Radio Ω", "Écrire", "Straße"};
  static constexpr std::string_view plain[] = {"Maps", "Chess Puzzles", "Galaxy Runner", "Weather", "Notes", "Radio"};
  auto pick = [&](const std::string_view (&words)[6], std::size_t k) { return words[(i + k) % 6]; };
  std::string label;
  auto word = [&](std::string_view w) {
    if (!label.empty()) label += ' ';
    label += w;
  };
  if (shape == "escapes") {
    word(pick(escapes, 0)), word(pick(plain, 1)), word(pick(escapes, 3));
  } else if (shape == "unicode-escapes") {
    word(pick(unicode, 0)), word(pick(plain, 1)), word(pick(unicode, 2));
  } else if (shape == "utf8") {
    word(pick(utf8, 0)), word(pick(plain, 1)), word(pick(utf8, 2));
  } else {
    word(pick(escapes, 0)), word(pick(utf8, 1)), word(pick(unicode, 2)), word(pick(plain, 3));
  }
  return label + " " + std::to_string(i);
}

// A text of at least `length` bytes as JSON writes it, of words taken in turn from `words`
// starting at i, with the record's number at the end.
std::string long_text(std::span<const std::string_view> words, std::size_t i, std::size_t length) {
  std::string text;
  for (std::size_t k = 0; text.size() < length; ++k) {
    if (!text.empty()) text += ' ';
    text += words[(i + k * 7) % words.size()];
  }
  return text + " " + std::to_string(i);
}

// Labels of about 100 characters of mixed scripts (Latin, Greek, Cyrillic, CJK, emoji), as
// UTF-8 without escapes.
std::string scripts_label(std::size_t i, std::size_t length) {
  static constexpr std::string_view words[] = {"Café",     "日記",      "🎮",       "Ελληνικά", "Москва", "Straße",
                                               "東京タワー", "Galaxy",    "🚀 Rocket", "naïve",    "한국어",  "Radio Ω",
                                               "Puzzle",   "北京烤鸭",   "😀😃",     "Über",     "Ñandú",   "Weather"};
  return long_text(words, i, length);
}

// Labels of about 400 bytes dense with escapes beside raw UTF-8.
std::string escaped_label(std::size_t i, std::size_t length) {
  static constexpr std::string_view words[] = {
      R"(Say \"hi\")", R"(C:\\Games\\)", R"(two\nlines)", R"(\u00e9t\u00e9)", R"(\ud83c\udfae)", "日記",
      "Straße",        R"(\u65e5\u672c)", R"(tab\tbed)",   "🎮 Arcade",        R"(\"\\\/\b\f\r)", R"(\u03a9mega)",
      R"(\ud83d\ude00 smile)", "Ελληνικά"};
  return long_text(words, i, length);
}

// Labels in which runs of two to five escapes alternate with raw text of ASCII and two-, three-
// and four-byte UTF-8, `length` bytes or a little more as written; `more` adds \t and \/ to the
// escapes. The runs are drawn from the record's number, so every label differs and no escape
// follows another in a fixed order.
std::string escape_run_label(std::size_t i, std::size_t length, bool more) {
  static constexpr std::string_view escapes[] = {R"(\")",     R"(\\)",     R"(\n)",      R"(\r)",
                                                 R"(\b)",     R"(\f)",      R"(\u00fc)",  R"(\u4e2d)",
                                                 R"(\u0041)", R"(\ud83d\ude00)", R"(\t)", R"(\/)"};
  static constexpr std::string_view raw[] = {"Grüße ", "中文", " 😀 ", "Ærø", "naïve", " 日本語 ", "🎮🚀",
                                             "Ωmega ", "x", " Straße", "한국어", "Arcade "};
  std::uint32_t state = static_cast<std::uint32_t>(i) * 2654435761u + 1;
  auto draw = [&](std::uint32_t n) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state % n;
  };
  const std::uint32_t kinds = more ? 12 : 10;
  std::string text;
  while (text.size() < length) {
    for (std::uint32_t k = 2 + draw(4); k > 0; --k) text += escapes[draw(kinds)];
    text += raw[draw(12)];
  }
  return text + std::to_string(i);
}

// Labels built piece by piece, each piece with even odds one escape (\u and a surrogate pair
// among them) or one short raw piece of ASCII or two-, three- or four-byte UTF-8, `length` bytes
// or a little more as written: escapes one at a time, seldom more than a few bytes apart.
std::string escape_piece_label(std::size_t i, std::size_t length) {
  static constexpr std::string_view escapes[] = {R"(\")",     R"(\\)",     R"(\n)",      R"(\r)",
                                                 R"(\b)",     R"(\f)",      R"(\u00fc)",  R"(\u4e2d)",
                                                 R"(\u0041)", R"(\ud83d\ude00)"};
  static constexpr std::string_view raw[] = {"ab", "ü", "中文", "😀", " x ", "Zz"};
  std::uint32_t state = static_cast<std::uint32_t>(i) * 2654435761u + 1;
  auto draw = [&](std::uint32_t n) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state % n;
  };
  std::string text;
  while (text.size() < length) text += draw(2) == 0 ? escapes[draw(10)] : raw[draw(6)];
  return text + std::to_string(i);
}

// Every member of the record, in declaration order, with `label` and the bundle's display name.
std::string full_record(const std::string& package, std::size_t i, const std::string& label,
                        const std::string& display_name) {
  return R"({"package_name":")" + package + R"(","label":")" + label + R"(","icon_path":"/var/lib/korvo/icons/)" +
         package + R"(.png","desktop_entry_visible":true,"native_abis":["arm64-v8a","armeabi-v7a"],)" +
         R"("native_abi_compatible":true,"selected_native_abi":"arm64-v8a","native_code_mode":"translated",)" +
         R"("native_bridge_name":"libndk_translation.so","abi_preference":"auto","abi_setting_available":true,)" +
         R"("force_x86_64_available":false,"force_arm64_v8a_available":true,"bundle_id":"bundle-)" +
         std::to_string(i) + R"(","bundle_display_name":")" + display_name +
         R"(","bundle_primary_component":")" + package + R"(.MainActivity","version_name":"2.)" +
         std::to_string(i % 13) + "." + std::to_string(i) + R"(","version_code":)" + std::to_string(1000 + 37 * i) +
         "}";
}

// The reference's members with members the record does not know between them: texts, numbers,
// lists and nested objects, which the reader skips.
std::string unknown_members_record(const std::string& package, std::size_t i) {
  const std::string n = std::to_string(i);
  return R"({"package_name":")" + package + R"(","store":{"id":"store-)" + n +
         R"(","rank":)" + n + R"(,"tags":["game","puzzle",{"weight":0.25}],"featured":false},"label":"Notes )" + n +
         R"(","rating":4.5e0,"icon_path":"/var/lib/korvo/icons/)" + package +
         R"(.png","screenshots":["/shots/)" + n + R"(-1.png","/shots/)" + n +
         R"(-2.png"],"native_abis":["arm64-v8a"],"installer":null,"updated":"2026-12-28T05:15:26Z",)" +
         R"("version_name":"1.)" + std::to_string(i % 13) + R"(","permissions_requested":[[1,2],[3,4]],)" +
         R"("version_code":)" + std::to_string(1000 + i) + "}";
}

int make(std::string_view shape, const char* count) {
  const bool labels = shape == "escapes" || shape == "unicode-escapes" || shape == "utf8" || shape == "mixed";
  const bool full = shape == "scripts-100" || shape == "scripts-30" || shape == "escaped-400" || shape == "escaped-100";
  const bool runs = shape == "escape-runs" || shape == "escape-runs-400" || shape == "escape-pieces";
  char* end = nullptr;
  const unsigned long n = std::strtoul(count, &end, 10);
  if ((!labels && !full && !runs && shape != "sparse" && shape != "unknown") || end == count || *end != '\0') {
    std::fprintf(stderr,
                 "--make: the shapes are sparse, escapes, unicode-escapes, utf8, mixed, scripts-100, scripts-30, "
                 "escaped-400, escaped-100, escape-runs, escape-runs-400, escape-pieces and unknown, then a count\n");
    return 1;
  }
  static constexpr std::string_view groups[] = {"games", "tools", "media"};
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    const std::string package = "com.example." + std::string(groups[i % 3]) + ".app" + std::to_string(i);
    if (full) {
      // The number in the name is the label's length in characters (scripts) or in bytes as
      // written (escaped).
      const std::size_t length = std::strtoul(shape.substr(shape.find('-') + 1).data(), nullptr, 10);
      const bool scripts = shape.starts_with("scripts");
      // A character of these scripts takes two to four bytes: about three on average.
      const std::size_t bytes = scripts ? length * 3 : length;
      auto text = [&](std::size_t k) { return scripts ? scripts_label(k, bytes) : escaped_label(k, bytes); };
      out += full_record(package, i, text(i), text(i + 5));
      continue;
    }
    if (shape == "unknown") {
      out += unknown_members_record(package, i);
      continue;
    }
    out += R"({"package_name":")" + package + '"';
    if (labels || runs) {
      // 300 to 500 bytes, or 400 with the two more escapes.
      const std::size_t length = shape == "escape-runs-400" ? 400 : 300 + i * 37 % 201;
      const std::string label = !runs                     ? label_of(shape, i)
                                : shape == "escape-pieces" ? escape_piece_label(i, length)
                                                           : escape_run_label(i, length, shape == "escape-runs-400");
      out += R"(,"label":")" + label + R"(","icon_path":"/var/lib/korvo/icons/)" + package +
             R"(.png","version_name":"1.)" + std::to_string(i % 13) + R"(","version_code":)" + std::to_string(1000 + i);
    }
    out += '}';
  }
  out += "]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int encode(const std::string& text) {
  auto apps = kp::read_json_document<std::vector<kp::AppSummary>>(text);
  if (!apps) {
    std::fprintf(stderr, "decode: %s\n", apps.error().text().c_str());
    return 1;
  }
  const std::size_t bytes = kp::to_json(*apps).size();
  return rate(bytes, [&] {
    std::string out = kp::to_json(*apps);
    asm volatile("" : : "r"(out.data()) : "memory");  // keeps the text from being optimised away
    return static_cast<long>(apps->size());
  });
}

}  // namespace

// Every allocation of the program goes through these, not only those of `operator new`: the
// records' packed blocks, for one, come from malloc itself.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) noexcept {
  void* p = __libc_malloc(n);
  note_allocated(p);
  return p;
}
void* calloc(std::size_t count, std::size_t n) noexcept {
  void* p = __libc_calloc(count, n);
  note_allocated(p);
  return p;
}
void* realloc(void* old, std::size_t n) noexcept {
  note_released(old);
  void* p = __libc_realloc(old, n);
  // A failed realloc leaves the old block in place.
  note_allocated(p == nullptr && n != 0 ? old : p);
  return p;
}
void* memalign(std::size_t alignment, std::size_t n) noexcept {
  void* p = __libc_memalign(alignment, n);
  note_allocated(p);
  return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
  void* p = memalign(alignment, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept {
  note_released(p);
  __libc_free(p);
}
}

int main(int argc, char** argv) {
  const std::string_view mode = argc >= 3 ? std::string_view(argv[1]) : std::string_view();
  if (argc == 4 && mode == "--make") return make(argv[2], argv[3]);
  if (argc != 2 && !(argc == 3 && (mode == "--peak" || mode == "--encode"))) {
    std::fprintf(stderr, "usage: protocol_decode_rate [--peak | --encode] FILE | --make SHAPE N\n");
    return 1;
  }
  const char* path = argv[argc - 1];
  std::string text;
  if (!read_file(path, text)) {
    std::fprintf(stderr, "read %s: cannot open\n", path);
    return 1;
  }
  if (mode == "--peak") return peak(text);
  if (mode == "--encode") return encode(text);
  return rate(text.size(), [&] { return decode(text); });
}
