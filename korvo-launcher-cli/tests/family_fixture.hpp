#pragma once

// A test daemon in a scratch runtime directory, and a command family run against it in this
// process with its standard output captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "execute/answer.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace korvo::cli::testing {

struct Outcome {
  Status status;
  std::string out;
  // The error's text, or "" on success.
  std::string error() const { return status ? std::string() : status.error().text; }
};

struct FamilyTest : ::testing::Test {
  korvo::testing::TempDir dir;
  std::unique_ptr<korvo::testing::TestDaemon> daemon;
  DaemonEndpoint endpoint;

  void SetUp() override {
    auto started = korvo::testing::TestDaemon::start(dir / "run");
    ASSERT_TRUE(started) << started.error().text;
    daemon = std::move(*started);
    endpoint = DaemonEndpoint{daemon->socket_path(korvo::testing::DaemonSocket::Admin)};
  }

  // The next `times` requests of the variant get this answer.
  void answer(std::string variant, protocol::AdminResponsePayload payload, int times = 1) {
    daemon->script(korvo::testing::DaemonSocket::Admin, std::move(variant),
                   korvo::testing::reply::Admin{std::move(payload), std::nullopt}, times);
  }

  template <class F>
  Outcome run(F&& f) {
    ::testing::internal::CaptureStdout();
    Status status = f();
    return {std::move(status), ::testing::internal::GetCapturedStdout()};
  }

  // A file in the scratch directory, for the commands that read one; gives its path.
  std::string write(std::string_view name, std::string_view text) {
    std::string path = dir / name;
    EXPECT_TRUE(write_file(path, text));
    return path;
  }

  // The admin requests received, in order, by variant name.
  std::vector<std::string> sent_variants() const { return daemon->variants(korvo::testing::DaemonSocket::Admin); }

  // The admin request payloads of one variant, in order.
  template <class Payload>
  std::vector<Payload> sent() const {
    std::vector<Payload> out;
    for (const auto& r : daemon->requests()) {
      if (!r.message) continue;
      if (const auto* admin = std::get_if<protocol::message::AdminRequest>(&*r.message)) {
        if (const auto* p = admin->value.payload.template get_if<Payload>()) out.push_back(*p);
      }
    }
    return out;
  }
};

}  // namespace korvo::cli::testing
