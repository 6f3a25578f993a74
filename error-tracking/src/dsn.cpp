/*
 * Splits the text of a DSN into scheme, public key, host, port, path prefix and project id, and
 * joins those parts again into the URL that events are posted to. The parser cuts off the scheme,
 * then the path, then the key, so each later check sees one part alone. The first part that fails
 * ends the parse with an error, so a returned value has passed every check.
 */
#include <fmt/format.h>

#include <charconv>

#include "internal.hpp"
#include "korvo/error_tracking/client.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::error_tracking {
namespace {

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for empty text, so callers that need at least one character test for that themselves.
bool all_of(std::string_view text, bool (*accept)(char)) {
  for (char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}

bool is_host_char(char c) { return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_'; }
bool is_ipv6_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}
bool is_path_char(char c) {
  return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == '/';
}


}  // namespace

bool is_blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

// Host already carries its IPv6 brackets and path_prefix its leading slash, so both go in
// unchanged. Prefix "/base" and project "42" end the URL with "/base/api/42/events/".
std::string Dsn::events_url() const {
  std::string url = fmt::format("{}://{}", scheme, host);
  if (!port.empty()) fmt::format_to(std::back_inserter(url), ":{}", port);
  fmt::format_to(std::back_inserter(url), "{}/api/{}/events/", path_prefix, project_id);
  return url;
}

Result<Dsn> parse_dsn(std::string_view text) {
  Dsn dsn;
  std::size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return fail("missing scheme");
  dsn.scheme = ascii_lower(text.substr(0, scheme_end));
  if (dsn.scheme != "https" && dsn.scheme != "http") {
    return fail(fmt::format("unsupported scheme `{}`", text.substr(0, scheme_end)));
  }
  std::string_view rest = text.substr(scheme_end + 3);
  if (rest.find_first_of("?#") != std::string_view::npos) {
    return fail("a query or fragment is not allowed");
  }

  std::size_t path_start = rest.find('/');
  std::string_view authority = rest.substr(0, path_start);
  std::string_view path = path_start == std::string_view::npos ? "" : rest.substr(path_start);

  // The last '@' ends the key; an earlier one lands inside the key and fails the
  // letters-and-digits check.
  std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos || at == 0) return fail("missing public key");
  std::string_view key = authority.substr(0, at);
  if (!all_of(key, is_ascii_alnum)) return fail("the public key must be letters and digits");
  dsn.public_key = key;

  std::string_view host_port = authority.substr(at + 1);
  std::string_view port;
  // An IPv6 address has colons of its own, so the port is looked for only after the closing
  // bracket.
  if (host_port.starts_with('[')) {
    std::size_t close = host_port.find(']');
    if (close == std::string_view::npos || close == 1 ||
        !all_of(host_port.substr(1, close - 1), is_ipv6_char)) {
      return fail("invalid host");
    }
    dsn.host = host_port.substr(0, close + 1);
    std::string_view after = host_port.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return fail("invalid host");
      port = after.substr(1);
      // A bare colon is refused here because an empty port means "none given" from here on.
      if (port.empty()) return fail("invalid port ``");
    }
  } else {
    std::size_t colon = host_port.find(':');
    std::string_view host = host_port.substr(0, colon);
    if (host.empty()) return fail("missing host");
    if (!all_of(host, is_host_char)) return fail("invalid host");
    dsn.host = host;
    if (colon != std::string_view::npos) {
      port = host_port.substr(colon + 1);
      if (port.empty()) return fail("invalid port ``");
    }
  }
  if (!port.empty()) {
    unsigned value = 0;
    // The end check refuses trailing characters, as in "80x". The port is kept as written, so
    // "0080" stays "0080".
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
      return fail(fmt::format("invalid port `{}`", port));
    }
    dsn.port = port;
  }

  if (!all_of(path, is_path_char)) return fail("invalid path");
  // "/base/42" gives project "42" and prefix "/base"; "/42" gives an empty prefix. "/42/" has
  // nothing after its last slash and is refused.
  std::size_t last_slash = path.rfind('/');
  std::string_view project = last_slash == std::string_view::npos ? "" : path.substr(last_slash + 1);
  if (project.empty()) return fail("missing project id");
  if (!all_of(project, is_digit)) return fail("the project id must be digits");
  dsn.project_id = project;
  dsn.path_prefix = path.substr(0, last_slash);
  return dsn;
}

}  // namespace korvo::error_tracking
