/*
 * Checks how the launcher's app grid follows launches, stops, installs and icon files. The first
 * tests call the functions on LauncherAppState directly, with a fixed time and no window. The icon
 * tests write real image files into a temporary folder and count decodes, since a count shows work
 * shared or skipped where the resulting pixels would look the same. The last group drives UI
 * callbacks and worker bodies against a scripted test daemon, then reads the requests it received,
 * the shared state and the window. Results reach the window only while the test thread turns its
 * event loop, so those checks wait with spin_until; a check that nothing happened first waits for
 * the work that could have done it.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "app_grid_icons.hpp"
#include "answering_chooser.hpp"
#include "app_workers.hpp"
#include "daemon_suite.hpp"
#include "file_chooser.hpp"
#include "icon_stamps.hpp"
#include "icon_store.hpp"
#include "image_files.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "qml_probe.hpp"
#include "run_marks.hpp"
#include "test_app.hpp"
#include "ui_callbacks.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace n = protocol::notification;
namespace reply = korvo::testing::reply;
using korvo::testing::DaemonSocket;
using testing::AnsweringChooser;
using testing::spin_until;
using Clock = std::chrono::steady_clock;

// A fixed "now", handed to the functions that take a time, so that ages are exact and no test
// sleeps. It lies an hour after the clock's epoch, which leaves room to subtract 45 s from it.
const Clock::time_point t0{std::chrono::hours(1)};

// Copies the names into a vector so that a failed comparison prints them. The expected lists are
// written in ascending order and so rely on the snapshot giving its names in that order.
std::vector<std::string> marked(const LauncherAppState& state) {
  const auto names = launching_packages_snapshot(state);
  return {names.begin(), names.end()};
}

p::LaunchedRuntimeSummary launched(std::string package, std::string session, bool surface) {
  return {.package_name = std::move(package), .display_session_id = std::move(session), .has_renderable_surface = surface};
}

// A launch answer settles the mark when it is an error or reports a surface. Without a surface the
// mark stays and takes over the session "s1", by which a later notification can find it. An answer
// of another kind leaves the mark as it was, with no session.
TEST(RunMarks, LaunchAnswersSettleOrKeepTheMark) {
  struct Case {
    const char* what;
    Result<p::AdminResponsePayload> result;
    bool marked_before;
    bool kept;
    std::optional<std::string> session;
  };
  const Case cases[] = {
      {"failure", std::unexpected(Error("refused")), true, false, {}},
      {"surface", p::response::LaunchedRuntime{launched("a", "s1", true)}, true, false, {}},
      {"no surface", p::response::LaunchedRuntime{launched("a", "s1", false)}, true, true, "s1"},
      {"no surface, no mark", p::response::LaunchedRuntime{launched("a", "s1", false)}, false, false, {}},
      {"another answer", p::response::Ack{}, true, true, {}},
  };
  for (const Case& c : cases) {
    LauncherAppState state;
    // The row without an earlier mark shows that recording an answer does not create one: "no
    // surface" alone would otherwise leave "a" marked.
    if (c.marked_before) launch_mark_set(state, "a", t0);
    launch_mark_record_result(state, "a", c.result);
    const auto marks = state.launching_packages.read();
    // This has to be fatal: marks.at("a") below throws when the mark is missing.
    ASSERT_EQ(marks.contains("a"), c.kept) << c.what;
    if (c.kept) {
      EXPECT_EQ(marks.at("a").display_session_id, c.session) << c.what;
    }
  }
}

// A mark that knows its session is matched by session alone, one that knows none by package. So
// RuntimeStopping{"a", "s2"} settles "b", which holds s2, and leaves "a", which holds s1.
// ForegroundPresentationChanged{"c", "s1"} settles two marks: "a" by its session and "c" by its
// name. The return value says whether any mark went.
TEST(RunMarks, NotificationsSettleBySessionOrPackage) {
  struct Case {
    p::AdminNotificationPayload payload;
    std::vector<std::string> left;
    bool removed;
  };
  const Case cases[] = {
      {n::RuntimeExited{"other", "s1"}, {"b", "c"}, true},
      {n::RuntimeStopping{"a", "s2"}, {"a", "c"}, true},
      {n::ForegroundPresentationChanged{"c", "s1"}, {"b"}, true},
      {n::ForegroundPresentationChanged{"z", "none"}, {"a", "b", "c"}, false},
      {n::LogEntry{}, {"a", "b", "c"}, false},
  };
  for (const Case& c : cases) {
    LauncherAppState state;
    // Set anew for each case, since the call under test removes marks from it.
    state.launching_packages.set(
        {{"a", {"s1", t0}}, {"b", {"s2", t0}}, {"c", {std::nullopt, t0}}});
    EXPECT_EQ(launch_marks_apply_notification(state, c.payload), c.removed);
    EXPECT_EQ(marked(state), c.left);
  }
}

// The age limit is 45 s and excludes its end: a mark 44,999 ms old stays, one of exactly 45 s
// goes. Marks are matched against the package an app was launched through and stops against the
// running package, so one running entry can settle a mark and keep a stop of different names.
TEST(RunMarks, ARefreshDropsOldAndFulfilledMarksAndStopsThatEnded) {
  LauncherAppState state;
  state.launching_packages.set({{"fresh", {std::nullopt, t0}},
                                {"almost", {std::nullopt, t0 - std::chrono::milliseconds(44999)}},
                                {"old", {std::nullopt, t0 - std::chrono::seconds(45)}},
                                {"host", {std::nullopt, t0}},
                                {"own", {std::nullopt, t0}}});
  state.stopping_packages.set({"own", "host", "gone"});
  // "own" runs through the launcher package "host": the mark of "host" settles, the stop of "own"
  // stays (a stop is matched by the running package itself).
  const std::vector<p::RunningAppSummary> running = {{.package_name = "own", .launcher_package_name = "host"}};
  launch_marks_prune(state, running, t0);
  EXPECT_EQ(marked(state), (std::vector<std::string>{"almost", "fresh", "own"}));
  stopping_packages_retain_running(state, running);
  EXPECT_EQ(state.stopping_packages.read(), std::set<std::string>{"own"});
  // With nothing running any more, no stop can still be pending, so an empty list clears the set.
  stopping_packages_retain_running(state, {});
  EXPECT_TRUE(state.stopping_packages.read().empty());

  // Removal needs both package and session to match. Of the four entries one goes: "a" with
  // another session or with none stays, and so does "b", although it shares the session s1.
  state.running_apps.set({{"a", "s1", {}}, {"a", std::nullopt, {}}, {"a", "s2", {}}, {"b", "s1", {}}});
  running_apps_remove_session(state, "a", "s1");
  EXPECT_EQ(state.running_apps.read().size(), 3u);
  EXPECT_TRUE(is_running_package(state, "b"));
  EXPECT_FALSE(is_running_package(state, "c"));
}

// launch_request_begin claims a package and returns false while the claim is held;
// launch_request_end gives it back. Claims of different packages do not hinder each other.
TEST(RunMarks, OneLaunchInFlightPerPackageAndABrokenSetLetsAllThrough) {
  LauncherAppState state;
  EXPECT_TRUE(launch_request_begin(state, "a"));
  EXPECT_FALSE(launch_request_begin(state, "a"));
  EXPECT_TRUE(launch_request_begin(state, "b"));
  launch_request_end(state, "a");
  EXPECT_TRUE(launch_request_begin(state, "a"));
  // An exception thrown while the set is held breaks it for good. "a" is claimed at this point, so
  // the two calls that follow would both return false on a working set; they return true, because
  // a launch sent twice is preferred to an app that can no longer be launched.
  EXPECT_THROW(state.launch_requests.with([](auto&) { throw std::runtime_error("holder failed"); }), std::runtime_error);
  EXPECT_TRUE(launch_request_begin(state, "a"));
  EXPECT_TRUE(launch_request_begin(state, "a"));
}

// Icon files written by the test: solid colours, so the accent is known.
class GridIcons : public ::testing::Test {
 protected:
  // The format is named explicitly, so the extension has no say in what is written: "text.txt"
  // holds PNG data as well. The check is non-fatal because a fatal one cannot be used in a
  // function that returns a value.
  std::string write_png(const std::string& name, QColor colour, int side = 64) {
    QImage image(side, side, QImage::Format_RGBA8888);
    image.fill(colour);
    const std::string path = dir_.str() + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }
  korvo::testing::TempDir dir_;
};

std::optional<std::string> path_of(const std::string& path) { return path; }

// Called on a thread of its own: the UI thread only ever peeks.
template <class F>
auto off_the_ui_thread(F&& work) {
  // launch::async forces a new thread; the default policy could run the work on the caller's
  // thread at get(), which is what must not happen here. get() blocks until the work ends, so the
  // lambdas may capture locals by reference, but the work must not wait for the event loop of the
  // blocked thread.
  return std::async(std::launch::async, std::forward<F>(work)).get();
}

TEST_F(GridIcons, EachFileIsDecodedOncePerStampForTheAccentAndTheImage) {
  ensure_offscreen_app();
  LauncherAppState state;
  const std::string red = write_png("red.png", QColor(200, 20, 30));
  std::vector<AppGridEntry> entries{
      {.package_name = "red", .display_name = "red", .icon_path = red},
      {.package_name = "also.red", .display_name = "also", .icon_path = red},  // one file, one decode
      {.package_name = "grey", .display_name = "grey", .icon_path = write_png("grey.png", QColor(128, 128, 128))},
      {.package_name = "none", .display_name = "none"},
      {.package_name = "missing", .display_name = "m", .icon_path = dir_.str() + "/missing.png"},
      {.package_name = "text", .display_name = "t", .icon_path = write_png("text.txt", QColor(1, 2, 3))},
  };
  const auto images = off_the_ui_thread([&] { return prepare_app_grid_items(entries, state); });
  ASSERT_EQ(images.size(), entries.size());
  // The grey icon shows that image and accent are separate results: its image is shown, yet (128,
  // 128, 128) has no hue to offer and the entry gets the default accent.
  const std::vector<Rgb> accents{{200, 20, 30}, {200, 20, 30}, default_accent, default_accent, default_accent, default_accent};
  const std::vector<bool> shown{true, true, true, false, false, false};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].package_name);
    EXPECT_EQ(entries[i].accent_colour, accents[i]);
    EXPECT_EQ(!images[i].isNull(), shown[i]);
  }
  // The files are 64 px a side; the images handed to the tiles are scaled to 256.
  EXPECT_EQ(images[0].size(), QSize(256, 256));
  // Equal cache keys mean that both QImages share the same pixel data, not merely that they look
  // alike.
  EXPECT_EQ(images[1].cacheKey(), images[0].cacheKey());
  // Decoded: the two readable files and the text file (which gives nothing); the missing file has
  // no stamp and is never read.
  EXPECT_EQ(state.icons.decodes(), 3u);

  const auto again = off_the_ui_thread([&] { return prepare_app_grid_items(entries, state); });
  EXPECT_EQ(again[0].cacheKey(), images[0].cacheKey());
  // The count also shows that a failure is remembered: trying text.txt again would make it 4.
  EXPECT_EQ(state.icons.decodes(), 3u);

  // A new file in the same place is decoded again.
  std::filesystem::remove(red);
  write_png("red.png", QColor(20, 200, 30), 96);
  const auto changed = off_the_ui_thread([&] { return prepare_app_grid_items(entries, state); });
  EXPECT_EQ(entries[0].accent_colour, (Rgb{20, 200, 30}));
  EXPECT_NE(changed[0].cacheKey(), images[0].cacheKey());
  // One more than before, although two entries name the changed file: they share the new decode
  // just as they shared the first.
  EXPECT_EQ(state.icons.decodes(), 4u);
}

// Publications that overlap share one decode of a file: the later caller waits for the first.
TEST_F(GridIcons, CallersThatMeetADecodeUnderWayWaitForIt) {
  ensure_offscreen_app();
  IconStore store;
  // A large image makes the decode last longer, so that callers are likely to arrive during it. A
  // caller that comes after it takes the stored result, so the expected count of one does not
  // depend on timing.
  const std::string path = write_png("big.png", QColor(40, 90, 200), 900);
  const auto stamp = icon_file_stamp(path);
  // The tasks capture store, path and stamp by reference. The destructor of a future from
  // std::async waits for its task, and this vector is declared after the three, so it is destroyed
  // first and no task outlives what it uses.
  std::vector<std::future<DecodedIcon>> callers;
  for (int i = 0; i < 8; ++i)
    callers.push_back(std::async(std::launch::async, [&] { return store.get(path, stamp); }));
  std::vector<DecodedIcon> got;
  for (auto& caller : callers) got.push_back(caller.get());
  EXPECT_EQ(store.decodes(), 1u);
  for (const DecodedIcon& icon : got) EXPECT_EQ(icon.image.cacheKey(), got[0].image.cacheKey());
  EXPECT_EQ(got[0].accent, (Rgb{40, 90, 200}));
}

// The UI thread reads no file: it gets what a worker decoded, or nothing yet. What is no regular
// file has no stamp, so no worker opens it either.
TEST_F(GridIcons, TheUiThreadOnlyTakesWhatWorkersDecoded) {
  ensure_offscreen_app();
  LauncherAppState state;
  const std::string path = write_png("icon.png", QColor(200, 20, 30));
  // The same call as the one made on a worker below; only the calling thread differs. Here the
  // file exists and is readable, yet the result is empty and the decode count stays at zero.
  EXPECT_TRUE(icon_for(state.icons, path_of(path)).image.isNull());
  EXPECT_EQ(state.icons.decodes(), 0u);
  const DecodedIcon decoded = off_the_ui_thread([&] { return icon_for(state.icons, path_of(path)); });
  ASSERT_FALSE(decoded.image.isNull());
  // The UI thread now gets the worker's result, since the store holds it.
  EXPECT_EQ(icon_for(state.icons, path_of(path)), decoded);

  const std::string fifo = dir_.str() + "/fifo.png";
  // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does here: a
  // worker that opened it would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(icon_file_stamp(path_of(fifo)), std::nullopt);
  EXPECT_TRUE(off_the_ui_thread([&] { return icon_for(state.icons, path_of(fifo)); }).image.isNull());
  EXPECT_EQ(state.icons.decodes(), 1u);
}

// Enough icons that several threads decode them: each entry gets its own file's accent and
// image, entries without an icon the default, and what the store holds is not decoded again.
TEST_F(GridIcons, ManyIconsDecodedTogetherEachGoToTheirOwnEntry) {
  ensure_offscreen_app();
  LauncherAppState state;
  std::vector<AppGridEntry> entries;
  std::vector<QColor> colours;
  for (int i = 0; i < 70; ++i) {
    // The channels stay within 0 to 255 up to i = 69, which gives (247, 62, 103). Red grows by 3
    // with each step, so no two colours are equal and an image given to the wrong entry is
    // noticed.
    const QColor colour(40 + i * 3, 200 - i * 2, 20 + (i * 7) % 200);
    AppGridEntry entry{.package_name = "app" + std::to_string(i), .display_name = "x" + std::to_string(i)};
    // Entries 3, 13 and so on up to 63 have no icon, seven of the 70. They sit between the others,
    // so results matched by decode order instead of by entry would shift. The invalid QColor marks
    // them for the check below.
    if (i % 10 == 3) {
      colours.push_back(QColor());
    } else {
      entry.icon_path = write_png(entry.package_name + ".png", colour);
      colours.push_back(colour);
    }
    entries.push_back(std::move(entry));
  }
  // No deferred flag is passed here, and all 63 icons are expected from this one call.
  const auto images = off_the_ui_thread([&] { return prepare_app_grid_items(entries, state); });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].package_name);
    const QImage& tile = images[i];
    if (!colours[i].isValid()) {
      EXPECT_EQ(entries[i].accent_colour, default_accent);
      EXPECT_TRUE(tile.isNull());
      continue;
    }
    const QColor colour = colours[i];
    EXPECT_EQ(entries[i].accent_colour, (Rgb{std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue())}));
    ASSERT_FALSE(tile.isNull());
    // The middle of the 256 px tile.
    EXPECT_EQ(tile.pixelColor(128, 128), colour);
  }
  // Republished with every file unreadable under its old stamp: the store answers.
  for (AppGridEntry& entry : entries) {
    if (!entry.icon_path) continue;
    // Time and size are taken before the file is touched. Cutting it to nothing and growing it
    // again leaves a file of the old length filled with zero bytes, which is no image. The write
    // time has to be put back last, because each resize sets it anew.
    const auto written = std::filesystem::last_write_time(*entry.icon_path);
    const auto size = std::filesystem::file_size(*entry.icon_path);
    std::filesystem::resize_file(*entry.icon_path, 0);
    std::filesystem::resize_file(*entry.icon_path, size);
    std::filesystem::last_write_time(*entry.icon_path, written);
  }
  auto again = entries;
  // Cleared so that the comparison below proves the call filled the accents in; the copied values
  // would otherwise match by themselves.
  for (AppGridEntry& entry : again) entry.accent_colour = {};
  off_the_ui_thread([&] { return prepare_app_grid_items(again, state); });
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(again[i].accent_colour, entries[i].accent_colour) << i;
}

// More new icons than a screen shows: those of the first screen's tiles first, the others on the
// next call, which decodes only them.
TEST_F(GridIcons, TheFirstScreensIconsAreDecodedFirst) {
  ensure_offscreen_app();
  LauncherAppState state;
  // With four tiles on the first screen, the first call decodes entries 0 to 3 and the second the
  // other five, 4 to 8, which brings the count from 4 to 9.
  state.first_screen_tiles = 4;
  std::vector<AppGridEntry> entries;
  for (int i = 0; i < 9; ++i)
    entries.push_back({.package_name = "app" + std::to_string(i), .display_name = "a",
                       .icon_path = write_png("app" + std::to_string(i) + ".png", QColor(200, 20 + i, 30))});
  bool deferred = false;
  auto images = off_the_ui_thread([&] { return prepare_app_grid_items(entries, state, &deferred); });
  EXPECT_TRUE(deferred);
  EXPECT_EQ(state.icons.decodes(), 4u);
  // An entry put off is still usable: it has a null image and the default accent until the next
  // call fills it in.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(images[i].isNull(), i >= 4) << i;
    EXPECT_EQ(entries[i].accent_colour == default_accent, i >= 4) << i;
  }
  // Reset by hand, so the check after the next call shows that it does not set the flag; whether
  // it would clear one already set is not tested.
  deferred = false;
  images = off_the_ui_thread([&] { return prepare_app_grid_items(entries, state, &deferred); });
  EXPECT_FALSE(deferred);
  EXPECT_EQ(state.icons.decodes(), 9u);
  EXPECT_TRUE(std::ranges::none_of(images, &QImage::isNull));
  // The last entry was written with green 20 + 8 = 28, so it has the accent of its own file and
  // not that of a neighbour.
  EXPECT_EQ(entries[8].accent_colour, (Rgb{200, 28, 30}));
}

// A stamp is read once and kept until the icon's folder reports a change to that name; a link,
// whose target may change elsewhere, and a path in no folder yet are read at every refresh.
TEST_F(GridIcons, AStampIsKeptUntilItsFolderReportsAChangeToIt) {
  IconStamps stamps;
  const std::string icon = write_png("icon.png", Qt::red);
  // Sets access and write time to whole seconds shortly after 1970, which no file written during
  // the test gets by itself, so each expected stamp is exact. A failed assertion here leaves only
  // the lambda, not the test.
  const auto set_time = [](const std::string& path, long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  set_time(icon, 1000);
  const auto first = stamps.stamp(icon);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->seconds, 1000);
  // refresh() returns whether any stamp it holds has changed, so with nothing touched it returns
  // false.
  EXPECT_FALSE(stamps.refresh());

  // Another name in the folder changes no stamp.
  write_png("other.png", Qt::blue);
  EXPECT_FALSE(stamps.refresh());

  // One change to the icon's file and the write time expected afterwards; nullopt means that the
  // file is gone and has no stamp.
  struct Change {
    const char* what;
    std::function<void()> make;
    std::optional<std::int64_t> seconds;
  };
  // The order matters, as each change starts from the file the one before it left: "written again"
  // needs the removal, and checks that the absence of a stamp is kept and refreshed like a stamp.
  const Change changes[] = {
      {"touched", [&] { set_time(icon, 2000); }, 2000},
      {"replaced by a rename", [&] {
         // The time is set before the rename, which carries it along. The icon's name thus passes
         // from the old file to the finished new one in a single step.
         set_time(write_png("next.png", Qt::green), 3000);
         std::filesystem::rename(dir_.str() + "/next.png", icon);
       }, 3000},
      {"removed", [&] { std::filesystem::remove(icon); }, std::nullopt},
      {"written again", [&] { set_time(write_png("icon.png", Qt::red), 4000); }, 4000},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    // Asked after the file has changed but before the refresh, this still returns the old stamp.
    // The later check that it differs from the new one shows that stamp() did not look at the file
    // again.
    const auto kept = stamps.stamp(icon);
    EXPECT_TRUE(stamps.refresh());
    const auto now = stamps.stamp(icon);
    EXPECT_EQ(now, icon_file_stamp(icon));
    EXPECT_EQ(now ? std::optional(now->seconds) : std::nullopt, change.seconds);
    EXPECT_NE(now, kept);
    // A change is reported once: the refresh above has taken it in.
    EXPECT_FALSE(stamps.refresh());
  }

  // The link lives in a folder of its own, so a change to the target causes no event in the link's
  // folder. Only reading through the link at each refresh can notice it.
  const std::string target = write_png("target.png", Qt::red);
  std::filesystem::create_directory(dir_.str() + "/links");
  const std::string link = dir_.str() + "/links/link.png";
  std::filesystem::create_symlink(target, link);
  const std::string later = dir_.str() + "/later/icon.png";
  EXPECT_EQ(stamps.stamp(link), icon_file_stamp(target));
  // The folder does not exist yet, so there is nothing to watch; the path is still remembered and
  // found once folder and file appear.
  EXPECT_EQ(stamps.stamp(later), std::nullopt);
  // Both paths are read again here, but reading alone does not count as a change: the values are
  // the same.
  EXPECT_FALSE(stamps.refresh());
  set_time(target, 5000);
  std::filesystem::create_directory(dir_.str() + "/later");
  set_time(write_png("later/icon.png", Qt::red), 6000);
  EXPECT_TRUE(stamps.refresh());
  EXPECT_EQ(stamps.stamp(link)->seconds, 5000);
  EXPECT_EQ(stamps.stamp(later)->seconds, 6000);
}

TEST_F(GridIcons, APublicationReachesTheTilesAndAnUnchangedOneKeepsTheirImages) {
  TestRoot root;
  auto state = std::make_shared<LauncherAppState>();
  p::AppSummary racer{.details = {{.package_name = "com.example.racer",
                                   .label = "racer",
                                   .icon_path = write_png("r.png", Qt::red),
                                   .version_name = "1.2"}}};
  p::AppSummary notes{.details = {{.package_name = "org.example.notes", .label = "Notes"}}};
  notes.native_abis = {"arm64-v8a"};
  notes.native_abi_compatible = false;
  state->installed_apps.set({racer, notes});
  state->launching_packages.set({{"com.example.racer", {std::nullopt, Clock::now()}}});
  launcher_set_status_message(*state, "Opened com.example.racer");

  publish_app_grid(state, root.weak);
  ASSERT_TRUE(spin_until([&] { return root->app_grid_rows_model().rows().size() == 2; }));
  // A copy, since the next publication changes the model's rows while these are still compared.
  const auto rows = root->app_grid_rows_model().rows();
  EXPECT_EQ(rows[0].name, "racer");
  // The initial is put in upper case while the name keeps its own spelling, "racer".
  EXPECT_EQ(rows[0].icon_text, "R");
  EXPECT_EQ(rows[0].aux_text, "1.2");
  EXPECT_TRUE(rows[0].has_icon);
  EXPECT_EQ(rows[0].accent, QColor(255, 0, 0));
  EXPECT_TRUE(rows[0].starting);
  EXPECT_FALSE(rows[1].has_icon);
  EXPECT_TRUE(rows[1].icon.url().isEmpty());
  EXPECT_EQ(rows[1].accent, QColor(0x3E, 0xA6, 0xFF));
  EXPECT_TRUE(rows[1].abi_unsupported);
  EXPECT_EQ(root->app_grid_message(), "Opened com.example.racer");
  EXPECT_EQ(root->focus_zone(), 1);

  // The url identifies the tile's image. Only the mark is cleared before the next publication, so
  // the row changes in "starting" and must keep this url.
  const QString url = rows[0].icon.url();
  state->launching_packages.set({});
  publish_app_grid(state, root.weak);
  ASSERT_TRUE(spin_until([&] { return !root->app_grid_rows_model().rows()[0].starting; }));
  EXPECT_EQ(root->app_grid_rows_model().rows()[0].icon.url(), url);

  // The filter is kept as typed and narrows the next publication.
  ui_cb_app_grid_filter(state, root.weak, QStringLiteral(" NOT "));
  // The stored text keeps its blanks and capitals. It finds "Notes" only because the comparison
  // ignores both; " NOT " as it stands occurs in neither app.
  EXPECT_EQ(state->app_grid_filter.read(), " NOT ");
  ASSERT_TRUE(spin_until([&] { return root->app_grid_rows_model().rows().size() == 1; }));
  EXPECT_EQ(root->app_grid_rows_model().rows()[0].name, "Notes");
}

// Grids published while the UI thread is busy reach it once, as the latest of them, instead of
// each in turn after it: a flood of run-state changes never queues up work for the UI.
TEST(GridPublication, GridsMadeWhileTheUiThreadIsBusyReachItOnceAsTheLatest) {
  TestRoot root;
  auto state = std::make_shared<LauncherAppState>();
  state->installed_apps.set({p::AppSummary{.details = {{.package_name = "org.example.a", .label = "A"}}}});
  publish_app_grid(state, root.weak);
  // Rows alone are not enough: the first publication must also be over, or its remains could be
  // counted among the signals below.
  ASSERT_TRUE(spin_until([&] { return root->app_grid_rows_model().rows().size() == 1 && !state->grid_publication.busy(); }));
  // Lets what is already queued for the window arrive before the spy starts counting.
  testing::one_turn();
  QSignalSpy messages(root.window.get(), &LauncherWindow::app_grid_message_changed);
  // The UI thread turns no loop while four grids are published one after the other.
  for (const char* message : {"one", "two", "three", "four"}) {
    launcher_set_status_message(*state, message);
    publish_app_grid(state, root.weak);
    // Waits by sleeping, not with spin_until, which would turn the event loop and deliver each
    // grid. Waiting for each publication to end makes sure that four grids are really made;
    // requests that merged before any work was done would prove nothing.
    const auto end = korvo::testing::wait_end(std::chrono::seconds(5));
    while (state->grid_publication.busy() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(state->grid_publication.busy()) << message;
  }
  ASSERT_TRUE(spin_until([&] { return root->app_grid_message() == "four"; }));
  // One more turn, so that a surplus delivery would be counted before the check.
  testing::one_turn();
  // Four grids were made and the message changed once, straight to "four": the first three were
  // replaced before the window saw them.
  EXPECT_EQ(messages.count(), 1);
}

// Gives a constant token, so that a test can compare a whole LaunchApp request, token included.
class FixedActivator : public WindowActivator {
 public:
  Status activate(std::string_view) override { return {}; }
  std::optional<std::string> activation_token() override { return "token-7"; }
};

// The app actions against the tests' daemon.
class GridActions : public testing::DaemonSuite {
 protected:
  void SetUp() override {
    // The base class comes first: the lines below need the daemon and its socket path.
    DaemonSuite::SetUp();
    state_->admin_socket_path = admin();
    state_->installed_apps.set(korvo::testing::demo_inventory().installed_apps);
    state_->running_apps.set(korvo::testing::demo_inventory().running_apps);
    // Requests made before this point are skipped by sent() and sent_of(), and wait_for() counts
    // from here, whatever kind the requests are.
    from_ = daemon_->requests().size();
    holders_ = state_.use_count();
  }
  // The chooser is installed for the whole process and not in state_, so it has to be taken out,
  // or the next test would find it.
  void TearDown() override { install_file_chooser(nullptr); }

  // The admin requests since the test began, as payloads.
  std::vector<p::AdminRequestPayload> sent() const { return testing::admin_payloads(*daemon_, from_); }
  template <class Request>
  std::vector<Request> sent_of() const {
    return testing::admin_payloads<Request>(*daemon_, from_);
  }
  bool wait_for(std::size_t requests) const { return daemon_->wait_for_requests(from_ + requests); }
  std::string status() const { return state_->status_message.read().value_or(""); }

  TestRoot root_;
  // Workers hold a copy of this pointer while they run. The tests use that: the use count tells
  // when a worker has ended.
  SharedState state_ = std::make_shared<LauncherAppState>();
  std::size_t from_ = 0;
  long holders_ = 0;
};

// An install at start-up publishes its status before the daemon's first list has come: no
// publication meanwhile shows the grid as a known empty list ("No apps installed").
TEST_F(GridActions, AnInstallNeverPublishesTheGridAsAKnownEmptyList) {
  // A state of its own, because the fixture's already holds a list of apps and could not show the
  // moment before the first one.
  auto fresh = std::make_shared<LauncherAppState>();
  fresh->admin_socket_path = admin();
  daemon_->script(DaemonSocket::Admin, "ListInstalledApps", reply::Held{});
  std::vector<std::pair<bool, int>> seen;
  RecordListModel* grid = root_->app_grid_rows();
  // Notes each state the grid passes through, on both signals. An empty grid that is shown briefly
  // and then filled would escape a check made only at the end.
  const auto note = [&] { seen.emplace_back(grid->published_once(), grid->count()); };
  QObject::connect(grid, &RecordListModel::count_changed, note);
  QObject::connect(grid, &RecordListModel::published, note);
  ASSERT_TRUE(spawn_refresh_apps_worker(fresh, root_.weak));
  // The list request must have reached the daemon, and be held there, before the install starts;
  // otherwise the two could change places.
  ASSERT_TRUE(wait_for(1));
  ASSERT_TRUE(start_worker([fresh, weak = root_.weak] { worker_install_app("/tmp/Racer.apk", fresh, weak); }));
  ASSERT_TRUE(wait_for(2));  // InstallApp, answered while the list is still held
  // The install may be over before the window has shown it, so its end is accepted as well;
  // waiting for the display alone could miss it.
  ASSERT_TRUE(spin_until([&] { return root_->installing_shown() || !install_in_progress_get(*fresh); }));
  daemon_->release_held();
  ASSERT_TRUE(spin_until([&] {
    return root_->app_grid_rows()->count() == 2 && !root_->installing_shown() &&
           !root_->app_grid_message().startsWith("Installing");
  })) << root_->app_grid_message().toStdString();
  for (const auto& [known, count] : seen) EXPECT_FALSE(known && count == 0);
}

TEST_F(GridActions, ASecondLaunchWhileTheFirstIsInFlightSendsNothing) {
  state_->activator.set(std::make_shared<FixedActivator>());
  // No answer comes, so the first launch stays in flight for the rest of the test.
  daemon_->script(DaemonSocket::Admin, "LaunchApp", reply::Silence{});
  ui_cb_launch_app(state_, root_.weak, QStringLiteral("com.example.racer"));
  ASSERT_TRUE(wait_for(1));
  // Taken while the first launch's worker holds its copy of the state. Once the count is back at
  // this value, whatever the second call started has ended, and only then does a single request
  // prove that nothing more was sent.
  const long in_flight = state_.use_count();
  ui_cb_launch_app(state_, root_.weak, QStringLiteral("com.example.racer"));
  // Starting at once, before any answer.
  ASSERT_TRUE(spin_until([&] {
    const auto& rows = root_->app_grid_rows_model().rows();
    return rows.size() == 2 && rows[1].starting;
  }));
  // The first launch's worker waits for its answer still: the second adds none.
  ASSERT_TRUE(testing::workers_ended(state_, in_flight));
  const auto launches = sent_of<p::request::LaunchApp>();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0], (p::request::LaunchApp{.package_name = "com.example.racer", .activation_token = "token-7"}));
  EXPECT_EQ(marked(*state_), std::vector<std::string>{"com.example.racer"});
}

TEST_F(GridActions, LaunchOutcomesReachTheMarksTheForegroundAndTheStatus) {
  struct Case {
    const char* package;
    korvo::testing::Reply answer;
    std::vector<std::string> marks;
    const char* status;
  };
  // Only a launch that succeeded brings its app to the foreground.
  const std::vector<Case> cases = {
      {"com.example.racer", reply::Admin{p::response::LaunchedRuntime{launched("com.example.racer", "d-9", false)}},
       {"com.example.racer"}, "Opened com.example.racer"},
      {"com.example.racer", reply::Admin{p::response::LaunchedRuntime{launched("com.example.racer", "d-9", true)}},
       {}, "Opened com.example.racer"},
      {"com.example.racer", reply::Admin{p::response::Error{"no such app"}}, {}, "Error: no such app"},
      // Already running: launched again, never marked.
      {"org.example.notes", reply::Admin{p::response::Ack{}}, {}, "Opened org.example.notes"},
  };
  for (const Case& c : cases) {
    // The cases share one state, so marks and foreground are put back first. The foreground gets a
    // package that no case launches, which makes "left alone" distinguishable from "set".
    state_->launching_packages.set({});
    state_->foreground_package.set(std::string("com.example.before"));
    daemon_->script(DaemonSocket::Admin, "LaunchApp", c.answer);
    ui_cb_launch_app(state_, root_.weak, QString::fromUtf8(c.package));
    // The status alone cannot tell that this launch is over: the first two cases expect the same
    // text, which is then still there from the one before. The launch's claim must be gone too.
    ASSERT_TRUE(spin_until([&] { return state_->launch_requests.read().empty() && status() == c.status; })) << c.status;
    // The last case shows that a running app was not marked at all: an Ack leaves an existing mark
    // in place, so a mark set at the start would still be here.
    EXPECT_EQ(marked(*state_), c.marks) << c.status;
    EXPECT_EQ(state_->foreground_package.read(),
              std::string(c.status).starts_with("Opened") ? std::optional<std::string>(c.package)
                                                            : std::optional<std::string>("com.example.before"))
        << c.status;
    // The mark kept waits for its session's word.
    for (const auto& [name, mark] : state_->launching_packages.read()) EXPECT_EQ(mark.display_session_id, "d-9");
  }
  EXPECT_EQ(sent_of<p::request::LaunchApp>().size(), 4u);
}

TEST_F(GridActions, StopUninstallAndClearDataSayWhatHappened) {
  daemon_->script(DaemonSocket::Admin, "StopApp", reply::Admin{p::response::Error{"not running"}});
  ui_cb_stop_app(state_, root_.weak, QStringLiteral("org.example.notes"));
  // Checked without waiting: the callback marks the app itself, before the daemon has answered.
  EXPECT_EQ(state_->stopping_packages.read(), std::set<std::string>{"org.example.notes"});
  ASSERT_TRUE(spin_until([&] { return status() == "Error: not running"; }));
  // A failed stop keeps the app stopping until the runtime or a refresh says otherwise.
  ASSERT_TRUE(spin_until([&] {
    const auto& rows = root_->app_grid_rows_model().rows();
    return !rows.empty() && rows[0].stopping && rows[0].running;
  }));

  daemon_->script(DaemonSocket::Admin, "StopApp", reply::Admin{p::response::Ack{}});
  // The app still counts as stopping from the failed attempt, and that does not block a second
  // one: two StopApp requests are expected at the end.
  ui_cb_stop_app(state_, root_.weak, QStringLiteral("org.example.notes"));
  ASSERT_TRUE(spin_until([&] { return status() == "Stop initiated for org.example.notes"; }));
  // A Pong is not a fitting answer to an uninstall, but it is no error either, and that is what
  // counts as success.
  daemon_->script(DaemonSocket::Admin, "UninstallApp", reply::Admin{p::response::Pong{}});
  ui_cb_uninstall_app(state_, root_.weak, QStringLiteral("com.example.racer"));
  ASSERT_TRUE(spin_until([&] { return status() == "Uninstalled com.example.racer"; }));
  // Nothing is scripted for this request, so the daemon's own error text comes back and has to
  // reach the status line.
  ui_cb_clear_app_data(state_, root_.weak, QStringLiteral("com.example.racer"));
  ASSERT_TRUE(spin_until([&] { return status() == "Error: test daemon has no answer for ClearAppData"; }));
  EXPECT_EQ(sent_of<p::request::StopApp>(), std::vector<p::request::StopApp>(2, {"org.example.notes"}));
  EXPECT_EQ(sent_of<p::request::UninstallApp>(), std::vector<p::request::UninstallApp>{{"com.example.racer"}});
  // Neither refreshes the lists.
  EXPECT_TRUE(sent_of<p::request::ListInstalledApps>().empty());
}

TEST_F(GridActions, InstallFromTheChooser) {
  // The chooser itself goes to the launcher; the shared log is what lets the test see its calls
  // and answer in the user's place.
  auto log = std::make_shared<AnsweringChooser::Log>();
  install_file_chooser(std::make_unique<AnsweringChooser>(log));

  ui_cb_install_picked_files(state_, root_.weak);
  ASSERT_EQ(log->shown, 1);
  EXPECT_EQ(log->filters, package_file_filters());
  EXPECT_EQ(log->start, QDir::homePath().toStdString());
  EXPECT_EQ(file_filter_text(log->filters[0]), "Android packages (*.apk *.xapk *.apkm *.aab *.esb)");
  EXPECT_EQ(file_filter_text(log->filters[5]), "External Service Bundles (*.esb)");
  // The chooser's answer holds the state too.
  const long asking = state_.use_count();
  log->answer(std::nullopt);  // cancelled
  // Waiting first gives a request wrongly sent after the cancel time to be made; an immediate
  // check would pass in any case.
  ASSERT_TRUE(testing::workers_ended(state_, asking));
  EXPECT_TRUE(sent().empty());

  // Leaves the install running, so that the attempts below meet one in progress.
  daemon_->script(DaemonSocket::Admin, "InstallApp", reply::Silence{});
  ui_cb_install_picked_files(state_, root_.weak);
  log->answer(std::filesystem::path("/home/u/Racer.apk"));
  ASSERT_TRUE(wait_for(1));
  ASSERT_TRUE(spin_until([&] { return root_->installing_shown(); }));
  EXPECT_EQ(root_->app_grid_message(), "Installing Racer.apk\u2026");
  // While it runs the install action does not even show the chooser, and any other install is
  // refused.
  ui_cb_install_picked_files(state_, root_.weak);
  // Still the two showings from before: the third call returned without one.
  EXPECT_EQ(log->shown, 2);
  // Called directly, past the callback's own check, to show that the worker refuses by itself as
  // well. It returns at once, without asking the daemon.
  worker_install_app("/home/u/Other.apk", state_, root_.weak);
  EXPECT_EQ(status(), "Install already in progress");
  EXPECT_EQ(sent_of<p::request::InstallApp>(), std::vector<p::request::InstallApp>{{"/home/u/Racer.apk"}});
}

TEST_F(GridActions, AnInstallSaysItsResultAndRefreshes) {
  p::AppSummary installed{.details = {{.package_name = "org.example.new", .label = "New"}}};
  daemon_->script(DaemonSocket::Admin, "InstallApp", reply::Admin{p::response::InstalledApp{installed}});
  // The byte 0xFF cannot occur in UTF-8. The request carries U+FFFD in its place, so a file name
  // that is no valid text still gives a valid request. The call runs on this thread, so status and
  // flag can be checked as soon as it returns.
  worker_install_app("/d/\xff" "new.apk", state_, root_.weak);
  EXPECT_EQ(status(), "Installed New");
  EXPECT_FALSE(install_in_progress_get(*state_));
  // The InstallApp request and three more from the refresh that follows it, one of which asks for
  // the installed apps.
  ASSERT_TRUE(wait_for(4));
  EXPECT_EQ(sent_of<p::request::InstallApp>(), std::vector<p::request::InstallApp>{{"/d/\uFFFDnew.apk"}});
  EXPECT_EQ(sent_of<p::request::ListInstalledApps>().size(), 1u);
  ASSERT_TRUE(spin_until([&] { return root_->app_grid_message() == "Installed New" && !root_->installing_shown(); }));

  daemon_->script(DaemonSocket::Admin, "InstallApp", reply::Admin{p::response::Error{"corrupt archive"}});
  worker_install_app("/d/bad.apk", state_, root_.weak);
  EXPECT_EQ(status(), "Install failed: corrupt archive");
  // A failure has to release the flag too, or no further install could start.
  EXPECT_FALSE(install_in_progress_get(*state_));
}

// A refresh that finds the lists and the icon files as the grid shows them asks for no
// publication; a changed icon file or a changed list does.
TEST_F(GridActions, ARefreshWithNothingChangedPublishesNothing) {
  korvo::testing::TempDir icons;
  const std::string icon = icons / "icon.png";
  const auto write_icon = [&](QColor colour) {
    QImage image(64, 64, QImage::Format_RGBA8888);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(icon), "PNG"));
  };
  write_icon(QColor(200, 20, 30));
  auto inventory = korvo::testing::demo_inventory();
  inventory.installed_apps[0].details.edit([&](auto& d) { d.icon_path = icon; });
  daemon_->set_inventory(inventory);
  // Waits for a given accent to reach the first row and for the publication to be over, so that
  // the next step starts with none under way.
  const auto shown = [&](QColor accent) {
    return spin_until([&] {
      const auto rows = root_->app_grid_rows_model().rows();
      return !state_->grid_publication.busy() && !rows.empty() && rows[0].accent == accent;
    });
  };
  worker_refresh_apps(state_, root_.weak);
  ASSERT_TRUE(shown(QColor(200, 20, 30)));
  // The number of the publication now shown, as a base for the comparison at the end.
  const std::uint64_t publications = root_->app_grid_rows_model().publication();

  worker_refresh_apps(state_, root_.weak);
  EXPECT_FALSE(state_->grid_publication.busy());

  // Only the icon's contents change here; path and lists stay the same, so the file's stamp alone
  // has to bring about the publication.
  write_icon(QColor(20, 30, 200));
  worker_refresh_apps(state_, root_.weak);
  EXPECT_TRUE(shown(QColor(20, 30, 200)));

  inventory.running_apps.clear();
  daemon_->set_inventory(inventory);
  worker_refresh_apps(state_, root_.weak);
  EXPECT_TRUE(spin_until([&] {
    const auto rows = root_->app_grid_rows_model().rows();
    return std::ranges::none_of(rows, [](const AppTileData& row) { return row.running; });
  }));
  // Shows that the counter does rise when the grid is published anew.
  EXPECT_GT(root_->app_grid_rows_model().publication(), publications);
}

// Every failed action the user started opens the error dialog with the status line's text under
// a heading that says what failed, one dialog per failure; a success, and a failed refresh, open
// none.
TEST_F(GridActions, EachFailedActionOpensTheErrorDialogWithItsHeadingAndText) {
  // The store case launches by the id "alpha" and expects the store's name, "Alpha", in its
  // heading; both come from this entry.
  state_->app_stores.set({{"alpha", "org.alpha.store", "Alpha", "", "", true, std::nullopt}});
  struct Case {
    const char* what;
    const char* variant;
    korvo::testing::Reply answer;
    std::function<void()> act;
    std::string heading;  // none: the status line's text, and no dialog
    std::string failure;  // the dialog's text, or the status line's
  };
  const QString racer = QStringLiteral("com.example.racer");
  const auto refused = [](const char* why) { return reply::Admin{p::response::Error{why}}; };
  // Headings use the app's label where the grid knows the package, the bare package name where it
  // does not, as for "org.gone", and for an install the file name without its folder. An install
  // answered by an Ack is a failure too, since only InstalledApp confirms it.
  const std::vector<Case> cases = {
      {"launch", "LaunchApp", refused("no such app"), [&] { ui_cb_launch_app(state_, root_.weak, racer); },
       "Couldn't open Racer", "Error: no such app"},
      {"stop", "StopApp", refused("not running"), [&] { ui_cb_stop_app(state_, root_.weak, racer); },
       "Couldn't stop Racer", "Error: not running"},
      {"uninstall", "UninstallApp", refused("in use"), [&] { ui_cb_uninstall_app(state_, root_.weak, racer); },
       "Couldn't uninstall Racer", "Error: in use"},
      {"clear data", "ClearAppData", refused("locked"), [&] { ui_cb_clear_app_data(state_, root_.weak, racer); },
       "Couldn't clear data for Racer", "Error: locked"},
      {"a package the grid does not know", "LaunchApp", refused("no such app"),
       [&] { ui_cb_launch_app(state_, root_.weak, QStringLiteral("org.gone")); }, "Couldn't open org.gone",
       "Error: no such app"},
      {"install", "InstallApp", refused("corrupt archive"), [&] { worker_install_app("/d/a.apk", state_, root_.weak); },
       "Couldn't install a.apk", "Install failed: corrupt archive"},
      {"install answered otherwise", "InstallApp", reply::Admin{p::response::Ack{}},
       [&] { worker_install_app("/d/a.apk", state_, root_.weak); }, "Couldn't install a.apk",
       "Unexpected install response: Ack"},
      {"store", "LaunchApp", refused("store gone"),
       [&] { ui_cb_launch_store_app(state_, root_.weak, QStringLiteral("alpha")); }, "Couldn't open Alpha",
       "Error: store gone"},
      {"shutdown", "Shutdown", refused("busy"), [&] { worker_stack_shutdown(state_, root_.weak); },
       "Couldn't shut down Korvo", "Shutdown failed: busy"},
      {"a launch that works", "LaunchApp", reply::Admin{p::response::Ack{}},
       [&] { ui_cb_launch_app(state_, root_.weak, racer); }, "", "Opened com.example.racer"},
      {"refresh", "ListInstalledApps", refused("down"), [&] { worker_refresh_apps(state_, root_.weak); }, "",
       "Refresh failed: down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closed and emptied before each case, so that the dialog of the case before cannot satisfy
    // the checks of this one.
    root_->set_error_open(false);
    root_->set_error_title(QString());
    root_->set_error_message(QString());
    daemon_->script(DaemonSocket::Admin, c.variant, c.answer);
    c.act();
    if (!c.heading.empty()) {
      ASSERT_TRUE(spin_until([&] { return root_->error_open(); }));
      EXPECT_EQ(root_->error_title().toStdString(), c.heading);
      EXPECT_EQ(root_->error_message().toStdString(), c.failure);
      continue;
    }
    // A dialog would have been posted before the grid that says how it went.
    ASSERT_TRUE(spin_until([&] { return root_->app_grid_message().toStdString() == c.failure; }));
    EXPECT_FALSE(root_->error_open());
  }
}

// An install takes as long as its package: it outlasts the bound of a quick request (one that the
// same daemon leaves unanswered meanwhile fails at that bound), its flag stays claimed until the
// daemon answers, and that answer is its result.
TEST_F(GridActions, AnInstallOutlastsTheBoundOfQuickRequests) {
  // Shortens the bound for quick requests to 200 ms while the test runs. Being declared first it
  // is destroyed last, after the guard below has joined the install thread, so the environment
  // changes only while that thread does not run. The destructor also clears the variable when an
  // assertion ends the test early.
  struct QuickBound {
    QuickBound() { setenv("KORVO_TEST_REPLY_TIMEOUT_MS", "200", 1); }
    ~QuickBound() { unsetenv("KORVO_TEST_REPLY_TIMEOUT_MS"); }
  } bound;
  auto inventory = korvo::testing::demo_inventory();
  // What the daemon gives as the answer to the held install once it is released.
  inventory.answers.insert_or_assign(
      "InstallApp",
      p::response::InstalledApp{p::AppSummary{.details = {{.package_name = "org.example.big", .label = "Big"}}}});
  daemon_->set_inventory(inventory);
  daemon_->script(DaemonSocket::Admin, "InstallApp", reply::Held{});
  // On a thread of its own, because the call does not return until the daemon answers, and the
  // test has to act meanwhile.
  std::thread install([&] { worker_install_app("/d/big.apk", state_, root_.weak); });
  // Release comes before join: the other way round, join would wait for an install whose answer is
  // still held.
  const auto answer = [&] {
    daemon_->release_held();
    install.join();
  };
  // A failed assertion returns from the test at once, and destroying a std::thread that is still
  // joinable ends the whole process. Declared after the thread and the lambda, this guard is
  // destroyed before them and can still use both. After a normal answer() the thread is no longer
  // joinable and the guard does nothing.
  struct AnsweredAtTheEnd {
    std::function<void()> answer;
    std::thread& install;
    ~AnsweredAtTheEnd() {
      if (install.joinable()) answer();
    }
  } guard{answer, install};
  // The install must be at the daemon before the ping, so that it has been waiting at least as
  // long when the ping fails.
  ASSERT_TRUE(wait_for(1));
  daemon_->script(DaemonSocket::Admin, "Ping", reply::Silence{});
  const auto quick = admin_round_trip(admin(), p::request::Ping{});
  ASSERT_FALSE(quick);
  EXPECT_EQ(quick.error().text, "the launcher daemon did not answer within 200 ms");
  // The ping has just used up its 200 ms, and the older install is still under way: the bound did
  // not end it.
  EXPECT_TRUE(install_in_progress_get(*state_));
  // Refused at once on this thread; one request at the end shows that the daemon did not hear of
  // it.
  worker_install_app("/d/big.apk", state_, root_.weak);
  EXPECT_EQ(status(), "Install already in progress");
  // Also joins the thread, so the install's status and flag are final when they are checked.
  answer();
  EXPECT_EQ(status(), "Installed Big");
  EXPECT_FALSE(install_in_progress_get(*state_));
  EXPECT_EQ(sent_of<p::request::InstallApp>().size(), 1u);
}

}  // namespace
}  // namespace korvo::launcher
