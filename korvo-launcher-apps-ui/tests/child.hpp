#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvo::launcher::testing {

// A program the test starts with an environment of its own, its standard error (and output)
// read through a pipe. The destructor kills what still runs.
class Child {
 public:
  // env: variables to set; a value of nullopt removes the variable. passed_fd: a descriptor the
  // program keeps open under its own number (every other one of the test's closes at exec).
  // working_dir: where the program starts, the test's own folder when empty.
  Child(const std::string& program, const std::vector<std::string>& args,
        const std::map<std::string, std::optional<std::string>>& env, std::optional<int> passed_fd = std::nullopt,
        const std::string& working_dir = {});
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Reads until a line containing the text arrives; false at the end of the output or after
  // the bound. Lines read so far stay in output().
  bool wait_for_line(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(20));
  // Waits for the exit and returns the wait status; reads all output. Kills after the bound.
  int wait_exit(std::chrono::milliseconds bound = std::chrono::seconds(20));
  void kill_now();
  // Asks the program to end (SIGTERM) and waits for it; kills it after the bound.
  int terminate(std::chrono::milliseconds bound = std::chrono::seconds(5));
  int pid() const { return pid_; }
  const std::string& output() const { return output_; }

 private:
  bool read_some(std::chrono::steady_clock::time_point until);

  int pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string output_;
};

// Runs a command through the shell and returns its standard output.
std::string run_capture(const std::string& command);

}  // namespace korvo::launcher::testing
