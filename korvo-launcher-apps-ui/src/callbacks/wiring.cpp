#include "ui_callbacks.hpp"

namespace korvo::launcher {

namespace {

std::function<void(std::string_view, std::string_view)>& handler_observer() {
  static std::function<void(std::string_view, std::string_view)> observer;
  return observer;
}

void note_handler(std::string_view callback, std::string_view handler) {
  if (const auto& observer = handler_observer()) observer(callback, handler);
}

// The closure of each capture: a new state reference and a new weak handle (taken here, on the
// UI thread), never the window.
#define KORVO_CLOSURE_state(callback, handler)                                         \
  [state = SharedState(state), weak = WeakWindow(&root)](auto&&... args) {             \
    note_handler(#callback, #handler);                                                 \
    handler(state, weak, std::forward<decltype(args)>(args)...);                       \
  }
#define KORVO_CLOSURE_weak(callback, handler)                              \
  [weak = WeakWindow(&root)](auto&&... args) {                             \
    note_handler(#callback, #handler);                                     \
    handler(weak, std::forward<decltype(args)>(args)...);                  \
  }
#define KORVO_INSTALL(group, callback, handler, capture) \
  if (WiringGroup::group == wired) root.on_##callback(KORVO_CLOSURE_##capture(callback, handler));

void wire_group(WiringGroup wired, LauncherWindow& root, [[maybe_unused]] const SharedState& state) {
  KORVO_UI_WIRING(KORVO_INSTALL)
}

#undef KORVO_INSTALL
#undef KORVO_CLOSURE_weak
#undef KORVO_CLOSURE_state

}  // namespace

void wire_controls_callbacks(LauncherWindow& root, const SharedState& state) {
  wire_group(WiringGroup::controls, root, state);
}
void wire_settings_callbacks(LauncherWindow& root, const SharedState& state) {
  wire_group(WiringGroup::settings, root, state);
}
void wire_switcher_callbacks(LauncherWindow& root, const SharedState& state) {
  wire_group(WiringGroup::switcher, root, state);
}

void wire_ui_callbacks(LauncherWindow& root, const SharedState& state) {
  wire_controls_callbacks(root, state);
  wire_group(WiringGroup::general, root, state);
  wire_settings_callbacks(root, state);
  wire_switcher_callbacks(root, state);
  wire_group(WiringGroup::rest, root, state);
}

void observe_ui_handlers(std::function<void(std::string_view, std::string_view)> observer) {
  handler_observer() = std::move(observer);
}

}  // namespace korvo::launcher
