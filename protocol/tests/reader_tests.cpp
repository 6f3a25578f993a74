/*
 * Pins down what the JSON reader accepts, which values it builds, and the exact text and position
 * of its errors. Short documents go through typed reads, whose error text is compared word for
 * word, and a corpus of conformance files goes through skipping and buffering. The later tests
 * hold a quick reader against a careful one: the quick one may decline a document, but what it
 * takes must equal the careful result, and the ordinary entry must give the careful value or
 * error. Documents are generated so that escapes, UTF-8 sequences and cuts fall at many offsets.
 * Apart from the corpus directory on disk, the tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "korvo/protocol/buffered.hpp"
#include "korvo/protocol/json.hpp"
#include "sample_types.hpp"
#include "test_support.hpp"

namespace korvo::protocol {
namespace {

using namespace samples;


// Binary mode keeps carriage returns and malformed bytes as they stand on disk, which matters
// because the corpus holds deliberately broken text. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The public JSONTestSuite's parsing files, kept in the tree with their licence.
std::filesystem::path conformance_corpus() {
  return std::filesystem::path(KORVO_SOURCE_DIR) / "protocol/tests/data/json-test-suite/test_parsing";
}

// Skipping checks one value and stops after it, so finish() is needed to refuse what follows. For
// `[] x` the skip succeeds on `[]` and the error comes from finish().
JsonStatus skim_document(std::string_view doc) {
  JsonReader r(doc);
  if (auto st = r.skip_value(); !st) return st;
  return r.finish();
}

// The held value is dropped, since the outcome alone matters. Its error is moved into a JsonStatus
// because the buffering call returns a different result type from this function.
JsonStatus hold_document(std::string_view doc) {
  JsonReader r(doc);
  if (auto v = buffer_json_value(r); !v) return json_fail(std::move(v.error()));
  return r.finish();
}

TEST(JsonConformance, AcceptsEveryValidAndRefusesEveryInvalidDocument) {
  const std::filesystem::path dir = conformance_corpus();
  // An assertion, not an expectation: iterating over a missing directory would throw, and the
  // message would not say what is absent.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the conformance corpus is missing: " << dir;
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string doc = read_file(entry.path());
    // Skipping (no budget) and holding (the budget counts) agree on every file.
    auto skimmed = skim_document(doc);
    auto held = hold_document(doc);
    // The file name's prefix holds the verdict: `y_` must be accepted and `n_` refused. Files with
    // another prefix are still run through both paths, but either result passes.
    if (name.starts_with("y_")) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on a successful result.
      EXPECT_TRUE(skimmed.has_value()) << name << ": " << skimmed.error().text();
      EXPECT_TRUE(held.has_value()) << name << ": " << held.error().text();
    } else if (name.starts_with("n_")) {
      EXPECT_FALSE(skimmed.has_value()) << name;
      EXPECT_FALSE(held.has_value()) << name;
    }
    ++seen;
  }
  // Guards against a pass with nothing checked: an empty or badly trimmed directory would run the
  // loop without a single failure.
  EXPECT_GT(seen, 300);
}


// Syntax errors and their positions, through a list reader and through the skipper of unknown
// members, which must agree.
TEST(JsonSyntax, MessagesAndPositions) {
  // Columns start at 1 and name the offending byte, while at the end of input they give the number
  // of bytes read on the last line, so three spaces give column 3 and an empty document column 0.
  // Only `\n` starts a line: in `[\r\n\r\n 1 x]` the third line is ` 1 x]`, and its `x` is column
  // 4.
  const ErrorCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1,,2]", "expected value at line 1 column 4"},
      {"\f[]", "expected value at line 1 column 1"},
      {"[] x", "trailing characters at line 1 column 4"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[-]", "invalid number at line 1 column 3"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"[1e+]", "invalid number at line 1 column 5"},
      {"[1e400]", "number out of range at line 1 column 6"},
      {"[\r\n\r\n 1 x]", "expected `,` or `]` at line 3 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<std::vector<std::uint32_t>>(c.doc), c.error) << c.doc;

  const ErrorCase strings[] = {
      {R"(["abc)", "EOF while parsing a string at line 1 column 5"},
      {"[\"a\x01\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {R"(["\x"])", "invalid escape at line 1 column 4"},
      {R"(["\u12G4"])", "unexpected end of hex escape at line 1 column 7"},
      {R"(["\uD800"])", "lone leading surrogate in hex escape at line 1 column 9"},
      {R"(["\uD800\u0041"])", "lone leading surrogate in hex escape at line 1 column 14"},
      {R"(["\uDC00"])", "invalid unicode code point at line 1 column 8"},
      {"[\"\xC3\x28\"]", "invalid unicode code point at line 1 column 5"},
      {"[\"\xED\xA0\x80\"]", "invalid unicode code point at line 1 column 6"},
      {R"([nul])", "expected ident at line 1 column 5"},
      {R"([tru)", "EOF while parsing a value at line 1 column 4"},
  };
  for (const auto& c : strings) EXPECT_EQ(error_of<std::vector<std::string>>(c.doc), c.error) << c.doc;

  // The member `x` is unknown to the record, so its value goes through the skipper. The syntax
  // error must win over the complaint about the absent required member, which can come only once
  // the object has closed.
  const ErrorCase objects[] = {
      {R"({"x":1,})", "trailing comma at line 1 column 8"},
      {R"({"x":1 "y":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({"x" 1})", "expected `:` at line 1 column 6"},
      {R"({1:1})", "key must be a string at line 1 column 2"},
      {R"({"x":1,1:1})", "key must be a string at line 1 column 8"},
      {R"({"x":)", "EOF while parsing a value at line 1 column 5"},
      {R"({"x":1)", "EOF while parsing an object at line 1 column 6"},
      {R"({"x":[{"y":}]})", "expected value at line 1 column 12"},
      {R"({"x":[1,]})", "trailing comma at line 1 column 9"},
  };
  // Unknown members are skipped without building anything, with the same syntax checks.
  for (const auto& c : objects) EXPECT_EQ(error_of<EndpointDiscovery>(c.doc), c.error) << c.doc;
}

TEST(JsonValues, IntegersFloatsAndBooleans) {
  // A scalar of the wrong type or range is reported at its last byte, so `300` gives column 3. A
  // number out of range is an invalid value, whereas a number written with a fraction is an
  // invalid type, even when it is whole like `1.0`.
  EXPECT_EQ(error_of<std::uint8_t>("300"), "invalid value: integer `300`, expected u8 at line 1 column 3");
  EXPECT_EQ(error_of<std::uint8_t>("1.0"), "invalid type: floating point `1.0`, expected u8 at line 1 column 3");
  // Integers have no negative zero, so `-0` is read as a floating point number and refused by
  // type.
  EXPECT_EQ(error_of<std::uint8_t>("-0"), "invalid type: floating point `-0.0`, expected u8 at line 1 column 2");
  // This is 2^64, one more than 64 unsigned bits can hold. It falls back to floating point, so the
  // error is about the type and not the range.
  EXPECT_EQ(error_of<std::uint64_t>("18446744073709551616"),
            "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 20");
  EXPECT_EQ(error_of<std::uint64_t>("-1"), "invalid value: integer `-1`, expected u64 at line 1 column 2");
  // This is 2^63, which still fits an unsigned 64-bit integer. It therefore stays an integer and
  // is refused by range, unlike the value 2^64 above.
  EXPECT_EQ(error_of<std::int64_t>("9223372036854775808"),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19");
  EXPECT_EQ(error_of<std::uint32_t>("\"5\""), "invalid type: string \"5\", expected u32 at line 1 column 3");
  // A sequence is refused on sight of its bracket, before the bracket is consumed, hence column 0.
  // A string is read to its end first so that the message can quote it, hence column 3 for `"5"`.
  EXPECT_EQ(error_of<std::uint32_t>("[5]"), "invalid type: sequence, expected u32 at line 1 column 0");
  EXPECT_EQ(error_of<std::uint32_t>("x"), "expected value at line 1 column 1");
  EXPECT_EQ(error_of<bool>("\"true\""), "invalid type: string \"true\", expected a boolean at line 1 column 6");
  EXPECT_EQ(error_of<std::string>("null"), "invalid type: null, expected a string at line 1 column 4");
  // A successful read shows up as `<ok>`, so the same helper can state that a document is
  // accepted.
  EXPECT_EQ(error_of<std::string>(R"("a\"b\\\n\u001b")"),
            "<ok>");
  EXPECT_EQ(error_of<std::uint32_t>("\n\"a\\\"b\\\\\\n\\u001b\\u200b\xC3\xA9\""),
            "invalid type: string \"a\\\"b\\\\\\n\\u{1b}\\u{200b}\xC3\xA9\", expected u32 at line 2 column 24");

  EXPECT_EQ(*read_json_document<std::uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(*read_json_document<std::int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(*read_json_document<float>("7"), 7.0f);
  // A number that fits a double but not a float becomes infinity and is no error. That differs
  // from `1e400` above, which exceeds a double and is refused as out of range.
  EXPECT_TRUE(std::isinf(*read_json_document<float>("1e300")));
  EXPECT_TRUE(std::isinf(*read_json_document<float>("-1e39")));
  EXPECT_EQ(*read_json_document<float>("3.4028235e38"), 3.4028235e38f);
  // Underflow is accepted and gives zero; overflow of a double is what gets refused.
  EXPECT_EQ(*read_json_document<double>("1e-400"), 0.0);
  // The surrogate pair joins into one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
  // is the four bytes F0 9F 98 80. A slash reads the same with or without its backslash.
  EXPECT_EQ(*read_json_document<std::string>(R"("\u0041\ud83d\ude00/\/")"), "A\xF0\x9F\x98\x80//");
}

TEST(JsonValues, ListsOptionsPairsAndMaps) {
  EXPECT_EQ(error_of<std::vector<std::uint32_t>>("null"), "invalid type: null, expected a sequence at line 1 column 4");
  EXPECT_EQ(*read_json_document<std::vector<std::uint32_t>>(" [ ] "), std::vector<std::uint32_t>{});
  EXPECT_EQ(*read_json_document<std::vector<std::uint8_t>>("[0,255]"), (std::vector<std::uint8_t>{0, 255}));
  EXPECT_EQ(error_of<std::vector<std::uint8_t>>("[256]"), "invalid value: integer `256`, expected u8 at line 1 column 4");
  EXPECT_EQ(error_of<std::vector<std::uint8_t>>("[-1]"), "invalid value: integer `-1`, expected u8 at line 1 column 3");
  EXPECT_EQ(error_of<std::vector<std::uint8_t>>("[1.5]"), "invalid type: floating point `1.5`, expected u8 at line 1 column 4");
  EXPECT_EQ(error_of<std::vector<std::uint8_t>>("\"ab\""), "invalid type: string \"ab\", expected a sequence at line 1 column 4");

  EXPECT_EQ(*read_json_document<std::optional<std::string>>(" null"), std::nullopt);
  // A leading `n` commits the optional to `null`, so a cut or misspelt word is a syntax error and
  // not a type error about strings. In `nil` the second byte is the first to differ, hence column
  // 2.
  EXPECT_EQ(error_of<std::optional<std::string>>("nul"), "EOF while parsing a value at line 1 column 3");
  EXPECT_EQ(error_of<std::optional<std::string>>("nil"), "expected ident at line 1 column 2");
  EXPECT_EQ(*read_json_document<std::optional<std::vector<std::string>>>("[]"), std::vector<std::string>{});

  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(read_json_document<Pairs>(R"([["a","b"]])")->at(0).second, "b");
  // A pair that is too short is reported at its closing bracket with the length found. One that is
  // too long is reported as trailing characters at the first surplus element, column 11 for
  // `["a","b","c"]` inside its list.
  EXPECT_EQ(error_of<Pairs>(R"([["a"]])"), "invalid length 1, expected a tuple of size 2 at line 1 column 6");
  EXPECT_EQ(error_of<Pairs>(R"([[]])"), "invalid length 0, expected a tuple of size 2 at line 1 column 3");
  EXPECT_EQ(error_of<Pairs>(R"([["a","b","c"]])"), "trailing characters at line 1 column 11");
  EXPECT_EQ(error_of<Pairs>(R"([{}])"), "invalid type: map, expected a tuple of size 2 at line 1 column 1");

  // The key `b` comes twice and the later value wins, so three members leave two entries and the
  // last byte of `b` is 3, not 2. The values also mix three spellings of a UUID: hyphenated, plain
  // and braced.
  auto map = read_json_document<std::map<std::string, Uuid>>(
      R"({"b":"00000000-0000-0000-0000-000000000002","a":"00000000000000000000000000000001","b":"{00000000-0000-0000-0000-000000000003}"})");
  ASSERT_TRUE(map) << map.error().text();
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ(map->begin()->first, "a");
  EXPECT_EQ(map->at("b").bytes[15], 3);
  using UuidMap = std::map<std::string, Uuid>;
  EXPECT_EQ(error_of<UuidMap>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
}

TEST(JsonValues, UuidForms) {
  const Uuid expected = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
  for (const char* form : {R"("67E55044-10B1-426F-9247-BB680E5FE0C8")", R"("{67e55044-10b1-426f-9247-bb680e5fe0c8}")",
                           R"("urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8")", R"("67e5504410b1426f9247bb680e5fe0c8")"}) {
    auto u = read_json_document<Uuid>(form);
    ASSERT_TRUE(u) << form << ": " << u.error().text();
    EXPECT_EQ(*u, expected) << form;
  }
  // The string is read whole before the UUID is parsed, so the column is that of the closing quote
  // and says nothing about where in the text the fault lies. That place is in the message itself,
  // where groups count from 0 but characters from 1: the `x` after seven digits is `at 8`.
  EXPECT_EQ(error_of<Uuid>(R"("abc")"), "UUID parsing failed: invalid length: found 3 at line 1 column 5");
  EXPECT_EQ(error_of<Uuid>("5"), "invalid type: integer `5`, expected a formatted UUID string at line 1 column 1");
  EXPECT_EQ(error_of<Uuid>(R"("67e55044-10b1-426f-9247")"),
            "UUID parsing failed: invalid group count: expected 5, found 4 at line 1 column 25");
  EXPECT_EQ(error_of<Uuid>(R"("67e5504-410b1-426f-9247-bb680e5fe0c8")"),
            "UUID parsing failed: invalid group length in group 0: expected 8, found 7 at line 1 column 38");
  EXPECT_EQ(error_of<Uuid>(R"("67e5504x10b1426f9247bb680e5fe0c8")"),
            "UUID parsing failed: invalid character: found `x` at 8 at line 1 column 34");
}

TEST(Records, ObjectAndArrayFormsReadTheSame) {
  // Keys match by exact case: `Tag` is an unknown member, so its number is skipped without a type
  // error and `tag` keeps its empty default. The nested `x` is skipped as well, and the order of
  // the keys does not matter.
  auto a = read_json_document<LogRecord>(
      R"({"message":"m","level":"Warn","x":{"y":[1,{}]},"source":"s","Tag":5,"timestamp_ms":5})");
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(a->message, "m");
  EXPECT_EQ(a->level, LogLevel::Warn);
  EXPECT_EQ(a->tag, "");
  // The array form is positional: timestamp, source, level, message. The remaining members have
  // defaults and may be left off the end, so four elements must equal the object above.
  auto b = read_json_document<LogRecord>(R"([5,"s","Warn","m"])");
  ASSERT_TRUE(b) << b.error().text();
  EXPECT_EQ(*a, *b);
  auto c = read_json_document<AccountSummary>(R"({"\u0069d":7,"name":"n","account_type":"t","owner_package":null})");
  ASSERT_TRUE(c) << c.error().text();
  EXPECT_EQ(c->id, 7u);
  EXPECT_EQ(c->owner_package, std::nullopt);
  EXPECT_EQ(*read_json_document<AccountSummary>(R"([7,"n","t",null])"), *c);
}

TEST(Records, PresenceAndLengthErrors) {
  // A repeated key is refused as soon as it is read, at its closing quote, even when other members
  // are still missing: the second `id` ends at column 12. Missing members are reported at the
  // closing brace, the first in declaration order. The object form may omit `owner_package`, as
  // the last case shows by failing only on its trailing `x`, but the array form must hold all four
  // elements.
  const ErrorCase account[] = {
      {R"([7,"n","t"])", "invalid length 3, expected struct AccountSummary with 4 elements at line 1 column 11"},
      {R"([7,"n","t",null,1])", "trailing characters at line 1 column 17"},
      {R"([7,"n","t",null,])", "trailing comma at line 1 column 17"},
      {R"({"name":"x"})", "missing field `id` at line 1 column 12"},
      {"{\n  \"id\": 1\n}", "missing field `name` at line 3 column 1"},
      {R"({"id":1,"id":1,"name":"n"})", "duplicate field `id` at line 1 column 12"},
      {R"({"id":1,"owner_package":null,"owner_package" :"p"})", "duplicate field `owner_package` at line 1 column 45"},
      {R"({"id":1,"extra":[1,{"a":tru]})", "expected ident at line 1 column 28"},
      {R"("x")", "invalid type: string \"x\", expected struct AccountSummary at line 1 column 3"},
      {R"(5)", "invalid type: integer `5`, expected struct AccountSummary at line 1 column 1"},
      {R"({"id":1,"name":"n","account_type":"t"} x)", "trailing characters at line 1 column 40"},
  };
  for (const auto& c : account) EXPECT_EQ(error_of<AccountSummary>(c.doc), c.error) << c.doc;
  // The three elements leave out `message`, which has no default, so the list is too short even
  // though the members after it could be omitted.
  EXPECT_EQ(error_of<LogRecord>(R"([1,"main","Info"])"),
            "invalid length 3, expected struct LogRecord with 7 elements at line 1 column 17");
  EXPECT_EQ(error_of<LogRecord>(R"({"Message":"m","timestamp_ms":1,"source":"s","level":"Info"})"),
            "missing field `message` at line 1 column 60");
  // `pid` may be absent, but a default for absence does not make `null` an accepted value.
  EXPECT_EQ(error_of<LogRecord>(R"({"pid":null})"), "invalid type: null, expected u32 at line 1 column 11");
  EXPECT_EQ(error_of<EndpointDiscovery>("[]"),
            "invalid length 0, expected struct EndpointDiscovery with 1 element at line 1 column 2");
  EXPECT_EQ(error_of<EndpointDiscovery>(R"(["/run/a.sock",1])"), "trailing characters at line 1 column 16");
  // Defaulted members passed over count in the position of the first missing one.
  EXPECT_EQ(error_of<SampleSummary>(R"(["p","l"])"),
            "invalid length 3, expected struct SampleSummary with 4 elements at line 1 column 9");
  // This record refuses unknown keys where the other records here skip them. The error stands at
  // the closing quote of the key, before its value is looked at.
  EXPECT_EQ(error_of<NormalizedPoint>(R"({"x":1,"Y":2})"),
            "unknown field `Y`, expected `x` or `y` at line 1 column 10");
}

TEST(Records, DepthBudgetIsSharedAndSkippingSpendsNone) {
  // Gives n opening and n closing brackets, so nested(3) is `[[[]]]`.
  auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  // 127 levels are the most that fit the budget. The 128th opening bracket is refused, which is
  // why the column equals the depth.
  EXPECT_EQ(error_of<Deep>(nested(127)), "<ok>");
  EXPECT_EQ(error_of<Deep>(nested(128)), "recursion limit exceeded at line 1 column 128");
  // The skipper must not spend the depth budget, nor recurse once per level if it is to survive
  // 100000 of them.
  const std::string deep_unknown = R"({"admin_socket_path":"p","x":)" + nested(100000) + "}";
  EXPECT_EQ(error_of<EndpointDiscovery>(deep_unknown), "<ok>");
  // The first bracket opens the array form of the record and the second stands where its string
  // member should be. The read ends there on a type error, so the remaining brackets are not
  // followed and the depth limit is not reached.
  EXPECT_EQ(error_of<EndpointDiscovery>(std::string(100000, '[')), "invalid type: sequence, expected a string at line 1 column 1");
}

TEST(Enums, UnitEnumForms) {
  // A variant without a payload may be a bare string or an object whose one member is `null`.
  // Whitespace inside the object and escapes in the name make no difference.
  for (const char* form : {R"("letterbox")", R"({"letterbox":null})", R"( { "letterbox" : null } )", R"("\u006cetterbox")"})
    EXPECT_EQ(*read_json_document<ForcedPortraitMode>(form), ForcedPortraitMode::Letterbox) << form;
  // Any opening other than a string or an object is refused with `expected value`, not with a type
  // error. The object must close after its one member: a second variant is refused at column 17,
  // the end of the first `null`.
  const ErrorCase cases[] = {
      {R"("Letterbox")", "unknown variant `Letterbox`, expected one of `letterbox`, `rotate`, `landscape` at line 1 column 11"},
      {"{}", "expected value at line 1 column 2"},
      {R"({"letterbox":null,"rotate":null})", "expected value at line 1 column 17"},
      {"null", "expected value at line 1 column 1"},
      {"0", "expected value at line 1 column 1"},
      {"[]", "expected value at line 1 column 1"},
      {R"({"letterbox": 5})", "invalid type: integer `5`, expected unit at line 1 column 15"},
      {R"({"letterbox": nul)", "EOF while parsing a value at line 1 column 17"},
      {R"({"letterbox": })", "expected value at line 1 column 15"},
      {R"({"letterbox":null)", "EOF while parsing an object at line 1 column 17"},
      {R"({"letterbox" null})", "expected `:` at line 1 column 14"},
      {R"({5:null})", "key must be a string at line 1 column 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<ForcedPortraitMode>(c.doc), c.error) << c.doc;
  // This enum has a fallback, so names it does not know read as Unknown, in the object form too.
  // Matching keeps to exact case, which is why `DONE` falls back and `done` does not.
  for (const char* name : {R"("unknown")", R"("anything")", R"("DONE")", R"("")", R"({"x":null})"})
    EXPECT_EQ(*read_json_document<InstallPhase>(name), InstallPhase::Unknown) << name;
  EXPECT_EQ(*read_json_document<InstallPhase>(R"("done")"), InstallPhase::Done);
}

TEST(Enums, PayloadEnumForms) {
  // Covers the three shapes of a variant: no payload as a bare name, a struct payload in its array
  // form, and a payload that is itself an enum, here written as an object with a `null` member.
  auto ping = read_json_document<SamplePayload>(R"("Ping")");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->index(), 0u);
  auto stop = read_json_document<SamplePayload>(R"({"StopApp":["com.a"]})");
  ASSERT_TRUE(stop) << stop.error().text();
  EXPECT_EQ(std::get<sample_request::StopApp>(*stop).package_name, "com.a");
  auto backend = read_json_document<SamplePayload>(R"({"SetBackend":{"host":null}})");
  ASSERT_TRUE(backend) << backend.error().text();
  EXPECT_EQ(std::get<sample_request::SetBackend>(*backend).value, GraphicsBackend::Host);

  // A bare name is refused for variants that carry a payload, and a variant without one takes
  // nothing but `null`. The name is checked before the payload, so `Bogus` is reported at the
  // closing quote of its key. A second member after a complete payload is refused at that
  // payload's end, column 31.
  const ErrorCase cases[] = {
      {R"("StopApp")", "invalid type: unit variant, expected struct variant at line 1 column 9"},
      {R"("SetBackend")", "invalid type: unit variant, expected newtype variant at line 1 column 12"},
      {R"({"Ping":5})", "invalid type: integer `5`, expected unit at line 1 column 9"},
      {"7", "expected value at line 1 column 1"},
      {R"({"Bogus":null})",
       "unknown variant `Bogus`, expected one of `Ping`, `StopApp`, `LaunchApp`, `SetBackend`, `Shutdown` at line 1 column 8"},
      {R"({"":null})",
       "unknown variant ``, expected one of `Ping`, `StopApp`, `LaunchApp`, `SetBackend`, `Shutdown` at line 1 column 3"},
      {R"({"StopApp":{}})", "missing field `package_name` at line 1 column 13"},
      {R"({"StopApp":[]})",
       "invalid length 0, expected struct variant SamplePayload::StopApp with 1 element at line 1 column 13"},
      {R"({"StopApp":5})",
       "invalid type: integer `5`, expected struct variant SamplePayload::StopApp at line 1 column 12"},
      {R"({"StopApp":{"package_name":"a"},"Ping":null})", "expected value at line 1 column 31"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<SamplePayload>(c.doc), c.error) << c.doc;
  // Within a record the bare `StopApp` is reported at the byte after it, the brace in column 36.
  // Alone in a document nothing follows it, so the error above stands at its own last byte, column
  // 9.
  EXPECT_EQ(error_of<SampleRequest>(R"("x")"), "invalid type: string \"x\", expected struct SampleRequest at line 1 column 3");
  EXPECT_EQ(error_of<SampleRequest>(R"({"request_id":1,"payload":"StopApp"})"),
            "invalid type: unit variant, expected struct variant at line 1 column 36");
}

// The quick reader takes a document only where the careful one reads the same value from it, and
// the document entry gives what the careful reader gives: the same value or the same error text.
template <class T>
void expect_quick_agrees(std::string_view doc, std::string_view name) {
  T quick{};
  // A refusal by the quick reader proves nothing about the document, so `taken` being false is not
  // a failure, and `quick` may then be half filled and must not be compared.
  const bool taken = read_json_document_quickly(doc, quick);
  const auto careful = read_json_document_carefully<T>(doc);
  if (taken) {
    // The careful result must exist before it is dereferenced below. A failed assertion leaves
    // this helper but not the calling test, so the caller goes on with its next document.
    ASSERT_TRUE(careful) << name << ": quick took what the careful reader refuses: " << careful.error().text();
    EXPECT_TRUE(*careful == quick) << name;
  }
  const auto entry = read_json_document<T>(doc);
  ASSERT_EQ(entry.has_value(), careful.has_value()) << name;
  if (entry)
    EXPECT_TRUE(*entry == *careful) << name;
  else
    EXPECT_EQ(entry.error().text(), careful.error().text()) << name;
}

TEST(QuickReader, AgreesWithTheCarefulReaderOnTheConformanceCorpus) {
  const std::filesystem::path dir = conformance_corpus();
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the conformance corpus is missing: " << dir;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string doc = read_file(entry.path());
    // The same bytes are read as several types because each type takes its own way through the
    // reader. A document of the wrong shape is useful too, since the entry must then give the
    // careful reader's type error.
    expect_quick_agrees<std::vector<std::string>>(doc, name);
    expect_quick_agrees<std::vector<std::uint32_t>>(doc, name);
    expect_quick_agrees<std::vector<std::uint8_t>>(doc, name);
    expect_quick_agrees<std::optional<std::string>>(doc, name);
    expect_quick_agrees<std::string>(doc, name);
    expect_quick_agrees<std::uint64_t>(doc, name);
    expect_quick_agrees<Kitchen>(doc, name);
    // The same document as a member the record does not know, which the quick reader skips.
    expect_quick_agrees<AccountSummary>(R"({"id":7,"x":)" + doc + R"(,"name":"n","account_type":"t"})", name);
  }
}

// A piece of a JSON text and what it reads as: none where it is refused.
struct TextPiece {
  std::string_view json;
  // Absent means refused, which is different from a present but empty text.
  std::optional<std::string_view> text;
};

// The list `doc`, whose first text holds `piece`, reads with that text as `text`, or is refused
// where the piece is.
void expect_first_text(const std::string& doc, const TextPiece& piece, const std::string& text,
                       const std::string& name) {
  // Only the first element is compared, so a caller may put more elements after it to lengthen the
  // document.
  const auto read = read_json_document<std::vector<std::string>>(doc);
  if (!piece.text) {
    EXPECT_FALSE(read) << name;
    return;
  }
  ASSERT_TRUE(read) << name << ": " << read.error().text();
  EXPECT_EQ(read->front(), text) << name;
}

// Texts whose escapes and non-ASCII bytes stand at every place against the reader's sixteen-byte
// blocks: what is read is the text meant, and what is refused gets the careful reader's error.
TEST(QuickReader, ReadsEscapesAndUtf8WhereverTheyFall) {
  using namespace std::string_view_literals;
  // Expected texts are `sv` literals because they carry their length: a text ending in `\0` would
  // lose that byte if its length were measured up to the first zero.
  const TextPiece pieces[] = {
      {R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"sv},
      {R"(\u00e9\u65e5\u0000)", "\xC3\xA9\xE6\x97\xA5\0"sv},
      {R"(\ud83c\udfae)", "\xF0\x9F\x8E\xAE"sv},
      {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\xAE\xF4\x8F\xBF\xBF", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\xAE\xF4\x8F\xBF\xBF"sv},
      {"\xC3\xA9\\n\xE6\x97\xA5", "\xC3\xA9\n\xE6\x97\xA5"sv},
      {"\xC3\\n", std::nullopt},           // a sequence cut by an escape
      {"\\u00c3\xA9", std::nullopt},       // a continuation byte after an escaped character
      {"\xC0\x80", std::nullopt},           // overlong
      {"\xE0\x9F\xBF", std::nullopt},      // overlong
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", std::nullopt},
      {"\x80", std::nullopt},
      {"\xE6\x97", std::nullopt},           // cut by the closing quote
      {R"(\ud83c)", std::nullopt},
      {R"(\ud83c\u0041)", std::nullopt},
      {R"(\udfae)", std::nullopt},
      {R"(\u12g4)", std::nullopt},
      {R"(\q)", std::nullopt},
      {"\x01", std::nullopt},
  };
  for (const TextPiece& piece : pieces) {
    // Nineteen offsets move the piece through each position of a sixteen-byte block and on into
    // the next, so it is also split across a boundary at each of its bytes.
    for (std::size_t before = 0; before <= 18; ++before) {
      // With 0 the piece touches the closing quote, which is what cuts `\xE6\x97` short; with 17
      // more than a whole block follows it.
      for (std::size_t after : {0u, 1u, 15u, 17u}) {
        const std::string head(before, 'a'), tail(after, 'z');
        const std::string json = head + std::string(piece.json) + tail;
        const std::string list = R"([")" + json + R"("])";
        const std::string name = list + " (" + std::to_string(before) + " before)";
        expect_quick_agrees<std::vector<std::string>>(list, name);
        // The second text has head and tail swapped, so one document puts the piece at two
        // different alignments, and the second is read after the first has been decoded.
        expect_quick_agrees<SampleApp>(R"({"package_name":")" + json + R"(","label":")" + tail + std::string(piece.json) +
                                           head + R"("})",
                                       name);
        expect_first_text(list, piece, head + std::string(piece.text.value_or("")) + tail, name);
      }
    }
  }
}

// Runs of escapes, decoded one after another, with a piece among them: runs longer than the room
// made for one run and than the sixteen-byte blocks, far from the document's end and near it,
// and documents cut anywhere in the run. What is read is the text meant; what is refused, cut or
// not, gets the careful reader's error.
TEST(QuickReader, DecodesRunsOfEscapesWhereverTheyStop) {
  using namespace std::string_view_literals;
  // The first expected text is written as two literals because `A` is a hex digit and would
  // otherwise be swallowed by `\xAD`. The third piece steps over the borders where UTF-8 grows by
  // a byte, U+007F to U+0080 and U+07FF to U+0800, and stands on both sides of the surrogate
  // range.
  const TextPiece pieces[] = {
      {R"(\u00fc\u4e2d\u0041)", "\xC3\xBC\xE4\xB8\xAD" "A"sv},
      {R"(\ud83d\ude00\uDBFF\uDFFF)", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"sv},
      {R"(\u0000\u007f\u0080\u07FF\u0800\uD7FF\uE000\uFFFF)",
       "\0\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"sv},
      {"\\n\xC3\xBC\\t\xF0\x9F\x98\x80\\r", "\n\xC3\xBC\t\xF0\x9F\x98\x80\r"sv},
      {R"(\ud83d)", std::nullopt},  // a leading surrogate, the run's next escape after it
      {R"(\ude00)", std::nullopt},
      {R"(\ud83d\u0041)", std::nullopt},
      {R"(\ud83d\ud83d\ude00)", std::nullopt},
      {R"(\ud83d\ue000)", std::nullopt},
      {R"(\ud83d\ude0g)", std::nullopt},
      {R"(\ud83dx\ude00)", std::nullopt},
      {R"(\u00g0)", std::nullopt},
      {R"(\u)", std::nullopt},
      {"\x01", std::nullopt},  // a control byte between two escapes
      {R"(\x)", std::nullopt},
      {"\xC3\\n", std::nullopt},  // a sequence cut by the next escape
  };
  // This list and `resolved` must stay in the same order and both hold eight entries, as one index
  // picks from both.
  const std::string_view simple[] = {R"(\")", R"(\\)", R"(\/)", R"(\b)", R"(\f)", R"(\n)", R"(\r)", R"(\t)"};
  const std::string_view resolved = "\"\\/\b\f\n\r\t";
  // Closes the tested text and adds a second one of 100 bytes, so the run ends far from the end of
  // the input. The other form of the document ends right after the run.
  const std::string far_tail = R"(",")" + std::string(100, 'z') + R"("])";
  for (const TextPiece& piece : pieces) {
    // These count escapes of two bytes each, so 7 and 15 end just short of a sixteen-byte border,
    // 16 fills two blocks exactly, and 33 gives 66 bytes.
    for (std::size_t before : {0u, 1u, 7u, 15u, 16u, 31u, 32u, 33u, 40u}) {
      std::string json, text;
      for (std::size_t k = 0; k < before; ++k) json += simple[k % 8], text += resolved[k % 8];
      json += std::string(piece.json) + R"(\n\"Gr)" + "\xC3\xBC\xC3\x9F";
      text += std::string(piece.text.value_or("")) + "\n\"Gr\xC3\xBC\xC3\x9F";
      for (const std::string& doc : {R"([")" + json + far_tail, R"([")" + json + R"("])"}) {
        const std::string name = doc.substr(0, 200) + " (" + std::to_string(before) + " before)";
        expect_quick_agrees<std::vector<std::string>>(doc, name);
        expect_first_text(doc, piece, text, name);
      }
      // Cut at each byte from the run's start to the piece's end: an escape cut off by the end of
      // the input among them.
      const std::string whole = R"([")" + json;
      // Starts right after `["` and ends with the piece. With one escape before it and the 18-byte
      // first piece, the cuts run from 2 to 2 + 2 + 18 = 22. No cut document is complete, so the
      // point is that the error text equals the careful reader's.
      for (std::size_t cut = 2; cut <= 2 + 2 * before + piece.json.size(); ++cut)
        expect_quick_agrees<std::vector<std::string>>(whole.substr(0, cut), whole.substr(0, cut));
    }
  }
}

// Raw runs after escapes, of every length against the sixteen-byte blocks and the long run's
// path, with a piece at their end that the next escape or the closing quote cuts or not, after a
// few escapes (a short text) or hundreds (a long one, read across the room made for a stretch of
// the document), near the document's end and far from it. Each run's UTF-8 is checked, however
// many escapes stand before it, and a well-formed text is taken by the quick reader itself.
TEST(QuickReader, ChecksRawRunsOfAnyLengthBetweenEscapes) {
  using namespace std::string_view_literals;
  const TextPiece pieces[] = {
      {"Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD\xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD\xF0\x9F\x98\x80"sv},
      {"\xC3", std::nullopt},
      {"\xE4\xB8", std::nullopt},
      {"\x80", std::nullopt},
      {"\xED\xA0\x80", std::nullopt},
      {"\xF4\x90\x80\x80", std::nullopt},
  };
  // Seven escapes that read as one to four bytes, in step with `resolved`. As `ab` follows each
  // third escape and 3 does not divide 7, a raw run comes after each kind in turn within 21
  // escapes.
  const std::string_view escapes[] = {R"(\")", R"(\u00fc)", R"(\n)", R"(\ud83d\ude00)", R"(\\)", R"(\u4e2d)", R"(\b)"};
  const std::string_view resolved[] = {"\"", "\xC3\xBC", "\n", "\xF0\x9F\x98\x80", "\\", "\xE4\xB8\xAD", "\b"};
  for (const TextPiece& piece : pieces) {
    for (std::size_t before : {1u, 20u, 150u}) {
      std::string head, head_text;
      for (std::size_t k = 0; k < before; ++k) {
        head += escapes[k % 7], head_text += resolved[k % 7];
        if (k % 3 == 2) head += "ab", head_text += "ab";
      }
      // Lengths up to 70 pass four whole blocks and leave the piece at each offset in a block,
      // whatever offset the escapes before it end on.
      for (std::size_t run = 0; run <= 70; ++run) {
        // Without a next escape the closing quote ends the piece, and with one the backslash does.
        // A cut sequence such as `\xE4\xB8` must be refused in both cases.
        for (const std::string_view next : {""sv, R"(\n)"sv}) {
          const std::string json = head + std::string(run, 'a') + std::string(piece.json) + std::string(next);
          const std::string text = head_text + std::string(run, 'a') + std::string(piece.text.value_or("")) +
                                   (next.empty() ? "" : "\n");
          for (const std::string_view after : {"]"sv, R"(,"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"])"sv}) {
            const std::string doc = R"([")" + json + '"' + std::string(after);
            const std::string name = std::to_string(before) + " escapes, run of " + std::to_string(run) + ": " + doc.substr(0, 120);
            expect_quick_agrees<std::vector<std::string>>(doc, name);
            expect_first_text(doc, piece, text, name);
            // The quick text reader itself takes a well-formed text, and only that.
            JsonReader r(std::string_view(doc).substr(1));
            // Starting one byte in puts the reader on the opening quote. The quick text reader is
            // called directly because the agreement checks would also pass if it declined
            // everything. The reader works on a view of `doc`, which must outlive it.
            std::string_view quick;
            const bool taken = r.quick_text(quick);
            EXPECT_EQ(taken, piece.text.has_value()) << name;
            if (taken) {
              EXPECT_EQ(quick, text) << name;
            }
          }
          // Two texts with the same content in one record, so the second is decoded after the
          // first has already been through the escape path.
          expect_quick_agrees<SampleApp>(R"({"package_name":")" + json + R"(","label":")" + json + R"("})", json);
        }
      }
    }
  }
}

// Forms the quick reader meets in place or hands over: the order of keys, whitespace, escapes,
// unknown and repeated keys, numbers at the edge of its digits, the depth budget, long lists.
TEST(QuickReader, AgreesOnRecordsInEveryForm) {
  // No expected results are written down: valid and broken forms stand side by side because
  // agreement with the careful reader is the whole requirement. A key repeated early, late or
  // after an unknown member must give the same error whichever way the keys are matched.
  const char* account[] = {
      R"({"id":7,"name":"n","account_type":"t","owner_package":"p"})",
      R"({"owner_package":null,"account_type":"t","name":"n","id":7})",
      R"({"id":7,"account_type":"t","owner_package":null,"name":"n"})",
      R"({"name":"n","owner_package":"p","id":7,"account_type":"t"})",
      R"({"id":7,"account_type":"t","account_type":"u","name":"n"})",
      R"({"id":7,"owner_package":null,"name":"n","id":8,"account_type":"t"})",
      " {\n \"id\" : 7 ,\t\"name\":\"n\" ,\"account_type\" :\"t\", \"owner_package\":null } ",
      R"({"\u0069d":7,"name":"n\u00e9","account_type":"t","owner_package":null})",
      R"({"id":7,"extra":{"a":[1,"x"]},"name":"n","account_type":"t","owner_package":null})",
      R"({"id":7,"extra":{"k\"ey":"v\u00e9\ud83c\udfae","":[[],{},-0.5e-3,true,false,null]},"name":"n","account_type":"t"})",
      R"({"id":7,"extra":["\ud800"],"name":"n","account_type":"t"})",
      R"({"id":7,"extra":{"a" 1},"name":"n","account_type":"t"})",
      R"({"id":7,"extra":[1,],"name":"n","account_type":"t"})",
      R"({"id":7,"extra":1e400,"name":"n","account_type":"t"})",
      R"({"id":7,"extra":{"a":1,},"name":"n","account_type":"t"})",
      R"({"id":7,"extra":[tru],"name":"n","account_type":"t"})",
      R"({"id":7,"name":"n","account_type":"t","owner_package":null,"id":8})",
      R"({"id":7,"name":"n","account_type":"t","owner_package":null,})",
      R"({"id":7,"name":"n","account_type":"t"})",
      R"({"id":7,"name":"n","account_type":"t","owner_package":null)",
      R"({"id":007,"name":"n","account_type":"t","owner_package":null})",
      R"({"id":4294967296,"name":"n","account_type":"t","owner_package":null})",
      R"({"id":7.0,"name":"n","account_type":"t","owner_package":null})",
      R"({"id":7,"name":"\ud800","account_type":"t","owner_package":null})",
      "{\"id\":7,\"name\":\"\xc3\x28\",\"account_type\":\"t\",\"owner_package\":null}",
      R"({"id":7,"name":"n","account_type":"t","owner_package":nul})",
      R"({"id" 7,"name":"n"})",
      R"([7,"n","t",null])",
  };
  for (const char* doc : account) expect_quick_agrees<AccountSummary>(doc, doc);
  // 1844674407370955161 is the greatest value that can take one more digit: ten times it plus 5 is
  // the greatest unsigned 64-bit number, plus 6 is one too many.
  const char* numbers[] = {"18446744073709551615", "18446744073709551616", "1844674407370955161", "0", "01",
                           "-1", "1e2", "1.5", " 5 ", "5 x"};
  // One text can be in range for one width and out of range for another: `-1` fits the signed type
  // alone, and the largest number the unsigned 64-bit type alone.
  for (const char* doc : numbers) {
    expect_quick_agrees<std::uint64_t>(doc, doc);
    expect_quick_agrees<std::int64_t>(doc, doc);
    expect_quick_agrees<std::uint8_t>(doc, doc);
  }
  const char* enums[] = {R"("letterbox")", R"({"letterbox":null})", R"("Letterbox")", R"("letterbox )"};
  for (const char* doc : enums) expect_quick_agrees<ForcedPortraitMode>(doc, doc);
  auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  expect_quick_agrees<std::vector<std::pair<std::string, std::string>>>(R"([["a","b"],["c","d"]])", "pairs");
  // 200 levels exceed the 127 that a typed read may nest, yet the member is unknown and skipping
  // spends no budget, so the record must still be read.
  const std::string deep = R"({"id":7,"x":)" + nested(200) + R"(,"name":"n","account_type":"t","owner_package":null})";
  expect_quick_agrees<AccountSummary>(deep, "deep unknown member");
  std::string deeper;
  for (int i = 0; i < 300; ++i) deeper += i % 2 == 0 ? R"({"a":)" : "[";
  // Closes in reverse order: level 299 is a list and gets the first `]`, level 0 is an object and
  // gets the last `}`. That leaves 150 objects and 150 lists properly nested.
  for (int i = 299; i >= 0; --i) deeper += i % 2 == 0 ? "}" : "]";
  expect_quick_agrees<AccountSummary>(R"({"id":7,"x":)" + deeper + R"(,"name":"n","account_type":"t"})",
                                      "unknown member deeper than the quick reader follows");
  // Lists of texts, whose plain texts are taken a few at a time: an escaped or non-text element
  // among them, at either side of a batch's end, and lists closed wrongly.
  const char* texts[] = {"[]", R"(["a"])", R"([ "a" , "b" ])", R"(["a",1,"c"])", R"(["a",])", R"(["a", ])",
                         R"(["a" "b"])", R"(["a",,"b"])", R"(["a","b")", R"(["a",null])"};
  for (const char* doc : texts) expect_quick_agrees<std::vector<std::string>>(doc, doc);
  // The counts lie on both sides of eight and just past sixteen, so lists end short of, on and
  // beyond those borders.
  for (std::size_t count : {7u, 8u, 9u, 17u}) {
    // The index of the one element that holds an escape. Where it is not below the count, as 99 is
    // for each list here, the list has plain texts only.
    for (std::size_t escaped : {0u, 7u, 8u, 16u, 99u}) {
      std::vector<std::string> want;
      std::string doc = "[";
      for (std::size_t i = 0; i < count; ++i) {
        // For index 7 the document holds `"t\\7"`, which must read as `t\7`; the other elements
        // have no backslash.
        want.push_back(i == escaped ? "t\\" + std::to_string(i) : "t" + std::to_string(i));
        doc += (i ? ",\"" : "\"") + (i == escaped ? "t\\\\" : std::string("t")) + std::to_string(i) + "\"";
      }
      doc += "]";
      expect_quick_agrees<std::vector<std::string>>(doc, doc);
      // Compared with the intended list as well, since agreement alone would miss a mistake common
      // to both readers.
      EXPECT_EQ(*read_json_document<std::vector<std::string>>(doc), want) << doc;
    }
  }
  // A list long enough for its capacity to be guessed, whose records grow towards its end.
  std::vector<AppSummary> apps(300);
  for (std::size_t i = 0; i < apps.size(); ++i) {
    AppSummary::Details details{.package_name = "com.example.app" + std::to_string(i), .version_code = i * 1000};
    // Labels begin at record 101 and reach 299 bytes, so a size guessed from the early records is
    // too small for the later ones and the list must still grow correctly.
    if (i > 100) details.label = std::string(i, 'x');
    apps[i].details = details;
    if (i % 3 == 0) apps[i].native_abis = {"arm64-v8a", "x86_64"};
  }
  // The document comes from the writer, so comparing the result with `apps` checks a full round
  // trip as well as agreement.
  const std::string list = to_json(apps);
  expect_quick_agrees<std::vector<AppSummary>>(list, "app list");
  EXPECT_EQ(*read_json_document<std::vector<AppSummary>>(list), apps);
  // Drops the closing bracket, so the fault shows only after 300 good records. The entry must then
  // give the careful reader's error and not the records read so far.
  expect_quick_agrees<std::vector<AppSummary>>(list.substr(0, list.size() - 1), "cut app list");
}

}  // namespace
}  // namespace korvo::protocol
