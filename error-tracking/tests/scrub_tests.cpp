#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "collector.hpp"
#include "internal.hpp"
#include "korvo/error_tracking/client.hpp"
#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/error_tracking/scrub.hpp"

namespace korvo::error_tracking {
namespace {

const std::string dsn = "https://0123456789abcdefABCDEF01@reports.example/7";

struct ScrubCase {
  std::string home;
  std::string input;
  std::string expected;
};

TEST(ScrubText, Table) {
  const ScrubCase cases[] = {
      // A sensitive word anywhere, in any case, replaces the whole text and stops all masking.
      {"", "sending Authorization: Bearer abc", "[redacted sensitive message]"},
      {"", "bad X-AUTHORIZATION header", "[redacted sensitive message]"},
      {"/home/ann", "cannot read /home/ann/etc/passwd", "[redacted sensitive message]"},
      {"", "wrong Password", "[redacted sensitive message]"},
      {"", "the secretary left", "[redacted sensitive message]"},
      {"", "launch failed: TOKEN=abc123", "[redacted sensitive message]"},
      {"", "token expired", "token expired"},
      {"", "endpoint dsn=" + dsn, "[redacted sensitive message]"},
      {"", "", ""},
      // Only ASCII letters are folded: a dotless capital I does not make "passwd".
      {"", "PASSWD", "[redacted sensitive message]"},
      {"", "pass\xC4\xB0wd", "pass\xC4\xB0wd"},
      // The home directory, anywhere, not only whole path components; case-sensitive.
      {"/home/ann", "cannot open /home/ann/apps.json", "cannot open $HOME/apps.json"},
      {"/home/ann", "cannot open /home/anna/x", "cannot open $HOMEa/x"},
      {"/home/ann", "/home/ann and /home/ann", "$HOME and $HOME"},
      {"/home/ann", "/HOME/ANN/x", "/HOME/ANN/x"},
      {"", "cannot open /home/ann/apps.json", "cannot open /home/ann/apps.json"},
      {"/", "a/b", "a$HOMEb"},
      {"/", "a$HOMEb", "a$HOMEb"},
      // The endpoint itself.
      {"", "cannot reach " + dsn + " now", "cannot reach [redacted dsn] now"},
      {"/home/ann", "/home/ann: " + dsn + dsn, "$HOME: [redacted dsn][redacted dsn]"},
      // Token values of protocol text forms go; the field and the rest of the text stay.
      {"", "unexpected admin response: RaiseLauncherWithToken { token: \"k\\\"9\\\\\" }",
       "unexpected admin response: RaiseLauncherWithToken { token: \"[redacted]\" }"},
      {"", "LaunchApp { headless: false, activation_token: Some(\"abc\") }",
       "LaunchApp { headless: false, activation_token: Some(\"[redacted]\") }"},
      {"", "OpenAppControlsEditor { package_name: \"p\", activation_token: None }",
       "OpenAppControlsEditor { package_name: \"p\", activation_token: None }"},
      {"", "A { token: \"x\" } B { activation_token: Some(\"y\") }",
       "A { token: \"[redacted]\" } B { activation_token: Some(\"[redacted]\") }"},
      {"", "cut short { token: \"abc\\", "cut short { token: \"[redacted]"},
      {"/home/ann", "X { token: \"/home/ann\", path: \"/home/ann/x\" }",
       "X { token: \"[redacted]\", path: \"$HOME/x\" }"},
      // A URL's user and password go as one; its scheme, host, port, path and query stay.
      {"", "GET https://bob:hunter2@example.com/path failed", "GET https://[redacted]@example.com/path failed"},
      {"", "https://bob@example.com", "https://[redacted]@example.com"},
      {"", "HTTPS://bob%40corp:p%3Ass%2F@example.com:8443/?q=1", "HTTPS://[redacted]@example.com:8443/?q=1"},
      {"", "ftp://bob:p@ss@files.example/x", "ftp://[redacted]@files.example/x"},
      {"", "http://u:p\xC3\xA4ss@[::1]:8080/", "http://[redacted]@[::1]:8080/"},
      {"", "from postgres://app:s3cr3t@db:5432/main to redis://:pw@cache/0 via git+ssh://git@host/r.git",
       "from postgres://[redacted]@db:5432/main to redis://[redacted]@cache/0 via git+ssh://[redacted]@host/r.git"},
      {"", "\"https://bob:pw@h\" by mail to a@b", "\"https://[redacted]@h\" by mail to a@b"},
      {"", "(https://bob:pw@h)", "(https://[redacted]@h)"},
      // An at sign past the host, in no URL, or with nothing before it is no user.
      {"", "https://example.com/a@b?c=d@e#f@g", "https://example.com/a@b?c=d@e#f@g"},
      {"", "mailto:bob@example.com, //bob:pw@h, ://x@y", "mailto:bob@example.com, //bob:pw@h, ://x@y"},
      {"", "https://@example.com https://h a@b", "https://@example.com https://h a@b"},
      {"", "https://[redacted]@h/x", "https://[redacted]@h/x"},
      // Before the home directory: a home of "/" cannot hide a URL's user from the masking.
      {"/", "https://bob:pw@h/x", "https:$HOME$HOME[redacted]@h$HOMEx"},
      // The endpoint is masked as a whole, other URLs beside it by their user.
      {"", "cannot reach " + dsn + " or https://k2@other/1", "cannot reach [redacted dsn] or https://[redacted]@other/1"},
  };
  for (const ScrubCase& c : cases) {
    EXPECT_EQ(scrub_text_with(c.input, c.home, dsn), c.expected)
        << "input: " << c.input << ", home: " << c.home;
  }
}

TEST(ScrubText, ReadsHomeAndEndpointOnEveryCall) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  std::string text = "/home/ann/x at " + dsn;
  setenv(dsn_environment_variable, dsn.c_str(), 1);
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(scrub_error_text(text), "$HOME/x at [redacted dsn]");
  setenv("HOME", "", 1);
  EXPECT_EQ(scrub_error_text(text), "/home/ann/x at [redacted dsn]");
  setenv("HOME", "/home/ann\xFF", 1);  // not text: not used
  EXPECT_EQ(scrub_error_text("/home/ann\xFF/x"), "/home/ann\xFF/x");
  unsetenv("HOME");
  setenv(dsn_environment_variable, " \t", 1);
  // No endpoint to mask: its key is masked as any URL's user is.
  EXPECT_EQ(scrub_error_text(text), "/home/ann/x at https://[redacted]@reports.example/7");
}

TEST(ScrubEvent, RemovesPersonalPartsAndScrubsEveryFreeText) {
  Event event;
  event.level = Level::Fatal;
  event.message = "cannot open /home/ann/a";
  event.server_name = "ann-laptop";
  event.user = User{.id = "1", .username = "ann"};
  event.request = Request{.url = "https://x"};
  event.extra = {{"path", "/home/ann/a"}};
  event.tags = {{"session_id", "/home/ann"}};
  event.release = "r";
  event.fingerprint = {"/home/ann"};
  event.exceptions = {{.type = "/home/ann type", .value = "password wrong"},
                      {.type = "t", .value = std::nullopt}};
  event.breadcrumbs.resize(2);
  event.breadcrumbs[0].message = "in /home/ann";
  event.breadcrumbs[0].category = "/home/ann";
  event.breadcrumbs[0].data = {{"k", "v"}};
  event.breadcrumbs[1].data = {{"k", "v"}};  // no message: its data still goes

  Event out = scrub_event_with(event, "/home/ann", dsn);
  EXPECT_FALSE(out.user);
  EXPECT_FALSE(out.request);
  EXPECT_FALSE(out.server_name);
  EXPECT_TRUE(out.extra.empty());
  EXPECT_EQ(out.message, "cannot open $HOME/a");
  EXPECT_EQ(out.exceptions[0].value, "[redacted sensitive message]");
  EXPECT_EQ(out.exceptions[1].value, std::nullopt);
  EXPECT_EQ(out.breadcrumbs[0].message, "in $HOME");
  EXPECT_EQ(out.breadcrumbs[1].message, std::nullopt);
  EXPECT_TRUE(out.breadcrumbs[0].data.empty());
  EXPECT_TRUE(out.breadcrumbs[1].data.empty());
  // Everything else passes unchanged, tags included.
  EXPECT_EQ(out.tags, event.tags);
  EXPECT_EQ(out.level, Level::Fatal);
  EXPECT_EQ(out.release, "r");
  EXPECT_EQ(out.fingerprint, event.fingerprint);
  EXPECT_EQ(out.exceptions[0].type, "/home/ann type");
  EXPECT_EQ(out.breadcrumbs[0].category, "/home/ann");
}

TEST(Dsn, ParsesEndpoints) {
  struct Case {
    std::string_view text;
    std::string_view events_url;
  };
  const Case cases[] = {
      {"https://0123456789abcdefABCDEF01@reports.example/7", "https://reports.example/api/7/events/"},
      {"HTTP://k1@127.0.0.1:8080/42", "http://127.0.0.1:8080/api/42/events/"},
      {"https://k@[::1]:9/base/path/12", "https://[::1]:9/base/path/api/12/events/"},
  };
  for (const Case& c : cases) {
    Result<Dsn> parsed = parse_dsn(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().text;
    EXPECT_EQ(parsed->events_url(), c.events_url);
  }
  EXPECT_EQ(parse_dsn("https://abc@h/1")->public_key, "abc");
}

TEST(Dsn, RefusesMalformedEndpoints) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {"reports.example/7", "missing scheme"},
      {"ftp://k@h/7", "unsupported scheme `ftp`"},
      {"https://h/7", "missing public key"},
      {"https://@h/7", "missing public key"},
      {"https://key:secret@h/7", "the public key must be letters and digits"},
      {"https://k@/7", "missing host"},
      {"https://k@h st/7", "invalid host"},
      {"https://k@[::1/7", "invalid host"},
      {"https://k@h:0/7", "invalid port `0`"},
      {"https://k@h:70000/7", "invalid port `70000`"},
      {"https://k@h:/7", "invalid port ``"},
      {"https://k@h:+1/7", "invalid port `+1`"},
      {"https://k@h", "missing project id"},
      {"https://k@h/7/", "missing project id"},
      {"https://k@h/seven", "the project id must be digits"},
      {"https://k@h/7?x=1", "a query or fragment is not allowed"},
      {"https://k@h/a b/7", "invalid path"},
      {" https://k@h/7", "unsupported scheme ` https`"},
  };
  for (const Case& c : cases) {
    Result<Dsn> parsed = parse_dsn(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().text, c.error) << c.text;
  }
}

TEST(Dsn, CompiledSettingIsBlankOnlyWhenAllUnicodeWhiteSpace) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},
      {" \t\r\n\v\f", true},
      {"\xC2\xA0\xE3\x80\x80\xE2\x80\xA8", true},  // no-break, ideographic, line separator
      {"\xE2\x80\x8B", false},                     // zero-width space is not white space
      {"\xFF", false},
      {" x ", false},
  };
  for (auto [text, blank] : cases) EXPECT_EQ(is_blank(text), blank) << text;

  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  setenv(dsn_environment_variable, " https://k@h/7\n", 1);
  EXPECT_EQ(compiled_dsn(), " https://k@h/7\n");  // as configured, not trimmed
  setenv(dsn_environment_variable, "\xC2\xA0 ", 1);
  EXPECT_EQ(compiled_dsn(), std::nullopt);
}

TEST(EventJson, WritesValidJsonForAnyText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\n\nr\rt\t", "\"q\\\"b\\\\n\\nr\\rt\\t\""},
      {std::string_view("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
      {"\x7f", "\"\x7f\""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      // Bad bytes, overlong forms and surrogates become U+FFFD one byte at a time.
      {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (auto [text, json] : cases) {
    std::string out;
    detail::append_json_string(out, text);
    EXPECT_EQ(out, json);
  }

  Event event;
  event.event_id = "00ff";
  event.timestamp = std::chrono::system_clock::time_point(std::chrono::microseconds(1'700'000'000'123'456));
  event.message = "m";
  event.tags = {{"component", "launcher-cli"}};
  event.contexts = {{"os", {{"name", "Linux"}}}};
  EXPECT_EQ(event_to_json(event),
            "{\"event_id\":\"00ff\",\"timestamp\":\"2023-11-14T22:13:20.123456Z\",\"level\":\"error\","
            "\"platform\":\"native\",\"message\":\"m\",\"release\":\"\",\"environment\":\"\","
            "\"tags\":{\"component\":\"launcher-cli\"},\"contexts\":{\"os\":{\"name\":\"Linux\"}},"
            "\"extra\":{},\"exceptions\":[],\"breadcrumbs\":[]}");
}

}  // namespace
}  // namespace korvo::error_tracking
