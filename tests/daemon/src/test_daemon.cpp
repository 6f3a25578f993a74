/*
 * Serves the launcher protocol on Unix sockets from an in-memory inventory, so that clients can be
 * run against known answers. One acceptor thread polls the listening sockets and gives each
 * connection a detached thread, which reads one framed request, records it, picks a scripted reply
 * or one worked out from the inventory, and sends it. Subscriptions and silent connections outlive
 * their thread as descriptors kept in the shared State, whose mutex and condition variable tie the
 * threads to the calling test. Stopping goes in order: flag and wake pipe, acceptor's teardown,
 * the wait for connections still served, then closing what is left.
 */
#include "korvo/testing/test_daemon.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <tuple>

#include <fmt/format.h>
#ifdef KORVO_TEST_DAEMON_WITH_GTEST
#include <gtest/gtest.h>
#endif

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/extension_install.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/wait_clock.hpp"
#include "korvo/testing/case_time.hpp"

namespace korvo::testing {

namespace p = protocol;

namespace {

// The largest body accepted, 268,435,456 bytes (256 MiB). It bounds what a garbled length prefix
// can make read_body allocate.
constexpr std::uint32_t frame_limit = 0x10000000;

// The daemon's own frame code: plain system calls, nothing shared with the clients.
bool read_bytes(int fd, char* out, std::size_t n) {
  // Counts what has arrived, as a stream socket may hand over a frame in pieces. With n of 0 the
  // loop is skipped and the read succeeds.
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::read(fd, out + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    // Covers the peer's close (0) and errors, among them the receive timeout accept_loop sets.
    // Bytes already read are given up: a part of a frame is of no use to the caller.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool send_bytes(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a client that has gone into a failed send. Without it a test program that
    // does not ignore SIGPIPE would be ended by the signal.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one frame: a four-byte little-endian length, then that many bytes. A close, a timeout or a
// length over the limit all give nullopt, and the caller just drops the connection.
std::optional<std::string> read_body(int fd) {
  unsigned char header[4];
  if (!read_bytes(fd, reinterpret_cast<char*>(header), 4)) return std::nullopt;
  // The bytes 2C 01 00 00 give 0x2C + (1 << 8) = 300. The top byte is made unsigned before its
  // shift, because 0x80 or more shifted by 24 does not fit in a signed int.
  std::uint32_t n = header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
  // Checked before the string is made, so an oversized length costs no memory. A length of 0
  // passes and gives an empty body.
  if (n > frame_limit) return std::nullopt;
  std::string body(n, '\0');
  if (!read_bytes(fd, body.data(), n)) return std::nullopt;
  return body;
}

// The inverse of read_body: a body of 300 bytes is preceded by 2C 01 00 00. An empty body still
// gets its four-byte header.
std::string framed(std::string_view body) {
  auto n = static_cast<std::uint32_t>(body.size());
  std::string out{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
                  static_cast<char>(n >> 24)};
  out += body;
  return out;
}

// Binds and listens at path, replacing whatever socket file an earlier run left there: bind fails
// on a path that exists, hence the unlink before it.
Result<UniqueFd> listen_at(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The comparison is >= so that at least one zero byte of the cleared address stays behind the
  // path and ends it.
  if (path.size() >= sizeof addr.sun_path) return fail(ErrorKind::InvalidInput, "socket path too long: " + path);
  std::memcpy(addr.sun_path, path.data(), path.size());
  ::unlink(path.c_str());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd.get(), 64) != 0) {
    return std::unexpected(Error::from_errno(errno, path));
  }
  return fd;
}

// The file name of a socket inside the runtime directory. State::path builds the bound path from
// it and stop() uses it to say where a connection hangs.
std::string_view socket_name(DaemonSocket socket) {
  switch (socket) {
    case DaemonSocket::Bootstrap: return "launcher-bootstrap.sock";
    case DaemonSocket::Admin: return "launcher-admin.sock";
    case DaemonSocket::Protocol: return "launcher-protocol.sock";
  }
  return "";
}

// One entry of the script a test sets up: the reply for requests on a socket whose variant
// matches, where an empty variant matches whatever comes. times counts the uses left.
struct Scripted {
  DaemonSocket socket;
  std::string variant;
  Reply reply;
  int times;
};

// A tar archive of one file, as a user's archive tool opens it: a ustar header, the bytes in
// 512-byte blocks, and the two empty blocks that end it.
std::string tar_of(std::string_view name, std::string_view bytes) {
  // The header starts as zeros, so the fields not written below are empty and the text fields that
  // are shorter than their space end in a zero byte.
  std::string header(512, '\0');
  const auto field = [&](std::size_t at, std::string_view text) { text.copy(header.data() + at, text.size()); };
  field(0, name);
  field(100, "0000644");
  field(108, "0000000");
  field(116, "0000000");
  // Numbers in the header are octal text: eleven digits, with the twelfth byte left zero. A file
  // of 100 bytes is written as 00000000144.
  field(124, fmt::format("{:011o}", bytes.size()));
  field(136, fmt::format("{:011o}", static_cast<long long>(std::time(nullptr))));
  field(148, "        ");  // the checksum counts its own field as blanks
  header[156] = '0';
  field(257, "ustar");
  field(263, "00");
  // The sum is taken over the header as it stands now, with the blanks in place, so the fields
  // above must be written before it and stay unchanged after it.
  unsigned sum = 0;
  for (const char c : header) sum += static_cast<unsigned char>(c);
  // Six octal digits replace the first six blanks; the zero byte set next and the last blank
  // remaining at offset 155 complete the field.
  field(148, fmt::format("{:06o}", sum));
  header[154] = '\0';
  std::string out = header;
  out += bytes;
  // Rounds up to whole blocks and adds the two empty ones. With 100 bytes of content: 612 rounds
  // up to 1024, plus 1024 makes 2048. Empty content gives 512 + 1024 = 1536.
  out.resize((out.size() + 511) / 512 * 512 + 1024, '\0');
  return out;
}

// What the demo's archive holds in place of the logs a daemon would collect.
constexpr std::string_view archive_summary =
    "# Diagnostic archive\n\n"
    "Made by the tests' daemon, which stands in for the launcher daemon: it collects no logs and no\n"
    "system information.\n";

// A new profile's id as a daemon makes one: random, of UUID version 4.
p::Uuid random_profile_id() {
  // Fills the id four bytes at a time from one 32-bit word each, then overwrites the bits the UUID
  // format reserves.
  std::random_device random;
  p::Uuid id;
  for (std::size_t i = 0; i < id.bytes.size(); i += 4) {
    const std::uint32_t word = random();
    for (std::size_t k = 0; k < 4; ++k) id.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  // The high half of byte 6 carries the version, 4: 0xAB becomes 0x4B.
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 carry the variant, binary 10: 0xFF becomes 0xBF and 0x00 becomes
  // 0x80.
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
  return id;
}

// The profile a starting point gives: one action set, and the template's actions, each bound to
// one control, with the touch controls its outputs name. Keyboard keys are Linux input codes, the
// Android keys Android's key codes.
p::InputProfile profile_from_template(p::InputProfileTemplate layout, std::string name) {
  using Template = p::InputProfileTemplate;
  using B = p::GamepadButton;
  using A = p::GamepadAxis;
  p::InputProfile profile;
  profile.schema_version = 1;
  profile.id = p::ProfileId{{random_profile_id()}};
  // A new profile begins at revision 1 with a fresh random id, so two profiles made from the same
  // template with the same name stay separate entries in the store.
  profile.revision = 1;
  profile.name = std::move(name);
  profile.action_sets = {{"default", "Default", {}}};
  profile.active_action_set = "default";
  // Adds an action and its one binding together, so neither exists without the other. The binding
  // points at the action by id and is named after it: action "up" gets "bind-up". Ids must
  // therefore differ within a template.
  const auto bind = [&](const std::string& id, std::string label, p::ActionOutput output, p::PhysicalControl source) {
    profile.actions.push_back({id, std::move(label), {std::move(output)}});
    profile.bindings.push_back({"bind-" + id, std::move(source), id, p::context::Base{}, p::activator::Regular{}});
  };
  const auto stick = [](std::string id, float x) {
    return p::touch::Stick{std::move(id), {x, 0.72f}, 0.14f, 0.1f, 1.0f};
  };
  const auto button = [](std::string id, float x, float y) { return p::touch::Button{std::move(id), {x, y}, 0.08f}; };
  switch (layout) {
    // Leaves the profile with its empty default action set and neither actions nor bindings.
    case Template::Blank:
      break;
    case Template::NativeGamepad:
      profile.gamepad_visibility = p::GamepadVisibility::Exposed;
      // The first element is spelled out as a tuple so that the list's type can be deduced; the
      // braces after it are converted to that type.
      for (const auto& [id, label, pad] : {std::tuple{"a", "A", B::South}, {"b", "B", B::East}, {"x", "X", B::West},
                                           {"y", "Y", B::North}, {"start", "Start", B::Start},
                                           {"select", "Select", B::Select}})
        bind(id, label, p::output::GamepadButton{pad}, p::physical::GamepadButton{pad});
      // Each axis is passed to the same axis at factor 1.0, as the buttons above are passed to
      // themselves.
      for (const auto& [id, label, axis] :
           {std::tuple{"left-x", "Left stick X", A::LeftX}, {"left-y", "Left stick Y", A::LeftY},
            {"right-x", "Right stick X", A::RightX}, {"right-y", "Right stick Y", A::RightY}})
        bind(id, label, p::output::GamepadAxis{axis, 1.0f}, p::physical::GamepadAxis{axis});
      break;
    case Template::KeyboardMouse:
      profile.gamepad_visibility = p::GamepadVisibility::Hidden;
      // W, A, S, D, Space and Escape to the D-pad, Space and Back.
      for (const auto& [id, label, key, android] : {std::tuple{"up", "Up", 17, 19}, {"left", "Left", 30, 21},
                                                    {"down", "Down", 31, 20}, {"right", "Right", 32, 22},
                                                    {"space", "Space", 57, 62}, {"back", "Back", 1, 4}})
        bind(id, label, p::output::AndroidKey{std::uint16_t(android)}, p::physical::KeyboardKey{std::uint16_t(key)});
      bind("tap", "Tap", p::output::PointerButton{1}, p::physical::MouseButton{1});
      bind("scroll", "Scroll", p::output::Scroll{false, 1.0f}, p::physical::MouseWheel{false});
      break;
    case Template::TouchDualStick:
      profile.gamepad_visibility = p::GamepadVisibility::Hidden;
      profile.touch_controller = 0;
      // The ids given to the touch controls here are what the TouchStick and TouchButton outputs
      // below refer to. Renaming one without the other leaves an action that points at no control.
      profile.variants = {{p::LayoutOrientation::Landscape,
                           p::LayoutAspect::Standard,
                           {stick("move", 0.18f), stick("aim", 0.82f), button("fire", 0.82f, 0.38f)}}};
      bind("move", "Move", p::output::TouchStick{"move"}, p::physical::GamepadStick{p::GamepadStick::Left});
      bind("aim", "Aim", p::output::TouchStick{"aim"}, p::physical::GamepadStick{p::GamepadStick::Right});
      bind("fire", "Fire", p::output::TouchButton{"fire"}, p::physical::GamepadButton{B::RightTrigger});
      break;
    case Template::TouchSingleStick:
      profile.gamepad_visibility = p::GamepadVisibility::Hidden;
      profile.touch_controller = 0;
      // The same pairing by id as in the two-stick layout: "move", "a" and "b" each appear once as
      // a control and once as an output.
      profile.variants = {{p::LayoutOrientation::Landscape,
                           p::LayoutAspect::Standard,
                           {stick("move", 0.18f), button("a", 0.86f, 0.72f), button("b", 0.74f, 0.84f)}}};
      bind("move", "Move", p::output::TouchStick{"move"}, p::physical::GamepadStick{p::GamepadStick::Left});
      bind("a", "A", p::output::TouchButton{"a"}, p::physical::GamepadButton{B::South});
      bind("b", "B", p::output::TouchButton{"b"}, p::physical::GamepadButton{B::East});
      break;
  }
  return profile;
}

// The demo's performance capture: two finished sessions of the racing game, and the one that
// runs with Notes on its display session, begun when Notes was (the log says so).
PerformanceStore demo_performance(std::uint64_t now) {
  using Status = p::PerformanceSessionStatus;
  // Both spans are in milliseconds, like the Unix times they are added to: 24 h is 86,400,000 and
  // 15 min is 900,000.
  constexpr std::uint64_t day = 86'400'000;
  constexpr std::uint64_t quarter_hour = 900'000;
  PerformanceStore store;
  // active_sessions can stay 0 here, as performance_answer counts the running sessions afresh for
  // each status request.
  store.status = {.enabled = true,
                  .max_database_bytes = 256u << 20,
                  .used_database_bytes = 3u << 20,
                  .persistence_suspended = false,
                  .active_sessions = 0,
                  .detailed_display_session_id = std::nullopt,
                  .dropped_observations = 0};
  // The figures of one run, from which the loop below makes both the session record and its
  // samples, so that the two agree. No end time means the run still goes on.
  struct Run {
    std::uint64_t id;
    const char* display;
    const char* package;
    std::uint32_t pid;
    std::uint64_t started;
    std::optional<std::uint64_t> ended;
    std::uint64_t fps_milli;
    std::uint32_t p95_us;
    std::uint32_t cpu_milli_percent;
    std::uint64_t rss_kib;
  };
  // Oldest first: ListPerformanceSessions walks the store backwards to give the newest first. The
  // third run shares pid 4242 and display-1 with the running app of demo_inventory, and its start
  // with the log line that starts that process.
  const Run runs[] = {
      {1, "display-7", "com.example.racer", 5071, now - 2 * day, now - 2 * day + quarter_hour, 59'900, 17'900, 38'500, 612'000},
      {2, "display-8", "com.example.racer", 5108, now - day, now - day + quarter_hour, 57'400, 19'800, 41'200, 640'000},
      {3, "display-1", "org.example.notes", 4242, now - 3100, std::nullopt, 60'000, 16'900, 12'000, 184'320},
  };
  for (const Run& run : runs) {
    p::PerformanceSessionRecord record{.performance_session_id = run.id,
                                       .display_session_id = run.display,
                                       .package_name = run.package,
                                       .started_unix_ms = run.started,
                                       .ended_unix_ms = run.ended,
                                       .status = run.ended ? Status::Completed : Status::Running};
    // Whole seconds, up to now for the run without an end. The finished runs last 900 s, so the
    // first has 900 * 59,900 / 1000 = 53,910 frames; the running one has 3100 / 1000 = 3 s and so
    // 180 frames.
    const std::uint64_t seconds = (run.ended.value_or(now) - run.started) / 1000;
    record.summary.presented_frames = seconds * run.fps_milli / 1000;
    // Received is presented plus discarded, so the three counters add up for whoever compares
    // them.
    record.summary.received_frames = record.summary.presented_frames + 3;
    record.summary.discarded_frames = 3;
    record.summary.average_fps_milli = run.fps_milli;
    record.summary.frame_time_p95_us = run.p95_us;
    record.summary.average_cpu_milli_percent = run.cpu_milli_percent;
    record.summary.peak_rss_kib = run.rss_kib;
    if (run.ended) {
      // Only a finished capture has the whole run's percentiles.
      record.summary.one_percent_low_fps_milli = run.fps_milli * 7 / 8;
      record.summary.frame_time_p50_us = 16'700;
      record.summary.frame_time_p99_us = run.p95_us + 4'000;
    }
    p::PerformanceSamplePage samples{.performance_session_id = run.id};
    const std::uint64_t last = run.ended.value_or(now);
    // Three one-second buckets from the start of the run, at 0, 1000 and 2000 ms. They fit even
    // the running session, which is 3.1 s old.
    for (std::uint64_t i = 0; i < 3; ++i) {
      p::FramePerformanceBucket bucket{.display_session_id = run.display, .bucket_index = i, .elapsed_ms = i * 1000};
      bucket.duration_ms = 1000;
      // Thousandths of a frame are cut off, so 59,900 gives 59 frames in the bucket.
      bucket.frames_presented = static_cast<std::uint32_t>(run.fps_milli / 1000);
      bucket.frames_received = bucket.frames_submitted = bucket.frames_presented;
      bucket.present_intervals_us = {16'600, 16'700, run.p95_us};
      samples.frame_buckets.push_back(std::move(bucket));
    }
    const auto process = [&](p::PerformanceProcessRole role, const char* label, std::uint32_t pid,
                             std::uint32_t cpu_milli_percent, std::uint64_t rss_kib) {
      // Both process samples carry the same time, the end of the run or now. performance_answer
      // relies on equal times to tell which samples belong to the latest round.
      p::ProcessPerformanceSample sample{.sampled_unix_ms = last, .elapsed_ms = last - run.started};
      sample.identity = p::PerformanceProcessIdentity{role, label, pid, std::nullopt, std::string(run.display)};
      sample.cpu_milli_percent = cpu_milli_percent;
      sample.rss_kib = rss_kib;
      return sample;
    };
    samples.process_samples = {process(p::PerformanceProcessRole::AppRuntime, run.package, run.pid, run.cpu_milli_percent, run.rss_kib),
                               process(p::PerformanceProcessRole::Window, "korvo-window", 4100, 3'500, 65'536)};
    p::DevicePerformanceSample device{.sampled_unix_ms = last};
    device.gpu_busy_percent = 31;
    device.power_microwatts = 2'400'000;
    device.temperature_millicelsius = 41'500;
    samples.device_samples = {device};
    store.sessions.push_back(std::move(record));
    // Filed under the same id as the session record, which is how a samples request and the live
    // snapshot find the page.
    store.samples.emplace(run.id, std::move(samples));
  }
  return store;
}

// The five devices an identity can be taken from, as the daemon describes them.
std::vector<p::PredefinedProfileInfo> demo_identity_profiles() {
  using D = p::PredefinedDeviceIdentity;
  return {{D::GooglePixel9, "pixel9", "Google Pixel 9", "Pixel 9", "tokay"},
          {D::GooglePixel6, "pixel6", "Google Pixel 6", "Pixel 6", "oriole"},
          {D::SamsungGalaxyS24, "galaxy-s24", "Samsung Galaxy S24", "SM-S921B", "e1s"},
          {D::XiaomiRedmiNote13, "redmi-note-13", "Xiaomi Redmi Note 13", "23129RAA4G", "sapphire"},
          {D::OnePlus12, "oneplus12", "OnePlus 12", "CPH2581", "waffle"}};
}

// The GPUs an app may be shown in place of the host's, as the daemon describes them.
std::vector<p::PredefinedGraphicsProfileInfo> demo_graphics_profiles() {
  using G = p::PredefinedGraphicsProfile;
  return {{G::Adreno830, "adreno830", "Adreno 830", "Adreno (TM) 830", "Adreno (TM) 830"},
          {G::Adreno740, "adreno740", "Adreno 740", "Adreno (TM) 740", "Adreno (TM) 740"},
          {G::MaliG720, "mali-g720", "Mali-G720", "Mali-G720-Immortalis MC12", "Mali-G720-Immortalis MC12"},
          {G::SamsungXclipse950, "xclipse950", "Samsung Xclipse 950", "Samsung Xclipse 950", "Samsung Xclipse 950"}};
}

}  // namespace

// Everything the daemon's threads share. The mutex guards the inventory, the script, the request
// log, the descriptor lists, the counters and the stop flags; the runtime directory, options and
// wake pipe are set before the acceptor starts and stay as they are.
struct TestDaemon::State {
  std::string runtime_dir;
  DaemonOptions options;
  // In the order bound. accept_loop builds its poll list in this order and finds the socket's kind
  // by index, so the vector must not change while that loop runs.
  std::vector<std::pair<DaemonSocket, UniqueFd>> listeners;
  // A byte is written to this pipe once, to stop the daemon, and is left unread. The read end thus
  // stays readable, and each poll on it returns at once from then on.
  UniqueFd wake_read, wake_write;

  mutable std::mutex mutex;
  // Notified when a request is recorded, a subscription starts, held requests are released, a
  // connection ends or the daemon stops. One variable serves waits of different kinds, so each
  // wait checks its own condition.
  mutable std::condition_variable changed;
  DaemonInventory inventory;
  std::deque<Scripted> script;
  // Kept in the order recorded, over all sockets, and not trimmed; tests count and index into it.
  std::vector<ReceivedRequest> requests;
  std::vector<int> subscribers;  // owned: closed when their client has gone, or at the end
  std::vector<int> held;         // silent connections, owned
  std::size_t holds_taken = 0;     // Held requests received
  std::size_t holds_released = 0;  // Held requests the test has let go
  // The connections detached threads still serve, each with the process that made it.
  struct Peer {
    DaemonSocket socket;
    pid_t pid;  // 0 where the socket does not tell it
  };
  // An entry stays from the accept until the connection's thread is done. stop() waits for the map
  // to empty before it closes descriptors or lets the state go.
  std::map<std::uint64_t, Peer> serving;
  std::uint64_t connections_accepted = 0;
  std::string archive_dir;  // made for the first diagnostic archive, removed when the daemon stops
  // stopping is set as soon as a stop is asked for and makes waiting threads give up. stopped
  // follows when teardown() has removed the sockets from the file system.
  bool stopping = false;
  bool stopped = false;
  std::thread acceptor;

  std::string path(DaemonSocket socket) const { return runtime_dir + "/" + std::string(socket_name(socket)); }

  // Starts a stop without waiting for it. A connection's thread can call it after Shutdown, where
  // stop() would wait for that very connection to end. Later calls find the flag set and do
  // nothing.
  void request_stop() {
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      stopping = true;
      changed.notify_all();  // held requests give up
    }
    char byte = 's';
    (void)!::write(wake_write.get(), &byte, 1);
  }

  void accept_loop() {
    std::vector<pollfd> fds;
    for (auto& [socket, fd] : listeners) fds.push_back({fd.get(), POLLIN, 0});
    // The wake pipe is last, after the listeners, so fds[i] matches listeners[i] and fds.back() is
    // the wake pipe.
    fds.push_back({wake_read.get(), POLLIN, 0});
    while (true) {
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // Looked at before the listeners: once a stop is asked for, connections still in the backlog
      // are not taken.
      if (fds.back().revents != 0) break;
      for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        int conn = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
        // The client may have gone between poll and accept; the other listeners still get their
        // turn.
        if (conn < 0) continue;
        timeval timeout{5, 0};  // a client that never writes does not hold a thread for ever
        ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        DaemonSocket socket = listeners[i].first;
        ucred peer{};
        socklen_t length = sizeof peer;
        // Asks for the client's pid now, while it is likely to be alive, for the message stop()
        // prints about connections that do not end.
        if (::getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) peer.pid = 0;
        std::uint64_t id = 0;
        {
          std::lock_guard lock(mutex);
          // Registered before the thread is made. If the thread did this itself, stop() could find
          // the map empty while an accepted connection had yet to begin.
          id = connections_accepted++;
          serving.emplace(id, Peer{socket, peer.pid});
        }
        // Detached, so that a long run of short connections leaves no thread behind; stop()
        // waits until none is served.
        std::thread([this, conn, socket, id] {
          // serve() owns the descriptor. When it returns, the connection is closed or has been
          // moved to the held or subscribed lists, and only then is the entry erased.
          serve(UniqueFd(conn), socket);
          std::lock_guard lock(mutex);
          serving.erase(id);
          // Notified with the lock held, so stop() cannot wake, return and free the state while
          // this call still uses the condition variable.
          changed.notify_all();
        }).detach();
      }
    }
    teardown();
  }

  void teardown() {
    std::vector<int> open_fds;
    {
      std::lock_guard lock(mutex);
      // Set here as well, since a failed poll also ends the accept loop, without request_stop.
      // From this point serve() and hold() add no descriptor to the lists copied below.
      stopping = true;
      listeners.clear();
      open_fds = subscribers;
      open_fds.insert(open_fds.end(), held.begin(), held.end());
    }
    // Shuts the connections down without closing them, so clients read an end of stream now. The
    // numbers stay owned by the lists, and stop() closes them once no connection is served.
    for (int fd : open_fds) ::shutdown(fd, SHUT_RDWR);
    // The protocol socket is included whether or not it was bound; unlinking a path that is not
    // there just fails.
    for (DaemonSocket s : {DaemonSocket::Bootstrap, DaemonSocket::Admin, DaemonSocket::Protocol}) {
      ::unlink(path(s).c_str());
    }
    ::unlink((runtime_dir + "/launcher-daemon.pid").c_str());
    std::lock_guard lock(mutex);
    // Set last, so whoever returns from wait_until_stopped finds the socket files and the pid file
    // gone.
    stopped = true;
    changed.notify_all();
  }

  // Takes the first matching entry in the order scripted, so replies for the same variant are used
  // up one after the other. Nullopt means the inventory answers.
  std::optional<Reply> take_scripted(DaemonSocket socket, std::string_view variant) {
    std::lock_guard lock(mutex);
    for (auto it = script.begin(); it != script.end(); ++it) {
      if (it->socket != socket || (!it->variant.empty() && it->variant != variant)) continue;
      // Copied before the entry may be erased. An entry with times of 2 answers two requests; one
      // with 0 or less still answers once, as the count is lowered before it is checked.
      Reply reply = it->reply;
      if (--it->times <= 0) script.erase(it);
      return reply;
    }
    return std::nullopt;
  }

  p::BootstrapResponsePayload bootstrap_default(const p::BootstrapRequestPayload& payload) {
    namespace req = p::bootstrap_request;
    namespace res = p::bootstrap_response;
    if (std::holds_alternative<req::GetEndpointDiscovery>(payload)) {
      // Discovery names the admin socket this daemon bound, so a client that knows just the
      // bootstrap socket is led to the right runtime directory.
      return res::EndpointDiscovery{{p::EndpointDiscovery{path(DaemonSocket::Admin)}}};
    }
    if (std::holds_alternative<req::GetStatusSummary>(payload)) return res::StatusSummary{{status()}};
    // The answer to a ping, and also to a bootstrap request of a kind not handled above.
    return res::Pong{};
  }

  // Takes the lock itself, and the mutex is not recursive: a caller that already holds it would
  // deadlock. That is why admin_default calls this before locking.
  p::DaemonStatusSummary status() {
    std::lock_guard lock(mutex);
    p::DaemonStatusSummary s = inventory.status;
    // A pid of 0 in the inventory stands for this process. A test that sets another number has
    // that one reported.
    if (s.daemon_pid == 0) s.daemon_pid = static_cast<std::uint32_t>(::getpid());
    return s;
  }

  // The profile requests against the inventory's store; none for other requests. The caller
  // holds the lock.
  std::optional<p::AdminResponsePayload> input_profile_answer(const p::AdminRequestPayload& payload) {
    namespace req = p::request;
    namespace res = p::response;
    // Without a store these requests are passed on, and unless something else answers them
    // admin_default ends in its error. An empty store is different: it answers with an empty list.
    if (!inventory.input_profiles) return std::nullopt;
    InputProfileStore& store = *inventory.input_profiles;
    auto by_id = [&](const p::Uuid& id) {
      return std::find_if(store.profiles.begin(), store.profiles.end(),
                          [&](const p::InputProfile& profile) { return profile.id.value == id; });
    };
    if (payload.holds_alternative<req::ListInputProfiles>()) return res::InputProfiles{{store.profiles}};
    if (const auto* get = payload.get_if<req::GetInputProfile>()) {
      auto found = by_id(get->profile_id);
      return res::InputProfile{{found == store.profiles.end() ? std::nullopt : std::optional(*found)}};
    }
    // Save and import share this: a profile with a known id replaces the old one in its place,
    // another is appended. The profile is stored and returned as sent, its revision unchanged.
    const auto keep = [&](const p::InputProfile& profile) {
      if (auto found = by_id(profile.id.value); found != store.profiles.end()) *found = profile;
      else store.profiles.push_back(profile);
      return res::InputProfile{{profile}};
    };
    if (const auto* save = payload.get_if<req::SaveInputProfile>()) return keep(save->profile);
    if (const auto* import = payload.get_if<req::ImportInputProfile>()) return keep(import->profile);
    if (const auto* create = payload.get_if<req::CreateInputProfileFromTemplate>()) {
      store.profiles.push_back(profile_from_template(create->template_, create->name));
      return res::InputProfile{{store.profiles.back()}};
    }
    if (payload.holds_alternative<req::GetInputProfileAssignments>()) return res::InputProfileAssignments{{store.assignments}};
    if (const auto* assign = payload.get_if<req::AssignInputProfile>()) {
      store.assignments.packages[assign->package_name] = p::ProfileId{{assign->profile_id}};
      // Each assignment raises the revision, even one that repeats what is stored. Clearing,
      // below, raises it only when there was something to remove.
      ++store.assignments.revision;
      return res::InputProfileAssignments{{store.assignments}};
    }
    if (const auto* clear = payload.get_if<req::ClearAppInputProfile>()) {
      if (store.assignments.packages.erase(clear->package_name) > 0) ++store.assignments.revision;
      return res::InputProfileAssignments{{store.assignments}};
    }
    if (const auto* remove = payload.get_if<req::DeleteInputProfile>()) {
      auto found = by_id(remove->profile_id);
      if (found == store.profiles.end())
        return res::Error{fmt::format("unknown input profile {}", remove->profile_id.to_string())};
      // Erasing makes found invalid, so the assignments are matched against the id from the
      // request instead.
      store.profiles.erase(found);
      // No app is left assigned to a profile that is gone.
      if (std::erase_if(store.assignments.packages, [&](const auto& entry) { return entry.second.value == remove->profile_id; }) > 0)
        ++store.assignments.revision;
      return res::Ack{};
    }
    // Every profile is reported valid; to see a client handle a refusal, a test scripts the reply
    // or sets a fixed answer.
    if (payload.holds_alternative<req::ValidateInputProfile>()) return res::InputProfileValidation{true, std::nullopt};
    return std::nullopt;
  }

  // The per-app settings requests against the inventory's store; none for other requests. The
  // caller holds the lock.
  std::optional<p::AdminResponsePayload> app_settings_answer(const p::AdminRequestPayload& payload) {
    namespace req = p::request;
    namespace res = p::response;
    if (!inventory.app_settings) return std::nullopt;
    AppSettingsStore& store = *inventory.app_settings;
    // A copy of the package's records in stored order, empty for a package with none, so an
    // unknown package is not an error. The decay gives a plain vector type from the const
    // reference.
    auto of_package = [](const auto& records, const std::string& package) {
      std::decay_t<decltype(records)> out;
      for (const auto& record : records)
        if (record.package_name == package) out.push_back(record);
      return out;
    };
    // Replaces the first record that matches, or appends when none does, which keeps one record
    // per key however often a setting is changed.
    auto change = [](auto& records, auto matches, auto record) {
      auto found = std::find_if(records.begin(), records.end(), matches);
      if (found != records.end()) *found = std::move(record);
      else records.push_back(std::move(record));
    };
    // The preference is kept on the installed app itself, so ListInstalledApps shows the change
    // too. A package that is not installed changes nothing.
    auto abi = [&](const std::string& package, p::AbiPreference preference) {
      for (p::AppSummary& app : inventory.installed_apps)
        if (app.package_name() == package) app.abi_preference = preference;
    };
    // An app that follows its ABIs (auto) overrides nothing.
    auto abi_settings = [&] {
      p::LauncherAbiSettings settings;
      for (const p::AppSummary& app : inventory.installed_apps)
        if (app.abi_preference != p::AbiPreference::Auto)
          settings.app_overrides.push_back({std::string(app.package_name()), app.abi_preference});
      return res::AbiSettings{{std::move(settings)}};
    };
    auto& policy = store.graphics_policy;
    auto& overrides = policy.app_render_resolution_overrides;
    if (const auto* get = payload.get_if<req::GetPermissions>())
      return res::Permissions{{of_package(store.permissions, get->package_name)}};
    if (const auto* get = payload.get_if<req::GetAppOps>()) return res::AppOps{{of_package(store.app_ops, get->package_name)}};
    // The branches from here on differ in how they answer: those that return give the new
    // settings, and the permission, app op and graphics backend changes run on to the Ack at the
    // end.
    if (const auto* set = payload.get_if<req::SetPermission>()) {
      change(store.permissions,
             [&](const p::PermissionRecord& r) {
               return r.package_name == set->package_name && r.permission_name == set->permission_name;
             },
             p::PermissionRecord{set->package_name, set->permission_name, set->state});
    } else if (const auto* set = payload.get_if<req::SetAppOp>()) {
      change(store.app_ops,
             [&](const p::AppOpRecord& r) { return r.package_name == set->package_name && r.op_name == set->op_name; },
             p::AppOpRecord{set->package_name, set->op_name, set->mode});
    } else if (const auto* get = payload.get_if<req::GetAppGraphicsBackend>()) {
      auto found = store.graphics_backends.find(get->package_name);
      return res::AppGraphicsBackend{
          {found == store.graphics_backends.end() ? std::nullopt : std::optional(found->second)}};
    } else if (const auto* set = payload.get_if<req::SetAppGraphicsBackend>()) {
      // Assigning by key creates or replaces the entry. Clearing a backend that was not set is
      // likewise accepted with an Ack.
      store.graphics_backends[set->package_name] = set->backend;
    } else if (const auto* clear = payload.get_if<req::ClearAppGraphicsBackend>()) {
      store.graphics_backends.erase(clear->package_name);
    } else if (payload.holds_alternative<req::GetGraphicsPolicySettings>()) {
      return res::GraphicsPolicySettings{{policy}};
    } else if (const auto* set = payload.get_if<req::SetAppRenderResolution>()) {
      // The per-app list is part of the policy through a reference, so the policy returned next
      // already contains the change.
      change(overrides, [&](const p::AppRenderResolutionOverride& o) { return o.package_name == set->package_name; },
             p::AppRenderResolutionOverride{set->package_name, set->policy});
      return res::GraphicsPolicySettings{{policy}};
    } else if (const auto* clear = payload.get_if<req::ClearAppRenderResolution>()) {
      std::erase_if(overrides, [&](const p::AppRenderResolutionOverride& o) { return o.package_name == clear->package_name; });
      return res::GraphicsPolicySettings{{policy}};
    } else if (const auto* set = payload.get_if<req::SetGlobalRenderResolution>()) {
      policy.global_render_resolution = set->policy;
      return res::GraphicsPolicySettings{{policy}};
    } else if (const auto* set = payload.get_if<req::SetAppGraphicsPolicy>()) {
      change(policy.app_overrides,
             [&](const p::AppGraphicsPolicyOverride& o) { return o.package_name == set->package_name; },
             p::AppGraphicsPolicyOverride{set->package_name, set->preference, set->compat_profile});
      return res::GraphicsPolicySettings{{policy}};
    } else if (const auto* clear = payload.get_if<req::ClearAppGraphicsPolicy>()) {
      std::erase_if(policy.app_overrides,
                    [&](const p::AppGraphicsPolicyOverride& o) { return o.package_name == clear->package_name; });
      return res::GraphicsPolicySettings{{policy}};
    } else if (const auto* set = payload.get_if<req::SetGlobalGraphicsPolicy>()) {
      policy.global_preference = set->preference;
      policy.global_compat_profile = set->compat_profile;
      return res::GraphicsPolicySettings{{policy}};
    } else if (const auto* get = payload.get_if<req::GetAppAbiPreference>()) {
      // A preference of auto is the same as none: the loop skips it and the empty answer below is
      // given, as for a package that is not installed.
      for (const p::AppSummary& app : inventory.installed_apps)
        if (app.package_name() == get->package_name && app.abi_preference != p::AbiPreference::Auto)
          return res::AppAbiPreference{{app.abi_preference}};
      return res::AppAbiPreference{};
    } else if (payload.holds_alternative<req::GetAppAbiSettings>()) {
      return abi_settings();
    } else if (const auto* set = payload.get_if<req::SetAppAbiPreference>()) {
      abi(set->package_name, set->preference);
      return abi_settings();
    } else if (const auto* clear = payload.get_if<req::ClearAppAbiPreference>()) {
      abi(clear->package_name, p::AbiPreference::Auto);
      return abi_settings();
    } else {
      return std::nullopt;
    }
    return res::Ack{};
  }

  // The device identity requests against the inventory's settings; none for other requests. The
  // caller holds the lock.
  std::optional<p::AdminResponsePayload> device_identity_answer(const p::AdminRequestPayload& payload) {
    namespace req = p::request;
    namespace res = p::response;
    // These settings are not optional in the inventory, so identity requests are answered even
    // from an inventory a test has left empty.
    p::LauncherDeviceIdentitySettings& settings = inventory.device_identity;
    auto of_package = [&](const std::string& package) {
      return std::find_if(settings.app_overrides.begin(), settings.app_overrides.end(),
                          [&](const p::AppDeviceIdentityOverride& o) { return o.package_name == package; });
    };
    if (payload.holds_alternative<req::GetDeviceIdentitySettings>()) return res::DeviceIdentitySettings{{settings}};
    if (const auto* get = payload.get_if<req::GetAppDeviceIdentityProfile>()) {
      auto found = of_package(get->package_name);
      return res::AppDeviceIdentityProfile{
          {found == settings.app_overrides.end() ? std::nullopt : std::optional(*found)}};
    }
    if (const auto* set = payload.get_if<req::SetGlobalDeviceIdentityProfile>()) {
      settings.global_profile = set->profile;
      settings.global_append_korvo_suffix = set->append_korvo_suffix;
    } else if (const auto* set = payload.get_if<req::SetAppDeviceIdentityProfile>()) {
      p::AppDeviceIdentityOverride app{set->package_name, set->profile, set->append_korvo_suffix};
      // Replaces the whole override, profile and suffix flag together; nothing of the former one
      // is kept.
      if (auto found = of_package(set->package_name); found != settings.app_overrides.end()) *found = std::move(app);
      else settings.app_overrides.push_back(std::move(app));
    } else if (const auto* clear = payload.get_if<req::ClearAppDeviceIdentityProfile>()) {
      std::erase_if(settings.app_overrides,
                    [&](const p::AppDeviceIdentityOverride& o) { return o.package_name == clear->package_name; });
    } else {
      return std::nullopt;
    }
    // The three changes end here and answer with all the settings, the global ones and the
    // overrides, so a client needs no second request to see the result.
    return res::DeviceIdentitySettings{{settings}};
  }

  // The display requests against the inventory's display settings; none for other requests. The
  // caller holds the lock.
  std::optional<p::AdminResponsePayload> display_answer(const p::AdminRequestPayload& payload) {
    namespace req = p::request;
    namespace res = p::response;
    p::LauncherDisplaySettings& settings = inventory.display;
    auto of_package = [&](const std::string& package) {
      return std::ranges::find_if(settings.app_overrides,
                                  [&](const p::AppDisplaySettings& o) { return o.package_name == package; });
    };
    if (payload.holds_alternative<req::GetDisplaySettings>()) return res::DisplaySettings{{settings}};
    if (const auto* get = payload.get_if<req::GetEffectiveDisplaySettings>()) {
      auto found = of_package(get->package_name);
      // An override wins as a whole over the default display settings; fields are not merged. A
      // package without one gets the default.
      return res::EffectiveDisplaySettings{{found == settings.app_overrides.end() ? settings.default_display : found->display}};
    }
    if (const auto* set = payload.get_if<req::SetDefaultDisplaySettings>()) {
      settings.default_display = set->display;
    } else if (const auto* set = payload.get_if<req::SetAppDisplaySettings>()) {
      // Only the display part of an existing override changes, and its place in the list stays the
      // same.
      if (auto found = of_package(set->package_name); found != settings.app_overrides.end()) found->display = set->display;
      else settings.app_overrides.push_back({set->package_name, set->display});
    } else if (const auto* clear = payload.get_if<req::ClearAppDisplaySettings>()) {
      std::erase_if(settings.app_overrides,
                    [&](const p::AppDisplaySettings& o) { return o.package_name == clear->package_name; });
    } else {
      return std::nullopt;
    }
    return res::DisplaySettings{{settings}};
  }

  // The diagnostics switches against the inventory's; none for other requests. The caller holds
  // the lock.
  std::optional<p::AdminResponsePayload> diagnostics_answer(const p::AdminRequestPayload& payload) {
    namespace req = p::request;
    namespace res = p::response;
    if (!inventory.diagnostics) return std::nullopt;
    DiagnosticsStore& store = *inventory.diagnostics;
    // Changes are applied first and the reply is built afterwards, by code shared with the Get
    // requests, so a Set is answered with the value it has just stored. The active flag is
    // reported but not altered.
    if (const auto* set = payload.get_if<req::SetAudioDiagnosticsSettings>()) store.audio.enabled = set->enabled;
    if (const auto* set = payload.get_if<req::SetGraphicsDiagnosticsSettings>()) store.graphics.enabled = set->enabled;
    if (payload.holds_alternative<req::GetAudioDiagnosticsSettings>() ||
        payload.holds_alternative<req::SetAudioDiagnosticsSettings>())
      return res::AudioDiagnosticsSettings{store.audio.enabled, store.audio.active};
    if (payload.holds_alternative<req::GetGraphicsDiagnosticsSettings>() ||
        payload.holds_alternative<req::SetGraphicsDiagnosticsSettings>())
      return res::GraphicsDiagnosticsSettings{store.graphics.enabled, store.graphics.active};
    return std::nullopt;
  }

  // GetLogs against the inventory's records; none for other requests. The caller holds the lock.
  std::optional<p::AdminResponsePayload> logs_answer(const p::AdminRequestPayload& payload) {
    const auto* get = payload.get_if<p::request::GetLogs>();
    if (!inventory.logs || get == nullptr) return std::nullopt;
    // Filters by source first and cuts to the count after, so the count applies to matching lines.
    // In the demo, source "main" with a count of 1 gives the second of the app's two lines.
    std::vector<p::LogRecord> records;
    for (const p::LogRecord& record : *inventory.logs)
      if (!get->source_filter || record.source == *get->source_filter) records.push_back(record);
    // Drops from the front, which keeps the newest lines as long as the inventory lists them
    // oldest first. Five records and a count of 2 lose the first three; a count of 0 leaves none.
    if (get->max_count && records.size() > *get->max_count)
      records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(*get->max_count));
    return p::response::Logs{{std::move(records)}};
  }

  // GetCrashRecords against the inventory's records; none for other requests. The caller holds
  // the lock.
  std::optional<p::AdminResponsePayload> crash_records_answer(const p::AdminRequestPayload& payload) {
    const auto* get = payload.get_if<p::request::GetCrashRecords>();
    if (!inventory.crash_records || get == nullptr) return std::nullopt;
    // A copy, so cutting it to the count leaves the inventory's own records whole for the next
    // request.
    std::vector<p::CrashRecord> records = *inventory.crash_records;
    if (get->max_count && records.size() > *get->max_count)
      records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(*get->max_count));
    return p::response::CrashRecords{{std::move(records)}};
  }

  // The account requests against the inventory's accounts; none for other requests. The caller
  // holds the lock.
  std::optional<p::AdminResponsePayload> accounts_answer(const p::AdminRequestPayload& payload) {
    if (!inventory.accounts) return std::nullopt;
    if (payload.holds_alternative<p::request::ListAccounts>()) return p::response::Accounts{{*inventory.accounts}};
    if (const auto* again = payload.get_if<p::request::ReauthenticateAccount>()) {
      // A known account is acknowledged with nothing changed in it; the check is there so that a
      // client can see a refusal for an id that does not exist.
      if (std::ranges::find(*inventory.accounts, again->account_id, &p::AccountSummary::id) == inventory.accounts->end())
        return p::response::Error{fmt::format("unknown account {}", again->account_id)};
      return p::response::Ack{};
    }
    return std::nullopt;
  }

  // The performance requests against the inventory's capture; none for other requests. The
  // caller holds the lock.
  std::optional<p::AdminResponsePayload> performance_answer(const p::AdminRequestPayload& payload) {
    namespace req = p::request;
    namespace res = p::response;
    if (!inventory.performance) return std::nullopt;
    PerformanceStore& store = *inventory.performance;
    // Finds the first capture still running on a display session, or the end iterator. Finished
    // captures of the same display are passed over.
    const auto running_on = [&](const std::string& display_session_id) {
      return std::ranges::find_if(store.sessions, [&](const p::PerformanceSessionRecord& r) {
        return r.display_session_id == display_session_id && r.status == p::PerformanceSessionStatus::Running;
      });
    };
    if (payload.holds_alternative<req::GetPerformanceStatus>()) {
      p::PerformanceStatus status = store.status;
      // Counted from the records each time, so the number stays right after stop_answer ends a
      // capture. In the demo it is 1.
      status.active_sessions = static_cast<std::uint32_t>(std::ranges::count(
          store.sessions, p::PerformanceSessionStatus::Running, &p::PerformanceSessionRecord::status));
      return res::PerformanceStatus{{std::move(status)}};
    }
    if (const auto* list = payload.get_if<req::ListPerformanceSessions>()) {
      std::vector<p::PerformanceSessionRecord> out;
      // Backwards through the store, so the newest comes first if sessions were added in the order
      // they began. The limit counts the sessions that pass the filters, not those looked at; a
      // limit of 0 gives an empty list.
      for (auto it = store.sessions.rbegin(); it != store.sessions.rend() && out.size() < list->limit; ++it) {
        if (list->package_name && it->package_name != *list->package_name) continue;
        if (list->since_unix_ms && it->started_unix_ms < *list->since_unix_ms) continue;
        out.push_back(*it);
      }
      return res::PerformanceSessions{{std::move(out)}};
    }
    if (const auto* get = payload.get_if<req::GetPerformanceSession>()) {
      auto found = std::ranges::find(store.sessions, get->performance_session_id,
                                     &p::PerformanceSessionRecord::performance_session_id);
      return res::PerformanceSession{{found == store.sessions.end() ? std::nullopt : std::optional(*found)}};
    }
    if (const auto* get = payload.get_if<req::GetPerformanceSamples>()) {
      auto found = store.samples.find(get->performance_session_id);
      if (found == store.samples.end())
        return res::Error{fmt::format("unknown performance session {}", get->performance_session_id)};
      // With a limit of 0 the next offset would equal the present one, and a client following the
      // pages would not get further.
      if (get->limit == 0) return res::Error{"limit must be at least 1"};
      const p::PerformanceSamplePage& all = found->second;
      p::PerformanceSamplePage page{.performance_session_id = get->performance_session_id};
      bool more = false;
      // Applies one offset and limit to each of the three lists separately. In the demo, offset 0
      // and limit 2 give 2 frame buckets, 2 process samples and 1 device sample; offset 2 then
      // gives the third bucket and nothing else.
      const auto take = [&](const auto& from, auto& into) {
        const std::uint64_t end = get->offset + get->limit;
        for (std::uint64_t i = get->offset; i < std::min<std::uint64_t>(end, from.size()); ++i) into.push_back(from[i]);
        more = more || from.size() > end;
      };
      take(all.frame_buckets, page.frame_buckets);
      take(all.process_samples, page.process_samples);
      take(all.device_samples, page.device_samples);
      // Set while at least one list reaches past this page, 3 buckets against an end of 2 in that
      // case. Left empty it tells the client that it has the last page.
      if (more) page.next_offset = get->offset + get->limit;
      return res::PerformanceSamples{{std::move(page)}};
    }
    if (const auto* live = payload.get_if<req::GetPerformanceLive>()) {
      // Stays empty when no capture runs on the display session: the client gets a snapshot
      // without a session, not an error.
      p::PerformanceLiveSnapshot snapshot;
      auto running = running_on(live->display_session_id);
      if (running != store.sessions.end()) {
        snapshot.session = *running;
        if (auto found = store.samples.find(running->performance_session_id); found != store.samples.end()) {
          const p::PerformanceSamplePage& seen = found->second;
          if (!seen.frame_buckets.empty()) snapshot.latest_frame = seen.frame_buckets.back();
          if (!seen.device_samples.empty()) snapshot.latest_device = seen.device_samples.back();
          // The latest round of process samples: those taken when the last one was.
          for (const p::ProcessPerformanceSample& sample : seen.process_samples)
            if (sample.sampled_unix_ms == seen.process_samples.back().sampled_unix_ms)
              snapshot.latest_processes.push_back(sample);
        }
      }
      return res::PerformanceLive{{std::move(snapshot)}};
    }
    if (const auto* detail = payload.get_if<req::SetPerformanceDetailed>()) {
      auto running = running_on(detail->display_session_id);
      const std::uint64_t now = WaitClock::system_unix_ms();
      // Turning detail on needs a running capture, as the start time is written to its record.
      // Turning it off is acknowledged in any case, and changes something only if this display
      // session is the detailed one.
      if (detail->enabled) {
        if (running == store.sessions.end())
          return res::Error{fmt::format("no performance capture runs on display session {}", detail->display_session_id)};
        store.status.detailed_display_session_id = detail->display_session_id;
        running->detailed_started_unix_ms = now;
        // A capture may be detailed more than once; the end of the earlier stretch must not stand
        // beside the new start.
        running->detailed_ended_unix_ms.reset();
      } else if (store.status.detailed_display_session_id == detail->display_session_id) {
        store.status.detailed_display_session_id.reset();
        // The capture may have finished in the meantime, leaving no running record to write the
        // end to.
        if (running != store.sessions.end()) running->detailed_ended_unix_ms = now;
      }
      return res::Ack{};
    }
    return std::nullopt;
  }

  // The synthetic-gamepad requests against the inventory's state; none for other requests. The
  // caller holds the lock.
  std::optional<p::AdminResponsePayload> synthetic_gamepads_answer(const p::AdminRequestPayload& payload) {
    namespace req = p::request;
    if (!inventory.synthetic_gamepads) return std::nullopt;
    p::SyntheticGamepadState& state = *inventory.synthetic_gamepads;
    // Returns the refusal to send, or nullopt when the controller exists, so its callers return
    // whatever it holds.
    const auto reaches = [&](std::uint8_t controller_id) -> std::optional<p::AdminResponsePayload> {
      if (std::ranges::find(state.devices, controller_id, &p::HostGamepadDevice::controller_id) != state.devices.end())
        return std::nullopt;
      return p::response::Error{fmt::format("no synthetic gamepad {}", controller_id)};
    };
    if (const auto* set = payload.get_if<req::SetSyntheticGamepads>()) {
      // Replaces the whole set of devices, so an empty list removes the gamepads.
      state.devices = set->devices;
    } else if (const auto* button = payload.get_if<req::InjectSyntheticGamepadButton>()) {
      // An injected event is checked for its controller and is not stored: the state sent back is
      // the same as before it. Axes are treated alike.
      if (auto refused = reaches(button->event.controller_id)) return refused;
    } else if (const auto* axes = payload.get_if<req::InjectSyntheticGamepadAxes>()) {
      if (auto refused = reaches(axes->event.controller_id)) return refused;
    } else if (payload.holds_alternative<req::ClearSyntheticGamepadRumble>()) {
      state.rumble_records.clear();
    } else if (!payload.holds_alternative<req::GetSyntheticGamepadState>()) {
      return std::nullopt;
    }
    return p::response::SyntheticGamepadState{{state}};
  }

  // StopApp against the inventory's running apps (DaemonInventory::stops_apps). The caller holds
  // the lock.
  std::optional<p::AdminResponsePayload> stop_answer(const p::AdminRequestPayload& payload) {
    const auto* stop = payload.get_if<p::request::StopApp>();
    if (!inventory.stops_apps || stop == nullptr) return std::nullopt;
    // The app leaves both the running list and the sessions, so ListRunningApps and ListSessions
    // agree afterwards. Stopping an app that does not run removes nothing and is still
    // acknowledged.
    std::erase_if(inventory.running_apps, [&](const p::RunningAppSummary& app) { return app.package_name == stop->package_name; });
    std::erase_if(inventory.sessions, [&](const p::LaunchedRuntimeSummary& s) { return s.package_name == stop->package_name; });
    // Recounted from the list and not lowered by one, which stays right for a package with no
    // entry or with several.
    inventory.status.running_app_count = static_cast<std::uint32_t>(inventory.running_apps.size());
    if (inventory.performance) {
      PerformanceStore& store = *inventory.performance;
      // A capture ends with its app: the running records of the package are completed at the
      // present time, so a status request right after the stop no longer counts them.
      for (p::PerformanceSessionRecord& record : store.sessions) {
        if (record.package_name != stop->package_name || record.status != p::PerformanceSessionStatus::Running) continue;
        record.status = p::PerformanceSessionStatus::Completed;
        record.ended_unix_ms = WaitClock::system_unix_ms();
        if (store.status.detailed_display_session_id == record.display_session_id) {
          store.status.detailed_display_session_id.reset();
          // The detailed stretch ends at the very time of the capture, so it cannot appear to
          // outlast it.
          record.detailed_ended_unix_ms = record.ended_unix_ms;
        }
      }
    }
    return p::response::Ack{};
  }

  // The extension and app store requests against the inventory's modules; none for other
  // requests. The caller holds the lock.
  std::optional<p::AdminResponsePayload> module_answer(const p::AdminRequestPayload& payload) {
    namespace req = p::request;
    namespace res = p::response;
    if (!inventory.modules) return std::nullopt;
    ModuleStore& store = *inventory.modules;
    if (payload.holds_alternative<req::ListExtensions>()) return res::Extensions{{store.extensions}};
    if (payload.holds_alternative<req::ListAppStores>()) return res::AppStores{{store.app_stores}};
    // Accepted whatever the bundle path is. Problems with the bundle are reported afterwards, as a
    // Failed phase from play_extension_install, once serve() has sent this Ack.
    if (payload.holds_alternative<req::InstallExtension>()) return res::Ack{};
    if (const auto* install = payload.get_if<req::InstallAppStore>()) {
      const bool known = std::ranges::any_of(store.app_stores, [&](const p::AppStoreEntry& s) { return s.id == install->store_id; });
      if (!known) return res::Error{fmt::format("unknown app store {}", install->store_id)};
      // Nothing is marked installed yet; play_store_install does that when its last phase is
      // reached.
      return res::Ack{};
    }
    const auto extension = [&](const std::string& id) {
      return std::ranges::find_if(store.extensions, [&](const p::ExtensionEntry& e) { return e.id == id; });
    };
    if (const auto* live = payload.get_if<req::SetExtensionLiveMode>()) {
      const auto found = extension(live->extension_id);
      if (found == store.extensions.end()) return res::Error{fmt::format("unknown extension {}", live->extension_id)};
      found->live_enabled = live->enabled;
      // An extension that is not installed can have live mode turned on without being shown as
      // running.
      found->running = found->installed && live->enabled;
      return res::Ack{};
    }
    if (const auto* uninstall = payload.get_if<req::UninstallExtension>()) {
      const auto found = extension(uninstall->extension_id);
      if (found == store.extensions.end()) return res::Error{fmt::format("unknown extension {}", uninstall->extension_id)};
      store.extensions.erase(found);
      return res::Ack{};
    }
    if (const auto* launch = payload.get_if<req::LaunchExtensionAction>()) {
      const auto found = extension(launch->extension_id);
      // An unknown extension and an unknown action of a known one end in the same error, which
      // names both ids.
      if (found != store.extensions.end())
        for (const p::ExtensionAction& action : found->actions)
          if (action.id == launch->action_id) return res::LaunchResult{p::LaunchedAppSummary{action.package_name, 4242}};
      return res::Error{fmt::format("unknown action {} of {}", launch->action_id, launch->extension_id)};
    }
    return std::nullopt;
  }

  // A fresh archive in the daemon's own directory (DaemonInventory::makes_diagnostic_archives).
  // The caller holds the lock.
  p::AdminResponsePayload diagnostic_archive() {
    namespace res = p::response;
    // The directory is made on the first request and used again afterwards, so each new archive
    // overwrites the last at the same path. stop() removes it by the name kept here.
    if (archive_dir.empty()) {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvo-test-daemon-XXXXXX";
      // mkdtemp puts the real name over the X's inside pattern itself, which is why the string is
      // built first and stored only after success.
      if (::mkdtemp(pattern.data()) == nullptr)
        return res::Error{fmt::format("cannot make the archive's directory: {}", Error::errno_text(errno))};
      archive_dir = std::move(pattern);
    }
    const std::string path = archive_dir + "/korvo-diagnostics.tar";
    if (auto written = write_file(path, tar_of("SYSTEM.md", archive_summary), 0600); !written)
      return res::Error{written.error().text};
    return res::DiagnosticArchiveCreated{path, 0};
  }

  // Chooses the answer in a fixed order: the status, then an answer set by name, then the stores,
  // then the plain lists. A name set in inventory.answers therefore replaces what the stores would
  // say, except for GetStatusSummary.
  p::AdminResponsePayload admin_default(std::string_view variant, const p::AdminRequestPayload& payload) {
    namespace res = p::response;
    if (variant == "GetStatusSummary") return res::StatusSummary{{status()}};
    std::lock_guard lock(mutex);
    if (auto found = inventory.answers.find(variant); found != inventory.answers.end()) return found->second;
    if (variant == "CreateDiagnosticArchive" && inventory.makes_diagnostic_archives) return diagnostic_archive();
    // Each of these helpers returns nullopt when the request is not its own or its store is
    // absent, so the search goes on to the next. They use the lock taken above and must not take
    // it again.
    if (auto answer = input_profile_answer(payload)) return std::move(*answer);
    if (auto answer = app_settings_answer(payload)) return std::move(*answer);
    if (auto answer = device_identity_answer(payload)) return std::move(*answer);
    if (auto answer = display_answer(payload)) return std::move(*answer);
    if (auto answer = module_answer(payload)) return std::move(*answer);
    if (auto answer = diagnostics_answer(payload)) return std::move(*answer);
    if (auto answer = logs_answer(payload)) return std::move(*answer);
    if (auto answer = crash_records_answer(payload)) return std::move(*answer);
    if (auto answer = accounts_answer(payload)) return std::move(*answer);
    if (auto answer = performance_answer(payload)) return std::move(*answer);
    if (auto answer = synthetic_gamepads_answer(payload)) return std::move(*answer);
    if (auto answer = stop_answer(payload)) return std::move(*answer);
    if (variant == "ListInstalledApps") return res::InstalledApps{{inventory.installed_apps}};
    if (variant == "ListRunningApps") return res::RunningApps{{inventory.running_apps}};
    if (variant == "ListSessions") return res::Sessions{{inventory.sessions}};
    if (variant == "SubscribeShellEvents" || variant == "SubscribeNotificationShellEvents" || variant == "Shutdown") {
      return res::Ack{};
    }
    // A request with no answer gets an error that names it, so a test that lacks a script entry or
    // store shows what was asked.
    return res::Error{fmt::format("test daemon has no answer for {}", variant)};
  }

  // Keeps the connection open and unanswered until the daemon stops; once it stops, it closes.
  // Every open subscription gets the notification. The caller holds the lock.
  std::size_t push_locked(const p::AdminNotificationPayload& payload);

  // Waits one step, or less once the daemon stops (the wake pipe stays readable from then on):
  // false then.
  bool pause(std::chrono::milliseconds step) {
    // poll gives 0 only when the whole step has passed. A readable wake pipe, and also a failed
    // poll, count as a reason to stop.
    pollfd wake{wake_read.get(), POLLIN, 0};
    return ::poll(&wake, 1, static_cast<int>(step.count())) == 0;
  }

  // An accepted store install played through its phases (ModuleStore::store_install_step).
  void play_store_install(const std::string& store_id) {
    using Phase = p::AppStoreInstallPhase;
    // The step is copied out under the lock and the pauses run without it, so other requests are
    // answered while an install plays. With no step set, the Ack is all the client gets.
    std::chrono::milliseconds step{};
    {
      std::lock_guard lock(mutex);
      if (!inventory.modules || !inventory.modules->store_install_step) return;
      step = *inventory.modules->store_install_step;
    }
    // The phases are pushed one step apart. With the demo's 600 ms they come at 0.6, 1.2, 1.8 and
    // 2.4 s, and Done at 3.0 s.
    const std::pair<Phase, std::uint8_t> phases[] = {
        {Phase::Resolving, 0}, {Phase::Downloading, 40}, {Phase::Downloading, 100}, {Phase::Installing, 100}};
    for (const auto& [phase, percent] : phases) {
      if (!pause(step)) return;
      std::lock_guard lock(mutex);
      push_locked(p::notification::AppStoreInstallProgress{store_id, phase, percent, std::nullopt});
    }
    if (!pause(step)) return;
    std::lock_guard lock(mutex);
    // The store is marked installed under the same lock as the push of Done, and before it, so a
    // client that lists the stores on Done sees the new state.
    for (p::AppStoreEntry& store : inventory.modules->app_stores)
      if (store.id == store_id) store.installed = true;
    push_locked(p::notification::AppStoreInstallProgress{store_id, Phase::Done, 100, std::nullopt});
  }

  // An accepted extension install played through its phases (ModuleStore::extension_install_step).
  void play_extension_install(const p::request::InstallExtension& install) {
    using Phase = p::ExtensionInstallPhase;
    std::chrono::milliseconds step{};
    {
      std::lock_guard lock(mutex);
      if (!inventory.modules || !inventory.modules->extension_install_step) return;
      step = *inventory.modules->extension_install_step;
    }
    // The label its client follows it by, so the two can never name it apart.
    const std::string id = p::extension_install_label(install.bundle_path);
    // Waits a step and then pushes one notification; false means the daemon is stopping and the
    // caller should leave. The label serves as both the id and the name, as no manifest is read.
    const auto report = [&](Phase phase, std::uint8_t percent, std::optional<std::string> detail = std::nullopt) {
      if (!pause(step)) return false;
      std::lock_guard lock(mutex);
      push_locked(p::notification::ExtensionInstallProgress{id, id, phase, percent, std::move(detail)});
      return true;
    };
    if (!report(Phase::Validating, 0)) return;
    struct stat st {};
    const bool found = ::stat(install.bundle_path.c_str(), &st) == 0;
    // Saved at once, because the pause and the formatting that follow may change errno before the
    // message is made.
    const int err = found ? 0 : errno;
    // A missing path and a path that is not a regular file both end in Failed, each with its own
    // text, after Validating has been shown.
    if (!found || !S_ISREG(st.st_mode)) {
      report(Phase::Failed, 0, found ? fmt::format("{} is not a file", install.bundle_path)
                                     : fmt::format("{}: {}", install.bundle_path, Error::errno_text(err)));
      return;
    }
    std::vector<std::pair<Phase, std::uint8_t>> phases = {
        {Phase::InstallingArtifacts, 0}, {Phase::InstallingApks, 50}, {Phase::InstallingApks, 100}, {Phase::RunningSetup, 100}};
    // An extension that is not to run live has no Starting phase, so its install is one step
    // shorter: with steps of 600 ms Done comes at 3.6 s, and at 4.2 s with it.
    if (install.live_enabled) phases.emplace_back(Phase::Starting, 100);
    for (const auto& [phase, percent] : phases)
      if (!report(phase, percent)) return;
    if (!pause(step)) return;
    std::lock_guard lock(mutex);
    p::ExtensionEntry entry{.id = id, .display_name = id, .version = "1.0"};
    entry.installed = true;
    entry.live_enabled = install.live_enabled;
    entry.running = install.live_enabled;
    auto& extensions = inventory.modules->extensions;
    // Installing a bundle with the same label again replaces its entry, so the list holds no
    // second one under that id.
    if (auto found = std::ranges::find(extensions, id, &p::ExtensionEntry::id); found != extensions.end()) *found = entry;
    else extensions.push_back(entry);
    push_locked(p::notification::ExtensionInstallProgress{id, id, Phase::Done, 100, std::nullopt});
  }

  void hold(UniqueFd& conn) {
    std::lock_guard lock(mutex);
    // Once stopping is set, the descriptor stays with conn and is closed when serve() returns.
    // Adding it then could miss the copy teardown() makes, leaving the client waiting until stop()
    // closes it.
    if (!stopping) held.push_back(conn.release());
  }

  // Handles one connection and one request, from the read to the close. Unless the descriptor is
  // released to the held or subscribed lists, its owner closes it on whichever return is taken.
  void serve(UniqueFd conn, DaemonSocket socket) {
    auto body = read_body(conn.get());
    if (!body) return;
    // Recorded before decoding is known to have worked, so a test can look at a malformed body
    // too; its variant then stays empty.
    ReceivedRequest received{.socket = socket, .body = *body};
    auto message = p::read_protocol_message(*body);
    std::uint64_t request_id = 0;
    if (message) {
      received.message = *message;
      if (auto* b = std::get_if<p::message::BootstrapRequest>(&*message)) {
        received.variant = std::string(p::variant_name(b->value.payload));
        request_id = b->value.request_id;
      } else if (auto* a = std::get_if<p::message::AdminRequest>(&*message)) {
        received.variant = std::string(p::variant_name(a->value.payload));
        request_id = a->value.request_id;
      }
    }
    {
      std::lock_guard lock(mutex);
      // Written under the lock, so that two connections do not mix their lines in the file. The
      // stream is opened and closed for each request, which puts the line in the file before the
      // answer goes out.
      if (!options.record_file.empty()) std::ofstream(options.record_file, std::ios::app) << *body << "\n";
      // The request is in the log before it is answered: a test whose client has its reply will
      // find the request there without waiting.
      requests.push_back(received);
      changed.notify_all();
    }
    if (!message) return;  // a frame that does not decode ends the connection

    // The script comes first, so a scripted reply replaces both the fixed answers and the stores,
    // and a store is left unchanged by the request it covers.
    std::optional<Reply> reply = take_scripted(socket, received.variant);
    // Works out the answer from the inventory when called. It takes the lock inside, so it must be
    // called without it; and since it may change a store, each request calls it at most once.
    const auto unscripted = [&]() -> Reply {
      if (auto* b = std::get_if<p::message::BootstrapRequest>(&*message)) return reply::Bootstrap{bootstrap_default(b->value.payload)};
      if (auto* admin = std::get_if<p::message::AdminRequest>(&*message))
        return reply::Admin{admin_default(received.variant, admin->value.payload), std::nullopt};
      return reply::Admin{p::response::Error{"test daemon expects a request"}, std::nullopt};
    };
    if (reply && std::holds_alternative<reply::Held>(*reply)) {
      // Answered as unscripted: from the inventory as it stood when the request came, or as it
      // stands once the test lets it go.
      std::optional<Reply> early;
      if (std::get<reply::Held>(*reply).as_received) early = unscripted();
      std::unique_lock lock(mutex);
      // Tickets are handed out in order and compared with the number released. With tickets 0 and
      // 1 waiting, release_held(1) makes the count 1, which frees ticket 0 and leaves 1 waiting. A
      // release made early counts for a request still to come.
      const std::size_t ticket = holds_taken++;
      changed.wait(lock, [&] { return stopping || holds_released > ticket; });
      if (stopping) return;
      // Empty unless the answer was made on receipt. In that case the line after this block makes
      // it now, when the lock has been given back at the block's end.
      reply = std::move(early);
    }
    if (!reply) reply = unscripted();
    // Set only by an Admin reply that is an Ack. A Message, Body or Bytes reply starts no
    // subscription, install or shutdown, whatever it contains.
    bool answered_ack = false;
    std::string bytes;
    if (auto* m = std::get_if<reply::Message>(&*reply)) {
      bytes = framed(p::to_json(m->message));
    } else if (auto* several = std::get_if<reply::Messages>(&*reply)) {
      // The frames are joined and sent together, so a client may find more than one message in a
      // single read.
      for (const p::ProtocolMessage& message : several->messages) bytes += framed(p::to_json(message));
    } else if (auto* a = std::get_if<reply::Admin>(&*reply)) {
      // A scripted Admin reply may carry a request id of its own, to show a client an answer to
      // some other request; without one the request's id is returned.
      answered_ack = a->payload.holds_alternative<p::response::Ack>();
      bytes = framed(p::to_json(p::ProtocolMessage(
          p::message::AdminResponse{{a->request_id.value_or(request_id), a->payload}})));
    } else if (auto* b = std::get_if<reply::Bootstrap>(&*reply)) {
      bytes = framed(p::to_json(p::ProtocolMessage(p::message::BootstrapResponse{{request_id, b->payload}})));
    } else if (auto* raw = std::get_if<reply::Body>(&*reply)) {
      // Body puts a correct length before text that need not be a valid message, while Bytes below
      // is sent exactly as given, header included or not.
      bytes = framed(raw->body);
    } else if (auto* exact = std::get_if<reply::Bytes>(&*reply)) {
      bytes = exact->bytes;
    } else if (std::holds_alternative<reply::Silence>(*reply)) {
      hold(conn);
      return;
    } else if (auto* drip = std::get_if<reply::Drip>(&*reply)) {
      for (char byte : drip->bytes) {
        // The pause ends early once the daemon stops: the wake pipe stays readable from then on.
        pollfd wake{wake_read.get(), POLLIN, 0};
        // An interval of 0 skips the pause and sends the bytes one by one without waiting.
        if (drip->interval.count() > 0 && ::poll(&wake, 1, static_cast<int>(drip->interval.count())) != 0) return;
        if (!send_bytes(conn.get(), std::string_view(&byte, 1))) return;
      }
      // After the last byte the connection stays open. A client given a part of a frame thus meets
      // a wait, not an end of stream.
      hold(conn);
      return;
    } else {
      return;  // Close
    }
    const bool subscription =
        received.variant == "SubscribeShellEvents" || received.variant == "SubscribeNotificationShellEvents";
    if (subscription && answered_ack) {
      // Subscribed as the Ack goes out, under the lock every push takes: a client that has its
      // Ack misses nothing pushed after it, and reads nothing pushed before it.
      std::lock_guard lock(mutex);
      if (!send_bytes(conn.get(), bytes)) return;
      // If a stop has begun, the connection is not kept and closes on return, just after its Ack.
      if (!stopping) {
        subscribers.push_back(conn.release());
        changed.notify_all();
      }
      return;
    }
    // An ordinary reply ends the exchange: the connection closes when this function returns. If
    // the client has already gone, the install or shutdown it asked for does not take place.
    if (!send_bytes(conn.get(), bytes)) return;
    // The install plays on this connection's thread after the Ack is sent, so progress cannot
    // reach a subscriber before the request was answered. A scripted Ack starts it as well, while
    // a scripted error does not.
    if (const auto* admin = std::get_if<p::message::AdminRequest>(&*message); admin && answered_ack) {
      if (const auto* install = admin->value.payload.get_if<p::request::InstallAppStore>())
        play_store_install(install->store_id);
      if (const auto* install = admin->value.payload.get_if<p::request::InstallExtension>()) play_extension_install(*install);
    }
    // The stop begins after the Ack has been sent, so the client is not cut off from its answer. A
    // Shutdown answered with something else leaves the daemon running.
    if (received.variant == "Shutdown" && answered_ack) {
      request_stop();
    }
  }
};

// A small fixed inventory: two installed apps, one of which runs. The package, pid 4242 and
// display-1 appear in several lists, also in demo_program_inventory and demo_performance, and must
// be changed together.
DaemonInventory demo_inventory() {
  DaemonInventory inventory;
  p::AppSummary notes;
  notes.details = {{.package_name = "org.example.notes", .label = "Notes"}};
  p::AppSummary racer;
  racer.details = {{.package_name = "com.example.racer", .label = "Racer"}};
  racer.native_abis = {"arm64-v8a"};
  inventory.installed_apps = {notes, racer};
  inventory.running_apps = {{"org.example.notes", "display-1", std::nullopt}};
  p::LaunchedRuntimeSummary session;
  session.package_name = "org.example.notes";
  session.label = "Notes";
  session.pid = 4242;
  session.display_session_id = "display-1";
  session.has_renderable_surface = true;
  inventory.sessions = {session};
  // Written by hand here; they must match the lengths of the two lists above, as a status request
  // reports them without counting.
  inventory.status.installed_app_count = 2;
  inventory.status.running_app_count = 1;
  return inventory;
}

// Adds to demo_inventory the stores that make the daemon answer changes as well as lists. A part
// left unset in the inventory would have its requests refused.
DaemonInventory demo_program_inventory() {
  DaemonInventory inventory = demo_inventory();
  // A label partly in a script the launcher's own font lacks: the system's fallback faces draw it.
  inventory.installed_apps.push_back({.details = {{.package_name = "jp.example.cafe", .label = "café 日本語"}}});
  // Taken from the list, now three apps, since the count set by demo_inventory is out of date once
  // one is added.
  inventory.status.installed_app_count = static_cast<std::uint32_t>(inventory.installed_apps.size());
  p::ExtensionEntry bridge{.id = "gamepad-bridge", .display_name = "Gamepad bridge", .version = "1.0"};
  bridge.installed = true;
  bridge.running = true;
  bridge.live_enabled = true;
  inventory.modules = ModuleStore{.extensions = {bridge},
                                  .app_stores = {{"demo-store", "org.example.store", "Demo Store",
                                                  "Apps for trying the launcher", "https://store.example.org", false,
                                                  std::nullopt}},
                                  .store_install_step = std::chrono::milliseconds(600),
                                  .extension_install_step = std::chrono::milliseconds(600)};
  AppSettingsStore settings;
  settings.permissions = {{"com.example.racer", "android.permission.CAMERA", p::PermissionState::Undecided},
                          {"com.example.racer", "android.permission.RECORD_AUDIO", p::PermissionState::Denied}};
  inventory.app_settings = settings;
  // Empty but present: the profile list starts with nothing in it, and profiles can be saved or
  // made from templates.
  inventory.input_profiles = InputProfileStore{};
  inventory.answers.insert_or_assign("GetHostGamepads", p::response::HostGamepads{});
  inventory.diagnostics = DiagnosticsStore{};
  inventory.makes_diagnostic_archives = true;
  // Lines of the last seconds, as the Android log would have them: the system's, the running
  // app's, the kernel's (no tag: shown by its source).
  const std::uint64_t now = WaitClock::system_unix_ms();
  using L = p::LogLevel;
  // Oldest first, from 4.2 s to 0.9 s ago, as logs_answer keeps the end of the list when a client
  // asks for a limited number.
  inventory.logs = std::vector<p::LogRecord>{
      {now - 4200, "system", L::Info, "Serving the demo inventory: these lines stand in for the Android log", 412, 412,
       "korvo-test-daemon"},
      {now - 3100, "system", L::Info,
       "Start proc 4242:org.example.notes/u0a42 for activity {org.example.notes/.MainActivity}", 412, 431,
       "ActivityManager"},
      {now - 2600, "main", L::Debug, "onCreate", 4242, 4242, "Notes"},
      {now - 2000, "main", L::Warn, "No network; notes stay on this device", 4242, 4260, "Notes"},
      {now - 900, "kernel", L::Info, "lowmemorykiller: 3 cached processes, none killed", 0, 0, ""},
  };
  inventory.crash_records = std::vector<p::CrashRecord>{
      {now - 86'400'000, "com.example.racer", std::nullopt,
       {"Fatal signal 11 (SIGSEGV), code 1 (SEGV_MAPERR), fault addr 0x0 in tid 5120 (RenderThread)",
        "#00 pc 0004f1a0  /data/app/com.example.racer/lib/arm64/libgame.so"}},
  };
  inventory.accounts = std::vector<p::AccountSummary>{{1, "demo@example.org", "org.example.account", std::nullopt}};
  // Gets the same present time as the log lines, so the running capture starts at exactly the time
  // of the line that starts process 4242.
  inventory.performance = demo_performance(now);
  inventory.synthetic_gamepads = p::SyntheticGamepadState{};
  inventory.stops_apps = true;
  // What would say whether the runtime is up answers as for one that is.
  const p::DeploymentReadinessCheck ready{true, std::nullopt};
  // Fixed answers, found by name before the stores are asked. They do not change with other
  // requests, which suits lists and states that stay the same throughout the demo.
  inventory.answers.insert_or_assign(
      "GetDeploymentReadiness", p::response::DeploymentReadiness{{{true, ready, ready, ready, ready, ready, std::nullopt, {}}}});
  inventory.answers.insert_or_assign("ListPredefinedDeviceIdentityProfiles",
                                     p::response::PredefinedDeviceIdentityProfiles{{demo_identity_profiles()}});
  inventory.answers.insert_or_assign("ListGraphicsCompatProfiles", p::response::GraphicsCompatProfiles{{demo_graphics_profiles()}});
  inventory.answers.insert_or_assign("RefreshPackageDiscovery", p::response::Ack{});
  return inventory;
}

// Sets everything up in the caller's thread, so a failure is returned as an error. On success the
// sockets are already listening: a client can connect at once, even before the acceptor first
// polls.
Result<std::unique_ptr<TestDaemon>> TestDaemon::start(std::string runtime_dir, DaemonInventory inventory,
                                                      DaemonOptions options) {
  auto state = std::make_shared<State>();
  state->runtime_dir = std::move(runtime_dir);
  state->options = options;
  state->inventory = std::move(inventory);
  if (auto made = make_directories(state->runtime_dir, 0700); !made) {
    return std::unexpected(made.error().with_context(state->runtime_dir));
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return std::unexpected(Error::from_errno(errno, "pipe"));
  state->wake_read.reset(wake[0]);
  state->wake_write.reset(wake[1]);
  // The pid file is in place before any socket is bound, so a client that has seen the sockets
  // can read it (the runner records the daemon that way).
  const std::string pid_file = state->runtime_dir + "/launcher-daemon.pid";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the first bind.
  std::ofstream(pid_file) << ::getpid() << "\n";
  std::vector<DaemonSocket> sockets{DaemonSocket::Bootstrap, DaemonSocket::Admin};
  if (options.bind_protocol_socket) sockets.push_back(DaemonSocket::Protocol);
  for (DaemonSocket s : sockets) {
    auto fd = listen_at(state->path(s));
    if (!fd) {
      ::unlink(pid_file.c_str());
      return std::unexpected(fd.error());
    }
    // Filled completely before the thread below starts, as accept_loop reads the list without the
    // lock.
    state->listeners.emplace_back(s, std::move(*fd));
  }
  // The thread gets a plain pointer. A shared one would make the state keep itself alive through
  // its own thread; stop() joins this thread before the state is given up.
  state->acceptor = std::thread([raw = state.get()] { raw->accept_loop(); });
  return std::unique_ptr<TestDaemon>(new TestDaemon(std::move(state)));
}

TestDaemon::TestDaemon(std::shared_ptr<State> state) : state_(std::move(state)) {}

// A test that just lets the daemon go out of scope gets the full stop. After an explicit stop that
// went through, this second one finds nothing left to do.
TestDaemon::~TestDaemon() { stop(); }

// Returned by reference without the lock, as the directory is not changed after start; the
// reference lasts as long as the state.
const std::string& TestDaemon::runtime_dir() const { return state_->runtime_dir; }

std::string TestDaemon::socket_path(DaemonSocket socket) const { return state_->path(socket); }

void TestDaemon::script(DaemonSocket socket, std::string variant, Reply reply, int times) {
  std::lock_guard lock(state_->mutex);
  // Added at the end, so earlier entries that match the same request are used up first. A general
  // entry with an empty variant hides later, more exact ones on its socket until it is used up.
  state_->script.push_back({socket, std::move(variant), std::move(reply), times});
}

void TestDaemon::release_held(std::size_t count) {
  std::lock_guard lock(state_->mutex);
  // Adds to a running total and does not name a request: held requests are let go in the order
  // they came to wait.
  state_->holds_released += count;
  state_->changed.notify_all();
}

void TestDaemon::set_inventory(DaemonInventory inventory) {
  std::lock_guard lock(state_->mutex);
  // Replaces the whole inventory, including changes that requests have made to it. A held request
  // answered on release uses the new one; one answered as received keeps the old answer.
  state_->inventory = std::move(inventory);
}

// A copy taken under the lock, so a test can look at what requests have changed while the daemon
// goes on serving.
DaemonInventory TestDaemon::inventory() const {
  std::lock_guard lock(state_->mutex);
  return state_->inventory;
}

std::vector<ReceivedRequest> TestDaemon::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

// from is an index into the log of all sockets, not of this one. With one bootstrap request
// followed by two admin ones, from = 2 for the admin socket gives the last alone.
std::vector<std::string> TestDaemon::variants(DaemonSocket socket, std::size_t from) const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> out;
  for (std::size_t i = from; i < state_->requests.size(); ++i)
    if (state_->requests[i].socket == socket) out.push_back(state_->requests[i].variant);
  return out;
}

bool TestDaemon::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // Counts the requests of all sockets since the start, undecodable ones included. False means the
  // time ran out; true may be returned with more than count recorded.
  return state_->changed.wait_for(lock, wait_bound(timeout), [&] { return state_->requests.size() >= count; });
}

namespace {

// A subscription whose client has closed it is no subscriber any more. The caller holds the lock.
void drop_closed_subscribers(std::vector<int>& subscribers) {
  std::erase_if(subscribers, [](int fd) {
    // POLLRDHUP has to be asked for and shows that the peer has closed its sending side. POLLHUP
    // and POLLERR are reported without asking.
    pollfd p{fd, POLLRDHUP, 0};
    // A timeout of 0 looks without waiting. A subscription with nothing to report, or one whose
    // poll fails, stays in the list.
    if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) return false;
    ::close(fd);
    return true;
  });
}

}  // namespace

std::size_t TestDaemon::State::push_locked(const p::AdminNotificationPayload& payload) {
  // Framed once and sent to each subscriber as the same bytes. Closed subscriptions are dropped
  // first, so the count returned is of clients still there.
  std::string bytes = framed(p::to_json(p::ProtocolMessage(p::message::AdminNotification{{payload}})));
  drop_closed_subscribers(subscribers);
  std::size_t sent = 0;
  // Counts only those that took the whole frame. One that fails stays in the list until the next
  // look at closed subscriptions.
  for (int fd : subscribers) sent += send_bytes(fd, bytes) ? 1 : 0;
  return sent;
}

// Returns how many subscribers the notification was sent to; 0 when nobody is subscribed, as it is
// not kept for later ones.
std::size_t TestDaemon::push(const p::AdminNotificationPayload& payload) {
  std::lock_guard lock(state_->mutex);
  return state_->push_locked(payload);
}

bool TestDaemon::wait_for_subscribers(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, wait_bound(timeout), [&] {
    // Checked on each wake, so a client that has subscribed again is not counted twice, by its old
    // connection and its new one.
    drop_closed_subscribers(state_->subscribers);
    return state_->subscribers.size() >= count;
  });
}

// The order matters: the acceptor is joined first, so no new connection can be added, then the
// served ones are waited for, and only then are descriptors closed. The lock is taken after the
// join because teardown() needs it.
void TestDaemon::stop() {
  if (!state_) return;
  state_->request_stop();
  if (state_->acceptor.joinable()) state_->acceptor.join();
  std::unique_lock lock(state_->mutex);
  // A connection's reads end within 5 s of a client that went silent; one still served past
  // twice that is held by a client that never lets go of it (a launcher or a korvo that does not
  // end): the case fails, naming who holds it, and goes on.
  if (!state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state_->serving.empty(); })) {
    std::string holders;
    for (const auto& [id, peer] : state_->serving) {
      // The kernel ends the name in comm with a newline, which is taken off below. A process that
      // has gone has no such file, and its empty name is shown as "ended".
      std::string name = peer.pid == 0 ? "" : read_file(fmt::format("/proc/{}/comm", peer.pid)).value_or("");
      if (name.ends_with('\n')) name.pop_back();
      holders += fmt::format("{}{} on {}", holders.empty() ? "" : ", ",
                             peer.pid == 0 ? "a peer the socket does not name"
                                           : fmt::format("pid {} ({})", peer.pid, name.empty() ? "ended" : name),
                             socket_name(peer.socket));
    }
    const std::string line = fmt::format(
        "korvo tests: the tests' daemon still serves {} connection{} 10 s after it was stopped: {}",
        state_->serving.size(), state_->serving.size() == 1 ? "" : "s", holders);
    std::fprintf(stderr, "%s\n", line.c_str());
#ifdef KORVO_TEST_DAEMON_WITH_GTEST
    // A test program's case fails; the demo's program only says so.
    if (::testing::UnitTest::GetInstance()->total_test_count() > 0) ADD_FAILURE() << line;
#endif
    // Never freed, so the threads still serving never meet freed state.
    static auto* stuck = new std::vector<std::shared_ptr<State>>;
    // Keeps a reference for the rest of the process, and the return skips the closing below, so
    // the remaining threads still have their descriptors and mutex.
    stuck->push_back(state_);
    return;
  }
  // No thread serves a connection now and the acceptor has ended, so nothing can add to these
  // lists or send on their descriptors while they are closed.
  for (int fd : state_->subscribers) ::close(fd);
  for (int fd : state_->held) ::close(fd);
  state_->subscribers.clear();
  state_->held.clear();
  // Once no connection is served, none makes another archive.
  if (!state_->archive_dir.empty()) {
    // The form with an error code is used because the destructor comes through here: a directory
    // that cannot be removed must not throw out of it.
    std::error_code ignored;
    std::filesystem::remove_all(state_->archive_dir, ignored);
    state_->archive_dir.clear();
  }
}

void TestDaemon::wait_until_stopped() const {
  std::unique_lock lock(state_->mutex);
  // Returns when the sockets have been removed, which can be before the last connection has ended.
  // The caller still needs stop() to wait for those and close what is left.
  state_->changed.wait(lock, [&] { return state_->stopped; });
}

}  // namespace korvo::testing
