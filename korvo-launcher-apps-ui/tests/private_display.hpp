#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "child.hpp"
#include "x11.hpp"

namespace korvo::launcher::testing {

using Env = std::map<std::string, std::optional<std::string>>;

inline constexpr std::chrono::milliseconds default_bound = std::chrono::seconds(10);

// An Xvfb of the caller's own, 1280 × 800 × 24, on the display number it picks (-displayfd), with
// one connection held so the server never resets between clients. Ended, not killed, so it takes
// its socket and lock file along.
class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  bool started() const { return x11_ != nullptr && x11_->connected(); }
  const std::string& name() const { return name_; }
  X11& x11() { return *x11_; }

 private:
  std::optional<Child> server_;
  std::string name_;
  std::unique_ptr<X11> x11_;
};

}  // namespace korvo::launcher::testing
