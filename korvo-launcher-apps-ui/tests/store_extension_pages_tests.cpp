#include <gtest/gtest.h>

#include <QCoreApplication>

#include "store_extension_pages.hpp"
#include "test_app.hpp"
#include "ui_thread.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace n = protocol::notification;
using EP = p::ExtensionInstallPhase;
using SP = p::AppStoreInstallPhase;

TEST(StoreExtensionPages, ProgressLabelsFollowThePhaseAndShowAnyRealDetail) {
  const std::optional<std::string> none;
  struct Case {
    std::string got, want;
  };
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

  for (const auto& [name, initial] : std::vector<std::pair<std::string, std::string>>{
           {"   ", "?"}, {"", "?"}, {"ßeta", "SS"}, {" zed", "Z"}, {"\xF0\x9F\x8E\xAE pad", "\xF0\x9F\x8E\xAE"}})
    EXPECT_EQ(display_initial(name), initial) << name;
}

p::ExtensionEntry extension(std::string id, std::string name, bool running, std::vector<std::string> actions = {}) {
  p::ExtensionEntry e;
  e.id = std::move(id);
  e.display_name = std::move(name);
  e.running = running;
  for (auto& a : actions) e.actions.push_back({a, a + " label", "com.example", std::nullopt, std::nullopt});
  return e;
}

std::vector<std::string> ids(const auto& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.id);
  return out;
}

TEST(StoreExtensionPages, RowsSortRunningOrInstalledFirstThenByLowerCasedName) {
  const std::vector<p::ExtensionEntry> extensions = {
      extension("b", "Beta", false, {"open", "stop", "logs"}), extension("a", "alpha", false),
      extension("z", "zulu", true), extension("c1", "Case", false), extension("c2", "case", false)};
  const std::map<std::string, InstallProgress> progress = {{"a", {"Running setup...", true}},
                                                           {"new-op", {"Validating bundle...", true}}};
  const auto rows = extension_items(extensions, progress);
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"z", "a", "b", "c1", "c2", "new-op"}));
  EXPECT_EQ(rows[1].progress_label, "Running setup...");
  EXPECT_TRUE(rows[1].in_progress);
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
  const auto progress = [&] { return *state.extension_progress.get(); };

  // This launcher's install of pad.v2.zip waits under its install name.
  state.pending_extension_bundles.set({{"pad.v2", "/home/u/pad.v2.zip"}});
  state.extension_progress.set({{"pad.v2", {"Validating bundle...", true}}});
  const n::ExtensionInstallProgress apks{"op-1", "pad.v2", EP::InstallingApks, 40, std::nullopt};
  apply_extension_notification(state, weak, apks);
  EXPECT_FALSE(apply_extension_install_progress(state, apks));
  EXPECT_EQ(progress(), (std::map<std::string, InstallProgress>{{"op-1", {"Installing APKs... 40%", true}}}));

  const n::ExtensionInstallProgress untrusted{"op-1", "pad.v2", EP::ConfirmationRequired, 0, std::nullopt};
  apply_extension_notification(state, weak, untrusted);
  EXPECT_FALSE(apply_extension_install_progress(state, untrusted));
  EXPECT_EQ(progress(), (std::map<std::string, InstallProgress>{{"op-1", {"Needs confirmation", false}}}));
  EXPECT_TRUE(state.pending_extension_bundles.get()->empty());
  QCoreApplication::processEvents();
  EXPECT_TRUE(root->confirm_open());
  EXPECT_EQ(root->confirm_path(), "/home/u/pad.v2.zip");
  EXPECT_EQ(root->confirm_name(), "op-1");
  EXPECT_EQ(root->confirm_detail(), "the bundle is not trusted");
  EXPECT_EQ(root->confirm_action(), "install_unsigned");

  // No install of this launcher waits: no dialog, the row alone says it.
  root->set_confirm_open(false);
  apply_extension_notification(state, weak, untrusted);
  QCoreApplication::processEvents();
  EXPECT_FALSE(root->confirm_open());

  // Without an operation the extension's own entry is written; done removes it.
  const n::ExtensionInstallProgress bare{std::nullopt, "pad.v2", EP::Starting, 0, std::nullopt};
  EXPECT_FALSE(apply_extension_install_progress(state, bare));
  EXPECT_EQ(progress().at("pad.v2").label, "Starting daemon...");
  EXPECT_TRUE(apply_extension_install_progress(state, {"op-1", "op-1", EP::Done, 100, std::nullopt}));
  EXPECT_EQ(progress(), (std::map<std::string, InstallProgress>{{"pad.v2", {"Starting daemon...", true}}}));

  EXPECT_FALSE(apply_app_store_install_progress(state, {"s1", SP::Failed, 0, "offline"}));
  EXPECT_EQ(*state.app_store_progress.get(),
            (std::map<std::string, InstallProgress>{{"s1", {"Install failed (offline)", false}}}));
  EXPECT_TRUE(apply_app_store_install_progress(state, {"s1", SP::Done, 100, std::nullopt}));
  EXPECT_TRUE(state.app_store_progress.get()->empty());
}

}  // namespace
}  // namespace korvo::launcher
