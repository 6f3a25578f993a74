/*
 * Checks how dropped URI lists and single absolute URLs are parsed, by tables of inputs and
 * expected results. A list yields its local paths in order together with the first error met, and
 * the two are independent: one bad line does not discard the good ones. The URL parser yields
 * either the parts of the URL or an error text, and the list cases show that text again inside the
 * message for a dropped line.
 */
#include <gtest/gtest.h>

#include "uri_list.hpp"

namespace korvo::launcher {
namespace {

// One payload with both halves of its expected result; `paths` and `error` may both be filled, as
// when a relative line precedes a good one.
struct ListCase {
  const char* name;
  std::string payload;
  std::vector<std::string> paths;
  std::optional<std::string> error;
};

TEST(UriList, LinesBecomeLocalPathsOrTheFirstError) {
  // In the dot-segment row, `..` removes `x`, `%2e` counts as a single dot and vanishes, and only
  // then are `%FF` and `%2F` decoded, which gives /tmp/, the byte FF, a slash and z. A bare path
  // is trimmed but not decoded, so its `%20` stays.
  const std::vector<ListCase> cases = {
      {"comment, CRLF, an empty line", "# from the file manager\r\nfile:///home/u/My%20App.apk\r\n\r\n",
       {"/home/u/My App.apk"}, std::nullopt},
      {"localhost is this machine", "file://localhost/tmp/a.apk", {"/tmp/a.apk"}, std::nullopt},
      {"so is LOCALHOST", "file://LOCALHOST/tmp/a.apk\n", {"/tmp/a.apk"}, std::nullopt},
      {"another host", "file://server/tmp/a.apk", {}, "dropped URI is not a local file: file://server/tmp/a.apk"},
      {"an address", "file://127.0.0.1/a.apk", {}, "dropped URI is not a local file: file://127.0.0.1/a.apk"},
      {"other schemes are skipped", "sftp://host/a.apk\nsmb://nas/share/a.apk\nhttps://example.com/a.apk", {},
       std::nullopt},
      {"a bare path stays as it is", "  /tmp/a%20b.apk  ", {"/tmp/a%20b.apk"}, std::nullopt},
      {"a relative line", "a.apk", {}, "invalid dropped URI `a.apk`: relative URL without a base"},
      // The error is kept; the drop reports the paths and drops it.
      {"one good line is enough", "a.apk\nfile:///tmp/b.apk", {"/tmp/b.apk"},
       "invalid dropped URI `a.apk`: relative URL without a base"},
      {"only the first error survives", "b.apk\nfile://server/x\n", {}, "invalid dropped URI `b.apk`: relative URL without a base"},
      {"nothing", "", {}, std::nullopt},
      {"order and duplicates kept", "file:///b\n/a\nfile:///b", {"/b", "/a", "/b"}, std::nullopt},
      {"dot segments resolve, decoding gives raw bytes", "file:///tmp/x/../%2e/%FF%2Fz", {"/tmp/\xFF/z"}, std::nullopt},
      {"a query and a fragment are not the path", "file:///tmp/a.apk?x=1#top", {"/tmp/a.apk"}, std::nullopt},
      {"one slash, or none", "file:/tmp/a.apk\nFILE:b.apk", {"/tmp/a.apk", "/b.apk"}, std::nullopt},
      {"a space inside is encoded, then decoded", "file:///tmp/my app.apk", {"/tmp/my app.apk"}, std::nullopt},
  };
  for (const ListCase& c : cases) {
    const DroppedPaths got = parse_uri_list(c.payload);
    EXPECT_EQ(got.paths, c.paths) << c.name;
    EXPECT_EQ(got.first_error, c.error) << c.name;
  }
}

TEST(UriList, AbsoluteUrlErrors) {
  struct Case {
    const char* input;
    std::string error;
  };
  for (const Case& c : {Case{"1http://x", "relative URL without a base"}, Case{"//host/a", "relative URL without a base"},
                        Case{"http://", "empty host"}, Case{"http://user@/a", "empty host"},
                        Case{"http://ex ample/", "invalid domain character"}, Case{"http://h:99999/", "invalid port number"},
                        Case{"http://h:8a/", "invalid port number"}, Case{"http://1.2.3.256/", "invalid IPv4 address"},
                        Case{"file://[::1/x", "invalid IPv6 address"}, Case{"file://a%3Cb/x", "invalid domain character"}}) {
    const auto url = parse_absolute_url(c.input);
    // Stops the case here, since asking a successful result for its error would be invalid.
    ASSERT_FALSE(url) << c.input;
    EXPECT_EQ(url.error(), c.error) << c.input;
  }
  // Scheme and host are lowered; in the path `.` vanishes and `..` takes `b` with it, so a, ., b,
  // .., c leaves a and c.
  const auto url = parse_absolute_url("HTTP://Example.COM:80/a/./b/../c");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->host, "example.com");
  EXPECT_EQ(url->path, (std::vector<std::string>{"a", "c"}));
  // A short IPv4 form: 0x7f is 127, and the last number fills the three bytes that remain, so 1
  // becomes 0.0.1.
  EXPECT_EQ(parse_absolute_url("http://0x7f.1/")->host, "127.0.0.1");
  // Without a slash after the scheme the path is opaque, so there is no list of segments at all,
  // as opposed to an empty one.
  EXPECT_EQ(parse_absolute_url("mailto:someone")->path, std::nullopt);
}

}  // namespace
}  // namespace korvo::launcher
