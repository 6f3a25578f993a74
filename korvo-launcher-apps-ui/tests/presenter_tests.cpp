// The software renderer's frames through the presenter, on the tests' compositor.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>
#include <vector>

#include "launcher_quick_window.hpp"
#include "wayland_session.hpp"

namespace korvo::launcher {
namespace {

using testing::compositor;
using testing::spin_until;

// A window of the root's kind over a small scene: a background and one box.
struct Scene {
  QQmlEngine engine;
  LauncherQuickWindow window;
  std::unique_ptr<QQuickItem> item;
  QQuickItem* box = nullptr;

  explicit Scene(QSize size,
                 const char* qml = "import QtQuick\nItem { anchors.fill: parent\n"
                                   "  Rectangle { objectName: 'box'; x: 10; y: 20; width: 30; height: 40; color: "
                                   "'#ff0000' } }") {
    window.resize(size);
    window.setColor(QColor(0x10, 0x20, 0x30));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    item.reset(qobject_cast<QQuickItem*>(component.create()));
    EXPECT_TRUE(item) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    box = item->findChild<QQuickItem*>(QStringLiteral("box"));
  }
  ~Scene() { item.reset(); }

  QRect render(std::vector<std::uint32_t>& pixels, QSize size, qreal ratio = 1) {
    return render_scene_into(*window.render_control(), window, pixels, size, ratio);
  }
};

std::uint32_t rgb(std::uint32_t pixel) { return pixel & 0xffffff; }

TEST(SoftwareFrames, OnlyWhatChangedIsRepaintedAndReported) {
  Scene scene(QSize(200, 100));
  ASSERT_NE(scene.window.render_control(), nullptr);
  std::vector<std::uint32_t> pixels(200 * 100, 0);
  const auto at = [&](int x, int y) { return rgb(pixels[std::size_t(y) * 200 + std::size_t(x)]); };

  EXPECT_EQ(scene.render(pixels, QSize(200, 100)), QRect(0, 0, 200, 100));
  EXPECT_EQ(at(15, 25), 0xff0000u);
  EXPECT_EQ(at(150, 80), 0x102030u);

  // Nothing changed: nothing painted, nothing to present.
  EXPECT_TRUE(scene.render(pixels, QSize(200, 100)).isEmpty());

  scene.box->setProperty("color", QColor(0, 0, 0xff));
  EXPECT_EQ(scene.render(pixels, QSize(200, 100)), QRect(10, 20, 30, 40));
  EXPECT_EQ(at(15, 25), 0x0000ffu);

  // A move repaints where the box was and where it is.
  scene.box->setX(100);
  EXPECT_EQ(scene.render(pixels, QSize(200, 100)), QRect(10, 20, 120, 40));
  EXPECT_EQ(at(15, 25), 0x102030u);
  EXPECT_EQ(at(105, 25), 0x0000ffu);
}

TEST(SoftwareFrames, DamageIsInDevicePixels) {
  Scene scene(QSize(100, 50));
  std::vector<std::uint32_t> pixels(200 * 100, 0);
  EXPECT_EQ(scene.render(pixels, QSize(200, 100), 2), QRect(0, 0, 200, 100));
  scene.box->setProperty("color", QColor(0, 0xff, 0));
  // The box reaches past the window's bottom: only what is on it counts.
  EXPECT_EQ(scene.render(pixels, QSize(200, 100), 2), QRect(20, 40, 60, 60));
  EXPECT_EQ(rgb(pixels[std::size_t(50) * 200 + 30]), 0x00ff00u);
}

// A shape moved wholly out of the view that clips it is painted with an empty clip region, which
// Qt Quick's shapes take for none: it must leave nothing outside the view, where no full repaint
// has it (a card scrolled under the hint bar).
TEST(SoftwareFrames, AShapeMovedOutOfItsClipLeavesNothingOutsideIt) {
  Scene scene(QSize(200, 100), "import QtQuick\nimport QtQuick.Shapes\nItem { anchors.fill: parent\n"
                               "  Item { width: 200; height: 50; clip: true\n"
                               "    Shape { objectName: 'box'; x: 10; y: 10; width: 40; height: 20\n"
                               "      ShapePath { fillColor: '#ff0000'; strokeColor: 'transparent'\n"
                               "        PathLine { x: 40; y: 0 } PathLine { x: 40; y: 20 } PathLine { x: 0; y: 20 }\n"
                               "        PathLine { x: 0; y: 0 } } } } }");
  ASSERT_NE(scene.box, nullptr);
  std::vector<std::uint32_t> pixels(200 * 100, 0);
  const auto at = [&](int x, int y) { return rgb(pixels[std::size_t(y) * 200 + std::size_t(x)]); };
  scene.render(pixels, QSize(200, 100));
  ASSERT_EQ(at(30, 20), 0xff0000u);
  // Past the view's foot, then further down: the view shows the background where it was.
  for (const qreal y : {60.0, 70.0}) {
    scene.box->setY(y);
    const QRect damage = scene.render(pixels, QSize(200, 100));
    EXPECT_TRUE(damage.isEmpty() || QRect(0, 0, 200, 50).contains(damage)) << y;
    EXPECT_EQ(at(30, 20), 0x102030u) << y;
    for (int row = 50; row < 100; ++row)
      for (int x = 0; x < 200; ++x) ASSERT_EQ(at(x, row), 0x102030u) << x << "," << row << " at " << y;
  }
}

class ShownScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(compositor().command("release prompt"));
    scene_ = std::make_unique<Scene>(QSize(120, 80));
    scene_->window.show();
    ASSERT_TRUE(shows(110, 70, 0x102030)) << "the window never showed its background";
  }
  void TearDown() override {
    scene_.reset();
    compositor().command("release prompt");
  }
  bool shows(int x, int y, std::uint32_t colour) {
    return spin_until([&] { return compositor().pixel(x, y) == colour; });
  }
  void recolour(std::uint32_t colour) { scene_->box->setProperty("color", QColor::fromRgb(colour)); }
  std::unique_ptr<Scene> scene_;
};

// A compositor that keeps the shown buffer makes the pool hand out the other one, which lacks the
// last frame: the window layer gives it that frame before the renderer paints what changed.
TEST_F(ShownScene, EachFrameBuildsOnTheLastOneWhicheverBufferComesBack) {
  ASSERT_TRUE(compositor().command("release latest"));
  for (const std::uint32_t colour : {0x00ff00u, 0xffff00u, 0x00ffffu}) {
    recolour(colour);
    ASSERT_TRUE(shows(15, 25, colour));
    EXPECT_EQ(compositor().pixel(110, 70), 0x102030u);
  }
}

// Shown again, the window has a new surface and new buffers: everything is painted anew.
TEST_F(ShownScene, ShownAgainPaintsEverything) {
  scene_->window.hide();
  ASSERT_TRUE(spin_until([] { return !compositor().toplevel(); }));
  scene_->window.show();
  ASSERT_TRUE(shows(110, 70, 0x102030));
  EXPECT_EQ(compositor().pixel(15, 25), 0xff0000u);
}

// Hidden and shown in one turn with a frame still asked for (a scene change just before, as a
// raise under gamescope meets one): Qt delivers that frame after the show while the window still
// counts as exposed, before the new surface has its first configure. Drawn then, the surface had a
// buffer before its configure was acknowledged, which a real compositor ends the launcher for;
// this one does not map it, and the frame of the real expose found nothing changed to present.
TEST_F(ShownScene, AFrameAskedForBeforeAHideWaitsForTheShownSurfaceToBeConfigured) {
  // This window's own frame on the screen first, not the background of the case before.
  recolour(0x0000ff);
  ASSERT_TRUE(shows(15, 25, 0x0000ff));
  recolour(0x00ff00);
  scene_->window.hide();
  scene_->window.show();
  // The old surface, mapped, may still be there: the new colour tells the shown one, and is read
  // first.
  ASSERT_TRUE(spin_until([] {
    if (compositor().pixel(15, 25) != 0x00ff00u) return false;
    const auto toplevel = compositor().toplevel();
    return toplevel && toplevel->at("mapped") == "1";
  })) << "the shown surface was never mapped";
  EXPECT_EQ(compositor().toplevel()->at("unconfigured_buffers"), "0");
  EXPECT_EQ(compositor().pixel(110, 70), 0x102030u);
}

}  // namespace
}  // namespace korvo::launcher
