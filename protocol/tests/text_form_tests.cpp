#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/status.hpp"
#include "korvo/protocol/text_form_codec.hpp"
#include "sample_types.hpp"

namespace korvo::protocol {
namespace test_local {

struct Empty {};

enum class Phase { Running, LaunchFailed };

}  // namespace test_local

template <>
struct Describe<test_local::Empty> {
  static constexpr std::string_view name = "Empty";
  static constexpr auto members = std::tuple{};
};
template <>
struct Describe<test_local::Phase> {
  static constexpr std::string_view name = "SamplePhase";
  static constexpr std::array variants = {variant("Running", "running"), variant("LaunchFailed", "launch_failed")};
};

namespace {

using namespace samples;

Uuid sample_uuid() { return *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"); }

TEST(TextForm, Scalars) {
  EXPECT_EQ(to_text_form(true), "true");
  EXPECT_EQ(to_text_form(false), "false");
  EXPECT_EQ(to_text_form(std::uint8_t{255}), "255");
  EXPECT_EQ(to_text_form(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(to_text_form(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(to_text_form(std::numeric_limits<Int128>::min()), "-170141183460469231731687303715884105728");
  EXPECT_EQ(to_text_form(std::numeric_limits<Int128>::max()), "170141183460469231731687303715884105727");
  EXPECT_EQ(to_text_form(std::numeric_limits<UInt128>::max()), "340282366920938463463374607431768211455");
  EXPECT_EQ(to_text_form(Int128{-1}), "-1");
  EXPECT_EQ(to_text_form(static_cast<UInt128>(10'000'000'000'000'000'000u) * 10), "100000000000000000000");
  EXPECT_EQ(to_text_form(sample_uuid()), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
}

TEST(TextForm, FloatsAtTheirOwnWidth) {
  const std::pair<float, const char*> floats[] = {
      {0.1f, "0.1"},
      {1.0f, "1.0"},
      {2.0f, "2.0"},
      {0.5f, "0.5"},
      {-3.25f, "-3.25"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {0.0001f, "0.0001"},            // the nearest value to the threshold is still plain
      {0.00001f, "1e-5"},
      {std::nextafter(0.0001f, 0.0f), "9.999999e-5"},
      {0.00012345f, "0.00012345"},
      {1e16f, "1e16"},
      {2.5e16f, "2.5e16"},
      {std::nextafter(1e16f, 0.0f), "9999999000000000.0"},
      {123456.78f, "123456.78"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (auto [v, text] : floats) EXPECT_EQ(to_text_form(v), text) << text;
  const std::pair<double, const char*> doubles[] = {
      {0.1, "0.1"},
      {1e16, "1e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-5"},
      {-1.5e-300, "-1.5e-300"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (auto [v, text] : doubles) EXPECT_EQ(to_text_form(v), text) << text;
}

TEST(TextForm, TextsQuotedWithEscapes) {
  const std::pair<std::string, const char*> texts[] = {
      {"", R"("")"},
      {"plain text, it's", R"("plain text, it's")"},
      {"q\"b\\t\tl\nr\r", R"("q\"b\\t\tl\nr\r")"},
      {std::string("a\0b", 3), R"("a\0b")"},
      {"\x1b[1m\x7f\x01", R"("\u{1b}[1m\u{7f}\u{1}")"},
      {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE", "\"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE\""},
      {"e\xCC\x81", R"("e\u{301}")"},                 // a combining accent
      {"\xE0\xA6\xBE", R"("\u{9be}")"},               // extends a grapheme, though a spacing mark
      {"a\xC2\xA0" "b\xE2\x80\x8B" "c", R"("a\u{a0}b\u{200b}c")"},  // no-break space, zero-width space
      {"\xE2\x80\xA8\xEE\x80\x80\xCD\xB8", R"("\u{2028}\u{e000}\u{378}")"},  // line separator, private, unassigned
      {"\xE3\x80\x80", R"("\u{3000}")"},              // a space other than U+0020
      // Bytes that are no UTF-8: each shown as a byte, the rest kept.
      {"a\xFF" "b\xC3", R"("a\x{ff}b\x{c3}")"},
      {"\xC0\x80\xED\xA0\x80", R"("\x{c0}\x{80}\x{ed}\x{a0}\x{80}")"},
      {"\xC3(", R"("\x{c3}(")"},
  };
  for (const auto& [text, form] : texts) EXPECT_EQ(to_text_form(text), form) << form;
  std::string described;
  append_debug_quoted(described, "\t\xCC\x81");
  EXPECT_EQ(described, R"("\t\u{301}")");
}

TEST(TextForm, RecordsAndPayloadVariantsByDeclaredNames) {
  SampleRequest request{.request_id = 2, .payload = sample_request::Ping{}};
  EXPECT_EQ(to_text_form(request), "SampleRequest { request_id: 2, payload: Ping }");
  request.payload = sample_request::SetBackend{{.value = GraphicsBackend::SoftwareCanvas}};
  EXPECT_EQ(to_text_form(request), "SampleRequest { request_id: 2, payload: SetBackend(SoftwareCanvas) }");
  request.payload = sample_request::StopApp{.package_name = "a\"b"};
  EXPECT_EQ(to_text_form(request), R"(SampleRequest { request_id: 2, payload: StopApp { package_name: "a\"b" } })");
  EXPECT_EQ(to_text_form(SamplePayload{sample_request::LaunchApp{.package_name = "p"}}),
            R"(LaunchApp { package_name: "p", portrait: None, display_sinks: None })");
  EXPECT_EQ(to_text_form(SamplePayload{sample_request::LaunchApp{
                .package_name = "", .portrait = ForcedPortraitMode::Letterbox, .display_sinks = std::vector<std::string>{}}}),
            R"(LaunchApp { package_name: "", portrait: Some(Letterbox), display_sinks: Some([]) })");

  // Members left out of the JSON form still show; every byte of a list is written.
  Kitchen k;
  k.u8 = 7;
  k.i32 = -5;
  k.f32 = 0.00001f;
  k.bytes = {137, 80, 78, 71};
  k.pairs = {{"a", "b"}};
  EXPECT_EQ(to_text_form(k),
            "Kitchen { u8: 7, u16: 0, u32: 0, u64: 0, i32: -5, i64: 0, f32: 1e-5, flag: false, text: \"\", "
            "bytes: [137, 80, 78, 71], pairs: [(\"a\", \"b\")], maybe: None, omitted_when_absent: None, "
            "omitted_when_empty: [] }");
}

TEST(TextForm, InputProfileKindsMapsAndWrappers) {
  // Kind-tagged enums show their variant, never the tag member.
  SampleBinding binding{.id = "jump",
                  .selector = sample_selector::Connection{.controller_id = 1, .connection_generation = 2},
                  .context = sample_context::Base{},
                  .outputs = {sample_output::AndroidKey{.key_code = 62},
                              sample_output::System{.action = sample_action::OpenSwitcher{}},
                              sample_output::GamepadAxisOut{.axis = SampleAxis::LeftX, .value = 0.5f}}};
  EXPECT_EQ(to_text_form(binding),
            "SampleBinding { id: \"jump\", selector: Connection { controller_id: 1, connection_generation: 2 }, "
            "context: Base, outputs: [AndroidKey { key_code: 62 }, System { action: OpenSwitcher }, "
            "GamepadAxis { axis: LeftX, value: 0.5 }] }");

  SampleAssignments assignments{.schema_version = 1, .revision = 3};
  EXPECT_EQ(to_text_form(assignments), "SampleAssignments { schema_version: 1, revision: 3, packages: {} }");
  assignments.packages["b"] = Uuid{};
  assignments.packages["a"] = sample_uuid();
  EXPECT_EQ(to_text_form(assignments),
            "SampleAssignments { schema_version: 1, revision: 3, packages: {\"a\": 6f9619ff-8b86-d011-b42d-00c04fc964ff, "
            "\"b\": 00000000-0000-0000-0000-000000000000} }");

  EXPECT_EQ(to_text_form(ProfileId{{.value = sample_uuid()}}),
            "ProfileId(6f9619ff-8b86-d011-b42d-00c04fc964ff)");
  EXPECT_EQ(to_text_form(std::set<std::string>{"b", "a"}), R"({"a", "b"})");
  EXPECT_EQ(to_text_form(std::set<std::string>{}), "{}");
  EXPECT_EQ(to_text_form(test_local::Empty{}), "Empty");
  EXPECT_EQ(to_text_form(static_cast<test_local::Phase>(7)), "SamplePhase(7)");
}

TEST(TextForm, AccountNameAndTypeNeverShow) {
  AccountSummary account{.id = 4, .name = "alice@example.com", .account_type = "com.google"};
  EXPECT_EQ(to_text_form(account),
            R"(AccountSummary { id: 4, name: "<redacted>", account_type: "<redacted>", owner_package: None })");
  account.owner_package = "com.example.mail";
  const std::vector<AccountSummary> accounts{account, {.id = 5, .name = "bob", .account_type = "t"}};
  const std::string form = to_text_form(accounts);
  EXPECT_EQ(form.find("alice"), std::string::npos);
  EXPECT_EQ(form.find("bob"), std::string::npos);
  EXPECT_NE(form.find(R"(id: 4, name: "<redacted>", account_type: "<redacted>", owner_package: Some("com.example.mail"))"),
            std::string::npos)
      << form;
}

TEST(TextForm, MessageTemplates) {
  const SampleRequest request{.request_id = 9, .payload = sample_request::Shutdown{}};
  EXPECT_EQ(fmt::format("unexpected admin payload: {}", text_form(request.payload)), "unexpected admin payload: Shutdown");
  EXPECT_EQ(fmt::format("frames={} discarded={} p50_us={} p95_us={} p99_us={} one_percent_low_fps={}", 60, 1,
                        text_form(std::optional<std::uint32_t>(950)), text_form(std::optional<std::uint32_t>()),
                        text_form(std::optional<std::uint32_t>(0)), "n/a"),
            "frames=60 discarded=1 p50_us=Some(950) p95_us=None p99_us=Some(0) one_percent_low_fps=n/a");
  EXPECT_EQ(fmt::format("fps_milli={} low_1pct_milli={}", text_form(std::optional<Int128>(-1500)),
                        text_form(std::optional<Int128>())),
            "fps_milli=Some(-1500) low_1pct_milli=None");
  EXPECT_EQ(fmt::format("id={} status={}", 3, text_form(test_local::Phase::LaunchFailed)), "id=3 status=LaunchFailed");
  EXPECT_EQ(fmt::format("Capsule state contains an unexpected package graph: expected {}, found {}",
                        text_form(std::set<std::string>{"b", "a"}), text_form(std::set<std::string>{})),
            R"(Capsule state contains an unexpected package graph: expected {"a", "b"}, found {})");
}

// A sink that takes `room` writes and refuses the next one.
class FailingSink final : public TextSink {
 public:
  explicit FailingSink(int room) : room_(room) {}
  korvo::Status write(std::string_view text) override {
    ++calls;
    if (room_-- <= 0) return korvo::fail(korvo::ErrorKind::BrokenPipe, "closed");
    taken.append(text);
    return {};
  }
  std::string taken;
  int calls = 0;

 private:
  int room_;
};

TEST(TextForm, SinkFailureStopsTheRendering) {
  // Long enough to be handed over in several writes: a screenshot's worth of bytes.
  Kitchen k;
  k.bytes.assign(200'000, 255);
  k.text.assign(5000, 'x');
  const std::string whole = to_text_form(k);
  EXPECT_EQ(whole.size(), 200'000 * 5 - 2 + 5002 + to_text_form(Kitchen{}).size() - 2);

  FailingSink ok(1 << 30);
  ASSERT_TRUE(write_text_form(ok, k).has_value());
  EXPECT_EQ(ok.taken, whole);
  EXPECT_GT(ok.calls, 2);

  FailingSink failing(2);
  auto status = write_text_form(failing, k);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text, "closed");
  EXPECT_EQ(failing.calls, 3);
  EXPECT_TRUE(whole.starts_with(failing.taken));

  FailingSink at_once(0);
  EXPECT_FALSE(write_quoted_text(at_once, "x").has_value());
  EXPECT_EQ(at_once.calls, 1);
}

}  // namespace
}  // namespace korvo::protocol
