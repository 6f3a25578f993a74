#pragma once

// The parsed command line of korvo: one variant per command, in the order the grammar lists them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/uuid.hpp"
#include "performance/command.hpp"

namespace korvo::cli {

namespace command {

#define KORVO_CLI_UNIT(Name)                                    \
  struct Name {                                                 \
    friend bool operator==(const Name&, const Name&) = default; \
  }
#define KORVO_CLI_FIELDS(Name, ...)                             \
  struct Name {                                                 \
    __VA_ARGS__                                                 \
    friend bool operator==(const Name&, const Name&) = default; \
  }
#define KORVO_CLI_PACKAGE(Name) KORVO_CLI_FIELDS(Name, std::string package_name;)

KORVO_CLI_UNIT(Status);
KORVO_CLI_UNIT(Health);
KORVO_CLI_UNIT(ListInstalled);
KORVO_CLI_UNIT(ListRunning);
KORVO_CLI_UNIT(Accounts);
KORVO_CLI_FIELDS(ReauthenticateAccount, std::uint64_t account_id = 0;);
KORVO_CLI_FIELDS(Performance, PerformanceCommand command;);
KORVO_CLI_FIELDS(Launch, std::string package_name; std::optional<std::string> activity_name; bool headless = false;
                 std::vector<std::string> display_sinks; std::optional<std::string> self_test_target_class;
                 std::optional<std::string> self_test_target_substring; std::optional<std::string> self_test_type;);
KORVO_CLI_UNIT(DisplayShow);
KORVO_CLI_PACKAGE(DisplayEffective);
KORVO_CLI_FIELDS(DisplaySetDefault, protocol::LauncherDisplayConfig display;);
KORVO_CLI_FIELDS(DisplaySetApp, std::string package_name; protocol::LauncherDisplayConfig display;);
KORVO_CLI_PACKAGE(DisplayClearApp);
KORVO_CLI_PACKAGE(AbiGetApp);
KORVO_CLI_FIELDS(AbiSetApp, std::string package_name; protocol::AbiPreference preference{};);
KORVO_CLI_PACKAGE(AbiClearApp);
KORVO_CLI_UNIT(GraphicsListProfiles);
KORVO_CLI_UNIT(GraphicsShow);
KORVO_CLI_FIELDS(GraphicsSetApp, std::string package_name; protocol::GraphicsPreference preference{};
                 protocol::GraphicsCompatProfile compat_profile;);
KORVO_CLI_PACKAGE(GraphicsClearApp);
KORVO_CLI_FIELDS(GraphicsSetGlobal, protocol::GraphicsPreference preference{};
                 protocol::GraphicsCompatProfile compat_profile;);
KORVO_CLI_FIELDS(GraphicsSetGlobalResolution, protocol::RenderResolutionPolicy policy{};);
// No policy: the app follows the global value again.
KORVO_CLI_FIELDS(GraphicsSetAppResolution, std::string package_name;
                 std::optional<protocol::RenderResolutionPolicy> policy;);
KORVO_CLI_PACKAGE(Stop);
KORVO_CLI_PACKAGE(Uninstall);
KORVO_CLI_PACKAGE(ClearData);
KORVO_CLI_PACKAGE(Permissions);
KORVO_CLI_FIELDS(SetPermission, std::string package_name; std::string permission_name;
                 protocol::PermissionState state{};);
KORVO_CLI_PACKAGE(AppOps);
KORVO_CLI_FIELDS(SetAppOp, std::string package_name; std::string op_name; protocol::AppOpMode mode{};);
KORVO_CLI_FIELDS(Install, std::string apk_path;);
KORVO_CLI_FIELDS(PackageCacheRefresh, std::optional<std::string> package_name;);
KORVO_CLI_FIELDS(Logs, std::optional<std::string> source_filter;);
KORVO_CLI_UNIT(Crashes);
KORVO_CLI_UNIT(Start);
KORVO_CLI_UNIT(Shutdown);
KORVO_CLI_UNIT(IdentityListProfiles);
KORVO_CLI_UNIT(IdentityShow);
// No profile: the platform default.
KORVO_CLI_FIELDS(IdentitySet, std::optional<protocol::DeviceIdentityProfile> profile; bool append_korvo_suffix = false;);
KORVO_CLI_PACKAGE(IdentityGetApp);
KORVO_CLI_FIELDS(IdentitySetApp, std::string package_name; protocol::DeviceIdentityProfile profile;
                 bool append_korvo_suffix = false;);
KORVO_CLI_PACKAGE(IdentityClearApp);
KORVO_CLI_UNIT(ControlsList);
KORVO_CLI_FIELDS(ControlsShow, protocol::Uuid profile_id;);
KORVO_CLI_FIELDS(ControlsCreate, protocol::InputProfileTemplate template_ = {}; std::string name;);
KORVO_CLI_FIELDS(ControlsSave, std::string json_path;);
KORVO_CLI_FIELDS(ControlsImport, std::string json_path;);
KORVO_CLI_FIELDS(ControlsExport, protocol::Uuid profile_id; std::string json_path;);
KORVO_CLI_FIELDS(ControlsValidate, std::string json_path;);
KORVO_CLI_FIELDS(ControlsDelete, protocol::Uuid profile_id;);
KORVO_CLI_UNIT(ControlsAssignments);
KORVO_CLI_FIELDS(ControlsAssign, std::string package_name; protocol::Uuid profile_id;);
KORVO_CLI_PACKAGE(ControlsClear);
KORVO_CLI_PACKAGE(ControlsEdit);
KORVO_CLI_FIELDS(SyntheticGamepadsSet, std::string json_path;);
KORVO_CLI_FIELDS(SyntheticGamepadsButton, std::string json_path;);
KORVO_CLI_FIELDS(SyntheticGamepadsAxes, std::string json_path;);
KORVO_CLI_UNIT(SyntheticGamepadsState);
KORVO_CLI_UNIT(SyntheticGamepadsClearRumble);
KORVO_CLI_PACKAGE(AppLaunch);
KORVO_CLI_FIELDS(AppEntry, bool headless = false;);
KORVO_CLI_UNIT(AppLauncherUi);
KORVO_CLI_UNIT(StoresList);
KORVO_CLI_FIELDS(StoresInstall, std::string store_id;);
KORVO_CLI_UNIT(ExtensionsList);
KORVO_CLI_FIELDS(ExtensionsInstall, std::string bundle_path; bool live_enabled = true; bool wait = true;
                 bool allow_unsigned = false;);
KORVO_CLI_FIELDS(ExtensionsSetLive, std::string extension_id; bool enabled = false;);
KORVO_CLI_FIELDS(ExtensionsUninstall, std::string extension_id;);

#undef KORVO_CLI_PACKAGE
#undef KORVO_CLI_FIELDS
#undef KORVO_CLI_UNIT

}  // namespace command

using CliCommand = std::variant<
    command::Status, command::Health, command::ListInstalled, command::ListRunning, command::Accounts,
    command::ReauthenticateAccount, command::Performance, command::Launch, command::DisplayShow,
    command::DisplayEffective, command::DisplaySetDefault, command::DisplaySetApp, command::DisplayClearApp,
    command::AbiGetApp, command::AbiSetApp, command::AbiClearApp, command::GraphicsListProfiles,
    command::GraphicsShow, command::GraphicsSetApp, command::GraphicsClearApp, command::GraphicsSetGlobal,
    command::GraphicsSetGlobalResolution, command::GraphicsSetAppResolution, command::Stop, command::Uninstall,
    command::ClearData, command::Permissions, command::SetPermission, command::AppOps, command::SetAppOp,
    command::Install, command::PackageCacheRefresh, command::Logs, command::Crashes, command::Start,
    command::Shutdown, command::IdentityListProfiles, command::IdentityShow, command::IdentitySet,
    command::IdentityGetApp, command::IdentitySetApp, command::IdentityClearApp, command::ControlsList,
    command::ControlsShow, command::ControlsCreate, command::ControlsSave, command::ControlsImport,
    command::ControlsExport, command::ControlsValidate, command::ControlsDelete, command::ControlsAssignments,
    command::ControlsAssign, command::ControlsClear, command::ControlsEdit, command::SyntheticGamepadsSet,
    command::SyntheticGamepadsButton, command::SyntheticGamepadsAxes, command::SyntheticGamepadsState,
    command::SyntheticGamepadsClearRumble, command::AppLaunch, command::AppEntry, command::AppLauncherUi,
    command::StoresList, command::StoresInstall, command::ExtensionsList, command::ExtensionsInstall,
    command::ExtensionsSetLive, command::ExtensionsUninstall>;

}  // namespace korvo::cli
