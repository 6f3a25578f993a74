// The public toml-test corpus: every valid document reads to a value equal to its JSON twin,
// every invalid one is refused with a positioned error.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "korvo/manifest/toml.hpp"

namespace korvo::manifest {
namespace {

namespace fs = std::filesystem;

// The tests read the corpus from where the system package puts it. If the directory is absent they
// fail with a hint and are not skipped.
const fs::path kCorpus =
    "/usr/share/gocode/src/github.com/BurntSushi/toml/internal/toml-test/tests";

std::string read_file(const fs::path& path) {
  // Binary mode keeps carriage returns and other bytes as they are, which the corpus cases and the
  // span offsets depend on.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<fs::path> corpus_files(const std::string& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(kCorpus / dir)) {
    if (e.is_regular_file() && e.path().extension() == ".toml") out.push_back(e.path());
  }
  // A directory is walked in no fixed order; sorting gives the same order of failures on each run.
  std::sort(out.begin(), out.end());
  return out;
}

// Date-times compare by meaning: the twin writes "T" and "Z" in upper case and may pad the
// fraction of a second with zeros.
std::string canonical_datetime(std::string text) {
  for (char& c : text) {
    // TOML also allows a lower-case "t" or a space between date and time, so all three forms
    // become "T". Both sides of a comparison pass through here, and "1979-05-27 07:32:00.500z"
    // becomes "1979-05-27T07:32:00.5Z".
    if (c == 't' || c == ' ') c = 'T';
    if (c == 'z') c = 'Z';
  }
  auto dot = text.find('.');
  if (dot != std::string::npos) {
    // The fraction ends at the first character that is not a digit, so an offset such as "-07:00"
    // after it is kept.
    auto end = text.find_first_not_of("0123456789", dot + 1);
    if (end == std::string::npos) end = text.size();
    auto last = end;
    while (last > dot + 1 && text[last - 1] == '0') --last;
    // When only zeros follow the dot, the dot goes too: ".000" vanishes entirely, while ".120"
    // becomes ".12".
    text.erase(last == dot + 1 ? dot : last, end - (last == dot + 1 ? dot : last));
  }
  return text;
}

std::optional<double> json_float(const std::string& text) {
  if (text == "nan" || text == "+nan" || text == "-nan") return std::nan("");
  if (text == "inf" || text == "+inf") return INFINITY;
  if (text == "-inf") return -INFINITY;
  double v = 0;
  std::string_view s = text;
  // `std::from_chars` does not accept a leading plus sign, so it is removed first.
  if (s.starts_with('+')) s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up: "1.5x" gives nothing, not 1.5.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The twin writes a scalar as an object with a type and a value, both strings. A real table that
// has keys `type` and `value` is not mistaken for one, because its members are objects in turn.
bool is_leaf(const rapidjson::Value& j) {
  return j.IsObject() && j.MemberCount() == 2 && j.HasMember("type") && j.HasMember("value") &&
         j["type"].IsString() && j["value"].IsString();
}

// Empty when equal, else where and how they differ.
std::string compare(const TomlValue& v, const rapidjson::Value& j, std::size_t text_size,
                    const std::string& path) {
  // Checked for each node before its value is compared. The end is one past the last byte, so it
  // may equal the size of the text.
  if (v.span && (v.span->begin > v.span->end || v.span->end > text_size)) {
    return path + ": span out of the text";
  }
  if (v.is_table()) {
    if (!j.IsObject() || is_leaf(j)) return path + ": table where the twin has no table";
    // With equal counts, looking up our keys in the twin is enough; the twin can have no further
    // key of its own.
    if (j.MemberCount() != v.entries.size()) {
      return path + ": " + std::to_string(v.entries.size()) + " entries, twin has " +
             std::to_string(j.MemberCount());
    }
    for (const TomlEntry& e : v.entries) {
      // The length is given explicitly, so that a key holding a NUL character is looked up in
      // full.
      auto it = j.FindMember(rapidjson::Value(e.key.data(), static_cast<rapidjson::SizeType>(e.key.size())));
      if (it == j.MemberEnd()) return path + ": key `" + e.key + "` not in the twin";
      if (!e.key_span) return path + "." + e.key + ": key without a span";
      auto d = compare(e.value, it->value, text_size, path + "." + e.key);
      if (!d.empty()) return d;
    }
    return "";
  }
  if (v.is_array()) {
    if (!j.IsArray()) return path + ": array where the twin has no array";
    if (j.Size() != v.elements.size()) return path + ": array length differs";
    for (rapidjson::SizeType i = 0; i < j.Size(); ++i) {
      auto d = compare(v.elements[i], j[i], text_size, path + "[" + std::to_string(i) + "]");
      if (!d.empty()) return d;
    }
    return "";
  }
  if (!is_leaf(j)) return path + ": scalar where the twin has a container";
  std::string type = j["type"].GetString();
  // Built with its length for the same reason: a string value may hold a NUL character.
  std::string value(j["value"].GetString(), j["value"].GetStringLength());
  auto differ = [&](const std::string& ours) { return path + ": " + ours + " vs " + type + " " + value; };
  switch (v.kind) {
    case TomlKind::String:
      return type == "string" && value == v.text ? "" : differ("string \"" + v.text + "\"");
    case TomlKind::Integer:
      return type == "integer" && value == std::to_string(v.integer) ? "" : differ(std::to_string(v.integer));
    case TomlKind::Float: {
      auto twin = json_float(value);
      // NaN is unequal even to itself, so it needs its own check. A twin value that is not a
      // number leaves `twin` empty and counts as a difference.
      bool same = twin && (std::isnan(*twin) ? std::isnan(v.floating)
                                              : *twin == v.floating);  // the twin drops the sign of zero
      return type == "float" && same ? "" : differ(std::to_string(v.floating));
    }
    case TomlKind::Boolean:
      return type == "bool" && value == (v.boolean ? "true" : "false") ? "" : differ("boolean");
    case TomlKind::Datetime: {
      // Indexed by the number of the enumerator, so this list must keep the order in which the
      // date-time kinds are declared.
      static constexpr const char* kTypes[] = {"datetime", "datetime-local", "date-local", "time-local"};
      bool same = type == kTypes[static_cast<int>(v.datetime_kind)] &&
                  canonical_datetime(value) == canonical_datetime(v.text);
      return same ? "" : differ("datetime " + v.text);
    }
    default:
      return path + ": unexpected kind";
  }
}

TEST(TomlCorpus, ValidDocumentsEqualTheirJsonTwins) {
  ASSERT_TRUE(fs::exists(kCorpus)) << "the toml-test corpus is missing at " << kCorpus
                                   << " (scripts/install-deps installs golang-github-burntsushi-toml-dev)";
  std::size_t checked = 0;
  for (const fs::path& file : corpus_files("valid")) {
    fs::path twin = file;
    twin.replace_extension(".json");
    // Files without a twin are passed over and not counted. The minimum at the end keeps the test
    // from passing when nearly nothing was compared.
    if (!fs::exists(twin)) continue;
    std::string text = read_file(file);
    auto parsed = toml_parse(text);
    if (!parsed) {
      // A refused document is recorded and the loop goes on, so one run shows all such files. A
      // broken twin ends the test instead.
      ADD_FAILURE() << file << " refused:\n" << parsed.error().report();
      continue;
    }
    rapidjson::Document json;
    // `Parse` copies the strings it needs into the document, so the temporary text may go away
    // after this line.
    json.Parse(read_file(twin).c_str());
    ASSERT_FALSE(json.HasParseError()) << twin;
    std::string difference = compare(*parsed, json, text.size(), "");
    EXPECT_EQ(difference, "") << file;
    ++checked;
  }
  EXPECT_GT(checked, 50u);
}

TEST(TomlCorpus, InvalidDocumentsAreRefusedWithAPosition) {
  ASSERT_TRUE(fs::exists(kCorpus)) << "the toml-test corpus is missing at " << kCorpus
                                   << " (scripts/install-deps installs golang-github-burntsushi-toml-dev)";
  std::size_t checked = 0;
  for (const fs::path& file : corpus_files("invalid")) {
    std::string text = read_file(file);
    auto parsed = toml_parse(text);
    if (parsed) {
      ADD_FAILURE() << file << " accepted";
      continue;
    }
    const TomlReadError& e = parsed.error();
    // Ends the test if there is no position, because the next line reads it.
    ASSERT_TRUE(e.position.has_value()) << file;
    // A fault found at the very end of the text has a position equal to its size, so the limit
    // itself is allowed.
    EXPECT_LE(e.position->end, text.size()) << file;
    EXPECT_TRUE(e.report().starts_with("TOML parse error at line ")) << file << "\n" << e.report();
    ++checked;
  }
  // Guards against a corpus directory that exists but holds few files, where the loop would
  // otherwise prove nothing.
  EXPECT_GT(checked, 100u);
}

}  // namespace
}  // namespace korvo::manifest
