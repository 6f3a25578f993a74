/*
 * Builds the launcher window inside the test process and checks its starting state, its scaled
 * label text, the work it holds back until a first frame, and how it is raised and hidden. Each
 * test calls ensure_offscreen_app before launcher_window_new, stops if the result holds an error,
 * and then reaches the QQuickWindow through the root it owns. The raise test also changes the
 * process environment, which the other tests in the process share.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>

#include "gamescope.hpp"
#include "korvo/testing/case_time.hpp"
#include "launcher_quick_window.hpp"
#include "launcher_window.hpp"
#include "test_app.hpp"

namespace korvo::launcher {
namespace {

TEST(LauncherWindow, StartsHiddenWithItsFontsAndOneWindow) {
  ensure_offscreen_app();
  auto root = launcher_window_new();
  ASSERT_TRUE(root) << root.error().text;
  QQuickWindow* window = launcher_window_window(**root);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->title(), "Korvo Launcher");
  EXPECT_EQ(window->color(), QColor("#14161b"));
  EXPECT_EQ(*launcher_window_adapter_get_or_create(**root), window);
  const auto items = window->contentItem()->childItems();
  ASSERT_FALSE(items.isEmpty());
  // hasFocus rather than hasActiveFocus: active focus needs an active window, and this one has not
  // been shown.
  EXPECT_TRUE(items.first()->hasFocus());
  // The preferred size, which follows the presentation until the window is first shown.
  EXPECT_EQ(window->width(), 1280);
  EXPECT_EQ(window->height(), 860);
  (*root)->set_desktop_mode(false);
  EXPECT_EQ(window->height(), 800);

  // The carried faces answer to "Korvo Manrope" at both weights, whatever the system has.
  EXPECT_EQ(QFontDatabase::styles("Korvo Manrope"), QStringList({"Bold", "ExtraBold"}));
  for (const auto& [weight, style] : {std::pair{700, "Bold"}, std::pair{800, "ExtraBold"}}) {
    QFont font("Korvo Manrope");
    font.setWeight(QFont::Weight(weight));
    // QFont gives back what was asked for, QFontInfo the face that was matched, so a fallback to
    // another family or weight shows here.
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), "Korvo Manrope");
    EXPECT_EQ(info.styleName(), style);
  }
  EXPECT_EQ(QGuiApplication::font().family(), "Korvo Manrope");
  EXPECT_EQ(QGuiApplication::font().weight(), QFont::Bold);
}

TEST(LauncherWindow, SectionLabelFollowsTheUiScale) {
  ensure_offscreen_app();
  auto root = launcher_window_new();
  ASSERT_TRUE(root) << root.error().text;
  // Import paths and registered singletons belong to an engine, so the component below is built on
  // the window's own.
  QQmlEngine* engine = qmlEngine(launcher_window_window(**root));
  ASSERT_NE(engine, nullptr);
  QQmlComponent component(engine);
  component.setData(R"(
      import QtQuick
      import Korvo.Launcher
      Item {
          property real ui_scale: 1
          Binding { target: Theme; property: "ui_scale"; value: ui_scale }
          readonly property real rail_width_desktop: Theme.rail_width_desktop
          property alias label: label
          SectionLabel { id: label; text: "DATA" }
      })",
                    QUrl());
  std::unique_ptr<QObject> item(component.create());
  ASSERT_TRUE(item) << component.errorString().toStdString();
  QObject* label = item->property("label").value<QObject*>();
  // The property hands out a copy of the font, so it is read anew on each call; a stored one would
  // miss the change of ui_scale below.
  const auto font = [&] { return label->property("font").value<QFont>(); };
  // On the screen: the font's whole size and its spacing times the scale the text is drawn at.
  const auto drawn = [&](double value) { return value * label->property("text_scale").toDouble(); };
  EXPECT_EQ(font().family(), "JetBrains Mono");
  EXPECT_EQ(font().weight(), QFont::ExtraBold);
  // QFont keeps spacing in steps of 1/64 px, so 1.8 is not held exactly: 1.8 × 64 = 115.2, and
  // 115/64 is about 1.797.
  EXPECT_NEAR(drawn(font().letterSpacing()), 1.8, 1.0 / 64);
  // pixelSize() is a whole number, so the half pixel can come only from text_scale.
  EXPECT_DOUBLE_EQ(drawn(font().pixelSize()), 10.5);
  // At twice the scale the text doubles from 10.5 to 21 and the rail reaches 576, while the letter
  // spacing stays at 1.8 on screen.
  item->setProperty("ui_scale", 2.0);
  EXPECT_DOUBLE_EQ(drawn(font().pixelSize()), 21);
  EXPECT_NEAR(drawn(font().letterSpacing()), 1.8, 1.0 / 64);
  EXPECT_DOUBLE_EQ(item->property("rail_width_desktop").toDouble(), 576);
}

// What waits for the first frame (the daemon's first list of apps, with the tiles it makes) runs
// as soon as the shown window has put that frame on screen, and at once for a window not shown
// or past its first frame.
TEST(LauncherWindow, WhatWaitsForTheFirstFrameRunsOnceTheShownWindowHasPutItOnScreen) {
  ensure_offscreen_app();
  auto root = launcher_window_new();
  ASSERT_TRUE(root) << root.error().text;
  int ran = 0;
  launcher_window_after_first_frame(**root, [&] { ++ran; });
  EXPECT_EQ(ran, 1);
  auto* window = qobject_cast<LauncherQuickWindow*>(launcher_window_window(**root));
  ASSERT_NE(window, nullptr);
  window->show();
  launcher_window_after_first_frame(**root, [&] { ++ran; });
  // Ten instead of one tells the two callbacks apart: from 1, both give 12, the first alone 2,
  // this one alone 11.
  launcher_window_after_first_frame(**root, [&] { ran += 10; });
  EXPECT_EQ(ran, 1);
  const auto bound = korvo::testing::wait_end(std::chrono::seconds(20));
  // Nothing else runs the event loop here, so the test must pump it for the frame to come; the
  // time bound turns a missing frame into a failure instead of a hang.
  while (!window->first_frame_shown() && std::chrono::steady_clock::now() < bound)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(window->first_frame_shown());
  // No events are handled after the loop ends, so both callbacks must have run by the time
  // first_frame_shown() is seen true.
  EXPECT_EQ(ran, 12);
  launcher_window_after_first_frame(**root, [&] { ++ran; });
  EXPECT_EQ(ran, 13);
}

TEST(GamescopeVisibility, ARaiseAlwaysHidesAndShowsFullScreen) {
  ensure_offscreen_app();
  auto root = launcher_window_new();
  ASSERT_TRUE(root) << root.error().text;
  QQuickWindow* window = launcher_window_window(**root);
  window->show();
  gamescope_set_visible(*window, LauncherVisibility::Show);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowStates() & Qt::WindowFullScreen);
  // This raise starts from a window already visible and full screen, and must end in the same
  // state.
  gamescope_set_visible(*window, LauncherVisibility::Show);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowStates() & Qt::WindowFullScreen);
  gamescope_set_visible(*window, LauncherVisibility::Hide);
  EXPECT_FALSE(window->isVisible());
}

TEST(GamescopeVisibility, TheRaiseFollowsTheDesktopOfTheMoment) {
  ensure_offscreen_app();
  auto root = launcher_window_new();
  ASSERT_TRUE(root) << root.error().text;
  QQuickWindow* window = launcher_window_window(**root);
  const WeakWindow weak(root->get());
  window->show();
  window->setWindowStates(Qt::WindowMinimized);

  // The variable is changed between calls on the same window, so a value remembered from the first
  // raise would fail the second.
  unsetenv("XDG_CURRENT_DESKTOP");
  ui_apply_gamescope_visibility(weak, LauncherVisibility::Show);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->windowStates() & (Qt::WindowMinimized | Qt::WindowFullScreen));

  setenv("XDG_CURRENT_DESKTOP", "gamescope", 1);
  ui_apply_gamescope_visibility(weak, LauncherVisibility::Show);
  EXPECT_TRUE(window->windowStates() & Qt::WindowFullScreen);
  // The environment outlives the test; left set, it would reach whichever test runs next.
  unsetenv("XDG_CURRENT_DESKTOP");

  // Destroys the window, so the raw pointer dangles from here on and only the weak handle may be
  // used. The last call passes by returning without a crash.
  root->reset();
  ui_apply_gamescope_visibility(weak, LauncherVisibility::Show);  // the window is gone: nothing
}

}  // namespace
}  // namespace korvo::launcher
