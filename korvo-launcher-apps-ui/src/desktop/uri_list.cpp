#include "uri_list.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "korvo/support/utf8.hpp"

namespace korvo::launcher {

namespace {

constexpr std::array special_schemes = {std::string_view("ftp"), std::string_view("file"), std::string_view("http"),
                                        std::string_view("https"), std::string_view("ws"), std::string_view("wss")};

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_hex(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What a path segment keeps as it is; everything else is percent-encoded.
bool in_path_encode_set(unsigned char c) {
  return c <= 0x20 || c >= 0x7f || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' ||
         c == '{' || c == '}';
}

std::string percent_encode_segment(std::string_view segment) {
  std::string out;
  for (unsigned char c : segment) {
    if (in_path_encode_set(c)) out += fmt::format("%{:02X}", c);
    else out += char(c);
  }
  return out;
}

bool single_dot(std::string_view s) { return s == "." || ascii_lower(s) == "%2e"; }
bool double_dot(std::string_view s) {
  const std::string l = ascii_lower(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}
bool windows_drive_letter(std::string_view s) { return s.size() == 2 && ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|'); }

bool forbidden_host_code_point(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' || c == ':' || c == '<' ||
         c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
}
bool forbidden_domain_code_point(unsigned char c) {
  return forbidden_host_code_point(c) || c <= 0x1f || c == '%' || c == 0x7f;
}

using HostResult = std::expected<std::string, std::string>;

HostResult parse_ipv6(std::string_view inside) {
  if (inside.empty() || !std::ranges::all_of(inside, [](char c) { return ascii_hex(c) || c == ':' || c == '.'; }) ||
      inside.find(':') == std::string_view::npos)
    return std::unexpected(std::string("invalid IPv6 address"));
  // Appended in place: GCC 12 takes a prefix inserted before a moved string for an overlapping copy.
  std::string host(1, '[');
  host += ascii_lower(inside);
  host += ']';
  return host;
}

// A domain whose last label is a number is an IPv4 address; each part must fit.
std::optional<HostResult> parse_ipv4(const std::string& domain) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = domain.find('.', start);
    parts.push_back(std::string_view(domain).substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  const auto numeric = [](std::string_view part) {
    if (part.empty()) return false;
    if (part.starts_with("0x") || part.starts_with("0X"))
      return std::all_of(part.begin() + 2, part.end(), ascii_hex);
    return std::ranges::all_of(part, ascii_digit);
  };
  if (parts.empty() || !numeric(parts.back())) return std::nullopt;
  std::uint64_t address = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    int base = 10;
    if (part.starts_with("0x") || part.starts_with("0X")) {
      base = 16;
      part.remove_prefix(2);
    } else if (part.size() > 1 && part[0] == '0') {
      base = 8;
      part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    if (!part.empty()) {
      const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, base);
      if (ec != std::errc() || end != part.data() + part.size()) return HostResult(std::unexpected(std::string("invalid IPv4 address")));
    }
    const bool last = i + 1 == parts.size();
    const std::uint64_t limit = last ? (std::uint64_t(1) << (8 * (5 - parts.size()))) : 256;
    if (parts.size() > 4 || value >= limit) return HostResult(std::unexpected(std::string("invalid IPv4 address")));
    address = last ? (address << (8 * (5 - parts.size()))) | value : (address << 8) | value;
  }
  return HostResult(fmt::format("{}.{}.{}.{}", address >> 24 & 0xff, address >> 16 & 0xff, address >> 8 & 0xff,
                                address & 0xff));
}

HostResult parse_host(std::string_view input, bool special) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return std::unexpected(std::string("invalid IPv6 address"));
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (!special) {
    // An opaque host is kept as written.
    if (std::ranges::any_of(input, [](unsigned char c) { return forbidden_host_code_point(c); }))
      return std::unexpected(std::string("invalid domain character"));
    return std::string(input);
  }
  const std::string domain = ascii_lower(percent_decode(input));
  if (domain.empty()) return std::unexpected(std::string("empty host"));
  if (std::ranges::any_of(domain, [](unsigned char c) { return forbidden_domain_code_point(c); }))
    return std::unexpected(std::string("invalid domain character"));
  if (auto ipv4 = parse_ipv4(domain)) return *ipv4;
  return domain;
}

struct Cursor {
  std::string_view rest;
  bool special;
  bool at_end() const { return rest.empty(); }
  char peek() const { return rest.front(); }
  bool slash() const { return !rest.empty() && (rest.front() == '/' || (special && rest.front() == '\\')); }
};

// The path up to a query or fragment, its dot segments resolved.
std::vector<std::string> parse_path(std::string_view rest, bool special, bool file) {
  const std::size_t end = rest.find_first_of("?#");
  rest = rest.substr(0, end);
  std::vector<std::string> segments;
  // A leading separator only opens the path.
  if (!rest.empty() && (rest.front() == '/' || (special && rest.front() == '\\'))) rest.remove_prefix(1);
  while (true) {
    std::size_t stop = 0;
    while (stop < rest.size() && !(rest[stop] == '/' || (special && rest[stop] == '\\'))) ++stop;
    const std::string_view segment = rest.substr(0, stop);
    const bool more = stop < rest.size();
    if (double_dot(segment)) {
      if (!segments.empty() && !(file && segments.size() == 1 && windows_drive_letter(segments[0]))) segments.pop_back();
      if (!more) segments.emplace_back();
    } else if (single_dot(segment)) {
      if (!more) segments.emplace_back();
    } else {
      std::string encoded = percent_encode_segment(segment);
      if (file && segments.empty() && windows_drive_letter(encoded)) encoded[1] = ':';
      segments.push_back(std::move(encoded));
    }
    if (!more) break;
    rest.remove_prefix(stop + 1);
  }
  return segments;
}

std::expected<AbsoluteUrl, std::string> parse_authority(AbsoluteUrl url, std::string_view rest, bool special) {
  std::size_t stop = 0;
  while (stop < rest.size() && rest[stop] != '/' && rest[stop] != '?' && rest[stop] != '#' &&
         !(special && rest[stop] == '\\'))
    ++stop;
  std::string_view authority = rest.substr(0, stop);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
    if (authority.empty()) return std::unexpected(std::string("empty host"));
  }
  std::string_view host = authority;
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    const std::string_view port = authority.substr(colon + 1);
    std::uint32_t value = 0;
    if (!std::ranges::all_of(port, ascii_digit)) return std::unexpected(std::string("invalid port number"));
    if (!port.empty()) {
      const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
      if (ec != std::errc() || value > 65535) return std::unexpected(std::string("invalid port number"));
    }
  }
  if (special && host.empty()) return std::unexpected(std::string("empty host"));
  auto parsed = parse_host(host, special);
  if (!parsed) return std::unexpected(parsed.error());
  url.host = std::move(*parsed);
  url.path = parse_path(rest.substr(stop), special, false);
  return url;
}

std::expected<AbsoluteUrl, std::string> parse_file(AbsoluteUrl url, std::string_view rest) {
  url.host = "";
  const auto slash = [](char c) { return c == '/' || c == '\\'; };
  if (rest.size() >= 2 && slash(rest[0]) && slash(rest[1])) {
    rest.remove_prefix(2);
    std::size_t stop = 0;
    while (stop < rest.size() && !slash(rest[stop]) && rest[stop] != '?' && rest[stop] != '#') ++stop;
    const std::string_view buffer = rest.substr(0, stop);
    if (!windows_drive_letter(buffer)) {
      if (!buffer.empty()) {
        auto host = parse_host(buffer, true);
        if (!host) return std::unexpected(host.error());
        if (*host != "localhost") url.host = std::move(*host);
      }
      rest.remove_prefix(stop);
    }
  }
  url.path = parse_path(rest, true, true);
  return url;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && ascii_hex(text[i + 1]) && ascii_hex(text[i + 2])) {
      unsigned value = 0;
      std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      out += char(value);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::expected<AbsoluteUrl, std::string> parse_absolute_url(std::string_view input) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string cleaned;
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  std::string_view rest = cleaned;

  const auto relative = std::unexpected(std::string("relative URL without a base"));
  if (rest.empty() || !ascii_alpha(rest.front())) return relative;
  std::size_t colon = 0;
  while (colon < rest.size() && (ascii_alpha(rest[colon]) || ascii_digit(rest[colon]) || rest[colon] == '+' ||
                                 rest[colon] == '-' || rest[colon] == '.'))
    ++colon;
  if (colon == rest.size() || rest[colon] != ':') return relative;
  AbsoluteUrl url;
  url.scheme = ascii_lower(rest.substr(0, colon));
  rest.remove_prefix(colon + 1);
  const bool special = std::ranges::find(special_schemes, url.scheme) != special_schemes.end();

  if (url.scheme == "file") return parse_file(std::move(url), rest);
  if (special) {
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    return parse_authority(std::move(url), rest, true);
  }
  if (rest.starts_with("//")) return parse_authority(std::move(url), rest.substr(2), false);
  if (rest.starts_with("/")) url.path = parse_path(rest, false, false);
  return url;
}

DroppedPaths parse_uri_list(std::string_view text) {
  DroppedPaths out;
  const auto keep_first = [&](std::string error) {
    if (!out.first_error) out.first_error = std::move(error);
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_unicode_whitespace(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '/') {
      out.paths.emplace_back(line);
      continue;
    }
    auto url = parse_absolute_url(line);
    if (!url) {
      keep_first(fmt::format("invalid dropped URI `{}`: {}", line, url.error()));
      continue;
    }
    if (url->scheme != "file") continue;
    if (url->host && !url->host->empty()) {
      keep_first(fmt::format("dropped URI is not a local file: {}", line));
      continue;
    }
    std::string path;
    for (const std::string& segment : url->path.value_or(std::vector<std::string>{})) {
      path += '/';
      path += percent_decode(segment);
    }
    if (path.empty()) path.push_back('/');
    out.paths.push_back(std::move(path));
  }
  return out;
}

}  // namespace korvo::launcher
