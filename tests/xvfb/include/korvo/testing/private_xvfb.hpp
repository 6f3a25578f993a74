#pragma once

#include <string>
#include <vector>

#include "korvo/support/child_process.hpp"

namespace korvo::testing {

// An X server of the test's own, for what the shared one cannot be (one without MIT-SHM, say):
// Xvfb on the first free display number, with the extra arguments. It ends with the object.
class PrivateXvfb {
 public:
  explicit PrivateXvfb(const std::vector<std::string>& extra_arguments);
  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;
  ~PrivateXvfb();

  // ":N" once the server accepts connections; empty when it could not be started.
  const std::string& display() const { return display_; }

 private:
  ChildProcess process_;
  std::string display_;
};

}  // namespace korvo::testing
