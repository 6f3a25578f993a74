#include "clipboard.hpp"

#include <sys/wait.h>

#include <fmt/format.h>

#include "korvo/support/child_process.hpp"

namespace korvo::launcher {

std::expected<void, std::string> copy_text_with_wl_copy(std::string_view text) {
  constexpr std::string_view program = "wl-copy";
  auto child = spawn_process_with_input({.argv = {std::string(program)},
                                         .environment = current_environment(),
                                         .stdout_mode = StdioMode::Null,
                                         .stderr_mode = StdioMode::Null});
  if (!child) return std::unexpected(fmt::format("failed to start {}: {}", program, child.error().text));
  auto written = write_to_pipe(child->input.get(), text);
  child->input.reset();  // the end of the text
  // A child that stopped reading is still waited for, so none is left behind.
  auto status = child->process.wait();
  if (!written) return std::unexpected(fmt::format("failed to write to {}: {}", program, written.error().text));
  if (!status) return std::unexpected(fmt::format("{} failed: {}", program, status.error().text));
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return std::unexpected(fmt::format("{} exited with {}", program, wait_status_text(*status)));
  return {};
}

}  // namespace korvo::launcher
