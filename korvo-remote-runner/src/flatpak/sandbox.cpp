/*
 * Decides whether a sandbox's info text describes a pinned deployment of a given app, and derives
 * from it the host paths that later commands need. flatpak_read_instance_info drives the work on
 * text: it parses the sections, compares the app id, normalises the paths and matches their last
 * names against app id, branch and commit. Two further checks need a real system: one has the host
 * resolve the resulting paths, the other looks for files in the app directory. No state is kept
 * between calls, and the first failed check returns its error.
 */
#include "flatpak/sandbox.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include <fmt/format.h>

#include "base/bounds.hpp"
#include "korvo/protocol/json_error.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

// Plain ASCII ranges do not depend on the locale, and a byte of a multi-byte character falls
// outside them.
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool hex_digit(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The names of a path, without the leading "/" of an absolute one.
std::vector<std::string_view> names_of(std::string_view path) {
  auto parts = path_components(path);
  if (!parts.empty() && parts.front() == "/") parts.erase(parts.begin());
  return parts;
}

// True when the last names of `path` are exactly `tail`, compared component by component.
bool path_ends_with(std::string_view path, std::initializer_list<std::string_view> tail) {
  auto names = names_of(path);
  // Guards the subtraction below, which would step before the first name when the path is shorter
  // than the tail.
  if (names.size() < tail.size()) return false;
  // "/x/.var/app/org.a.B" ends with .var, app, org.a.B; "/x/my.var/app/org.a.B" does not, although
  // a plain text suffix test would accept it.
  return std::equal(tail.begin(), tail.end(), names.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

// Steps by the length of each decoded character and gives the offset where decoding first fails: 3
// for "a", a two-byte character and then a stray 0xff.
std::optional<std::size_t> first_ill_formed_byte(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    auto c = utf8_decode(text, pos);
    if (!c) return pos;
    pos += c->length;
  }
  return std::nullopt;
}

}  // namespace

// Two dots mean at least three elements: "org.korvo.App" passes, "org.korvo" has one dot too few,
// "org..App" has an empty element, and a hyphen is refused anywhere. The id later serves as a path
// component, and these rules leave no room for a slash or for "..".
Status flatpak_validate_app_id(std::string_view app_id) {
  auto invalid = [&] {
    return fail(ErrorKind::InvalidInput, fmt::format("invalid Flatpak app id {}", protocol::debug_quoted(app_id)));
  };
  if (app_id.size() > 255 || std::count(app_id.begin(), app_id.end(), '.') < 2) return invalid();
  std::size_t start = 0;
  while (true) {
    std::size_t dot = app_id.find('.', start);
    // For the last element the length is npos, which substr cuts to the rest of the text.
    std::string_view element = app_id.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (element.empty() || !(ascii_letter(element[0]) || element[0] == '_')) return invalid();
    if (!std::all_of(element.begin(), element.end(), [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; })) {
      return invalid();
    }
    if (dot == std::string_view::npos) return {};
    start = dot + 1;
  }
}

Result<FlatpakInfo> flatpak_parse_info(std::string_view text) {
  FlatpakInfo info;
  FlatpakInfoSection* current = nullptr;
  std::size_t number = 0;
  // With "<=" the text after a final newline still counts as a line, empty and skipped. The loop
  // ends because start then becomes size + 1; an empty text takes one pass and gives no sections.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so an error names the line's real place,
    // starting from 1.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_unicode_whitespace(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      std::string_view name = line.substr(1, line.size() - 2);
      if (name.empty()) return fail(ErrorKind::InvalidData, fmt::format("empty section at line {}", number));
      // A repeated header continues the section it names, and its earlier keys stay. The pointer
      // survives later insertions because map nodes do not move.
      current = &info.try_emplace(std::string(name)).first->second;
      continue;
    }
    // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives key a and
    // value b=c.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(ErrorKind::InvalidData, fmt::format("invalid flatpak info line {}", number));
    if (current == nullptr) return fail(ErrorKind::InvalidData, fmt::format("key before section at line {}", number));
    (*current)[std::string(trim_unicode_whitespace(line.substr(0, eq)))] =
        std::string(trim_unicode_whitespace(line.substr(eq + 1)));
  }
  return info;
}

Result<std::string> flatpak_info_field(const FlatpakInfoSection& section, std::string_view key) {
  auto it = section.find(key);
  // An empty value counts as missing, so a caller that gets a result has a non-empty string.
  if (it == section.end() || it->second.empty()) {
    return fail(ErrorKind::InvalidData, fmt::format("flatpak info field {} is missing", key));
  }
  return it->second;
}

Result<std::string> flatpak_checked_absolute_path(std::string_view path) {
  if (!path.starts_with('/')) return fail(ErrorKind::InvalidInput, fmt::format("path must be absolute: {}", path));
  auto names = names_of(path);
  // Whole components are compared, so a name like "a..b" passes. A ".." is refused and not folded
  // away, since with symlinks the text alone does not tell where it leads.
  if (std::find(names.begin(), names.end(), "..") != names.end()) {
    return fail(ErrorKind::InvalidInput, fmt::format("path must not traverse: {}", path));
  }
  // A path of slashes alone leaves no names, and the loop below would turn it into an empty
  // string.
  if (names.empty()) return std::string("/");
  std::string out;
  for (std::string_view name : names) {
    out += '/';
    out += name;
  }
  return out;
}

Status flatpak_check_pinned_deployment(std::string_view app_path, std::string_view app_id, std::string_view branch,
                                       std::string_view commit) {
  // A shortened commit is refused. Both cases of hex digits pass here, but the path comparison
  // below is exact, so the path must spell the commit just as the info text does.
  bool pinned_commit = commit.size() == 64 && std::all_of(commit.begin(), commit.end(), hex_digit);
  if ((branch != "stable" && branch != "devel") || !pinned_commit) {
    return fail(ErrorKind::InvalidData, fmt::format("unsupported or unpinned Flatpak branch/commit: {}/{}", branch, commit));
  }
  // Ties the directory to the same app, branch and commit as the separate fields. What comes
  // before "app" is free, so any installation prefix fits; x86_64 is fixed, so a deployment of
  // another architecture is refused.
  if (!path_ends_with(app_path, {"app", app_id, "x86_64", branch, commit, "files"})) {
    return fail(ErrorKind::InvalidData,
                fmt::format("app-path {} is not the pinned {} deployment for {}", app_path, branch, app_id));
  }
  return {};
}

Result<FlatpakInstance> flatpak_read_instance_info(std::string_view info_text, std::string_view app_id,
                                                   std::string_view runtime_dir) {
  // The id is checked first because it is used below as a path component, both in comparisons and
  // in building the runtime directory.
  if (auto valid = flatpak_validate_app_id(app_id); !valid) return std::unexpected(std::move(valid.error()));
  auto info = flatpak_parse_info(info_text);
  if (!info) return std::unexpected(std::move(info.error()));
  auto application = info->find("Application");
  if (application == info->end()) return fail(ErrorKind::InvalidData, "flatpak info has no [Application] section");
  auto instance_section = info->find("Instance");
  if (instance_section == info->end()) return fail(ErrorKind::InvalidData, "flatpak info has no [Instance] section");
  const FlatpakInfoSection& section = instance_section->second;

  auto name = flatpak_info_field(application->second, "name");
  if (!name) return std::unexpected(std::move(name.error()));
  if (*name != app_id) {
    return fail(ErrorKind::PermissionDenied, fmt::format("flatpak metadata app id {} does not match {}",
                                                         protocol::debug_quoted(*name), protocol::debug_quoted(app_id)));
  }
  FlatpakInstance instance;
  instance.app_id = *name;
  // Both paths are stored in normalised form; the suffix checks below and the later comparison
  // with the host's answer work on that form.
  for (auto [key, out] : {std::pair{"app-path", &instance.app_path}, std::pair{"instance-path", &instance.instance_path}}) {
    auto raw = flatpak_info_field(section, key);
    if (!raw) return std::unexpected(std::move(raw.error()));
    auto checked = flatpak_checked_absolute_path(*raw);
    if (!checked) return std::unexpected(std::move(checked.error()));
    *out = std::move(*checked);
  }
  auto branch = flatpak_info_field(section, "branch");
  if (!branch) return std::unexpected(std::move(branch.error()));
  auto commit = flatpak_info_field(section, "app-commit");
  if (!commit) return std::unexpected(std::move(commit.error()));
  if (auto pinned = flatpak_check_pinned_deployment(instance.app_path, app_id, *branch, *commit); !pinned) {
    return std::unexpected(std::move(pinned.error()));
  }
  instance.branch = std::move(*branch);

  if (!path_ends_with(instance.instance_path, {".var", "app", app_id})) {
    return fail(ErrorKind::InvalidData,
                fmt::format("instance-path {} does not belong to {}", instance.instance_path, app_id));
  }
  std::string_view home = instance.instance_path;
  // Drops the three names just matched: /home/u/.var/app/org.a.B gives /home/u, and the data home
  // becomes /home/u/.local/share. This is only right after the suffix check above.
  for (int i = 0; i < 3; ++i) home = path_parent(home).value_or("/");
  instance.host_data_home = path_join(home, ".local/share");

  // The directory may be the user's or already the app's own: /run/user/1000 and
  // /run/user/1000/app/org.a.B both lead to /run/user/1000/app/org.a.B/korvo.
  std::string runtime = path_ends_with(runtime_dir, {"app", app_id})
                            ? std::string(runtime_dir)
                            : path_join(path_join(runtime_dir, "app"), app_id);
  // Here runtime_dir gets its check: a relative one, or one with "..", fails after the join.
  auto runtime_root = flatpak_checked_absolute_path(path_join(runtime, "korvo"));
  if (!runtime_root) return std::unexpected(std::move(runtime_root.error()));
  instance.runtime_root = std::move(*runtime_root);
  return instance;
}

Status flatpak_check_host_path_canonical(const FlatpakInstance& instance, const ProcessEnv& env) {
  for (const std::string& path : {instance.app_path, instance.instance_path}) {
    // The sandbox has its own view of the file system, so the host must answer. readlink -e
    // resolves each symlink and fails unless the whole path exists; success therefore proves
    // existence, and an unchanged result proves that no symlink lies on the way.
    auto ran = run_process({.argv = {"flatpak-spawn", "--host", "readlink", "-e", "--", path},
                            .environment = env.entries(),
                            .stdin_mode = StdioMode::Null,
                            .stdout_mode = StdioMode::Capture,
                            .stderr_mode = StdioMode::Capture,
                            .time_limit = runner_bounds(env).query});
    if (!ran) return fail(fmt::format("canonicalize host path {}: {}", path, ran.error().text));
    if (!ran->success()) {
      return fail(ErrorKind::NotFound, fmt::format("host path {} is missing or not canonical: {}", path,
                                                   trim_unicode_whitespace(utf8_lossy(ran->err))));
    }
    // Error output is only shown and may be decoded with losses, but this output is compared, so
    // ill-formed bytes end the check.
    if (auto bad = first_ill_formed_byte(ran->out)) {
      return fail(ErrorKind::InvalidData,
                  fmt::format("canonical host path is not UTF-8: invalid utf-8 sequence at byte {}", *bad));
    }
    // Removes the newline that readlink prints after the path, which would otherwise break the
    // comparison.
    std::string_view resolved = trim_unicode_whitespace(ran->out);
    if (!path_equal(resolved, path)) {
      return fail(ErrorKind::InvalidData, fmt::format("host path {} resolves to {}", path, resolved));
    }
  }
  return {};
}

Status flatpak_check_deployment_complete(std::string_view app_dir) {
  for (std::string_view file : {"bin/korvo-flatpak", "lib/korvo/launch.manifest", "lib/korvo/integrity.sha256"}) {
    std::string path = path_join(app_dir, file);
    struct stat st {};
    // stat follows symlinks, so a link to a regular file passes and a dangling one counts as
    // missing. The contents are not read here.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return fail(ErrorKind::NotFound, fmt::format("incomplete Flatpak deployment: missing {}", path));
    }
  }
  return {};
}

}  // namespace korvo::runner
