#include "timed_run.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "korvo/support/unique_fd.hpp"
#include "korvo/testing/case_time.hpp"

namespace korvo::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto run_bound = std::chrono::seconds(30);

// What the child could not do before it started the program, sent back through a pipe that the
// program's start closes.
enum class Stage : int { Namespaces, PrivateMounts, Loopback, NameServer, ResolverFile, HostsOrder };

std::string_view stage_text(Stage stage) {
  switch (stage) {
    case Stage::Namespaces: return "unshare of the network and mount namespaces";
    case Stage::PrivateMounts: return "making the mounts private";
    case Stage::Loopback: return "bringing loopback up";
    case Stage::NameServer: return "binding 127.0.0.1:53";
    case Stage::ResolverFile: return "binding a resolv.conf over /etc/resolv.conf";
    case Stage::HostsOrder: return "binding an nsswitch.conf over /etc/nsswitch.conf";
  }
  return "?";
}

struct Failure {
  Stage stage;
  int err;
};

// Between fork and exec only system calls: the test process has threads of its own.
[[noreturn]] void fail_child(int report, Stage stage) {
  Failure failure{stage, errno};
  (void)!::write(report, &failure, sizeof failure);
  ::_exit(127);
}

// Files the child binds over the system's: one name server, and names looked up in /etc/hosts
// and then by DNS alone, whatever the machine's own order holds.
struct ResolverFiles {
  std::filesystem::path dir;
  std::string resolv_conf;
  std::string nsswitch_conf;
  ~ResolverFiles() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

Result<void> write_resolver_files(ResolverFiles& files) {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvo-silent-dns-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return fail(fmt::format("mkdtemp: {}", std::strerror(errno)));
  files.dir = pattern;
  files.resolv_conf = (files.dir / "resolv.conf").string();
  files.nsswitch_conf = (files.dir / "nsswitch.conf").string();
  std::ofstream(files.resolv_conf) << "nameserver 127.0.0.1\n";
  std::ofstream(files.nsswitch_conf) << "passwd: files\ngroup: files\nshadow: files\nhosts: files dns\n";
  return {};
}

}  // namespace

Result<TimedRun> run_timed(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, Network network) {
  ResolverFiles files;
  if (network == Network::SilentNameServer) {
    if (auto written = write_resolver_files(files); !written) return std::unexpected(written.error());
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  sockaddr_in name_server{};
  name_server.sin_family = AF_INET;
  name_server.sin_port = htons(53);
  name_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  int out[2], err[2], report[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    return fail(fmt::format("pipe: {}", std::strerror(errno)));
  }
  UniqueFd null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const Clock::time_point start = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(null.get(), STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (network == Network::SilentNameServer) {
      if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) fail_child(report[1], Stage::Namespaces);
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        fail_child(report[1], Stage::PrivateMounts);
      }
      int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      if (control < 0 || ::ioctl(control, SIOCGIFFLAGS, &loopback) != 0) fail_child(report[1], Stage::Loopback);
      loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
      if (::ioctl(control, SIOCSIFFLAGS, &loopback) != 0) fail_child(report[1], Stage::Loopback);
      // Bound and never read: queries arrive, nothing answers, and no "port unreachable" ends
      // a look-up early. The program inherits it, so it lasts as long as the program does.
      int sink = ::socket(AF_INET, SOCK_DGRAM, 0);
      if (sink < 0 || ::bind(sink, reinterpret_cast<sockaddr*>(&name_server), sizeof name_server) != 0) {
        fail_child(report[1], Stage::NameServer);
      }
      if (::mount(files.resolv_conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        fail_child(report[1], Stage::ResolverFile);
      }
      if (::mount(files.nsswitch_conf.c_str(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0) {
        fail_child(report[1], Stage::HostsOrder);
      }
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  ::close(report[1]);
  UniqueFd out_read(out[0]), err_read(err[0]), report_read(report[0]);
  if (pid < 0) return fail(fmt::format("fork: {}", std::strerror(errno)));

  Failure failure{};
  ssize_t reported;
  while ((reported = ::read(report_read.get(), &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (reported == static_cast<ssize_t>(sizeof failure)) {
    ::waitpid(pid, nullptr, 0);
    return fail(fmt::format("{}: {}", stage_text(failure.stage), std::strerror(failure.err)));
  }

  TimedRun run;
  pollfd streams[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  const Clock::time_point deadline = korvo::testing::wait_end(run_bound);
  bool killed = false;
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (::poll(streams, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(streams[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        if (i == 1 && !run.first_err) run.first_err = Clock::now() - start;
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        streams[i].fd = -1;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.took = Clock::now() - start;
  if (WIFEXITED(status) && !killed) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace korvo::test
