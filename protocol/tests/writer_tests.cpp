#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "korvo/protocol/json.hpp"
#include "korvo/protocol/json_value.hpp"
#include "korvo/protocol/number_format.hpp"
#include "sample_types.hpp"

namespace korvo::protocol {
namespace {

using namespace samples;

std::string f32(float v) {
  char buf[number_buffer_size];
  return std::string(buf, format_f32(v, buf));
}
std::string f64(double v) {
  char buf[number_buffer_size];
  return std::string(buf, format_f64(v, buf));
}

TEST(JsonWriter, EscapesOnlyWhatJsonNeeds) {
  JsonWriter w;
  w.string("q\"b\\t\tn\n\x01\x1b\b\f\r/\x7f\xC3\xA9");
  EXPECT_EQ(w.text(), R"("q\"b\\t\tn\n\u0001\u001b\b\f\r/)"
                      "\x7f\xC3\xA9\"");
}

// Texts are copied many bytes at a time: an escape is placed right wherever it falls in a text
// of any length, among bytes that resemble the escaped ones but are copied as they are.
TEST(JsonWriter, EscapesWhereverTheyFallInTextsOfAnyLength) {
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {std::string_view("\0", 1), "\\u0000"}, {"\x1f", "\\u001f"}};
  const std::string_view lookalikes = " !#[]\x7f\x80\x9f\xa2\xdc\xff";  // copied as they are
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain += lookalikes[i % lookalikes.size()];
    JsonWriter w;
    w.string(plain);
    ASSERT_EQ(w.text(), "\"" + plain + "\"") << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (auto [raw, escape] : escapes) {
        std::string text = plain;
        text.replace(at, 1, raw);
        std::string expected = "\"" + plain.substr(0, at) + std::string(escape) + plain.substr(at + 1) + "\"";
        JsonWriter e;
        e.string(text);
        ASSERT_EQ(e.text(), expected) << length << " " << at;
      }
    }
  }
  JsonWriter w;
  w.string(std::string(40, '\n'));
  std::string newlines;
  for (int i = 0; i < 40; ++i) newlines += "\\n";
  EXPECT_EQ(w.text(), "\"" + newlines + "\"");
}

TEST(JsonWriter, FloatLayouts) {
  const std::pair<float, const char*> floats[] = {
      {0.1f, "0.1"},         {1.0f, "1.0"},
      {-2.5f, "-2.5"},       {1e13f, "1e+13"},
      {1e12f, "1000000000000.0"},
      {1e-7f, "1e-7"},       {1.5e-6f, "0.0000015"},
      {1e-6f, "0.000001"},   {2.5e-7f, "2.5e-7"},
      {100.0f, "100.0"},     {16777216.0f, "16777216.0"},
      {12.5f, "12.5"},       {123456.78f, "123456.78"},
      {0.5f, "0.5"},         {1.0f / 3.0f, "0.33333334"},
      {-0.0f, "-0.0"},       {0.0f, "0.0"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (auto [v, text] : floats) EXPECT_EQ(f32(v), text) << text;
  const std::pair<double, const char*> doubles[] = {
      {1e16, "1e+16"},      {1e15, "1000000000000000.0"},
      {0.000001, "1e-6"},   {0.00001, "0.00001"},
      {0.000025, "0.000025"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {1.8446744073709552e19, "1.8446744073709552e+19"},
  };
  for (auto [v, text] : doubles) EXPECT_EQ(f64(v), text) << text;
}

TEST(JsonWriter, RecordsCompactWithWriteRules) {
  Kitchen k;
  k.u8 = 255;
  k.u64 = UINT64_MAX;
  k.i64 = INT64_MIN;
  k.i32 = -5;
  k.f32 = 0.1f;
  k.text = "t";
  k.bytes = {0, 255};
  k.pairs = {{"a", "b"}, {"c", "d"}};
  EXPECT_EQ(to_json(k),
            R"({"u8":255,"u16":0,"u32":0,"u64":18446744073709551615,"i32":-5,"i64":-9223372036854775808,)"
            R"("f32":0.1,"flag":false,"text":"t","bytes":[0,255],"pairs":[["a","b"],["c","d"]],"maybe":null})");
  k.omitted_when_absent = "here";
  k.omitted_when_empty = {"x"};
  k.maybe = 7;
  auto text = to_json(k);
  EXPECT_NE(text.find(R"("maybe":7,"omitted_when_absent":"here","omitted_when_empty":["x"]})"), std::string::npos)
      << text;
  auto back = read_json_document<Kitchen>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, k);
}

TEST(JsonWriter, EnumsAndPayloads) {
  EXPECT_EQ(to_json(SamplePayload{sample_request::Ping{}}), R"("Ping")");
  EXPECT_EQ(to_json(SamplePayload{sample_request::StopApp{"com.a"}}), R"({"StopApp":{"package_name":"com.a"}})");
  EXPECT_EQ(to_json(SamplePayload{sample_request::SetBackend{{GraphicsBackend::SwiftshaderVulkan}}}),
            R"({"SetBackend":"swiftshader-vulkan"})");
  EXPECT_EQ(to_json(SamplePayload{sample_request::LaunchApp{"p", std::nullopt, std::nullopt}}),
            R"({"LaunchApp":{"package_name":"p","portrait":null}})");
  EXPECT_EQ(to_json(SampleRequest{3, sample_request::Shutdown{}}), R"({"request_id":3,"payload":"Shutdown"})");
  // A phase this side does not know is written back as the catch-all.
  EXPECT_EQ(to_json(*read_json_document<InstallPhase>(R"("rebooting")")), R"("unknown")");
  EXPECT_EQ(to_json(*read_json_document<InstallPhase>(R"("failed")")), R"("failed")");
}

TEST(JsonWriter, UuidsAndMaps) {
  Uuid u;
  for (int i = 0; i < 16; ++i) u.bytes[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(to_json(u), R"("00010203-0405-0607-0809-0a0b0c0d0e0f")");
  SampleAssignments a;
  a.schema_version = 1;
  a.packages["com.b"] = u;
  a.packages["com.a"] = Uuid{};
  a.packages["Z"] = u;
  EXPECT_EQ(to_json(a),
            R"({"schema_version":1,"revision":0,"packages":{"Z":"00010203-0405-0607-0809-0a0b0c0d0e0f",)"
            R"("com.a":"00000000-0000-0000-0000-000000000000","com.b":"00010203-0405-0607-0809-0a0b0c0d0e0f"}})");
  EXPECT_EQ(to_json(SampleAssignments{}), R"({"schema_version":0,"revision":0,"packages":{}})");
}

TEST(JsonWriter, IndentedLayout) {
  JsonValue v = JsonValue::object();
  v.set("c", JsonValue::Array{7, 8});
  v.set("b", JsonValue::array());
  v.set("a", 1);
  EXPECT_EQ(to_json_indented(v), "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": [\n    7,\n    8\n  ]\n}");
  EXPECT_EQ(to_json(v), R"({"a":1,"b":[],"c":[7,8]})");

  JsonValue keys = JsonValue::object();
  keys.set("average_fps_milli", nullptr);
  keys.set("average_cpu_milli_percent", -3);
  keys.set("Zed", JsonValue::object());
  keys.set("x", 1e16);
  EXPECT_EQ(to_json_indented(keys),
            "{\n  \"Zed\": {},\n  \"average_cpu_milli_percent\": -3,\n  \"average_fps_milli\": null,\n  \"x\": 1e+16\n}");

  const std::vector<AccountSummary> two = {{1, "n", "t", std::nullopt}, {2, "m", "u", "p"}};
  EXPECT_EQ(to_json_indented(two),
            "[\n  {\n    \"id\": 1,\n    \"name\": \"n\",\n    \"account_type\": \"t\",\n    \"owner_package\": null\n  },\n"
            "  {\n    \"id\": 2,\n    \"name\": \"m\",\n    \"account_type\": \"u\",\n    \"owner_package\": \"p\"\n  }\n]");
  EXPECT_EQ(to_json_indented(std::vector<AccountSummary>{}), "[]");
}

TEST(JsonWriter, ReadBackGivesTheSameValue) {
  std::vector<SampleApp> apps(3);
  apps[0] = {"com.a", "A \"quoted\"", std::nullopt, true, false, GraphicsBackend::Host, 42, "1.0", {"x86_64"}, 10001, -5, 1.5f};
  apps[1].package_name = "com.b";
  apps[2] = {"com.c\n", std::nullopt, "/icon", false, true, GraphicsBackend::SoftwareCanvas, 0, std::nullopt, {}, 0, INT64_MAX, 1e-7f};
  for (auto style : {JsonWriter::Style::Compact, JsonWriter::Style::Indented}) {
    JsonWriter w(style);
    json_write(w, apps);
    auto back = read_json_document<std::vector<SampleApp>>(w.text());
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, apps);
  }
}

// The walk that the one-line text form is built on sees declared names, not wire names.
TEST(Describe, WalksDeclaredNames) {
  std::string keys;
  for_each_member(AccountSummary{}, [&](std::string_view key, const auto&) { keys.append(key).append(","); });
  EXPECT_EQ(keys, "id,name,account_type,owner_package,");
  EXPECT_EQ(variant_name(GraphicsBackend::SwiftshaderVulkan), "SwiftshaderVulkan");
  EXPECT_EQ(variant_name(SamplePayload{sample_request::SetBackend{}}), "SetBackend");
  EXPECT_EQ(variant_name(SampleSelector{sample_selector::Connection{}}), "Connection");
}

}  // namespace
}  // namespace korvo::protocol
