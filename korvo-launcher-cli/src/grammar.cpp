#include "grammar.hpp"

#include <fmt/format.h>

#include "grammar_readers.hpp"
#include "identity_args.hpp"
#include "korvo/support/decimal.hpp"
#include "korvo/support/utf8.hpp"
#include "setting_args.hpp"

namespace korvo::cli {
namespace {

using namespace command;

// A word read by one of the setting parsers, whose short reason is wrapped with the value:
// "invalid {label} `{value}`: {reason}".
template <auto Member, class Parser>
auto word_value(std::string_view name, std::string_view label, Parser parser) {
  return [=](ArgCursor& args, auto& command) -> Parsed<void> {
    auto text = args.require_value(name);
    if (!text) return std::unexpected(std::move(text.error()));
    auto value = parser(*text);
    if (!value) return parse_error(fmt::format("invalid {} `{}`: {}", label, *text, value.error()));
    command.*Member = *value;
    return {};
  };
}

template <auto Member>
auto display_value() {
  return [](ArgCursor& args, auto& command) -> Parsed<void> {
    auto display = parse_display_size_args(args);
    if (!display) return std::unexpected(std::move(display.error()));
    command.*Member = *display;
    return {};
  };
}

template <class Command>
auto package_value() {
  return text_value<&Command::package_name>("package_name");
}

// A command whose only value is a package name.
template <class Command>
Parsed<CliCommand> package_command(ArgCursor& args) {
  return read_command<Command>(args, package_value<Command>());
}

Parsed<CliCommand> parse_reauthenticate(ArgCursor& args) {
  auto text = args.require_value("account_id");
  if (!text) return std::unexpected(std::move(text.error()));
  auto id = parse_unsigned_decimal<std::uint64_t>(*text);
  if (!id) return parse_error(fmt::format("invalid account_id `{}`: {}", *text, id.error()));
  if (*id == 0) return parse_error("account_id must be greater than zero");
  if (auto end = args.expect_end(); !end) return std::unexpected(std::move(end.error()));
  return CliCommand(ReauthenticateAccount{*id});
}

Parsed<void> append_sink(std::vector<std::string>& sinks, std::string_view piece) {
  std::string_view name = trim_unicode_whitespace(piece);
  if (name.empty()) return parse_error("display sink name must not be empty");
  sinks.emplace_back(name);
  return {};
}

Parsed<CliCommand> parse_launch(ArgCursor& args) {
  auto package = args.require_value("package_name");
  if (!package) return std::unexpected(std::move(package.error()));
  Launch launch;
  launch.package_name = std::move(*package);
  auto option_value = [&](std::string_view name, std::optional<std::string>& field) -> Parsed<void> {
    auto value = args.require_value(name);
    if (!value) return std::unexpected(std::move(value.error()));
    field = std::move(*value);
    return {};
  };
  while (auto arg = args.next()) {
    Parsed<void> st;
    if (*arg == "--headless") {
      launch.headless = true;
    } else if (*arg == "--display-sinks") {
      auto value = args.require_value("display_sinks");
      if (!value) return std::unexpected(std::move(value.error()));
      std::string_view rest = *value;
      while (st) {
        std::size_t comma = rest.find(',');
        st = append_sink(launch.display_sinks, rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    } else if (*arg == "--display-sink") {
      auto value = args.require_value("display_sink");
      if (!value) return std::unexpected(std::move(value.error()));
      st = append_sink(launch.display_sinks, *value);
    } else if (*arg == "--self-test-type") {
      st = option_value("self_test_type", launch.self_test_type);
    } else if (*arg == "--self-test-target-substring") {
      st = option_value("self_test_target_substring", launch.self_test_target_substring);
    } else if (*arg == "--self-test-target-class") {
      st = option_value("self_test_target_class", launch.self_test_target_class);
    } else if (!launch.activity_name) {
      launch.activity_name = std::move(*arg);
    } else {
      return parse_error(fmt::format("unexpected argument: {}", *arg));
    }
    if (!st) return std::unexpected(std::move(st.error()));
  }
  return CliCommand(std::move(launch));
}

template <class Command>
Parsed<CliCommand> graphics_setting(ArgCursor& args, Command command) {
  auto graphics = parse_graphics_args(args);
  if (!graphics) return std::unexpected(std::move(graphics.error()));
  command.preference = graphics->preference;
  command.compat_profile = std::move(graphics->compat_profile);
  return CliCommand(std::move(command));
}

Parsed<CliCommand> parse_graphics(ArgCursor& args) {
  auto word = args.next();
  if (!word) {
    return parse_error(
        "missing graphics subcommand (list-profiles | show | set-app | clear-app | set-global | "
        "set-global-resolution | set-app-resolution)");
  }
  const std::string& w = *word;
  if (w == "list-profiles") return read_command<GraphicsListProfiles>(args);
  if (w == "show") return read_command<GraphicsShow>(args);
  if (w == "set-app") {
    auto package = args.require_value("package_name");
    if (!package) return std::unexpected(std::move(package.error()));
    return graphics_setting(args, GraphicsSetApp{.package_name = std::move(*package)});
  }
  if (w == "clear-app") return package_command<GraphicsClearApp>(args);
  if (w == "set-global") return graphics_setting(args, GraphicsSetGlobal{});
  if (w == "set-global-resolution") {
    return read_command<GraphicsSetGlobalResolution>(
        args, [](ArgCursor& a, GraphicsSetGlobalResolution& c) -> Parsed<void> {
          auto text = a.require_value("policy");
          if (!text) return std::unexpected(std::move(text.error()));
          auto policy = render_resolution_choice_parse_cli(*text);
          if (!policy) return std::unexpected(std::move(policy.error()));
          c.policy = *policy;
          return {};
        });
  }
  if (w == "set-app-resolution") {
    return read_command<GraphicsSetAppResolution>(
        args, package_value<GraphicsSetAppResolution>(),
        [](ArgCursor& a, GraphicsSetAppResolution& c) -> Parsed<void> {
          auto text = a.require_value("policy");
          if (!text) return std::unexpected(std::move(text.error()));
          if (*text == "inherit") return {};
          auto policy = render_resolution_choice_parse_cli(*text);
          if (!policy) return std::unexpected(std::move(policy.error()));
          c.policy = *policy;
          return {};
        });
  }
  return parse_error(fmt::format("unknown graphics subcommand: {}", w));
}

Parsed<CliCommand> parse_identity_set(ArgCursor& args) {
  auto identity = parse_identity_args(args);
  if (!identity) return std::unexpected(std::move(identity.error()));
  return CliCommand(IdentitySet{std::move(identity->profile), identity->append_korvo_suffix});
}

Parsed<CliCommand> parse_identity_set_app(ArgCursor& args) {
  auto package = args.require_value("package_name");
  if (!package) return std::unexpected(std::move(package.error()));
  auto identity = parse_identity_args(args);
  if (!identity) return std::unexpected(std::move(identity.error()));
  if (!identity->profile) {
    return parse_error(
        "per-app identity requires an explicit profile (use identity-clear-app to remove                  the "
        "override)");
  }
  return CliCommand(IdentitySetApp{std::move(*package), std::move(*identity->profile), identity->append_korvo_suffix});
}

Parsed<CliCommand> parse_package_cache(ArgCursor& args) {
  auto word = args.next();
  if (!word || *word != "refresh") return parse_error("usage: korvo package-cache refresh [package_name]");
  PackageCacheRefresh refresh{args.next()};
  if (auto end = args.expect_end(); !end) return std::unexpected(std::move(end.error()));
  return CliCommand(std::move(refresh));
}

Parsed<CliCommand> parse_app(ArgCursor& args) {
  auto word = args.next();
  if (!word) return parse_error("missing app subcommand (entry | launch | launcher-ui)");
  if (*word == "launch") return package_command<AppLaunch>(args);
  if (*word == "launcher-ui") return read_command<AppLauncherUi>(args);
  if (*word == "entry") {
    AppEntry entry;
    while (auto arg = args.next()) {
      if (*arg != "--headless") return parse_error(fmt::format("app entry: unexpected argument: {}", *arg));
      entry.headless = true;
    }
    return CliCommand(entry);
  }
  return parse_error(fmt::format("unknown app subcommand: {}", *word));
}

Parsed<CliCommand> parse_stores(ArgCursor& args) {
  auto word = args.next();
  if (!word) return parse_error("missing stores subcommand (list | install)");
  if (*word == "list") return read_command<StoresList>(args);
  if (*word == "install") return read_command<StoresInstall>(args, text_value<&StoresInstall::store_id>("store_id"));
  return parse_error(fmt::format("unknown stores subcommand: {}", *word));
}

Parsed<CliCommand> parse_extensions(ArgCursor& args) {
  auto word = args.next();
  if (!word) return parse_error("missing extensions subcommand (list | install | set-live | uninstall)");
  const std::string& w = *word;
  if (w == "list") return read_command<ExtensionsList>(args);
  if (w == "install") {
    auto bundle = args.require_value("bundle_path");
    if (!bundle) return std::unexpected(std::move(bundle.error()));
    ExtensionsInstall install{.bundle_path = std::move(*bundle)};
    while (auto arg = args.next()) {
      if (*arg == "--live") install.live_enabled = true;
      else if (*arg == "--no-live") install.live_enabled = false;
      else if (*arg == "--wait") install.wait = true;
      else if (*arg == "--no-wait") install.wait = false;
      else if (*arg == "--allow-unsigned") install.allow_unsigned = true;
      else return parse_error(fmt::format("extensions install: unexpected argument: {}", *arg));
    }
    return CliCommand(std::move(install));
  }
  if (w == "set-live") {
    return read_command<ExtensionsSetLive>(args, text_value<&ExtensionsSetLive::extension_id>("extension_id"),
                                           [](ArgCursor& a, ExtensionsSetLive& c) -> Parsed<void> {
                                             auto live = parse_live_mode_arg(a);
                                             if (!live) return std::unexpected(std::move(live.error()));
                                             c.enabled = *live;
                                             return {};
                                           });
  }
  if (w == "uninstall") {
    return read_command<ExtensionsUninstall>(args, text_value<&ExtensionsUninstall::extension_id>("extension_id"));
  }
  return parse_error(fmt::format("unknown extensions subcommand: {}", w));
}

Parsed<CliCommand> parse_performance(ArgCursor& args) {
  auto performance = parse_performance_args(args);
  if (!performance) return std::unexpected(std::move(performance.error()));
  return CliCommand(Performance{std::move(*performance)});
}

using CommandParser = Parsed<CliCommand> (*)(ArgCursor&);

struct CommandWord {
  std::string_view word;
  CommandParser parse;
};

constexpr CommandWord command_words[] = {
    {"status", [](ArgCursor& a) { return read_command<Status>(a); }},
    {"health", [](ArgCursor& a) { return read_command<Health>(a); }},
    {"list-installed", [](ArgCursor& a) { return read_command<ListInstalled>(a); }},
    {"list-running", [](ArgCursor& a) { return read_command<ListRunning>(a); }},
    {"accounts", [](ArgCursor& a) { return read_command<Accounts>(a); }},
    {"reauthenticate-account", parse_reauthenticate},
    {"performance", parse_performance},
    {"launch", parse_launch},
    {"display-show", [](ArgCursor& a) { return read_command<DisplayShow>(a); }},
    {"display-effective", package_command<DisplayEffective>},
    {"display-set-default",
     [](ArgCursor& a) {
       // The display reader makes the end check itself, before its zero checks.
       auto display = parse_display_size_args(a);
       if (!display) return Parsed<CliCommand>(std::unexpected(std::move(display.error())));
       return Parsed<CliCommand>(DisplaySetDefault{*display});
     }},
    {"display-set-app",
     [](ArgCursor& a) {
       auto package = a.require_value("package_name");
       if (!package) return Parsed<CliCommand>(std::unexpected(std::move(package.error())));
       auto display = parse_display_size_args(a);
       if (!display) return Parsed<CliCommand>(std::unexpected(std::move(display.error())));
       return Parsed<CliCommand>(DisplaySetApp{std::move(*package), *display});
     }},
    {"display-clear-app", package_command<DisplayClearApp>},
    {"abi-get-app", package_command<AbiGetApp>},
    {"abi-set-app",
     [](ArgCursor& a) {
       return read_command<AbiSetApp>(
           a, package_value<AbiSetApp>(),
           word_value<&AbiSetApp::preference>("preference", "ABI preference", parse_abi_preference));
     }},
    {"abi-clear-app", package_command<AbiClearApp>},
    {"graphics", parse_graphics},
    {"stop", package_command<Stop>},
    {"uninstall", package_command<Uninstall>},
    {"clear-data", package_command<ClearData>},
    {"permissions", package_command<Permissions>},
    {"set-permission",
     [](ArgCursor& a) {
       return read_command<SetPermission>(
           a, package_value<SetPermission>(), text_value<&SetPermission::permission_name>("permission_name"),
           word_value<&SetPermission::state>("state", "permission state", parse_permission_state));
     }},
    {"app-ops", package_command<AppOps>},
    {"set-app-op",
     [](ArgCursor& a) {
       return read_command<SetAppOp>(a, package_value<SetAppOp>(), text_value<&SetAppOp::op_name>("op_name"),
                                     word_value<&SetAppOp::mode>("mode", "app op mode", parse_app_op_mode));
     }},
    {"install", [](ArgCursor& a) { return read_command<Install>(a, text_value<&Install::apk_path>("apk_path")); }},
    {"package-cache", parse_package_cache},
    {"logs",
     [](ArgCursor& a) {
       Logs logs{a.next()};
       if (auto end = a.expect_end(); !end) return Parsed<CliCommand>(std::unexpected(std::move(end.error())));
       return Parsed<CliCommand>(std::move(logs));
     }},
    {"crashes", [](ArgCursor& a) { return read_command<Crashes>(a); }},
    {"start", [](ArgCursor& a) { return read_command<Start>(a); }},
    {"shutdown", [](ArgCursor& a) { return read_command<Shutdown>(a); }},
    {"identity-list-profiles", [](ArgCursor& a) { return read_command<IdentityListProfiles>(a); }},
    {"identity-show", [](ArgCursor& a) { return read_command<IdentityShow>(a); }},
    {"identity-set", parse_identity_set},
    {"identity-get-app", package_command<IdentityGetApp>},
    {"identity-set-app", parse_identity_set_app},
    {"identity-clear-app", package_command<IdentityClearApp>},
    {"controls", parse_controls_args},
    {"synthetic-gamepads", parse_synthetic_gamepads_args},
    {"app", parse_app},
    {"stores", parse_stores},
    {"extensions", parse_extensions},
};

}  // namespace

Parsed<CliCommand> parse_command_line(ArgCursor& args) {
  auto word = args.next();
  if (!word) return CliCommand(Status{});
  for (const CommandWord& entry : command_words) {
    if (entry.word == *word) return entry.parse(args);
  }
  return parse_error(fmt::format("unknown command: {}", *word));
}

}  // namespace korvo::cli
