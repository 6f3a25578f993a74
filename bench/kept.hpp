#pragma once
// The cases' shared fixtures that hold temporary folders or child processes: made on first use
// and released, newest first, by release_kept() before a benchmark ends with _Exit, which runs no
// static destructor and would leave the folders and the children behind.
#include <memory>
#include <utility>
#include <vector>

namespace korvo::bench {

inline std::vector<std::shared_ptr<void>>& kept_fixtures() {
  static std::vector<std::shared_ptr<void>> all;
  return all;
}

template <typename T, typename... Args>
T& keep(Args&&... args) {
  auto made = std::make_shared<T>(std::forward<Args>(args)...);
  kept_fixtures().push_back(made);
  return *made;
}

inline void release_kept() {
  auto& all = kept_fixtures();
  while (!all.empty()) all.pop_back();
}

}  // namespace korvo::bench
