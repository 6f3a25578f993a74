// The launcher's window on the tests' compositor: activation tokens and raising, drops through
// Qt's own drag and drop with their status texts, and the window size for a monitor.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QQuickWindow>
#include <malloc.h>
#include <wayland-client.h>

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "app_workers.hpp"
#include "controls_page.hpp"
#include "desktop_setup.hpp"
#include "korvo/testing/test_compositor.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_window.hpp"
#include "ui_thread.hpp"
#include "wayland_session.hpp"
#include "window_activator.hpp"

namespace korvo::launcher {
namespace {

using korvo::testing::TestCompositor;
using testing::compositor;
using testing::spin_until;

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The root window shown on the compositor, with posting to the UI thread open.
class ShownRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = launcher_window_new();
    ASSERT_TRUE(made) << made.error().text;
    root_ = std::move(*made);
    weak_ = WeakWindow(root_.get());
    ui_thread::open(&context_);
    window().show();
    ASSERT_TRUE(spin_until([] {
      auto toplevel = compositor().toplevel();
      return toplevel && (*toplevel)["mapped"] == "1" && (*toplevel)["title"] == "Korvo Launcher";
    }));
  }
  // As the launcher ends: a worker still running after the case (the grid's publication after a
  // launch) can hold the state last, and the activator it would drop then works on Qt's
  // connection, gone by then.
  void TearDown() override {
    ui_thread::close();
    state_->activator.set(nullptr);
    state_.reset();
    root_.reset();
    spin_until([] { return !compositor().toplevel(); });
  }
  QQuickWindow& window() { return *launcher_window_window(*root_); }

  std::unique_ptr<LauncherWindow> root_;
  WeakWindow weak_;
  QObject context_;
  SharedState state_ = std::make_shared<LauncherAppState>();
};

using Activation = ShownRoot;

TEST_F(Activation, TokensNeedAnInputSerialAndComeFromTheCompositor) {
  EXPECT_FALSE(request_activation_token(*state_));  // no activator at all
  auto activator = create_window_activator(window());
  ASSERT_TRUE(activator) << activator.error();
  state_->activator.set(*activator);
  const std::string before = compositor().command("tokens").value_or("?");

  // Nothing touched the window yet: no serial, and no token object is made.
  EXPECT_FALSE(request_activation_token(*state_));
  EXPECT_EQ(compositor().command("tokens").value_or("?"), before);

  ASSERT_TRUE(compositor().command("key 28"));
  const auto token = request_activation_token(*state_);
  ASSERT_TRUE(token);
  const auto sent = words(*compositor().command("tokens"));
  EXPECT_NE(std::ranges::find(sent, *token + ":serial=input:surface=main"), sent.end()) << *compositor().command("tokens");

  // Two tokens in one answer: the later one. Only empty ones: none, after three tries.
  ASSERT_TRUE(compositor().command("token-reply first second"));
  EXPECT_EQ(request_activation_token(*state_), "second");
  ASSERT_TRUE(compositor().command("token-reply ."));
  EXPECT_FALSE(request_activation_token(*state_));
}

TEST_F(Activation, ActivatesTheLauncherSurfaceWithTheDaemonsToken) {
  auto activator = create_window_activator(window());
  ASSERT_TRUE(activator) << activator.error();
  ASSERT_TRUE((*activator)->activate("daemon-token-7"));
  ASSERT_TRUE(spin_until([] {
    const auto recorded = words(*compositor().command("activations"));
    return std::ranges::find(recorded, std::string("daemon-token-7@main")) != recorded.end();
  }));
}

// The launch worker and the controls editor's ask the activator on their own threads, right
// before LaunchApp and OpenAppControlsEditor.
TEST_F(Activation, LaunchesAndTheControlsEditorCarryTheCompositorsTokenOnceTheWindowHadInput) {
  korvo::testing::TempDir scratch;
  auto daemon = korvo::testing::TestDaemon::start(scratch / "run", korvo::testing::demo_inventory());
  ASSERT_TRUE(daemon);
  state_->admin_socket_path = (*daemon)->runtime_dir() + "/launcher-admin.sock";
  auto activator = create_window_activator(window());
  ASSERT_TRUE(activator) << activator.error();
  state_->activator.set(*activator);
  const auto launch = [&] { std::thread([&] { worker_launch_app("com.example.one", state_, weak_); }).join(); };
  const auto edit = [&] { std::thread([&] { worker_open_controls_editor(state_, "com.example.one", weak_); }).join(); };
  launch();
  edit();
  ASSERT_TRUE(compositor().command("key 28"));
  launch();
  edit();

  std::vector<std::optional<std::string>> launch_tokens, editor_tokens;
  for (const auto& request : (*daemon)->requests())
    if (const auto* admin = request.message ? std::get_if<protocol::message::AdminRequest>(&*request.message) : nullptr) {
      if (const auto* sent = admin->value.payload.get_if<protocol::request::LaunchApp>())
        launch_tokens.push_back(sent->activation_token);
      if (const auto* sent = admin->value.payload.get_if<protocol::request::OpenAppControlsEditor>())
        editor_tokens.push_back(sent->activation_token);
    }
  const auto minted = words(*compositor().command("tokens"));
  for (const auto* tokens : {&launch_tokens, &editor_tokens}) {
    ASSERT_EQ(tokens->size(), 2u);
    EXPECT_EQ((*tokens)[0], std::nullopt);
    ASSERT_TRUE((*tokens)[1]);
    EXPECT_NE(std::ranges::find(minted, *(*tokens)[1] + ":serial=input:surface=main"), minted.end());
  }
  EXPECT_NE(launch_tokens[1], editor_tokens[1]);
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime counts the heap itself; GCC 12 ships no header declaring it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The heap in use, as the allocator in force counts it.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The activator's own pointer sees every motion over the window; they are handled as they come,
// so thousands of them leave no trace in memory, and the next token still comes.
TEST_F(Activation, PointerMotionBetweenTokensIsNotKept) {
  auto activator = create_window_activator(window());
  ASSERT_TRUE(activator) << activator.error();
  state_->activator.set(*activator);
  // Qt has taken every motion of a batch once one arrives where the batch ends; the next batch
  // waits for that, as the compositor would drop a client that falls behind.
  struct LastMove : QObject {
    QPointF at;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MouseMove) at = static_cast<QMouseEvent*>(event)->position();
      return false;
    }
  } moves;
  window().installEventFilter(&moves);
  // The very first batch is met with what the first hover makes once (the cursor theme read in
  // from some hundreds of files, among others): 1.5 s of a sanitizer build's, and close to 7 s
  // of one on a loaded machine, where every other batch takes a fortieth of that. The case's
  // deadline bounds it.
  bool hovered = false;
  const auto move = [&](int batches) {
    for (int batch = 0; batch < batches; ++batch) {
      const int x = 300 + batch % 2;
      ASSERT_TRUE(compositor().command(fmt::format("motion 50 {} 200", x)));
      ASSERT_TRUE(spin_until([&] { return moves.at == QPointF(x, 200); },
                             std::exchange(hovered, true) ? std::chrono::seconds(10) : std::chrono::seconds(60)));
    }
  };
  // The first motions make what hovering makes once.
  move(40);
  const std::size_t before = heap_in_use();
  // Kept, 20000 motions and their frames would hold some 9 MB of queued events; half of them,
  // as many as a sanitizer build takes in the time a plain one takes all, still more than 4 MB.
#if defined(__SANITIZE_ADDRESS__)
  move(200);
#else
  move(400);
#endif
  const std::size_t after = heap_in_use();
  EXPECT_LT(after, before + 2 * 1024 * 1024) << before << " -> " << after;
  window().removeEventFilter(&moves);
  ASSERT_TRUE(compositor().command("key 28"));
  EXPECT_TRUE(request_activation_token(*state_));
}

TEST(SeatVersion, NeverAboveNineNorTheLibrary) {
  const auto library = std::uint32_t(wl_seat_interface.version);
  EXPECT_EQ(seat_bind_version(5), 5u);
  EXPECT_EQ(seat_bind_version(9), std::min(9u, library));
  EXPECT_EQ(seat_bind_version(12), std::min(9u, library));
}

// Drops, from the scripted drag to the launcher's status line.
class Drops : public ShownRoot {
 protected:
  void SetUp() override {
    ShownRoot::SetUp();
    if (HasFatalFailure()) return;
    auto receiver = start_wayland_drop_receiver(window(), [this](DropEvent event) {
      events_.push_back(event.index());
      handle_dropped_files(state_, weak_, event);
    });
    ASSERT_TRUE(receiver) << receiver.error();
    state_->drop_receiver.set(*receiver);
  }
  void TearDown() override {
    state_->drop_receiver.set(nullptr);
    ShownRoot::TearDown();
  }
  void enter(const std::string& mimes, const std::string& payload) {
    ASSERT_TRUE(compositor().command("drag-enter " + mimes + " " + TestCompositor::hex(payload) + " 100 100"));
    ASSERT_TRUE(compositor().command("drag-motion 120 110"));
  }
  // The status line a drop leaves.
  std::string drop(const std::string& mimes, const std::string& payload) {
    launcher_set_status_message(*state_, "");
    root_->set_app_grid_message("");
    enter(mimes, payload);
    compositor().command("drag-drop");
    spin_until([&] { return !root_->app_grid_message().isEmpty(); });
    return root_->app_grid_message().toStdString();
  }
  std::vector<std::size_t> events_;
};

constexpr std::size_t hover_started = 0, hover_ended = 1, files_dropped = 2, failed = 3;

TEST_F(Drops, AUriListShowsTheOverlayAndIsReadAsAdvertised) {
  enter("TEXT/URI-LIST,text/plain", "# picked\r\nfile:///home/u/My%20App.apk\r\n\r\n");
  ASSERT_TRUE(spin_until([&] { return root_->drop_overlay_shown(); }));
  ASSERT_TRUE(compositor().command("drag-drop"));
  ASSERT_TRUE(spin_until([&] { return !root_->drop_overlay_shown() && events_.size() >= 3; }));
  EXPECT_EQ(events_, (std::vector<std::size_t>{hover_started, hover_ended, files_dropped}));
  const auto log = *compositor().command("drag-log");
  EXPECT_NE(log.find("receive:TEXT/URI-LIST"), std::string::npos) << log;
}

TEST_F(Drops, LeavingHidesTheOverlayAgain) {
  enter("text/uri-list", "file:///tmp/a.apk");
  ASSERT_TRUE(spin_until([&] { return root_->drop_overlay_shown(); }));
  ASSERT_TRUE(compositor().command("drag-leave"));
  ASSERT_TRUE(spin_until([&] { return !root_->drop_overlay_shown(); }));
  EXPECT_EQ(events_, (std::vector<std::size_t>{hover_started, hover_ended}));
}

TEST_F(Drops, EveryDropThatInstallsNothingSaysWhy) {
  struct Case {
    std::string mimes, payload, status;
  };
  // A path decoded with a NUL or with bytes that are not UTF-8 is never sent to the daemon. (No
  // two cases in a row leave the same status: an unchanged grid is not published again.)
  const std::vector<Case> cases = {
      {"text/plain", "file:///tmp/a.apk", "Drop failed: Dropped data does not advertise local file URIs"},
      {"text/uri-list", "file://server/tmp/a.apk", "Drop failed: dropped URI is not a local file: file://server/tmp/a.apk"},
      {"text/uri-list", "sftp://host/a.apk", "Drop failed: drop did not contain any local files"},
      {"text/uri-list", "a.apk", "Drop failed: invalid dropped URI `a.apk`: relative URL without a base"},
      {"text/uri-list", "file:///home/user/x%00.apk", "Dropped file is not an APK, XAPK, APKM, App Bundle, or ESB"},
      {"text/uri-list", "ok\xFF", "Drop failed: drag-and-drop payload is not valid UTF-8: invalid utf-8 sequence of 1 bytes from index 2"},
      {"text/uri-list", "", "Drop failed: drop did not contain any local files"},
      {"text/uri-list", "file:///home/user/x%FF.apk", "Dropped file is not an APK, XAPK, APKM, App Bundle, or ESB"},
      {"text/uri-list", "file:///tmp/notes.txt", "notes.txt is not an APK, XAPK, APKM, App Bundle, or ESB"},
      {"text/uri-list", "file:///home/%C3%28/x.apk\nfile:///tmp/a%00", "Dropped items do not include an APK, XAPK, APKM, App Bundle, or ESB"},
      {"text/uri-list", "file:///tmp/%20notes.txt", " notes.txt is not an APK, XAPK, APKM, App Bundle, or ESB"},
      {"text/uri-list", "file:///tmp/%20%20", "Dropped file is not an APK, XAPK, APKM, App Bundle, or ESB"},
      {"text/uri-list", "/tmp/a.txt\n/tmp/b.txt", "Dropped items do not include an APK, XAPK, APKM, App Bundle, or ESB"},
  };
  for (const Case& c : cases) EXPECT_EQ(drop(c.mimes, c.payload), c.status) << c.payload;

  state_->install_in_progress.set(true);
  EXPECT_EQ(drop("text/uri-list", "file:///tmp/a.apk"), "Install already in progress");
}

TEST(DropPlan, TheFirstPackageOrWhyThereIsNone) {
  using Plan = std::variant<std::filesystem::path, std::string>;
  EXPECT_EQ(plan_drop_install({"/tmp/notes.txt", "/tmp/GAME.APK", "/tmp/b.apk"}), Plan(std::filesystem::path("/tmp/GAME.APK")));
  EXPECT_EQ(plan_drop_install({}), Plan(std::string("Drop did not contain any local files")));
  EXPECT_EQ(plan_drop_install({"/"}), Plan(std::string("Dropped file is not an APK, XAPK, APKM, App Bundle, or ESB")));
  EXPECT_EQ(plan_drop_install({"/tmp/\xFF.txt"}),
            Plan(std::string("Dropped file is not an APK, XAPK, APKM, App Bundle, or ESB")));
  // A path that would not reach the daemon as dropped is no package, whatever its name.
  const std::string refused = "Dropped file is not an APK, XAPK, APKM, App Bundle, or ESB";
  for (const std::string& path : {std::string("/home/user/x\0.apk", 17), std::string("/tmp/x\xFF.apk"),
                                  std::string("/tmp/\xFF/a.apk"), std::string("/tmp/a.apk\0/b", 13)})
    EXPECT_EQ(plan_drop_install({path}), Plan(refused)) << path;
  EXPECT_EQ(plan_drop_install({std::string("/tmp/x\0.apk", 11), "/tmp/b.apk"}), Plan(std::filesystem::path("/tmp/b.apk")));
}

TEST(DesktopWindow, FittedToTheMonitor) {
  struct Case {
    double width, height, scale;
    std::uint32_t fitted_width, fitted_height;
  };
  for (const Case c : {Case{1920, 1080, 1, 1440, 900}, Case{1920, 1080, 2, 864, 444}, Case{100, 90, 1, 4, 1},
                       Case{1280, 800, 1, 1184, 704}, Case{2880, 1800, 1.5, 1440, 900}, Case{1366, 768, 1.25, 997, 518}}) {
    const auto [width, height] = desktop_window_size(c.width, c.height, c.scale);
    EXPECT_EQ(width, c.fitted_width) << c.width << "x" << c.height << "@" << c.scale;
    EXPECT_EQ(height, c.fitted_height) << c.width << "x" << c.height << "@" << c.scale;
  }
}

}  // namespace
}  // namespace korvo::launcher
