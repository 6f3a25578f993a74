/*
 * Replaces the file dialog with a recorder: choose counts the call and stores its arguments
 * without calling the answer, so whoever shares the log decides when to give it. A further call
 * overwrites the stored arguments.
 */
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "file_chooser.hpp"

namespace korvo::launcher::testing {

// The answers a test gives in place of the file dialog.
class AnsweringChooser : public FileChooser {
 public:
  struct Log {
    int shown = 0;
    std::vector<FileFilter> filters;
    StartFolder start;
    FileAnswer answer;
  };
  explicit AnsweringChooser(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void choose(LauncherWindow&, std::vector<FileFilter> filters, StartFolder start, FileAnswer answer) override {
    ++log_->shown;
    log_->filters = std::move(filters);
    log_->start = std::move(start);
    log_->answer = std::move(answer);
  }

 private:
  std::shared_ptr<Log> log_;
};

}  // namespace korvo::launcher::testing
