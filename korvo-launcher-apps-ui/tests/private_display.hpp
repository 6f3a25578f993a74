#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/private_xvfb.hpp"
#include "x11.hpp"

namespace korvo::launcher::testing {

using Env = std::map<std::string, std::optional<std::string>>;

inline constexpr std::chrono::milliseconds default_bound = std::chrono::seconds(10);

// Polls the condition until it holds or the bound passes (or the case's time ends).
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds bound = default_bound) {
  const auto end = korvo::testing::wait_end(bound);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// An Xvfb of the caller's own (korvo::testing::PrivateXvfb: 1280 × 800 × 24, on the display number
// it picks, with the extra server arguments), with one connection held so the server never resets
// between clients.
class PrivateDisplay {
 public:
  explicit PrivateDisplay(const std::vector<std::string>& server_arguments = {});
  ~PrivateDisplay();
  bool started() const { return x11_ != nullptr && x11_->connected(); }
  const std::string& name() const { return server_.display(); }
  X11& x11() { return *x11_; }

 private:
  korvo::testing::PrivateXvfb server_;
  std::unique_ptr<X11> x11_;
};

}  // namespace korvo::launcher::testing
