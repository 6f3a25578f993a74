#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvo/protocol/messages.hpp"

#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "sent_requests.hpp"

namespace korvo::launcher::testing {

// One tests' daemon for a whole suite, with the demo inventory again before each test; each test
// scripts what it needs on top.
class DaemonSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new korvo::testing::TempDir();
    daemon_ = korvo::testing::TestDaemon::start(dir_->str() + "/run", korvo::testing::demo_inventory())->release();
  }
  static void TearDownTestSuite() {
    delete daemon_;
    delete dir_;
  }
  void SetUp() override { daemon_->set_inventory(korvo::testing::demo_inventory()); }

  static std::string admin() { return daemon_->socket_path(korvo::testing::DaemonSocket::Admin); }

  static inline korvo::testing::TempDir* dir_ = nullptr;
  static inline korvo::testing::TestDaemon* daemon_ = nullptr;
};

}  // namespace korvo::launcher::testing
