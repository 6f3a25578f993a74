#pragma once

// A dropped text/uri-list turned into local file paths. Lines are absolute URLs read by the part of
// the WHATWG URL Standard a dropped URI needs (scheme, authority and host, path, percent-decoding),
// or local paths as they are.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::launcher {

struct AbsoluteUrl {
  std::string scheme;  // lower case
  // The host as the standard serialises it (a domain in lower case, an IPv6 address in brackets);
  // empty for a file URL without one or naming "localhost"; none for a URL without authority.
  std::optional<std::string> host;
  // The path's segments, percent-encoded as the standard serialises them; none for an opaque path.
  std::optional<std::vector<std::string>> path;
};

// The error texts are the parser's ("relative URL without a base", "empty host", "invalid domain
// character", "invalid port number", "invalid IPv4 address", "invalid IPv6 address").
std::expected<AbsoluteUrl, std::string> parse_absolute_url(std::string_view input);

// Each %XX becomes its byte; a "%" without two hex digits stays.
std::string percent_decode(std::string_view text);

struct DroppedPaths {
  std::vector<std::string> paths;  // bytes, in the order of their lines
  std::optional<std::string> first_error;
};

// Lines end at "\n" (with a "\r" before it) or at the end; each is trimmed of Unicode white space;
// empty lines and comments ("#") are skipped; a line starting with "/" is a path as it is; any other
// line is an absolute URL, of which only file URLs without a host (or with "localhost") give a path
// (their segments percent-decoded to bytes). URLs of other schemes are skipped without an error.
DroppedPaths parse_uri_list(std::string_view text);

}  // namespace korvo::launcher
