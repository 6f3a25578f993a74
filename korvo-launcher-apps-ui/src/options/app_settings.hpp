#pragma once

// The per-app settings page's rules, without Qt: the labels of permissions and app ops, the
// clipboard row every app-op list carries, the order of the permission list, the values the
// graphics sheet shows, and the choices the sheets hand over as the requests they stand for.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/settings.hpp"

namespace korvo::launcher {

// The app op that is always listed, so the user can decide on the clipboard.
inline constexpr std::string_view clipboard_app_op = "android:read_clipboard";

// The text shown for a permission or app-op name: a fixed label for the clipboard op and the
// well-known permissions, else the word after "android:" or after the last ".".
std::string permission_label(std::string_view name);

// The list as stored: with the clipboard op appended (mode Ask, for the package) unless some
// record already names it.
std::vector<protocol::AppOpRecord> ensure_clipboard_permission_row(std::string_view package,
                                                                   std::vector<protocol::AppOpRecord> ops);

// A permission as the list names it: without its "android.permission." prefix.
std::string_view permission_display_name(std::string_view permission_name);

// The positions of the records in the order the list shows them: granted, then denied, then
// undecided, each group by name bytes; stable.
std::vector<std::size_t> permission_list_order(std::span<const protocol::PermissionRecord> records);

// The backend's wire name; "auto" for none. (States, modes and the other values are shown by
// their wire names too: enum_wire_name.)
std::string_view graphics_backend_text(std::optional<protocol::GraphicsBackend> backend);

// The native-code values of the selected app; the defaults without a selection or when the app
// is not installed.
struct AppAbiInfo {
  std::string abi_preference = "auto";
  std::string selected_native_abi;
  std::string native_code_mode = "pure-java";
  bool abi_setting_available = false;
  bool force_x86_64_available = false;
  bool force_arm64_v8a_available = false;
  friend bool operator==(const AppAbiInfo&, const AppAbiInfo&) = default;
};
AppAbiInfo app_abi_info(std::span<const protocol::AppSummary> installed, const std::optional<std::string>& selected);

// The render resolution of the selected app ("inherit", "native", "app") and the global one
// ("native", "app").
struct RenderResolutionTexts {
  std::string_view app = "inherit";
  std::string_view global = "app";
  friend bool operator==(const RenderResolutionTexts&, const RenderResolutionTexts&) = default;
};
RenderResolutionTexts render_resolution_texts(const protocol::LauncherGraphicsPolicySettings& policy,
                                              const std::optional<std::string>& selected);

// The sheets' choice texts, compared exactly. A text that names no choice gives none, and
// nothing is sent for it. Auto stands for clearing the app's own value.
std::optional<protocol::AbiPreference> abi_preference_choice(std::string_view choice);
std::optional<protocol::GraphicsBackend> graphics_backend_choice(std::string_view choice);
// The policy to set, or no policy for inheriting the global one.
struct RenderResolutionChoice {
  std::optional<protocol::RenderResolutionPolicy> policy;
};
std::optional<RenderResolutionChoice> render_resolution_choice(std::string_view choice);

}  // namespace korvo::launcher
