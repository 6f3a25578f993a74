/*
 * Checks the two pages from the inside, first through their plain functions, then through the
 * callbacks that clicks run. Labels, initials, sorting and install names are tested as pure
 * functions. Progress notifications and page switches then run on a bare state and a window. The
 * PageActions suite adds the tests' daemon, so a callback leads to a recorded request, a change in
 * the shared state and new rows in the window. Window properties change only as the event loop
 * runs, which is why checks on them first spin or process events. A scripted reply has to be set
 * before the callback whose request it answers.
 */
#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QImage>

#include <fstream>

#include "answering_chooser.hpp"
#include "daemon_suite.hpp"
#include "file_chooser.hpp"
#include "image_files.hpp"
#include "korvo/testing/scratch.hpp"
#include "qml_probe.hpp"
#include "store_extension_pages.hpp"
#include "test_app.hpp"
#include "ui_callbacks.hpp"
#include "ui_thread.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace n = protocol::notification;
using EP = p::ExtensionInstallPhase;
using SP = p::AppStoreInstallPhase;

// Only the APK and download phases print the percentage: Unknown drops its 7 and the store's
// Installing drops its 50. A detail goes in brackets exactly as it came, spaces included, while an
// empty or blank one counts as none, so "   " leaves plain "Needs confirmation".
TEST(StoreExtensionPages, ProgressLabelsFollowThePhaseAndShowAnyRealDetail) {
  const std::optional<std::string> none;
  struct Case {
    std::string got, want;
  };
  // The labels are computed while the table is built, so each case holds two plain strings and a
  // failure prints both texts.
  const Case cases[] = {
      {install_progress_label(EP::Validating, 0, none), "Validating bundle..."},
      {install_progress_label(EP::InstallingArtifacts, 0, none), "Installing artifacts..."},
      {install_progress_label(EP::InstallingApks, 0, none), "Installing APKs... 0%"},
      {install_progress_label(EP::RunningSetup, 0, none), "Running setup..."},
      {install_progress_label(EP::Starting, 0, none), "Starting daemon..."},
      {install_progress_label(EP::Failed, 0, " disk full "), "Install failed ( disk full )"},
      {install_progress_label(EP::ConfirmationRequired, 0, "   "), "Needs confirmation"},
      {install_progress_label(EP::Unknown, 7, none), "Installing..."},
      {store_install_progress_label(SP::Resolving, 0, none), "Resolving latest version..."},
      {store_install_progress_label(SP::Downloading, 100, none), "Downloading... 100%"},
      {store_install_progress_label(SP::Installing, 50, "v2"), "Installing... (v2)"},
      {store_install_progress_label(SP::Failed, 0, ""), "Install failed"},
      {store_install_progress_label(SP::Unknown, 0, none), "Installing..."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

  // The initial is the first character after leading spaces, upper-cased as text and not byte by
  // byte. "ßeta" therefore gives the two letters "SS", and the pad emoji keeps all four of its
  // UTF-8 bytes. A name with nothing to show falls back to "?".
  for (const auto& [name, initial] : std::vector<std::pair<std::string, std::string>>{
           {"   ", "?"}, {"", "?"}, {"ßeta", "SS"}, {" zed", "Z"}, {"\xF0\x9F\x8E\xAE pad", "\xF0\x9F\x8E\xAE"}})
    EXPECT_EQ(display_initial(name), initial) << name;
}

// Each action string becomes an entry with that id and a derived label: "open" gets "open label".
// The string is copied, not moved, because the label beside it reads it again.
p::ExtensionEntry extension(std::string id, std::string name, bool running, std::vector<std::string> actions = {}) {
  p::ExtensionEntry e;
  e.id = std::move(id);
  e.display_name = std::move(name);
  e.running = running;
  for (auto& a : actions) e.actions.push_back({a, a + " label", "com.example", std::nullopt, std::nullopt});
  return e;
}

// Takes the rows of either page, as both kinds have an id, so a wrong order fails with the whole
// list in view.
std::vector<std::string> ids(const auto& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.id);
  return out;
}

// "zulu" comes first because it runs, then the names in lower-case order. "Case" and "case" are
// equal once lowered, and the test expects them in the order they were listed, c1 before c2.
TEST(StoreExtensionPages, RowsSortRunningOrInstalledFirstThenByLowerCasedName) {
  const std::vector<p::ExtensionEntry> extensions = {
      extension("b", "Beta", false, {"open", "stop", "logs"}), extension("a", "alpha", false),
      extension("z", "zulu", true), extension("c1", "Case", false), extension("c2", "case", false)};
  // One key matches a listed extension and one does not: "a" puts its label on the existing row,
  // "new-op" has to bring a row along.
  const std::map<std::string, InstallProgress> progress = {{"a", {"Running setup...", true}},
                                                           {"new-op", {"Validating bundle...", true}}};
  const auto rows = extension_items(extensions, progress);
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"z", "a", "b", "c1", "c2", "new-op"}));
  EXPECT_EQ(rows[1].progress_label, "Running setup...");
  EXPECT_TRUE(rows[1].in_progress);
  // A row offers a single action: the first listed, so "open" wins over "stop" and "logs". Without
  // actions the id is empty.
  EXPECT_EQ(rows[1].action_id, "");
  EXPECT_EQ(rows[2].action_id, "open");
  EXPECT_EQ(rows[2].action_label, "open label");
  // An install the daemon does not list yet shows as a row of its own.
  EXPECT_EQ(rows[5], (ExtensionViewRow{.id = "new-op",
                                    .display_name = "new-op",
                                    .progress_label = "Validating bundle...",
                                    .initial = "N",
                                    .live_enabled = true,
                                    .in_progress = true}));

  std::vector<p::AppStoreEntry> stores(3);
  stores[0] = {"s1", "org.one", "Zeta Store", "", "", false, std::nullopt};
  stores[1] = {"s2", "org.two", "alpha store", "", "", false, std::nullopt};
  stores[2] = {"s3", "org.three", "Yonder", "", "", true, "/icons/y.png"};
  // Progress for a store that is not listed is dropped: "gone" gets no row, unlike an unlisted
  // extension above. The installed s3 leads, and "alpha store" precedes "Zeta Store" although a
  // capital Z sorts before a small a by bytes.
  const auto store_rows = app_store_items(stores, {{"s1", {"Downloading... 5%", true}}, {"gone", {"Installing...", true}}});
  EXPECT_EQ(ids(store_rows), (std::vector<std::string>{"s3", "s2", "s1"}));
  EXPECT_EQ(store_rows[2].progress_label, "Downloading... 5%");
  EXPECT_EQ(store_rows[0].icon_path, "/icons/y.png");
  EXPECT_TRUE(extension_items({}, {}).empty());
}

TEST(StoreExtensionPages, NotificationsMoveTheProgressAndAskToConfirmAnUntrustedBundle) {
  TestRoot root;
  const WeakWindow& weak = root.weak;
  LauncherAppState state;
  // Returns a copy of the map, so a comparison does not depend on later changes to the state.
  const auto progress = [&] { return *state.extension_progress.get(); };

  // This launcher's install of pad.v2.zip waits under its install name.
  state.pending_extension_bundles.set({{"pad.v2", "/home/u/pad.v2.zip"}});
  state.extension_progress.set({{"pad.v2", {"Validating bundle...", true}}});
  // Each phase is kept under the extension, whatever operation reports it, so its own row
  // shows it.
  const n::ExtensionInstallProgress apks{"op-1", "pad.v2", EP::InstallingApks, 40, std::nullopt};
  // Every notification here goes through two functions: this one may open the prompt in the
  // window, while the next one writes the progress entry. The second returns true for Done and
  // false for the other phases tried here.
  apply_extension_notification(state, weak, apks);
  EXPECT_FALSE(apply_extension_install_progress(state, apks));
  EXPECT_EQ(progress(), (std::map<std::string, InstallProgress>{{"pad.v2", {"Installing APKs... 40%", true}}}));

  // The path in the prompt comes from the waiting bundle stored under "pad.v2", which is the
  // extension id of the notification. That entry is used up on the way, so the same notification
  // sent again further down finds nothing to ask about. The progress entry stays, with its flag
  // now false because nothing is running.
  const n::ExtensionInstallProgress untrusted{"op-1", "pad.v2", EP::ConfirmationRequired, 0, std::nullopt};
  apply_extension_notification(state, weak, untrusted);
  EXPECT_FALSE(apply_extension_install_progress(state, untrusted));
  EXPECT_EQ(progress(), (std::map<std::string, InstallProgress>{{"pad.v2", {"Needs confirmation", false}}}));
  EXPECT_TRUE(state.pending_extension_bundles.get()->empty());
  QCoreApplication::processEvents();
  EXPECT_TRUE(root->confirm_open());
  EXPECT_EQ(root->confirm_path(), "/home/u/pad.v2.zip");
  // The prompt names the extension, not the operation: "op-1" means nothing to the user.
  EXPECT_EQ(root->confirm_name(), "pad.v2");
  // The notification carries no detail, so the prompt shows its own wording for the reason.
  EXPECT_EQ(root->confirm_detail(), "the bundle is not trusted");
  EXPECT_EQ(root->confirm_action(), "install_unsigned");

  // No install of this launcher waits: no dialog, the row alone says it.
  root->set_confirm_open(false);
  // The flag was cleared by hand just before, and the events are processed again afterwards.
  // Without that, a prompt still waiting in the queue would go unnoticed by the check.
  apply_extension_notification(state, weak, untrusted);
  QCoreApplication::processEvents();
  EXPECT_FALSE(root->confirm_open());

  // Without an operation the same; an entry under the reporting operation's own id goes, and done
  // removes the extension's entry.
  state.extension_progress.with([](auto& entries) { entries.insert_or_assign("op-2", InstallProgress{"Installing...", true}); });
  // The entry under "op-2" was put there by hand. The exact comparison after the next two reports
  // shows that it went and that a single entry, under the extension's id, remains.
  EXPECT_FALSE(apply_extension_install_progress(state, {"op-2", "pad.v2", EP::RunningSetup, 0, std::nullopt}));
  const n::ExtensionInstallProgress bare{std::nullopt, "pad.v2", EP::Starting, 0, std::nullopt};
  EXPECT_FALSE(apply_extension_install_progress(state, bare));
  EXPECT_EQ(progress(), (std::map<std::string, InstallProgress>{{"pad.v2", {"Starting daemon...", true}}}));
  EXPECT_TRUE(apply_extension_install_progress(state, {"op-2", "pad.v2", EP::Done, 100, std::nullopt}));
  EXPECT_TRUE(progress().empty());

  // A failure stays in the map with its flag off, so the row can go on showing the reason. Done
  // erases the entry, and the row then shows what the daemon lists.
  EXPECT_FALSE(apply_app_store_install_progress(state, {"s1", SP::Failed, 0, "offline"}));
  EXPECT_EQ(*state.app_store_progress.get(),
            (std::map<std::string, InstallProgress>{{"s1", {"Install failed (offline)", false}}}));
  EXPECT_TRUE(apply_app_store_install_progress(state, {"s1", SP::Done, 100, std::nullopt}));
  EXPECT_TRUE(state.app_store_progress.get()->empty());
}

// The install name is the key a picked bundle waits under, so it can't be empty. Only the last
// suffix goes ("pad.v2.zip" gives "pad.v2"), a leading dot is part of the name, and a trailing
// slash is ignored. A blank stem, "..", "/" or a byte that is not UTF-8 gives "extension". Spaces
// around a real name are kept.
TEST(StoreExtensionPages, InstallNamesAreTheBundlesStem) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/pad.v2.zip", "pad.v2"},  {"/home/u/.hidden", ".hidden"},   {"/home/u/plain", "plain"},
      {"/home/u/  .zip", "extension"},    {"/home/u/pad.esb/", "pad"},       {"/home/u/..", "extension"},
      {"/home/u/\xff.zip", "extension"}, {"", "extension"},                 {"/", "extension"},
      {" pad .zip", " pad "},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(extension_install_name(path), name) << path;
}

TEST(StoreExtensionPages, OpeningAPageClearsTheOthersAndClosingWritesItsOwnFlag) {
  TestRoot root;
  auto state = std::make_shared<LauncherAppState>();
  // No daemon answers at this path, so the test rests on the page flags alone and not on any
  // listing.
  state->admin_socket_path = "/nonexistent/admin.sock";
  const auto flags = [&] { return std::tuple(root->app_stores_open(), root->extensions_open(), root->settings_open()); };
  ui_cb_open_app_stores(state, root.weak);
  ASSERT_TRUE(testing::spin_until([&] { return root->app_stores_open(); }));
  ui_cb_open_extensions(state, root.weak);
  ASSERT_TRUE(testing::spin_until([&] { return flags() == std::tuple(false, true, false); }));
  EXPECT_FALSE(state->app_stores_page_open.read());
  // Closing leaves the others alone, even a flag the UI set meanwhile.
  root->set_settings_open(true);
  // The same callback closes the page when it is already open. The settings flag was set on the
  // window only, so it survives only if closing writes no flag but its own.
  ui_cb_open_extensions(state, root.weak);
  ASSERT_TRUE(testing::spin_until([&] { return flags() == std::tuple(false, false, true); }));
  EXPECT_FALSE(state->extensions_page_open.read());

  // Opening settings also moves the keyboard focus to zone 0, index 3 of the rail. Closing it
  // below leaves the app stores flag, set in between, as it was.
  apply_page_switch(*root.window, LauncherPage::settings, true);
  EXPECT_EQ(std::tuple(root->focus_zone(), root->rail_focus_index()), std::tuple(0, 3));
  root->set_app_stores_open(true);
  apply_page_switch(*root.window, LauncherPage::settings, false);
  EXPECT_EQ(flags(), std::tuple(true, false, false));
}

namespace reply = korvo::testing::reply;
using korvo::testing::DaemonSocket;

// The package name keeps the case of the display name: "Aurora" gives "org.store.Aurora", which
// the launch test expects. The name is copied into each field, since later ones still read it.
p::AppStoreEntry store(std::string id, std::string name, bool installed, std::optional<std::string> icon = {}) {
  return {std::move(id), "org.store." + name, name, name + " apps", "https://" + name, installed, std::move(icon)};
}

// The pages' actions against the tests' daemon, whose modules the test sets.
class PageActions : public testing::DaemonSuite {
 protected:
  void SetUp() override {
    DaemonSuite::SetUp();
    auto inventory = korvo::testing::demo_inventory();
    inventory.modules = korvo::testing::ModuleStore{
        .extensions = {extension("pad", "Gamepad", true, {"setup"}), extension("old", "Old", false)},
        .app_stores = {store("fdroid", "Droid", false), store("aurora", "Aurora", true)}};
    daemon_->set_inventory(inventory);
    state_->admin_socket_path = admin();
    // Both baselines are taken last. Requests recorded up to here are skipped by sent_of, and the
    // count of the state's owners is noted while no worker holds it. workers_ended is given that
    // count to tell when the workers have let go of the state.
    from_ = daemon_->requests().size();
    holders_ = state_.use_count();
  }
  // The chooser is installed outside the fixture, so it is removed here, or the next test would
  // still find this one's.
  void TearDown() override { install_file_chooser(nullptr); }

  template <class Request>
  std::vector<Request> sent_of() const {
    return testing::admin_payloads<Request>(*daemon_, from_);
  }
  std::string status() const { return state_->status_message.read().value_or(""); }
  const std::vector<StoreListRow>& store_rows() const { return root_->app_store_rows_model().rows(); }
  const std::vector<ExtensionListRow>& extension_rows() const { return root_->extension_rows_model().rows(); }
  // The pointer leads into the model's own rows and is good only until they are replaced, so the
  // tests look the row up again each time. It is null while the id has no row.
  const ExtensionListRow* extension_row(const char* id) const {
    for (const auto& row : extension_rows())
      if (row.extension_id == id) return &row;
    return nullptr;
  }

  TestRoot root_;
  SharedState state_ = std::make_shared<LauncherAppState>();
  std::size_t from_ = 0;
  long holders_ = 0;
};

TEST_F(PageActions, AStoreInstallShowsAtOnceAndARefusalStaysOnItsRow) {
  ui_cb_open_app_stores(state_, root_.weak);
  ASSERT_TRUE(testing::spin_until([&] { return store_rows().size() == 2; }));
  EXPECT_EQ(store_rows()[0].store_id, "aurora");

  // Holding the reply keeps the request unanswered, so the label seen next can only come from the
  // launcher itself and not from the daemon's answer.
  daemon_->script(DaemonSocket::Admin, "InstallAppStore", reply::Held{});
  ui_cb_install_app_store(state_, root_.weak, QStringLiteral("fdroid"));
  ASSERT_TRUE(testing::spin_until([&] { return store_rows()[1].installing; }));
  EXPECT_EQ(store_rows()[1].status_text, "Resolving latest version...");
  daemon_->release_held();
  ASSERT_TRUE(testing::workers_ended(state_, holders_));
  // The daemon took it: the progress is the notifications' from now on.
  EXPECT_TRUE(store_rows()[1].installing);

  // A refused request reads "Install failed: offline", with a colon, whereas a failure reported by
  // notification reads "Install failed (offline)". The dialog's title uses the store's name,
  // "Droid", not its id. The row was still marked as installing, and yet the second request went
  // out, as the count of two shows.
  daemon_->script(DaemonSocket::Admin, "InstallAppStore", reply::Admin{p::response::Error{"offline"}});
  ui_cb_install_app_store(state_, root_.weak, QStringLiteral("fdroid"));
  ASSERT_TRUE(testing::spin_until([&] { return !store_rows()[1].installing; }));
  EXPECT_EQ(store_rows()[1].status_text, "Install failed: offline");
  EXPECT_TRUE(testing::spin_until([&] { return root_->error_open(); }));
  EXPECT_EQ(root_->error_title(), "Couldn't install Droid");
  EXPECT_EQ(root_->error_message(), "Install failed: offline");
  EXPECT_EQ(sent_of<p::request::InstallAppStore>(), std::vector<p::request::InstallAppStore>(2, {"fdroid"}));
}

TEST_F(PageActions, TheSecondClickClosesThePageAndListsNothing) {
  ui_cb_open_app_stores(state_, root_.weak);
  ASSERT_TRUE(testing::spin_until([&] { return store_rows().size() == 2; }));
  ui_cb_open_app_stores(state_, root_.weak);
  // The workers have to end before the requests are counted, or a second listing still on its way
  // would be missed.
  ASSERT_TRUE(testing::workers_ended(state_, holders_));
  EXPECT_FALSE(root_->app_stores_open());
  EXPECT_EQ(sent_of<p::request::ListAppStores>().size(), 1u);
  EXPECT_FALSE(state_->app_stores_page_open.read());
}

TEST_F(PageActions, OpeningAStoreLaunchesTheInstalledStoresPackageOnly) {
  worker_list_app_stores(state_, root_.weak);
  // One id is listed but not installed, one is not listed at all and one is installed. Only the
  // last may reach the daemon, so a single launch is expected.
  for (const char* id : {"fdroid", "nowhere", "aurora"}) ui_cb_launch_store_app(state_, root_.weak, QString::fromUtf8(id));
  ASSERT_TRUE(testing::workers_ended(state_, holders_));
  const auto launches = sent_of<p::request::LaunchApp>();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].package_name, "org.store.Aurora");
}

// A store's icon is its file's own picture, as Qt's reader gives it: not framed as a tile. A file
// that is no picture's (one too large to hold, a FIFO) gives none, and the FIFO does not hold
// the worker.
TEST_F(PageActions, StoreIconsAreTheirFilesPicturesDecodedOnce) {
  namespace img = ui_common::testing;
  korvo::testing::TempDir dir;
  // Named as another format: the content picks the reader.
  const std::string icon = dir.str() + "/store.jpg";
  img::write_file_bytes(icon, img::encode(img::picture(64, 48, [](int x, int) { return QColor(x < 32 ? Qt::red : Qt::blue); }), "png"));
  const std::string huge = dir.str() + "/huge.png";
  // Only a header is written, but it claims 60000 by 60000 pixels, which at four bytes each would
  // take 14.4 GB to decode.
  img::write_file_bytes(huge, img::png_header_only(60000, 60000));
  const std::string fifo = dir.str() + "/fifo.png";
  // Opening a FIFO to read blocks until someone opens it to write, and nobody does here, so a
  // worker that tried it would hang and the publish below would never return.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  state_->app_stores.set({store("a", "Alpha", true, icon), store("b", "Beta", true, huge), store("c", "Gamma", true, fifo)});
  // From a worker, as the list's reload and the notifications publish: the UI thread reads no file.
  const auto publish = [&] { std::async(std::launch::async, [&] { publish_app_stores_page(*state_, root_.weak); }).wait(); };
  publish();
  ASSERT_TRUE(testing::spin_until([&] { return store_rows().size() == 3; }));
  const QImage picture = store_rows()[0].icon.image();
  EXPECT_TRUE(store_rows()[0].has_icon);
  EXPECT_EQ(picture.size(), QSize(64, 48));
  // The two opposite corners lie on either side of the colour change at x = 32. Together with the
  // size they show that the picture was neither cropped nor scaled.
  EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(63, 47), QColor(Qt::blue));
  EXPECT_FALSE(store_rows()[1].has_icon);
  EXPECT_FALSE(store_rows()[2].has_icon);
  const QString url = store_rows()[0].icon.url();
  // A burst of progress republishes the same image, not a new decode; the FIFO is never read.
  apply_app_store_install_progress(*state_, {"a", p::AppStoreInstallPhase::Downloading, 42, "mirror"});
  // Applying the progress changes the state alone, as it is given no window, so the rows need a
  // second publish. The count of two after it is one decode each for the first two files: the one
  // that failed is not tried again either.
  publish();
  EXPECT_EQ(state_->store_icons.decodes(), 2u);
  ASSERT_TRUE(testing::spin_until([&] { return store_rows()[0].installing; }));
  EXPECT_EQ(store_rows()[0].status_text, "Downloading... 42% (mirror)");
  EXPECT_EQ(store_rows()[0].icon.url(), url);
}

TEST_F(PageActions, ABundleFromTheChooserWaitsUnderItsInstallName) {
  auto log = std::make_shared<testing::AnsweringChooser::Log>();
  install_file_chooser(std::make_unique<testing::AnsweringChooser>(log));
  ui_cb_pick_extension_bundle(state_, root_.weak);
  ASSERT_EQ(log->shown, 1);
  EXPECT_EQ(log->filters, std::vector<FileFilter>{extension_bundle_filter()});
  EXPECT_EQ(file_filter_text(log->filters[0]), "Korvo extension bundles (*.zip *.esb)");
  EXPECT_EQ(log->start, std::nullopt);
  // The chooser's answer holds the state too.
  const long asking = state_.use_count();
  // An empty answer is a cancelled chooser. It must send nothing, and the later wait for exactly
  // one more request relies on that.
  log->answer(std::nullopt);
  ASSERT_TRUE(testing::workers_ended(state_, asking));
  EXPECT_TRUE(sent_of<p::request::InstallExtension>().empty());

  daemon_->script(DaemonSocket::Admin, "InstallExtension", reply::Held{});
  ui_cb_pick_extension_bundle(state_, root_.weak);
  log->answer(std::filesystem::path("/home/u/Tools\xff/pad.v1.zip"));
  ASSERT_TRUE(testing::spin_until([&] { return extension_row("pad.v1") != nullptr; }));
  EXPECT_EQ(extension_row("pad.v1")->status_text, "Validating bundle...");
  EXPECT_TRUE(extension_row("pad.v1")->installing);
  // The waiting bundle keeps the path's bytes as they are, including the one that is not UTF-8.
  // The request below carries text, where that byte has become U+FFFD. Its last flag is false for
  // a bundle just picked.
  EXPECT_EQ(state_->pending_extension_bundles.read().at("pad.v1"), "/home/u/Tools\xff/pad.v1.zip");
  daemon_->release_held();
  ASSERT_TRUE(daemon_->wait_for_requests(from_ + 1));
  EXPECT_EQ(sent_of<p::request::InstallExtension>(),
            (std::vector<p::request::InstallExtension>{{"/home/u/Tools\uFFFD/pad.v1.zip", true, false}}));
}

TEST_F(PageActions, ARefusedBundleInstallAndTheAcceptedPromptsSecondTry) {
  daemon_->script(DaemonSocket::Admin, "InstallExtension", reply::Admin{p::response::Error{"not a bundle"}});
  worker_list_extensions(state_, root_.weak);
  ASSERT_TRUE(testing::spin_until([&] { return extension_rows().size() == 2; }));
  // This is the way an accepted prompt takes, so the request's last flag is true at once. The
  // daemon does not list "tools", so its row exists through the progress entry alone, and the
  // refusal has to stay there to be seen.
  ui_cb_install_extension(state_, root_.weak, QStringLiteral("/b/tools.esb"));
  ASSERT_TRUE(testing::spin_until([&] {
    const auto* row = extension_row("tools");
    return row != nullptr && row->status_text == "Install failed: not a bundle";
  }));
  EXPECT_TRUE(testing::spin_until([&] { return root_->error_open(); }));
  EXPECT_EQ(root_->error_title(), "Couldn't install tools");
  EXPECT_FALSE(extension_row("tools")->installing);
  EXPECT_TRUE(state_->pending_extension_bundles.read().empty());
  EXPECT_EQ(sent_of<p::request::InstallExtension>(),
            (std::vector<p::request::InstallExtension>{{"/b/tools.esb", true, true}}));
  // An install that fails speaks through its row and the dialog and leaves the status line alone,
  // unlike the actions and uninstalls in the next test.
  EXPECT_EQ(status(), "");
}

TEST_F(PageActions, ActionsAndUninstallSayWhatHappened) {
  worker_list_extensions(state_, root_.weak);
  ui_cb_launch_extension_action(state_, root_.weak, QStringLiteral("pad"), QStringLiteral("setup"));
  ASSERT_TRUE(testing::spin_until([&] { return status() == "Launched extension action setup for com.example"; }))
      << status();
  // A scripted reply serves one request. The Ack is a valid answer of the wrong kind for an action
  // and is reported by its type, while the later "nope" call gets the daemon's own refusal.
  daemon_->script(DaemonSocket::Admin, "LaunchExtensionAction", reply::Admin{p::response::Ack{}});
  ui_cb_launch_extension_action(state_, root_.weak, QStringLiteral("pad"), QStringLiteral("setup"));
  ASSERT_TRUE(testing::spin_until([&] { return status() == "Unexpected extension action response: Ack"; })) << status();
  // An extension that did not start keeps the dialog's own heading.
  EXPECT_TRUE(testing::spin_until([&] { return root_->error_open(); }));
  EXPECT_EQ(root_->error_title(), "Couldn't start the extension");
  ui_cb_launch_extension_action(state_, root_.weak, QStringLiteral("pad"), QStringLiteral("nope"));
  ASSERT_TRUE(testing::spin_until([&] { return status().starts_with("Extension action failed: unknown action"); }))
      << status();

  // An acknowledged uninstall drops a failure entry of that id and relists.
  state_->extension_progress.set({{"old", {"Install failed: x", false}}});
  ui_cb_uninstall_extension(state_, root_.weak, QStringLiteral("old"));
  // The message and the shorter list are awaited together, since the status is read from the state
  // and the rows from the window, which may follow later.
  ASSERT_TRUE(testing::spin_until([&] { return status() == "Uninstalled old" && extension_rows().size() == 1; }));
  EXPECT_TRUE(state_->extension_progress.read().empty());
  // The extension is gone from the list by now, so the daemon refuses, and the dialog's title has
  // only the id "old" to go by.
  ui_cb_uninstall_extension(state_, root_.weak, QStringLiteral("old"));
  ASSERT_TRUE(testing::spin_until([&] { return status() == "Uninstall failed: unknown extension old"; })) << status();
  EXPECT_TRUE(testing::spin_until([&] { return root_->error_title() == "Couldn't uninstall old"; }));
  // The status line is the grid's.
  ASSERT_TRUE(testing::spin_until([&] { return root_->app_grid_message() == "Uninstall failed: unknown extension old"; }));
  // A listed one goes by its name.
  daemon_->script(DaemonSocket::Admin, "UninstallExtension", reply::Admin{p::response::Error{"busy"}});
  ui_cb_uninstall_extension(state_, root_.weak, QStringLiteral("pad"));
  EXPECT_TRUE(testing::spin_until([&] { return root_->error_title() == "Couldn't uninstall Gamepad"; }));
}

}  // namespace
}  // namespace korvo::launcher
