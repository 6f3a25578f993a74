// The floor of one korvo list-installed: the same two round trips (endpoint discovery on the
// bootstrap socket, then ListInstalledApps on the admin socket) with hand-written frames and plain
// system calls, the reply parsed by RapidJSON's DOM, and one line per app (its package name)
// written to standard output in one piece.
#include <rapidjson/document.h>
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
  round_trip(dir + "/launcher-bootstrap.sock", R"({"BootstrapRequest":{"request_id":1,"payload":"GetEndpointDiscovery"}})");
  // The admin socket is where the test daemon puts it; a real client would read it from the reply.
  std::string reply =
      round_trip(dir + "/launcher-admin.sock", R"({"AdminRequest":{"request_id":2,"payload":"ListInstalledApps"}})");
  rapidjson::Document d;
  d.Parse(reply.data(), reply.size());
  if (d.HasParseError() || !d.IsObject() || !d.HasMember("AdminResponse")) return 1;
  const auto& payload = d["AdminResponse"]["payload"];
  if (!payload.IsObject() || !payload.HasMember("InstalledApps")) return 1;
  std::string out;
  for (const auto& app : payload["InstalledApps"].GetArray()) {
    out.append(app["package_name"].GetString(), app["package_name"].GetStringLength());
    out += '\n';
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
