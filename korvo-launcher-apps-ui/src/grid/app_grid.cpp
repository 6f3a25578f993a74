#include "app_grid.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "korvo/support/utf8.hpp"

namespace korvo::launcher {

namespace p = protocol;

std::optional<IconStamp> icon_file_stamp(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  struct stat status {};
  // Only a regular file is ever read for an icon: anything else tells nothing.
  if (::stat(path->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return IconStamp{.seconds = status.st_mtim.tv_sec,
                   .nanoseconds = static_cast<std::uint32_t>(status.st_mtim.tv_nsec),
                   .size = static_cast<std::uint64_t>(status.st_size)};
}

bool is_hidden_grid_package(std::string_view package_name) { return package_name == "app.grapheneos.gmscompat"; }

std::string grid_display_name(const p::AppSummary& app) {
  if (const auto label = app.label(); label && !trim_unicode_whitespace(*label).empty()) return std::string(*label);
  return std::string(app.package_name());
}

const std::string& running_key(const p::RunningAppSummary& app) {
  return app.launcher_package_name ? *app.launcher_package_name : app.package_name;
}

namespace {

// The packages being started or stopped: a few at most, so looked through rather than keyed by a
// copy of each listed name.
bool holds(const std::set<std::string>& few, std::string_view package) {
  return std::ranges::find(few, package) != few.end();
}

bool no_usable_abi(const p::AppSummary& app) { return !app.native_abis.empty() && !app.native_abi_compatible; }

AppGridEntry entry_of(const p::AppSummary& app) {
  return {.package_name = std::string(app.package_name()),
          .display_name = grid_display_name(app),
          .version_name = std::string(app.version_name().value_or("")),
          .icon_path = p::owned(app.icon_path())};
}

// The member the first one names as primary, when one has exactly that package; else the first.
const p::AppSummary& bundle_primary(const std::vector<const p::AppSummary*>& members) {
  const auto named = members.front()->bundle_primary_component();
  if (named && !trim_unicode_whitespace(*named).empty()) {
    for (const p::AppSummary* member : members)
      if (member->package_name() == *named) return *member;
  }
  return *members.front();
}

}  // namespace

std::vector<AppGridEntry> build_app_grid_rows(const std::vector<p::AppSummary>& installed,
                                              const std::vector<p::RunningAppSummary>& running,
                                              const std::set<std::string>& stopping,
                                              const std::set<std::string>& launching) {
  std::set<std::string, std::less<>> running_keys;
  for (const auto& app : running) running_keys.insert(running_key(app));

  std::vector<const p::AppSummary*> singles;
  // std::string orders by bytes, shorter first on a common prefix.
  std::map<std::string, std::vector<const p::AppSummary*>> bundles;
  for (const auto& app : installed) {
    if (!app.desktop_entry_visible || is_hidden_grid_package(app.package_name())) continue;
    if (const auto bundle = app.bundle_id())
      bundles[std::string(*bundle)].push_back(&app);
    else
      singles.push_back(&app);
  }

  std::vector<AppGridEntry> entries;
  entries.reserve(singles.size() + bundles.size());
  for (const p::AppSummary* app : singles) {
    AppGridEntry entry = entry_of(*app);
    entry.running = running_keys.contains(app->package_name());
    entry.stopping = holds(stopping, app->package_name());
    entry.launching = !entry.running && holds(launching, app->package_name());
    entry.no_abi = no_usable_abi(*app);
    entries.push_back(std::move(entry));
  }
  for (const auto& [id, members] : bundles) {
    AppGridEntry entry = entry_of(bundle_primary(members));
    const auto any = [&](auto&& pick) { return std::ranges::any_of(members, pick); };
    entry.running = any([&](const p::AppSummary* m) { return running_keys.contains(m->package_name()); });
    entry.stopping = any([&](const p::AppSummary* m) { return holds(stopping, m->package_name()); });
    entry.launching = !entry.running && any([&](const p::AppSummary* m) { return holds(launching, m->package_name()); });
    entry.no_abi = any([](const p::AppSummary* m) { return no_usable_abi(*m); });
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<AppGridEntry> filter_app_grid_rows(std::vector<AppGridEntry> entries, std::string_view filter) {
  const std::string_view trimmed = trim_unicode_whitespace(filter);
  if (trimmed.empty()) return entries;
  const std::string needle = unicode_lower(trimmed);
  std::erase_if(entries, [&](const AppGridEntry& entry) {
    return unicode_lower(entry.display_name).find(needle) == std::string::npos;
  });
  return entries;
}

namespace {

// Code points that draw nothing of their own at the start of a name: controls, spaces, format
// characters (direction controls, joiners, the byte-order mark, tags), variation selectors and
// the combining marks that have no letter to sit on.
bool draws_nothing_alone(char32_t c) {
  struct Span {
    char32_t first, last;
  };
  static constexpr Span spans[] = {
      {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489},
      {0x061C, 0x061C}, {0x115F, 0x1160}, {0x180B, 0x180F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
      {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x3164, 0x3164},
      {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB},
      {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  if (unicode_whitespace(c)) return true;
  return std::ranges::any_of(spans, [c](Span s) { return c >= s.first && c <= s.last; });
}

}  // namespace

std::string grid_initial(std::string_view display_name) {
  for (std::size_t at = 0; at < display_name.size();) {
    const auto next = utf8_decode(display_name, at);
    // A name that is not whole characters there shows its byte's replacement.
    if (!next) return "\uFFFD";
    if (!draws_nothing_alone(next->code_point)) {
      if (next->code_point >= 'a' && next->code_point <= 'z') return std::string(1, char(next->code_point - 32));
      return std::string(display_name.substr(at, next->length));
    }
    at += next->length;
  }
  return "?";
}

}  // namespace korvo::launcher
