/*
 * Builds the text of two desktop entries, one for windows and one for the app drawer, and writes
 * them to the directory named in the manifest's environment. Values taken from the manifest are
 * first checked as plain text and then escaped, so none can add a line or key of its own. Staging
 * ends in one of three ways: a default StagedEntry when there is nothing to do, the error's text
 * on failure, or the written path.
 */
#include "lomiri_hygiene/desktop_entries.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "korvo/manifest/env_list.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

Status plain_text(std::string_view value) {
  if (!utf8_valid(value)) return fail(ErrorKind::InvalidInput, "desktop entry value is not valid UTF-8");
  bool control = std::any_of(value.begin(), value.end(), [](char c) {
    // Where char is signed, the bytes of a multi-byte character are negative and would compare
    // below 0x20; without the cast all non-ASCII text would be refused.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
  if (control) return fail(ErrorKind::InvalidInput, "desktop entry value holds a control character");
  return {};
}

// The escapes every string value gets; the values hold no control characters by now.
std::string string_escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Characters that force quotes around an Exec argument. "%" is not among them because it is
// doubled, not quoted.
constexpr std::string_view kExecReserved = " \t\n\"'\\><~|&;$*?#()`";

StagedEntry write_entry(const std::string& dir, std::string_view name, const Result<std::string>& text) {
  // A text that could not be built fails here, before the directory is made.
  if (!text) return {StagedEntry::Kind::Failed, text.error().text};
  if (auto made = make_directories(dir); !made) return {StagedEntry::Kind::Failed, made.error().text};
  std::string path = path_join(dir, name);
  if (auto written = write_file(path, *text); !written) return {StagedEntry::Kind::Failed, written.error().text};
  return {StagedEntry::Kind::Written, utf8_lossy(path)};
}

std::optional<std::string> window_binary(const manifest::LaunchManifest& manifest) {
  const auto& args = manifest.daemon_args;
  auto it = std::find(args.begin(), args.end(), "--window-binary");
  // A flag in last place has no value after it and counts as absent.
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

}  // namespace

std::optional<std::string> desktop_applications_dir(const manifest::LaunchManifest& manifest) {
  const manifest::EnvEntry* dir = manifest::env_list_first(manifest.env, "KORVO_UT_APPLICATIONS_DIR");
  // An empty value counts as unset, since joining a file name to it would not name a chosen
  // directory.
  if (!dir || dir->value.empty()) return std::nullopt;
  return dir->value;
}

Result<std::string> desktop_exec_argument(std::string_view argument) {
  if (auto ok = plain_text(argument); !ok) return std::unexpected(std::move(ok.error()));
  // An empty argument needs the quotes to exist as an argument at all.
  bool quote = argument.empty() || argument.find_first_of(kExecReserved) != std::string_view::npos;
  std::string arg;
  if (quote) arg += '"';
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) arg += '\\';
    // "%" starts a field code in Exec, so a literal one is doubled, with or without quotes: 50%
    // becomes 50%%.
    if (c == '%') arg += '%';
    arg += c;
  }
  if (quote) arg += '"';
  // Second layer, which a reader undoes first: the quoting above turns one backslash into two, and
  // this turns those into four. A "$" ends up behind two backslashes.
  return string_escaped(arg);
}

Result<std::string> desktop_string_value(std::string_view value) {
  if (auto ok = plain_text(value); !ok) return std::unexpected(std::move(ok.error()));
  // Readers drop blanks after the "=", so a leading one must be escaped to stay.
  if (value.starts_with(' ')) return "\\s" + string_escaped(value.substr(1));
  return string_escaped(value);
}

Result<std::string> desktop_window_entry_text(std::string_view window_binary) {
  auto exec = desktop_exec_argument(window_binary);
  if (!exec) return exec;
  return fmt::format(
      "[Desktop Entry]\nType=Application\nName=Korvo Window\nExec={}\nTerminal=false\nNoDisplay=true\n"
      "X-Lomiri-Touch=true\nX-Lomiri-Supported-Orientations=portrait\nX-Ubuntu-Supported-Orientations=portrait\n",
      *exec);
}

Result<std::string> desktop_launcher_entry_text(std::string_view launcher_cli, const manifest::LaunchManifest& manifest) {
  auto exec = desktop_exec_argument(launcher_cli);
  if (!exec) return exec;
  // Trailing slashes go first, so /opt/korvo/ gives /opt/korvo/korvo-launcher.png without a
  // doubled slash.
  auto icon = desktop_string_value(fmt::format("{}/korvo-launcher.png", without_trailing_slashes(manifest.remote_root)));
  if (!icon) return icon;
  // Only the program went through the argument quoting; "app launcher-ui" stays outside it, so a
  // reader sees two separate words after the program.
  return fmt::format(
      "[Desktop Entry]\nType=Application\nName=Korvo\nExec={} app launcher-ui\nIcon={}\nTerminal=false\n"
      "X-Lomiri-Touch=true\nX-Lomiri-Supported-Orientations=portrait\nX-Ubuntu-Supported-Orientations=portrait\n"
      "Categories=System;\n",
      *exec, *icon);
}

StagedEntry desktop_stage_window_hint_entry(const manifest::LaunchManifest& manifest) {
  auto dir = desktop_applications_dir(manifest);
  if (!dir) return {};
  auto binary = window_binary(manifest);
  // A daemon without a window binary is no failure; there is just no entry to stage.
  if (!binary) return {};
  return write_entry(*dir, kWindowEntryName, desktop_window_entry_text(*binary));
}

StagedEntry desktop_stage_launcher_drawer_entry(const manifest::LaunchManifest& manifest) {
  auto dir = desktop_applications_dir(manifest);
  // The drawer entry is staged only with a mobile UI binary and without a host package id;
  // otherwise nothing is written and no failure is reported.
  if (!dir || !manifest.mobile_ui_binary || manifest.host_package_id) return {};
  return write_entry(*dir, kLauncherEntryName, desktop_launcher_entry_text(manifest.launcher_cli_binary, manifest));
}

}  // namespace korvo::runner
