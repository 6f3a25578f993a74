#pragma once

#include <fmt/format.h>

#include <string_view>

namespace korvo::host_vulkan::helper_process {

// Writes "korvo_host_vulkan_helper: <text>\n" to the log descriptor in one write.
void LogLine(std::string_view text);

template <class... Args>
void LogErr(fmt::format_string<Args...> format, Args&&... args) {
  LogLine(fmt::format(format, std::forward<Args>(args)...));
}

// Standard error by default; the fuzz target points it elsewhere so that millions of refusals do
// not drown its own report.
void SetLogFd(int fd);

}  // namespace korvo::host_vulkan::helper_process
