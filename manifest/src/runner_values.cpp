#include "korvo/manifest/runner_values.hpp"

#include "korvo/support/decimal.hpp"

namespace korvo::manifest {

std::vector<ProcessRecord> collect_live_processes_within(std::set<std::uint32_t> pids,
                                                         std::string_view root) {
  std::vector<ProcessRecord> out;
  for (std::uint32_t pid : pids) {
    auto record = read_live_process_record(pid);
    if (!record) continue;  // ended, a kernel thread, or another user's: not ours to stop
    record->executable = std::string(strip_deleted_suffix(record->executable));
    if (process_executable_within(record->executable, root)) out.push_back(std::move(*record));
  }
  return out;
}

std::optional<std::vector<std::uint64_t>> extension_version_numbers(std::string_view version) {
  std::vector<std::uint64_t> out;
  for (std::size_t start = 0;;) {
    std::size_t dot = version.find('.', start);
    auto piece = version.substr(start, dot == std::string_view::npos ? dot : dot - start);
    auto number = parse_unsigned_decimal<std::uint64_t>(piece);
    if (!number) return std::nullopt;
    out.push_back(*number);
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

std::vector<std::string> text_list_replace_equal(const std::vector<std::string>& list,
                                                 std::string_view from, std::string_view to) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const std::string& item : list) out.emplace_back(item == from ? to : item);
  return out;
}

std::vector<std::string> daemon_args_with_graphics_backend(const std::vector<std::string>& daemon_args,
                                                           std::string_view manifest_backend,
                                                           std::string_view runner_backend) {
  std::vector<std::string> out = daemon_args;
  if (manifest_backend == runner_backend) return out;
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == "--graphics-backend" && out[i + 1] == manifest_backend) {
      out[i + 1] = std::string(runner_backend);
      ++i;
    }
  }
  return out;
}

}  // namespace korvo::manifest
