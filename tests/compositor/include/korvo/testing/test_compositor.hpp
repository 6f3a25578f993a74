#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "korvo/support/child_process.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo::testing {

struct CompositorOptions {
  int compositor_version = 4;
  bool data_device = true;
  bool activation = true;
  std::string output = "1280x800@1";
};

// The tests' own Wayland compositor (build/bin/korvo-test-compositor) in a runtime directory of
// the test's, driven over its control socket. It ends with the object.
class TestCompositor {
 public:
  static constexpr std::string_view socket_name = "korvo-test-compositor";

  static Result<std::unique_ptr<TestCompositor>> start(const std::string& runtime_dir,
                                                        const CompositorOptions& options = {});
  TestCompositor(const TestCompositor&) = delete;
  TestCompositor& operator=(const TestCompositor&) = delete;
  ~TestCompositor();

  const std::string& runtime_dir() const { return runtime_dir_; }

  // One command of the control channel; the reply's text after "ok", or its error.
  Result<std::string> command(std::string_view line);
  // The fields of the first toplevel ("mapped", "width", "commits", …) once it has a buffer on
  // screen; none after the bound.
  std::optional<std::map<std::string, std::string>> wait_for_toplevel(
      std::chrono::milliseconds bound = std::chrono::seconds(20));
  std::optional<std::map<std::string, std::string>> toplevel();
  // The toplevel's committed pixel as 0xRRGGBB.
  std::optional<std::uint32_t> pixel(int x, int y);

  // Bytes as the control channel carries payloads ("-" for none).
  static std::string hex(std::string_view bytes);

 private:
  TestCompositor() = default;
  std::string runtime_dir_;
  ChildProcess process_;
  UniqueFd control_;
  std::string pending_;
};

}  // namespace korvo::testing
