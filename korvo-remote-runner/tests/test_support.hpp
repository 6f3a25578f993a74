#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"

namespace korvo::runner::testing {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvo-runner-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
  std::string operator/(std::string_view rest) const { return (path / rest).string(); }
};

inline std::string read_text(const fs::path& p) {
  auto text = read_file(p.string());
  return text ? *text : std::string("<unreadable>");
}

inline void write_text(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline void write_script(const fs::path& p, std::string_view text) {
  write_text(p, text);
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A copy of a system program inside a bundle root, so processes started from it count as the
// bundle's own.
inline std::string stage_program(const fs::path& root, std::string_view system_program, std::string_view name) {
  fs::path target = root / "bin" / name;
  fs::create_directories(target.parent_path());
  fs::copy_file(system_program, target, fs::copy_options::overwrite_existing);
  return target.string();
}

inline ChildProcess start(std::vector<std::string> argv) {
  auto child = spawn_process({.argv = std::move(argv), .environment = {"PATH=/usr/bin:/bin"}});
  if (!child) throw std::runtime_error(child.error().text);
  return std::move(*child);
}

// Polls until the condition holds or five seconds have passed; for processes and files that
// appear on their own schedule, not for testing time-outs.
inline bool eventually(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace korvo::runner::testing
