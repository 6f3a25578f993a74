#pragma once

// The performance subcommands against the daemon's capture: requests, then the reports of
// performance_format.hpp or the records as indented JSON.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

#include "execute/answer.hpp"
#include "performance/command.hpp"

namespace korvo::cli {

namespace command {
struct Performance;
}  // namespace command

Status execute_performance_command(const PerformanceCommand& command, const DaemonEndpoint& daemon);
// `korvo performance …`: its subcommand, as execute_performance_command runs it.
Status run_command(const command::Performance& performance, const DaemonEndpoint& daemon);

// What `live` waits with between polls: `pause` returns early once `stop` is set (the interrupt
// handler sets it). Tests give their own.
struct LiveLoop {
  const std::atomic<bool>* stop = nullptr;
  std::function<void()> pause;
};
Status run_performance_live(const performance::Live& command, const DaemonEndpoint& daemon, const LiveLoop& loop);

// `export`: the session's pages, asked for one after another, as one document. The pages the
// daemon sends for it may come to at most `document_limit` bytes of JSON (export_document_limit:
// what one frame may carry), and each must name a next offset past its own or none.
inline constexpr std::size_t export_document_limit = transport::max_frame_length;
Status run_performance_export(const performance::Export& command, const DaemonEndpoint& daemon,
                              std::size_t document_limit);

// Milliseconds since the epoch, `days` ago; 0 when that is before the epoch.
std::uint64_t since_unix_ms(std::chrono::system_clock::time_point now, std::uint64_t days);

}  // namespace korvo::cli
