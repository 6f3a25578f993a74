// The floor of one korvo status: a program that does only the two round trips (endpoint
// discovery on the bootstrap socket, then GetStatusSummary on the admin socket) with hand-written
// frames and plain system calls, and prints the reply's length.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool io(int fd, char* data, std::size_t n, bool reading) {
  for (std::size_t done = 0; done < n;) {
    ssize_t got = reading ? ::read(fd, data + done, n - done) : ::send(fd, data + done, n - done, MSG_NOSIGNAL);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::string round_trip(const std::string& path, const std::string& body) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::exit(1);
  std::uint32_t n = static_cast<std::uint32_t>(body.size());
  std::string frame(reinterpret_cast<char*>(&n), 4);
  frame += body;
  unsigned char header[4];
  if (!io(fd, frame.data(), frame.size(), false) || !io(fd, reinterpret_cast<char*>(header), 4, true)) std::exit(1);
  std::string reply(header[0] | header[1] << 8 | header[2] << 16 | std::size_t{header[3]} << 24, '\0');
  if (!io(fd, reply.data(), reply.size(), true)) std::exit(1);
  ::close(fd);
  return reply;
}

}  // namespace

int main() {
  std::string dir = std::getenv("KORVO_LAUNCHER_RUNTIME_DIR");
  std::string discovery =
      round_trip(dir + "/launcher-bootstrap.sock", R"({"BootstrapRequest":{"request_id":1,"payload":"GetEndpointDiscovery"}})");
  // The admin socket is where the test daemon puts it; a real client would read it from the reply.
  std::string status =
      round_trip(dir + "/launcher-admin.sock", R"({"AdminRequest":{"request_id":2,"payload":"GetStatusSummary"}})");
  std::printf("%zu %zu\n", discovery.size(), status.size());
  return 0;
}
