#include "gamescope.hpp"

#include <QGuiApplication>
#include <QQuickWindow>

#include "options.hpp"

namespace korvo::launcher {

void gamescope_set_visible(QQuickWindow& window, LauncherVisibility visibility) {
  window.hide();
  if (visibility != LauncherVisibility::Show) return;
  // Both assignments every time: the compositor acts on the change, not on the state.
  window.setWindowStates(window.windowStates() & ~Qt::WindowFullScreen);
  window.setWindowStates(window.windowStates() | Qt::WindowFullScreen);
  // setVisible keeps the states; show() would reset them to the platform's default.
  window.setVisible(true);
}

void ui_apply_gamescope_visibility(const WeakWindow& weak, LauncherVisibility visibility) {
  LauncherWindow* root = weak.upgrade();
  if (root == nullptr) return;
  QQuickWindow* window = launcher_window_window(*root);
  if (gamescope_test()) {
    gamescope_set_visible(*window, visibility);
    return;
  }
  const bool minimise = visibility == LauncherVisibility::Hide;
  window->setWindowStates(minimise ? window->windowStates() | Qt::WindowMinimized
                                   : window->windowStates() & ~Qt::WindowMinimized);
  if (!minimise) window->alert(0);
}

}  // namespace korvo::launcher
