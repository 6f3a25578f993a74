#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child.hpp"
#include "korvo/testing/private_xvfb.hpp"
#include "x11.hpp"

namespace korvo::launcher::testing {

using Env = std::map<std::string, std::optional<std::string>>;

inline constexpr std::chrono::milliseconds default_bound = std::chrono::seconds(10);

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
