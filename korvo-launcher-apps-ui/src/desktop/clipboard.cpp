/*
 * Copies text by starting wl-copy or xclip, feeding it the text through a pipe and waiting for its
 * exit status. The program is picked from Qt's platform name and kept in one shared variable,
 * which the two shorter copy functions read at each call. They hand over to the full one, which
 * builds the command line, runs it and turns a failed step into an error that names the program.
 */
#include "clipboard.hpp"

#include <sys/wait.h>

#include <atomic>

#include <fmt/format.h>

#include "korvo/support/child_process.hpp"

namespace korvo::launcher {

namespace {

// Atomic because start-up sets it while copies read it from worker threads.
std::atomic<ClipboardProgram> chosen_program{ClipboardProgram::wl_copy};

}  // namespace

std::vector<std::string> clipboard_command(ClipboardProgram program, std::string_view mime_type) {
  const bool xclip = program == ClipboardProgram::xclip;
  std::vector<std::string> argv = xclip ? std::vector<std::string>{"xclip", "-selection", "clipboard"}
                                        : std::vector<std::string>{"wl-copy"};
  // For xclip and text/uri-list the whole line is: xclip -selection clipboard -t text/uri-list.
  if (!mime_type.empty()) argv.insert(argv.end(), {xclip ? "-t" : "--type", std::string(mime_type)});
  return argv;
}

void use_clipboard_of_platform(std::string_view qt_platform) {
  chosen_program = qt_platform == "xcb" ? ClipboardProgram::xclip : ClipboardProgram::wl_copy;
}

ClipboardProgram chosen_clipboard_program() { return chosen_program; }

std::expected<void, std::string> copy_text_to_clipboard(std::string_view text, ClipboardProgram which,
                                                        std::string_view mime_type) {
  std::vector<std::string> argv = clipboard_command(which, mime_type);
  // Copied before argv is moved into the spawn call, since the error texts below need the name.
  const std::string program = argv.front();
  // xclip stays behind, detached, to serve the selection: its output streams go nowhere, so
  // nothing waits on them.
  auto child = spawn_process_with_input({.argv = std::move(argv),
                                         .environment = current_environment(),
                                         .stdout_mode = StdioMode::Null,
                                         .stderr_mode = StdioMode::Null});
  if (!child) return std::unexpected(fmt::format("failed to start {}: {}", program, child.error().text));
  auto written = write_to_pipe(child->input.get(), text);
  // Has to come before the wait: the program reads until its input ends, so with the pipe still
  // open each side would wait for the other.
  child->input.reset();  // the end of the text
  // A child that stopped reading is still waited for, so none is left behind.
  auto status = child->process.wait();
  // A failed write is reported ahead of a bad exit status when both happen.
  if (!written) return std::unexpected(fmt::format("failed to write to {}: {}", program, written.error().text));
  if (!status) return std::unexpected(fmt::format("{} failed: {}", program, status.error().text));
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return std::unexpected(fmt::format("{} exited with {}", program, wait_status_text(*status)));
  return {};
}

std::expected<void, std::string> copy_text_to_clipboard(std::string_view text) {
  return copy_text_to_clipboard(text, chosen_program);
}

std::expected<void, std::string> copy_typed_text_to_clipboard(std::string_view text, std::string_view mime_type) {
  return copy_text_to_clipboard(text, chosen_program, mime_type);
}

}  // namespace korvo::launcher
