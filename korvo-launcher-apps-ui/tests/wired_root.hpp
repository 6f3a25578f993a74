#pragma once

// A root window (offscreen) with the launcher's handlers wired as the launcher wires them, against
// a tests' daemon of the case's own over real sockets: callbacks raised as the UI raises them reach
// the daemon, and its answers come back as the root's properties.
//
//     class Page : public testing::WiredRoot {
//      protected:
//       Page() : WiredRoot(page_inventory()) {}
//     };

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "app_state.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "qml_probe.hpp"
#include "sent_requests.hpp"
#include "test_app.hpp"
#include "ui_callbacks.hpp"

namespace korvo::launcher::testing {

class WiredRoot : public ::testing::Test {
 protected:
  explicit WiredRoot(korvo::testing::DaemonInventory inventory = korvo::testing::demo_inventory())
      : inventory_(std::move(inventory)) {}

  void SetUp() override {
    auto started = korvo::testing::TestDaemon::start(dir_ / "run", inventory_);
    ASSERT_TRUE(started);
    daemon_ = std::move(*started);
    state_->admin_socket_path = daemon_->socket_path(korvo::testing::DaemonSocket::Admin);
    wire_ui_callbacks(*root_.window, state_);
  }

  LauncherWindow& root() { return *root_.window; }
  // The root as QML reaches it; sheet_call raises an option sheet's callback as the sheets do.
  QmlProbe& probe() {
    if (!probe_) probe_ = std::make_unique<QmlProbe>(root());
    return *probe_;
  }
  void sheet_call(const char* callback, const QVariantList& args) { probe().sheet_call(callback, args); }
  // The text forms of the admin requests of these variants from the `from`-th request on.
  std::vector<std::string> sent(const std::vector<std::string>& variants, std::size_t from = 0) const {
    return testing::sent(*daemon_, variants, from);
  }

  korvo::testing::TempDir dir_;
  TestRoot root_;
  SharedState state_ = std::make_shared<LauncherAppState>();
  std::unique_ptr<korvo::testing::TestDaemon> daemon_;

 private:
  std::unique_ptr<QmlProbe> probe_;
  korvo::testing::DaemonInventory inventory_;
};

}  // namespace korvo::launcher::testing
