// The device identity page's two hosts in the shown root window (offscreen): what each binds and
// where each sends the page's actions, and the global host made anew each time it opens.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <string>
#include <vector>

#include "launcher_window.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"

namespace korvo::launcher {
namespace {

using testing::one_turn;
using testing::spin_until;

struct IdentityHosts : ::testing::Test {
  TestRoot root;
  QQuickWindow* window = launcher_window_window(*root.window);
  std::vector<std::string> calls;

  void SetUp() override {
    root->on_set_global_device_identity([this](const QString& id) { calls.push_back("global " + id.toStdString()); });
    root->on_set_global_device_name_suffix([this](bool on) { calls.push_back(on ? "global suffix on" : "global suffix off"); });
    root->on_apply_global_custom_identity([this](const QString& model, const QString& manufacturer, const QString& brand,
                                                 const QString& device) {
      calls.push_back(("global custom [" + QStringList{model, manufacturer, brand, device}.join("|") + "]").toStdString());
    });
    root->on_set_app_device_identity([this](const QString& package, const QString& id) {
      calls.push_back((package + " " + id).toStdString());
    });
    // Tall enough for the whole page with its form, so nothing clicked is scrolled away.
    window->resize(1280, 1500);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  void TearDown() override { window->hide(); }
  void settle() {
    one_turn();
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
  }
  // By name among the items drawn inside (a repeater's rows are not its parent's QObject children).
  static QQuickItem* search(QQuickItem* in, const QString& name) {
    for (QQuickItem* child : in->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = search(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* find(QObject* in, const char* name) const {
    auto* item = qobject_cast<QQuickItem*>(in);
    QQuickItem* found = search(item != nullptr ? item : window->contentItem(), QString::fromLatin1(name));
    if (found == nullptr) ADD_FAILURE() << "no item " << name;
    return found;
  }
  QQuickItem* global_host() const {
    return find(window, "GlobalDeviceIdentityHost")->property("item").value<QQuickItem*>();
  }
  void click(QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    one_turn();
  }
};

TEST_F(IdentityHosts, TheGlobalColumnShowsTheGlobalValuesAndSendsWithoutAPackage) {
  EXPECT_EQ(global_host(), nullptr);
  root->set_global_identity_profile(QStringLiteral("custom"));
  root->set_global_identity_model(QStringLiteral("Racer Phone"));
  root->set_global_identity_append_suffix(true);
  root->set_identity_state_flag(true);
  root->set_app_identity_profile(QStringLiteral("pixel9"));  // the other page's, not shown here
  root->set_identity_open(true);
  settle();
  QQuickItem* host = global_host();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->width(), 420);
  EXPECT_EQ(host->height(), window->height() - find(window, "hint_bar")->height());
  QQuickItem* page = find(host, "DeviceIdentityPage");
  EXPECT_EQ(page->x(), 16);
  EXPECT_EQ(page->property("content_width").toReal(), 420 - 32);
  EXPECT_EQ(find(find(page, "row_platform-default"), "title")->property("text").toString(), "Platform default");
  EXPECT_TRUE(find(page, "row_custom")->property("selected").toBool());
  EXPECT_TRUE(find(page, "row_host")->isEnabled());
  EXPECT_NE(find(page, "IdentityPresetCheck")->property("item").value<QQuickItem*>(), nullptr);

  click(find(page, "row_pixel6"));
  click(find(page, "suffix"));
  click(find(find(page, "CustomDeviceProfileForm")->property("item").value<QQuickItem*>(), "apply"));
  EXPECT_EQ(calls, (std::vector<std::string>{"global pixel6", "global suffix off", "global custom [Racer Phone|||]"}));
}

TEST_F(IdentityHosts, TheGlobalColumnStartsFromItsDefaultsEachTimeItOpens) {
  root->set_global_identity_profile(QStringLiteral("custom"));
  root->set_global_identity_brand(QStringLiteral("Acme"));
  root->set_identity_open(true);
  settle();
  QQuickItem* form = find(global_host(), "CustomDeviceProfileForm")->property("item").value<QQuickItem*>();
  ASSERT_NE(form, nullptr);
  QQuickItem* input = find(find(form, "brand"), "input");
  click(input);
  QTest::keyClick(window, '!');
  QTest::keyClick(window, '!');
  EXPECT_EQ(find(form, "brand")->property("text").toString(), "Acme!!");
  // Scrolled, typed into: none of it outlives the column.
  find(global_host(), "scroll")->setProperty("contentY", 40);
  root->set_identity_open(false);
  settle();
  EXPECT_EQ(global_host(), nullptr);
  root->set_identity_open(true);
  settle();
  form = find(global_host(), "CustomDeviceProfileForm")->property("item").value<QQuickItem*>();
  EXPECT_EQ(find(form, "brand")->property("text").toString(), "Acme");
  EXPECT_EQ(find(global_host(), "scroll")->property("contentY").toReal(), 0);
}

TEST_F(IdentityHosts, TheAppSheetShowsTheAppsValuesAndSendsForTheLoadedApp) {
  root->set_app_identity_profile(QStringLiteral("pixel9"));
  root->set_app_identity_append_suffix(true);
  root->set_global_identity_profile(QStringLiteral("custom"));  // the other page's
  root->set_settings_package(QStringLiteral("org.example.notes"));
  root->set_loaded_settings_package(QStringLiteral("org.example.notes"));
  root->set_app_settings_open(true);
  root->set_option_page(QStringLiteral("identity"));
  QQuickItem* sheet = find(window, "AppDeviceIdentityPage");
  QQuickItem* panel = find(sheet, "panel");
  ASSERT_TRUE(spin_until([&] { return panel->x() == window->width() - 440; }));
  settle();
  QQuickItem* page = find(sheet, "DeviceIdentityPage");
  EXPECT_EQ(page->property("content_width").toReal(), 440 - 36);
  EXPECT_EQ(page->mapToItem(find(sheet, "identity_scroll"), QPointF(0, 0)), QPointF(18, 16));
  EXPECT_EQ(find(find(page, "row_platform-default"), "title")->property("text").toString(), "Use global profile");
  EXPECT_TRUE(find(page, "row_pixel9")->property("selected").toBool());
  EXPECT_FALSE(find(page, "row_host")->isEnabled());
  EXPECT_EQ(find(page, "CustomDeviceProfileForm")->property("item").value<QQuickItem*>(), nullptr);

  click(find(page, "row_pixel6"));
  EXPECT_EQ(calls, (std::vector<std::string>{"org.example.notes pixel6"}));
}

}  // namespace
}  // namespace korvo::launcher
