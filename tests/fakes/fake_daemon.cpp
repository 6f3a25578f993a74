// A launcher daemon that only shows up: it writes launcher-daemon.pid into the runtime
// directory, waits --socket-delay-ms, binds the Unix sockets named by --socket (repeatable), and
// then waits for SIGTERM, removing its sockets on the way out. --exit-after-pid ends it right after
// the pid file, as a daemon that dies during start-up.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  std::string dir;
  if (const char* env = std::getenv("KORVO_LAUNCHER_RUNTIME_DIR")) dir = env;
  long delay_ms = 0;
  bool exit_after_pid = false;
  std::vector<std::string> sockets;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runtime-dir" && i + 1 < argc) dir = argv[++i];
    else if (a == "--socket-delay-ms" && i + 1 < argc) delay_ms = std::atol(argv[++i]);
    else if (a == "--socket" && i + 1 < argc) sockets.push_back(argv[++i]);
    else if (a == "--exit-after-pid") exit_after_pid = true;
  }
  if (dir.empty()) {
    std::fprintf(stderr, "korvo-fake-daemon: no runtime directory\n");
    return 2;
  }
  std::printf("korvo-fake-daemon: pid %d, runtime %s\n", static_cast<int>(getpid()), dir.c_str());
  std::fflush(stdout);
  // Written whole under another name and renamed, so whoever sees the file sees the pid.
  const std::string pid_file = dir + "/launcher-daemon.pid";
  std::ofstream(pid_file + ".tmp") << getpid() << "\n";
  std::rename((pid_file + ".tmp").c_str(), pid_file.c_str());
  if (exit_after_pid) return 0;

  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  std::vector<int> fds;
  for (const std::string& name : sockets) {
    std::string path = dir + "/" + name;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
      std::perror(path.c_str());
      return 1;
    }
    fds.push_back(fd);
  }
  int sig = 0;
  sigwait(&term, &sig);
  for (const std::string& name : sockets) unlink((dir + "/" + name).c_str());
  return 0;
}
