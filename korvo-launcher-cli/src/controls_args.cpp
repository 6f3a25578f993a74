#include <fmt/format.h>

#include "grammar.hpp"
#include "grammar_readers.hpp"
#include "setting_args.hpp"

namespace korvo::cli {
namespace {

using protocol::InputProfileTemplate;

constexpr std::array<std::pair<std::string_view, InputProfileTemplate>, 5> template_words{{
    {"blank", InputProfileTemplate::Blank},
    {"native-gamepad", InputProfileTemplate::NativeGamepad},
    {"keyboard-mouse", InputProfileTemplate::KeyboardMouse},
    {"touch-dual-stick", InputProfileTemplate::TouchDualStick},
    {"touch-single-stick", InputProfileTemplate::TouchSingleStick},
}};

Parsed<protocol::Uuid> require_profile_id(ArgCursor& args) {
  auto text = args.require_value("profile_id");
  if (!text) return std::unexpected(std::move(text.error()));
  return parse_input_profile_id(*text);
}

template <auto Member>
auto profile_id_value() {
  return [](ArgCursor& args, auto& command) -> Parsed<void> {
    auto id = require_profile_id(args);
    if (!id) return std::unexpected(std::move(id.error()));
    command.*Member = *id;
    return {};
  };
}

}  // namespace

Parsed<protocol::Uuid> parse_input_profile_id(std::string_view text) {
  auto id = protocol::Uuid::parse(text);
  if (!id) return parse_error(fmt::format("invalid input profile id `{}`: {}", text, id.error().message));
  return *id;
}

Parsed<CliCommand> parse_controls_args(ArgCursor& args) {
  using namespace command;
  auto word = args.next();
  if (!word) {
    return parse_error(
        "missing controls subcommand (list | show | create | save | import | export | validate | delete | "
        "assignments | assign | clear | edit)");
  }
  const std::string& w = *word;
  if (w == "list") return read_command<ControlsList>(args);
  if (w == "show") return read_command<ControlsShow>(args, profile_id_value<&ControlsShow::profile_id>());
  if (w == "create") {
    auto template_word = args.require_value("template");
    if (!template_word) return std::unexpected(std::move(template_word.error()));
    auto chosen = match_word(template_words, *template_word);
    if (!chosen) {
      return parse_error(fmt::format(
          "unknown input template `{}` (expected blank, native-gamepad, keyboard-mouse, touch-dual-stick, or "
          "touch-single-stick)",
          *template_word));
    }
    auto command = read_command<ControlsCreate>(args, text_value<&ControlsCreate::name>("name"));
    if (command) std::get<ControlsCreate>(*command).template_ = *chosen;
    return command;
  }
  if (w == "save") return read_command<ControlsSave>(args, text_value<&ControlsSave::json_path>("json_path"));
  if (w == "import") return read_command<ControlsImport>(args, text_value<&ControlsImport::json_path>("json_path"));
  if (w == "export") {
    return read_command<ControlsExport>(args, profile_id_value<&ControlsExport::profile_id>(),
                                        text_value<&ControlsExport::json_path>("json_path"));
  }
  if (w == "validate") {
    return read_command<ControlsValidate>(args, text_value<&ControlsValidate::json_path>("json_path"));
  }
  if (w == "delete") return read_command<ControlsDelete>(args, profile_id_value<&ControlsDelete::profile_id>());
  if (w == "assignments") return read_command<ControlsAssignments>(args);
  if (w == "assign") {
    return read_command<ControlsAssign>(args, text_value<&ControlsAssign::package_name>("package_name"),
                                        profile_id_value<&ControlsAssign::profile_id>());
  }
  if (w == "clear") return read_command<ControlsClear>(args, text_value<&ControlsClear::package_name>("package_name"));
  if (w == "edit") return read_command<ControlsEdit>(args, text_value<&ControlsEdit::package_name>("package_name"));
  return parse_error(fmt::format("unknown controls subcommand: {}", w));
}

Parsed<CliCommand> parse_synthetic_gamepads_args(ArgCursor& args) {
  using namespace command;
  auto word = args.next();
  if (!word) return parse_error("missing synthetic-gamepads subcommand (set | button | axes | state | clear-rumble)");
  const std::string& w = *word;
  if (w == "set") {
    return read_command<SyntheticGamepadsSet>(args, text_value<&SyntheticGamepadsSet::json_path>("json_path"));
  }
  if (w == "button") {
    return read_command<SyntheticGamepadsButton>(args, text_value<&SyntheticGamepadsButton::json_path>("json_path"));
  }
  if (w == "axes") {
    return read_command<SyntheticGamepadsAxes>(args, text_value<&SyntheticGamepadsAxes::json_path>("json_path"));
  }
  if (w == "state") return read_command<SyntheticGamepadsState>(args);
  if (w == "clear-rumble") return read_command<SyntheticGamepadsClearRumble>(args);
  return parse_error(fmt::format("unknown synthetic-gamepads subcommand: {}", w));
}

}  // namespace korvo::cli
