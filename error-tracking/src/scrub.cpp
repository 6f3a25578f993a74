#include <array>

#include "internal.hpp"
#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/error_tracking/scrub.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo {
namespace error_tracking {
namespace {

constexpr std::array<std::string_view, 6> sensitive_words = {
    "authorization", "password", "passwd", "secret", "token=", "dsn=",
};
constexpr std::string_view sensitive_replacement = "[redacted sensitive message]";
constexpr std::string_view home_replacement = "$HOME";
constexpr std::string_view dsn_replacement = "[redacted dsn]";
constexpr std::string_view token_replacement = "[redacted]";

// Error texts end with the one-line text form of protocol values, where an activation token
// shows as `token: "…"` or `activation_token: Some("…")`. The value goes, the rest stays.
std::string mask_token_fields(std::string_view text, std::string_view lowered) {
  std::string out;
  std::size_t copied = 0;
  std::size_t at = 0;
  while ((at = lowered.find("token: ", at)) != std::string_view::npos) {
    std::size_t value = at + 7;
    if (lowered.substr(value).starts_with("some(")) value += 5;
    if (value >= text.size() || text[value] != '"') {
      at = value;
      continue;
    }
    std::size_t end = value + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    out.append(text.substr(copied, value + 1 - copied));
    out.append(token_replacement);
    // An unterminated string (a cut-off text) is masked to its end.
    copied = std::min(end, text.size());
    at = copied;
  }
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_scheme_char(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Whether the byte can stand in a URL's authority: what the URL syntax allows there, and bytes
// of non-ASCII letters, which a password written by hand may hold. The authority ends at the
// path, query or fragment, or at what ends a URL in a text (a blank, a double quote, an angle
// bracket).
bool is_authority_char(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if (u <= 0x20 || u == 0x7f) return false;
  return std::string_view("/?#\"<>\\^`{|}").find(c) == std::string_view::npos;
}

// A URL's user and password (`scheme://user:password@host`) go, the rest of the URL stays.
// Occurrences of `keep` (the endpoint, masked as a whole later) are left as they are.
std::string mask_url_userinfo(std::string_view text, std::string_view keep) {
  std::string out;
  std::size_t copied = 0;
  std::size_t kept_until = 0;  // the end of the last occurrence of `keep` passed
  std::size_t next_keep = keep.empty() ? std::string_view::npos : text.find(keep);
  for (std::size_t at = text.find("://"); at != std::string_view::npos;
       at = text.find("://", at + 3)) {
    while (next_keep != std::string_view::npos && next_keep + keep.size() <= at) {
      kept_until = next_keep + keep.size();
      next_keep = text.find(keep, kept_until);
    }
    if (next_keep != std::string_view::npos && next_keep <= at) continue;
    std::size_t scheme = at;
    while (scheme > kept_until && is_scheme_char(text[scheme - 1])) --scheme;
    while (scheme < at && !is_ascii_letter(text[scheme])) ++scheme;
    if (scheme == at) continue;
    std::size_t start = at + 3;
    std::size_t end = start;
    while (end < text.size() && is_authority_char(text[end])) ++end;
    std::size_t user_end = text.substr(start, end - start).rfind('@');
    if (user_end == std::string_view::npos || user_end == 0) continue;
    out.append(text.substr(copied, start - copied));
    out.append(token_replacement);
    copied = start + user_end;
  }
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

void scrub_in_place(std::optional<std::string>& text, std::string_view home, std::string_view dsn) {
  if (text) *text = scrub_text_with(*text, home, dsn);
}

std::string_view current_home() {
  auto home = detail::environment_text("HOME");
  return home.value_or(std::string_view());
}

}  // namespace

std::string scrub_text_with(std::string_view text, std::string_view home, std::string_view dsn) {
  std::string lowered = ascii_lower(text);
  for (std::string_view word : sensitive_words) {
    if (lowered.find(word) != std::string::npos) return std::string(sensitive_replacement);
  }
  std::string out = mask_url_userinfo(mask_token_fields(text, lowered), dsn);
  if (!home.empty()) out = detail::replace_all(out, home, home_replacement);
  if (!dsn.empty()) out = detail::replace_all(out, dsn, dsn_replacement);
  return out;
}

Event scrub_event_with(Event event, std::string_view home, std::string_view dsn) {
  event.user.reset();
  event.request.reset();
  event.server_name.reset();
  event.extra.clear();
  scrub_in_place(event.message, home, dsn);
  for (Exception& exception : event.exceptions) scrub_in_place(exception.value, home, dsn);
  for (Breadcrumb& breadcrumb : event.breadcrumbs) {
    scrub_in_place(breadcrumb.message, home, dsn);
    breadcrumb.data.clear();
  }
  return event;
}

}  // namespace error_tracking

std::string scrub_error_text(std::string_view text) {
  std::optional<std::string> dsn = compiled_dsn();
  return error_tracking::scrub_text_with(text, error_tracking::current_home(), dsn.value_or(""));
}

error_tracking::Event scrub_error_event(error_tracking::Event event) {
  std::optional<std::string> dsn = compiled_dsn();
  return error_tracking::scrub_event_with(std::move(event), error_tracking::current_home(),
                                          dsn.value_or(""));
}

}  // namespace korvo
