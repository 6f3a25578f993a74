#include "korvo/manifest/live_process.hpp"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "korvo/support/decimal.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::manifest {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

Result<std::string> read_link(const std::string& path) {
  std::vector<char> buf(256);
  while (true) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string canonical_or_same(std::string_view path) {
  std::string text(path);
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(text.c_str(), nullptr), &::free);
  return resolved ? std::string(resolved.get()) : text;
}

}  // namespace

Result<ProcStat> parse_proc_stat(std::string_view text) {
  std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return fail("process stat has no command terminator");
  std::vector<std::string_view> fields;
  std::string_view rest = text.substr(close + 1);
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  for (std::size_t i = 0; i < rest.size();) {
    while (i < rest.size() && blank(rest[i])) ++i;
    std::size_t start = i;
    while (i < rest.size() && !blank(rest[i])) ++i;
    if (i > start) fields.push_back(rest.substr(start, i - start));
  }
  if (fields.size() < 2) return fail("process stat has no parent pid");
  auto parent = parse_unsigned_decimal<std::uint32_t>(fields[1]);
  if (!parent) return fail(fmt::format("invalid parent pid: {}", parent.error()));
  if (fields.size() < 20) return fail("process stat has no start time");
  auto start = parse_unsigned_decimal<std::uint64_t>(fields[19]);
  if (!start) return fail(fmt::format("invalid start time: {}", start.error()));
  return ProcStat{*parent, *start};
}

Result<ProcessRecord> read_live_process_record(std::uint32_t pid) {
  auto stat = read_file_utf8(fmt::format("/proc/{}/stat", pid));
  if (!stat) return fail(stat.error().kind, fmt::format("read /proc/{}/stat: {}", pid, stat.error().text));
  auto parsed = parse_proc_stat(*stat);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  auto exe = read_link(fmt::format("/proc/{}/exe", pid));
  if (!exe) return fail(exe.error().kind, fmt::format("read /proc/{}/exe: {}", pid, exe.error().text));
  return ProcessRecord{static_cast<std::int32_t>(pid), parsed->start_time, std::move(*exe)};
}

bool process_executable_within(std::string_view executable, std::string_view root) {
  return path_starts_with(executable, canonical_or_same(root));
}

std::string_view strip_deleted_suffix(std::string_view executable) {
  if (executable.ends_with(kDeletedSuffix)) executable.remove_suffix(kDeletedSuffix.size());
  return executable;
}

std::expected<std::uint32_t, std::string_view> parse_pid_text(std::string_view text) {
  return parse_unsigned_decimal<std::uint32_t>(trim_unicode_whitespace(text));
}

Result<std::string> read_daemon_pid_file(const std::string& path) {
  return read_regular_file_utf8(path, kDaemonPidFileMaxBytes);
}

std::optional<std::string> find_replaced_release_daemon(std::string_view runtime_dir, std::string_view current_root) {
  auto text = read_daemon_pid_file(path_join(runtime_dir, kDaemonPidFileName));
  if (!text) return std::nullopt;
  auto pid = parse_pid_text(*text);
  if (!pid) return std::nullopt;
  auto live = read_live_process_record(*pid);
  if (!live) return std::nullopt;
  std::string_view exe = strip_deleted_suffix(live->executable);
  if (path_file_name(exe) != "korvo-launcher-daemon") return std::nullopt;
  auto bin = path_parent(exe);
  if (!bin || path_file_name(*bin) != "bin") return std::nullopt;
  auto candidate = path_parent(*bin);
  if (!candidate) return std::nullopt;
  std::string current = canonical_or_same(current_root);
  if (path_equal(*candidate, current)) return std::nullopt;
  auto candidate_parent = path_parent(*candidate);
  auto current_parent = path_parent(current);
  bool siblings = (!candidate_parent && !current_parent) ||
                  (candidate_parent && current_parent && path_equal(*candidate_parent, *current_parent));
  if (!siblings) return std::nullopt;
  return std::string(*candidate);
}

}  // namespace korvo::manifest
