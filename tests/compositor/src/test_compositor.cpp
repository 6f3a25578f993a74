/*
 * Runs a compositor as a child process and drives it over a Unix control socket, one text line out
 * and one line back. start() spawns the process, retries the connection until the socket listens
 * and pings it before handing the object out. toplevel() and pixel() both go through command(),
 * which strips the "ok" from a reply and turns any other reply into an error. Bytes read past a
 * reply's newline stay in pending_ for the next call, so commands must run one at a time.
 */
#include "korvo/testing/test_compositor.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <thread>

#include "korvo/testing/case_time.hpp"

namespace korvo::testing {

namespace {

using namespace std::chrono_literals;

// Bounds the wait for the control socket at start and, separately, each command's wait for its
// reply; wait_end() may cut either to what is left of the case's time.
constexpr auto reply_bound = 10s;

Result<UniqueFd> connect_control(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // With >= there is room for the terminating NUL that the copy of size() + 1 bytes takes along: a
  // 108-byte sun_path holds at most 107 characters.
  if (path.size() >= sizeof address.sun_path) return fail("control socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(Error::from_errno(errno, "socket"));
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return std::unexpected(Error::from_errno(errno, "connect " + path));
  return fd;
}

}  // namespace

Result<std::unique_ptr<TestCompositor>> TestCompositor::start(const std::string& runtime_dir,
                                                                const CompositorOptions& options) {
  std::unique_ptr<TestCompositor> self(new TestCompositor);
  self->runtime_dir_ = runtime_dir;
  const std::string control = runtime_dir + "/korvo-test-compositor.control";
  SpawnRequest request;
  request.argv = {KORVO_TEST_COMPOSITOR_BIN, "--control", control,
                  "--compositor-version", std::to_string(options.compositor_version),
                  "--output", options.output, "--with-parent", std::to_string(::getpid())};
  if (!options.data_device) request.argv.push_back("--no-data-device");
  if (!options.activation) request.argv.push_back("--no-activation");
  request.environment = current_environment();
  // The inherited entry goes first: with two of the same name in the environment, a lookup could
  // find the old directory.
  std::erase_if(request.environment, [](const std::string& entry) { return entry.starts_with("XDG_RUNTIME_DIR="); });
  request.environment.push_back("XDG_RUNTIME_DIR=" + runtime_dir);
  request.stdin_mode = StdioMode::Null;
  auto process = spawn_process(request);
  if (!process) return std::unexpected(process.error());
  self->process_ = std::move(*process);
  // The Wayland socket is bound before the control socket listens.
  const auto until = wait_end(reply_bound);
  while (true) {
    auto fd = connect_control(control);
    if (fd) {
      self->control_ = std::move(*fd);
      break;
    }
    int status = 0;
    // WNOHANG gives 0 while the child runs. Once its pid comes back the child is reaped and the
    // number may be reused, so the handle lets go of it before self is destroyed.
    if (::waitpid(self->process_.pid(), &status, WNOHANG) == self->process_.pid()) {
      self->process_.release();
      return fail("the tests' compositor ended: " + wait_status_text(status));
    }
    if (std::chrono::steady_clock::now() > until) return fail("the tests' compositor did not start: " + fd.error().text);
    std::this_thread::sleep_for(5ms);
  }
  // A connect succeeds as soon as the socket listens, even before anyone accepts; only an answer
  // shows that commands are being served.
  if (auto ping = self->command("ping"); !ping) return std::unexpected(ping.error());
  return self;
}

TestCompositor::~TestCompositor() {
  control_.reset();
  // kill() with 0 or -1 would signal a whole group of processes, not one child.
  if (process_.pid() <= 0) return;
  ::kill(process_.pid(), SIGTERM);
  // About two seconds at most: 200 tries, 10 ms apart.
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (::waitpid(process_.pid(), &status, WNOHANG) == process_.pid()) {
      process_.release();
      return;
    }
    std::this_thread::sleep_for(10ms);
  }
  // ChildProcess kills what is left.
}

Result<std::string> TestCompositor::command(std::string_view line) {
  std::string out(line);
  out += '\n';
  for (std::string_view rest = out; !rest.empty();) {
    // send() may take only part of the line, hence the loop. MSG_NOSIGNAL makes a closed peer an
    // error here instead of a SIGPIPE that ends the test.
    const ssize_t n = ::send(control_.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n <= 0) return std::unexpected(Error::from_errno(errno, "control write"));
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  const auto until = wait_end(reply_bound);
  std::size_t end;
  while ((end = pending_.find('\n')) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // The cast drops fractions of a millisecond, so the last one counts as time-out, and poll()
    // never gets a negative time, which would wait without end.
    if (left <= 0ms) return fail("the tests' compositor did not answer " + std::string(line));
    pollfd p{control_.get(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(control_.get(), chunk, sizeof chunk);
    if (n <= 0) return fail("the tests' compositor closed its control channel");
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
  std::string reply = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  if (reply == "ok") return std::string();
  // "ok ff00" gives "ff00"; a bare "ok" is success with an empty string.
  if (reply.starts_with("ok ")) return reply.substr(3);
  return fail(reply);
}

std::optional<std::map<std::string, std::string>> TestCompositor::toplevel() {
  auto reply = command("toplevel");
  if (!reply) return std::nullopt;
  std::map<std::string, std::string> fields;
  // The title comes last and may hold blanks.
  if (const auto title = reply->find(" title="); title != std::string::npos) {
    // Cut off before the split into words: "mapped=1 title=a b=c" gives the title "a b=c", and
    // only "mapped=1" is split.
    fields["title"] = reply->substr(title + 7);
    reply->erase(title);
  }
  std::istringstream in(*reply);
  for (std::string word; in >> word;) {
    const auto eq = word.find('=');
    if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return fields;
}

std::optional<std::map<std::string, std::string>> TestCompositor::wait_for_toplevel(std::chrono::milliseconds bound) {
  const auto until = wait_end(bound);
  // A failed query counts as not mapped yet and is tried again. The bound is checked between
  // queries only, and a bound of zero asks nothing.
  while (std::chrono::steady_clock::now() < until) {
    auto fields = toplevel();
    if (fields && (*fields)["mapped"] == "1") return fields;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> TestCompositor::pixel(int x, int y) {
  auto reply = command("pixel " + std::to_string(x) + " " + std::to_string(y));
  if (!reply) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(*reply, nullptr, 16));
}

std::string TestCompositor::hex(std::string_view bytes) {
  if (bytes.empty()) return "-";
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, so that bytes from 0x80 up give no negative index: 0xaf becomes 10 and 15, "af".
  for (unsigned char byte : bytes) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

}  // namespace korvo::testing
