#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvo/protocol/messages.hpp"

#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"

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

  // The admin requests from the `from`-th request on, as payloads.
  static std::vector<protocol::AdminRequestPayload> sent_since(std::size_t from) {
    std::vector<protocol::AdminRequestPayload> out;
    const auto requests = daemon_->requests();
    for (std::size_t i = from; i < requests.size(); ++i) {
      if (!requests[i].message) continue;
      if (const auto* request = std::get_if<protocol::message::AdminRequest>(&*requests[i].message))
        out.push_back(request->value.payload);
    }
    return out;
  }
  template <class Request>
  static std::vector<Request> sent_of_since(std::size_t from) {
    std::vector<Request> out;
    for (const auto& payload : sent_since(from))
      if (const auto* request = payload.template get_if<Request>()) out.push_back(*request);
    return out;
  }

  static inline korvo::testing::TempDir* dir_ = nullptr;
  static inline korvo::testing::TestDaemon* daemon_ = nullptr;
};

}  // namespace korvo::launcher::testing
