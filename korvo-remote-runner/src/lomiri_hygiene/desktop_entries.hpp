#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// The applications directory of a Lomiri shell: the first KORVO_UT_APPLICATIONS_DIR of the
// session environment, when it is not empty (later entries are not looked at).
std::optional<std::string> desktop_applications_dir(const manifest::LaunchManifest& manifest);

inline constexpr std::string_view kWindowEntryName = "korvo-window.desktop";
inline constexpr std::string_view kLauncherEntryName = "korvo-launcher.desktop";

// What staging an entry came to: the path written, nothing to write, or the error.
struct StagedEntry {
  enum class Kind { Written, NotNeeded, Failed } kind = Kind::NotNeeded;
  std::string text;  // the path written, or the error
};

// One argument of an Exec line: quoted when it holds a character the format reserves (or is
// empty), "%" doubled, then escaped as every string value is. Control characters and bytes
// that are not UTF-8 are refused, so a value can neither add keys nor change meaning.
Result<std::string> desktop_exec_argument(std::string_view argument);
// A string value (Icon): backslashes doubled, a leading blank written "\s"; the same refusals.
Result<std::string> desktop_string_value(std::string_view value);

Result<std::string> desktop_window_entry_text(std::string_view window_binary);
Result<std::string> desktop_launcher_entry_text(std::string_view launcher_cli, const manifest::LaunchManifest& manifest);

// korvo-window.desktop, the hidden entry the window program's hint names; needs the
// applications directory and a "--window-binary" in the daemon arguments.
StagedEntry desktop_stage_window_hint_entry(const manifest::LaunchManifest& manifest);
// korvo-launcher.desktop, the drawer entry of a mobile bundle the host shell did not install.
StagedEntry desktop_stage_launcher_drawer_entry(const manifest::LaunchManifest& manifest);

}  // namespace korvo::runner
