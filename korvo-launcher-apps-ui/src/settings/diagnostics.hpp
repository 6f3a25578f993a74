#pragma once

// The application side of the launcher's diagnostic tools: the settings page's two diagnostics
// switches, the logs view, the diagnostic archive, and the copies and the directory opener they
// use. Every daemon request and every outside program runs on a worker; the results reach the
// window through the write groups.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/support/error.hpp"
#include "launcher_window.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

// ---- The diagnostics switches ----

Guarded<DiagnosticsSettingState>& diagnostics_setting(LauncherAppState& state, DiagnosticsKind kind);

// Marks a load or a save under way, when one may start: a load unless a request for the switch is
// in flight, a save only once the switch loaded and nothing is in flight. False: nothing is sent.
bool begin_diagnostics_request(DiagnosticsSettingState& setting, DiagnosticsStep step);

// Applies a load's or a save's outcome (the switch's lock held): the switch's own reply takes its
// values and clears the error; a failure, an Error or any other reply keeps the values and gives
// the failure text ("Save detailed audio diagnostics failed: …"), kept as the error too.
std::optional<std::string> apply_diagnostics_setting_result(DiagnosticsSettingState& setting,
                                                            const Result<protocol::AdminResponsePayload>& outcome,
                                                            DiagnosticsStep step, DiagnosticsKind kind);

// The outcome into the switch, and its failure text into the status message ("Audio diagnostics
// settings state is unavailable" when the switch's lock is broken). The grid is not published.
void publish_diagnostics_result(LauncherAppState& state, DiagnosticsKind kind,
                                const Result<protocol::AdminResponsePayload>& outcome, DiagnosticsStep step);

// Marks the switch loading or saving when allowed, posts its snapshot and, when marked, starts
// the worker that sends Get…/Set…DiagnosticsSettings, records the outcome and posts it.
void request_diagnostics_setting(const SharedState& state, const WeakWindow& weak, DiagnosticsKind kind,
                                 std::optional<bool> enabled);

// ---- The logs view ----

// One "hh:mm:ss.mmm  pid   tid L tag: message" line per record, in the daemon's order.
std::string logs_view_text(const std::vector<protocol::LogRecord>& records);
// What "copy" puts on the clipboard: "hh:mm:ss.mmm  source          message" lines.
std::string copied_logs_text(const std::vector<protocol::LogRecord>& records);

// The stored records as the view's text, posted to the window.
void publish_logs_page(const LauncherAppState& state, const WeakWindow& weak);
// GetLogs (at most 500, no filter): a Logs reply replaces the stored records, anything else is
// dropped without a word; the view is published on every path.
void worker_load_logs(const SharedState& state, const WeakWindow& weak);
// One load at a time: a request while one runs is one more after it.
Status spawn_load_logs_worker(const SharedState& state, const WeakWindow& weak);

// ---- Copies and the directory opener ----

// The text to the clipboard, then the status message (`copied`, or "Copy failed: …") and the grid.
// A blank bundle path is not copied: nothing would be.
void worker_copy_logs(const SharedState& state, const WeakWindow& weak, const std::string& text);
void worker_copy_bundle_path(const SharedState& state, const WeakWindow& weak, const std::string& path);

// Opens the directory that holds the archive with xdg-open (its one argument; every stream the
// null device) and waits for it. Only an existing directory named by an absolute path without a
// NUL byte is opened; anything else is refused with the reason, before any program runs.
std::expected<void, std::string> xdg_open_parent_directory(std::string_view archive_path);

// The archive dialog's actions: the outcome becomes its detail line, nothing else changes.
void worker_open_archive_directory(const WeakWindow& weak, const std::string& path);
void worker_copy_archive_path(const WeakWindow& weak, const std::string& path);
// Share: the archive offered to other programs as a file, its file URL on the clipboard as a
// text/uri-list, for a regular file named by an absolute path only.
std::expected<std::string, std::string> archive_file_url(std::string_view archive_path);
void worker_share_archive(const WeakWindow& weak, const std::string& path);

// ---- The diagnostic archive ----

// One archive at a time: while one is being made a request does nothing. Otherwise the dialog
// opens in its creating state and the worker asks the daemon; the busy flag clears before the
// outcome is posted.
Status spawn_create_diagnostic_archive_worker(const SharedState& state, const WeakWindow& weak);
void worker_create_diagnostic_archive(const SharedState& state, const WeakWindow& weak);

}  // namespace korvo::launcher
