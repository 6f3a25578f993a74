/*
 * Runs the diagnostics switches, the logs view and the archive actions by moving blocking work
 * onto workers and posting each result to the window. A switch request is first marked in the
 * guarded state, then sent by a worker, whose outcome clears the mark before a fresh snapshot is
 * posted. Logs are stored in the shared state and formatted from a copy of it. Archive creation is
 * guarded by one atomic flag, while the other archive actions only report a detail line. Workers
 * hold the state by shared handle and the window by a weak one.
 */
#include "diagnostics.hpp"

#include <sys/stat.h>

#include <cerrno>

#include <atomic>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "admin_client.hpp"
#include "app_workers.hpp"
#include "clipboard.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/utf8.hpp"
#include "workers.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

// Text made only of Unicode white space counts as empty too, not just a zero-length string.
bool blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// The optional picks the direction: no value asks for the setting, a value sets it. An engaged
// false is therefore a save that switches diagnostics off, not a load.
p::AdminRequestPayload diagnostics_request(DiagnosticsKind kind, std::optional<bool> enabled) {
  if (kind == DiagnosticsKind::audio) {
    if (enabled) return p::request::SetAudioDiagnosticsSettings{*enabled};
    return p::request::GetAudioDiagnosticsSettings{};
  }
  if (enabled) return p::request::SetGraphicsDiagnosticsSettings{*enabled};
  return p::request::GetGraphicsDiagnosticsSettings{};
}

// The switch's own reply: its saved and its active value.
template <class Reply>
std::optional<std::pair<bool, bool>> values_of(const p::AdminResponsePayload& reply) {
  // A reply of another type gives nullopt, which the caller turns into a failure text.
  if (const auto* values = reply.get_if<Reply>()) return std::pair(values->enabled, values->active);
  return std::nullopt;
}

// Runs after begin_diagnostics_request has marked the switch. The step is derived from enabled
// just as request_diagnostics_setting derives it, so a failure is worded for the request that was
// marked.
void worker_diagnostics_setting(const SharedState& state, const WeakWindow& weak, DiagnosticsKind kind,
                                std::optional<bool> enabled) {
  const auto outcome = admin_round_trip(state->admin_socket_path, diagnostics_request(kind, enabled));
  publish_diagnostics_result(*state, kind, outcome, enabled ? DiagnosticsStep::save : DiagnosticsStep::load);
  // Read only after publishing, so the window gets the new values with the in-flight marks already
  // cleared.
  post_diagnostics(weak, kind, diagnostics_setting(*state, kind).read());
}

// The status message after a copy, carried to the window by the grid.
void report_copy(const SharedState& state, const WeakWindow& weak, const std::expected<void, std::string>& copied,
                 std::string_view success) {
  if (copied) show_status(state, weak, std::string(success));
  else show_failure(state, weak, copy_failed_heading, "Copy failed: " + copied.error());
}

// The name in what starts the error: a blank path with "archive path" gives "archive path is
// empty", and the clipboard is left alone.
std::expected<void, std::string> copy_unless_blank(std::string_view text, std::string_view what) {
  if (blank(text)) return std::unexpected(fmt::format("{} is empty", what));
  return copy_text_to_clipboard(text);
}

}  // namespace

// The reference points into state, so it is valid only as long as state lives.
Guarded<DiagnosticsSettingState>& diagnostics_setting(LauncherAppState& state, DiagnosticsKind kind) {
  return kind == DiagnosticsKind::audio ? state.audio_diagnostics : state.graphics_diagnostics;
}

bool begin_diagnostics_request(DiagnosticsSettingState& setting, DiagnosticsStep step) {
  // Loads and saves exclude each other, so one outcome can clear both marks without ending another
  // request's.
  if (setting.loading || setting.saving) return false;
  if (step == DiagnosticsStep::load) {
    setting.loading = true;
    return true;
  }
  // Until a load has succeeded there is no daemon value to change. A later failure does not reset
  // loaded, so saving stays possible after one.
  if (!setting.loaded) return false;
  setting.saving = true;
  return true;
}

std::optional<std::string> apply_diagnostics_setting_result(DiagnosticsSettingState& setting,
                                                            const Result<p::AdminResponsePayload>& outcome,
                                                            DiagnosticsStep step, DiagnosticsKind kind) {
  // Both marks are cleared before the outcome is looked at, so a failure frees the switch for the
  // next request as well.
  setting.loading = false;
  setting.saving = false;
  std::string error;
  if (!outcome) {
    error = outcome.error().text;
  } else {
    // The reply type has to match kind: graphics settings answering an audio request give no
    // values and end as an unexpected response.
    const auto values = kind == DiagnosticsKind::audio ? values_of<p::response::AudioDiagnosticsSettings>(*outcome)
                                                       : values_of<p::response::GraphicsDiagnosticsSettings>(*outcome);
    if (values) {
      setting.enabled = values->first;
      setting.active = values->second;
      setting.loaded = true;
      setting.error_text.reset();
      return std::nullopt;
    }
    // A refusal carries its own message; any other reply is written out in text form so the
    // failure text shows what arrived.
    if (const auto* refused = outcome->get_if<p::response::Error>())
      error = refused->message;
    else
      error = fmt::format("unexpected daemon response: {}", p::text_form(*outcome));
  }
  std::string text = diagnostics_failure_text(step, kind, error);
  setting.error_text = text;
  return text;
}

void publish_diagnostics_result(LauncherAppState& state, DiagnosticsKind kind,
                                const Result<p::AdminResponsePayload>& outcome, DiagnosticsStep step) {
  std::optional<std::string> status;
  // The callback only fills status; the message is set after with has returned, not from inside
  // the callback. A false result means the callback could not be used, so the fixed text replaces
  // the missing outcome.
  const bool usable = diagnostics_setting(state, kind).with([&](DiagnosticsSettingState& setting) {
    status = apply_diagnostics_setting_result(setting, outcome, step, kind);
  });
  if (!usable)
    status = kind == DiagnosticsKind::audio ? "Audio diagnostics settings state is unavailable"
                                            : "Graphics diagnostics settings state is unavailable";
  if (status) launcher_set_status_message(state, std::move(*status));
}

void request_diagnostics_setting(const SharedState& state, const WeakWindow& weak, DiagnosticsKind kind,
                                 std::optional<bool> enabled) {
  // Stays false if the callback below does not run, so no worker starts without a mark.
  bool send = false;
  Guarded<DiagnosticsSettingState>& setting = diagnostics_setting(*state, kind);
  // Testing and marking happen in one callback, so two requests at once cannot both find the
  // switch idle.
  setting.with([&](DiagnosticsSettingState& s) {
    send = begin_diagnostics_request(s, enabled ? DiagnosticsStep::save : DiagnosticsStep::load);
  });
  // Also when nothing is sent: a switch the user moved goes back to the stored value.
  post_diagnostics(weak, kind, setting.read());
  // The worker starts after the marked snapshot is posted, so its result is posted later than the
  // loading or saving state. Everything is captured by value because the worker can outlive this
  // call.
  if (send)
    require_worker(start_worker([state, weak, kind, enabled] { worker_diagnostics_setting(state, weak, kind, enabled); }));
}

std::string logs_view_text(const std::vector<p::LogRecord>& records) {
  std::string out;
  for (const p::LogRecord& record : records) {
    p::log_record_format_line(record, out);
    // Each record ends in a newline, the last one too; no records give an empty text.
    out += '\n';
  }
  return out;
}

std::string copied_logs_text(const std::vector<p::LogRecord>& records) {
  std::string out;
  for (const p::LogRecord& record : records) {
    p::log_record_format_time_of_day(record.timestamp_ms, out);
    // The source is padded to 14 columns but never cut: a 5-character source gets 9 spaces of
    // padding, then the two separating ones, while a 20-character source pushes its message 6
    // columns to the right.
    fmt::format_to(std::back_inserter(out), "  {:<14}  {}\n", record.source, record.message);
  }
  return out;
}

void publish_logs_page(const LauncherAppState& state, const WeakWindow& weak) {
  // Formatted after the copy, so the lock is held only for that.
  const auto records = state.logs.read();
  post_logs_text(weak, qt_text(logs_view_text(records)));
}

void worker_load_logs(const SharedState& state, const WeakWindow& weak) {
  // Taken before the request goes out, so the ticket reflects when the logs were asked for, not
  // when the answer came. The records are stored only through land with this ticket.
  const std::uint64_t ticket = state->logs_order.ask();
  auto reply = admin_round_trip(state->admin_socket_path, p::request::GetLogs{.source_filter = {}, .max_count = 500});
  if (reply)
    if (auto* logs = reply->get_if<p::response::Logs>())
      state->logs_order.land(ticket, [&] { state->logs.set(std::move(logs->value)); });
  publish_logs_page(*state, weak);
}

Status spawn_load_logs_worker(const SharedState& state, const WeakWindow& weak) {
  // The captured handles are copies, so a load that waits behind a running one still has its
  // state.
  return state->logs_refresh.request([state, weak] { worker_load_logs(state, weak); });
}

void worker_copy_logs(const SharedState& state, const WeakWindow& weak, const std::string& text) {
  report_copy(state, weak, copy_text_to_clipboard(text), "Logs copied to clipboard");
}

void worker_copy_bundle_path(const SharedState& state, const WeakWindow& weak, const std::string& path) {
  report_copy(state, weak, copy_unless_blank(path, "bundle path"), "Bundle path copied to clipboard");
}

namespace {

// The archive path is the daemon's: only a directory it plainly names is handed on. A NUL would
// cut the path short of the one shown, a relative one would be found from the launcher's own
// working directory, and a URL or a path through a file names no directory at all.
std::expected<std::string, std::string> openable_directory(std::string_view archive_path) {
  if (archive_path.find('\0') != std::string_view::npos) {
    return std::unexpected(std::string("archive path holds a NUL byte"));
  }
  auto directory = archive_parent_directory(archive_path);
  if (!directory) return std::unexpected(std::move(directory.error()));
  std::string dir = directory->string();
  if (!directory->is_absolute()) return std::unexpected(fmt::format("{} is not an absolute path", dir));
  struct stat st {};
  // stat follows symbolic links, so a link to a directory passes the test below, and a dangling
  // link is reported with the system's error text.
  if (::stat(dir.c_str(), &st) != 0) return std::unexpected(fmt::format("{}: {}", dir, Error::errno_text(errno)));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(fmt::format("{} is not a directory", dir));
  return dir;
}

}  // namespace

// Three kinds of failure come back as text: a refused path, a program that could not be started,
// and one that ended without success. Success means only that xdg-open itself reported it.
std::expected<void, std::string> xdg_open_parent_directory(std::string_view archive_path) {
  constexpr std::string_view program = "xdg-open";
  auto directory = openable_directory(archive_path);
  // The directory's own reason is passed on unchanged, and no process has been started yet.
  if (!directory) return std::unexpected(std::move(directory.error()));
  // Absolute, so never read as an option.
  auto opened = run_process({.argv = {std::string(program), std::move(*directory)},
                             .environment = current_environment(),
                             .stdin_mode = StdioMode::Null,
                             .stdout_mode = StdioMode::Null,
                             .stderr_mode = StdioMode::Null,
                             .own_process_group = true});
  if (!opened) return std::unexpected(fmt::format("failed to start {}: {}", program, opened.error().text));
  if (!opened->success())
    return std::unexpected(fmt::format("{} exited with {}", program, wait_status_text(opened->wait_status)));
  return {};
}

void worker_open_archive_directory(const WeakWindow& weak, const std::string& path) {
  auto opened = xdg_open_parent_directory(path);
  // The path goes along with every detail line, so the window can tell which archive the outcome
  // belongs to.
  post_archive_detail(weak, qt_text(path),
                      qt_text(opened ? std::string("Opened archive directory") : "Couldn't open directory: " + opened.error()));
}

// The text is checked before the file system is asked: NUL, blank, then relative paths are
// refused. Without the NUL test, stat would see only the part before it while the URL encoded the
// whole string.
std::expected<std::string, std::string> archive_file_url(std::string_view archive_path) {
  if (archive_path.find('\0') != std::string_view::npos) return std::unexpected(std::string("archive path holds a NUL byte"));
  if (blank(archive_path)) return std::unexpected(std::string("archive path is empty"));
  const std::string path(archive_path);
  if (!path.starts_with('/')) return std::unexpected(fmt::format("{} is not an absolute path", path));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(fmt::format("{}: {}", path, Error::errno_text(errno)));
  // Directories, sockets and devices are refused; a symbolic link to a regular file passes, and
  // the URL keeps the link's own name.
  if (!S_ISREG(st.st_mode)) return std::unexpected(fmt::format("{} is not a file", path));
  // Byte by byte, so a name that is no UTF-8 names the same file.
  std::string url = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') url += char(c);
    else url += fmt::format("%{:02X}", c);
  }
  return url;
}

void worker_share_archive(const WeakWindow& weak, const std::string& path) {
  // The text/uri-list format ends each line with CR LF, hence the suffix on the single URL. A
  // refused path skips the clipboard and its reason becomes the detail line.
  auto url = archive_file_url(path);
  std::expected<void, std::string> shared =
      url ? copy_typed_text_to_clipboard(*url + "\r\n", "text/uri-list") : std::unexpected(url.error());
  post_archive_detail(weak, qt_text(path),
                      qt_text(shared ? std::string("Archive file copied to the clipboard")
                                     : "Couldn't share archive: " + shared.error()));
}

void worker_copy_archive_path(const WeakWindow& weak, const std::string& path) {
  auto copied = copy_unless_blank(path, "archive path");
  post_archive_detail(weak, qt_text(path),
                      qt_text(copied ? std::string("Archive path copied") : "Couldn't copy archive path: " + copied.error()));
}

Status spawn_create_diagnostic_archive_worker(const SharedState& state, const WeakWindow& weak) {
  // exchange tests and sets in one step, so of two simultaneous requests only one sees false and
  // goes on. The other returns a success status, since a running archive is no error.
  if (state->archive_in_progress.exchange(true)) return {};
  // Posted before the worker starts, so the start of this archive is queued ahead of its end.
  post_archive_start(weak);
  return start_worker([state, weak] { worker_create_diagnostic_archive(state, weak); });
}

// Expects archive_in_progress to have been set by the spawning call, since it clears the flag
// whatever the outcome.
void worker_create_diagnostic_archive(const SharedState& state, const WeakWindow& weak) {
  // A refusal is the daemon's message alone; a request that got no answer says so.
  auto outcome = expect_diagnostic_archive_created(
      admin_round_trip_keeping_errors(state->admin_socket_path, p::request::CreateDiagnosticArchive{}));
  // Cleared before the end is posted: a retry made as soon as the window shows the result must not
  // find the flag still set and be dropped.
  state->archive_in_progress.store(false, std::memory_order_release);
  post_archive_end(weak, std::move(outcome));
}

}  // namespace korvo::launcher
