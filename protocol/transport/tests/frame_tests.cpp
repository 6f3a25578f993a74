/*
 * Exercises the frame functions and the Unix socket layer below them on real descriptors. The
 * frame tests write crafted bytes into one end of a socket pair and read frames from the other,
 * covering limits, truncation, deadlines and JSON errors. The socket tests use files in a
 * temporary directory to provoke each way a connect can fail, with threads or a forked child
 * playing the other side. Threads are joined before any fatal assertion that follows them, since
 * returning with a joinable thread would terminate the process.
 */
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "korvo/support/child_process.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/transport/frame.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::transport {
namespace {

// Two connected ends: the tests write into a and read from b. Resetting one end is how they
// simulate a peer that has gone.
struct SocketPair {
  UniqueFd a, b;
  SocketPair() {
    int fds[2];
    // A fatal ASSERT contains a return statement that a constructor does not allow, hence EXPECT.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    a.reset(fds[0]);
    b.reset(fds[1]);
  }
  void send(std::string_view bytes) const {
    ASSERT_TRUE(write_all(a.get(), std::as_bytes(std::span(bytes))));
  }
};

// Builds the length bytes separately from frame_header, so the reader is not merely tested against
// the writer's own code.
std::string header(std::uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
          static_cast<char>(n >> 24)};
}

TEST(Frame, BodyRoundTripWithLittleEndianLength) {
  SocketPair s;
  std::string body(70, 'x');
  ASSERT_TRUE(write_frame_body(s.a.get(), body));
  char raw[4];
  ASSERT_EQ(::read(s.b.get(), raw, 4), 4);
  // The explicit size of 4 keeps the zero bytes, which would otherwise end the string after the
  // first character.
  EXPECT_EQ(std::string(raw, 4), std::string("\x46\0\0\0", 4));  // 70, not 0x46000000
  s.send(header(3) + "abc");
  // The first frame's body is still waiting after its header was taken by hand.
  char rest[70];
  // Taking exactly 70 bytes leaves the stream at the second header, where read_frame_body has to
  // start.
  ASSERT_EQ(::read(s.b.get(), rest, 70), 70);
  auto next = read_frame_body(s.b.get());
  ASSERT_TRUE(next) << next.error().text;
  EXPECT_EQ(*next, "abc");
}

TEST(Frame, LengthAboveLimitIsRefusedBeforeTheBody) {
  SocketPair s;
  // 0x10000001 is one above the limit. The sending end stays open, so a reader that went on to the
  // body would hang here instead of failing.
  s.send(header(0x10000001) + "tail");
  auto body = read_frame_body(s.b.get());
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().kind, ErrorKind::InvalidData);
  EXPECT_EQ(body.error().text, "frame length 268435457 exceeds 268435456");
  char rest[4];
  EXPECT_EQ(::read(s.b.get(), rest, 4), 4);  // nothing of the body was consumed
}

TEST(Frame, LengthAtTheLimitIsReadInFull) {
  SocketPair s;
  // 256 MiB do not fit into the socket's buffer, so the write blocks until the other end reads and
  // needs a thread of its own.
  std::thread writer([&] {
    std::string big(0x10000000, ' ');
    EXPECT_TRUE(write_frame_body(s.a.get(), big));
  });
  auto body = read_frame_body(s.b.get());
  writer.join();
  ASSERT_TRUE(body) << body.error().text;
  EXPECT_EQ(body->size(), 0x10000000u);
}

TEST(Frame, StreamEndingInsideTheFrame) {
  // The three cuts fall before the header, after two of its four bytes, and after two of five body
  // bytes; all must give the same error.
  for (std::string sent : {std::string(), std::string("\x05\0", 2), header(5) + "ab"}) {
    SocketPair s;
    s.send(sent);
    // With the sending end closed the reader sees end of stream; left open, it would wait for the
    // missing bytes without a limit.
    s.a.reset();
    auto body = read_frame_body(s.b.get());
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().kind, ErrorKind::UnexpectedEof);
    EXPECT_EQ(body.error().text, "failed to fill whole buffer");
  }
}

TEST(Frame, ADeadlineBoundsTheWholeFrameNotEachRead) {
  SocketPair s;
  // A byte every 20 ms: no read waits long, the frame takes half a second.
  std::thread trickle([&] {
    // Header and body make 24 bytes, about 480 ms in all. The 150 ms deadline passes near the
    // eighth byte, after the header is complete, so it must carry over into the body.
    for (char c : header(20) + std::string(20, 'x')) {
      if (!write_all(s.a.get(), std::as_bytes(std::span(&c, 1)))) return;
      ::usleep(20'000);
    }
  });
  auto body = read_frame_body(s.b.get(), std::chrono::steady_clock::now() + std::chrono::milliseconds(150));
  s.b.reset();  // the writer's next byte fails, so it stops
  trickle.join();
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().kind, ErrorKind::TimedOut);
}

TEST(Frame, WritingToAPeerThatHasGoneFailsWithoutASignal) {
  SocketPair s;
  s.b.reset();
  // SIGPIPE keeps its default here: only the send flag keeps the test process alive.
  auto st = write_frame_body(s.a.get(), "{}");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().kind, ErrorKind::BrokenPipe);
}

TEST(Frame, BodyTooLargeForTheLengthField) {
  // 2^32 is one more than four bytes can express. Only the size is passed, so no such message has
  // to be allocated.
  auto h = frame_header(std::size_t{1} << 32);
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error().kind, ErrorKind::InvalidInput);
  EXPECT_EQ(h.error().text, "message is too large to encode as a framed JSON payload");
  EXPECT_TRUE(frame_header(0xFFFFFFFFu));
}

TEST(Frame, LogRecordFrames) {
  // White space after the document is accepted, but a second value is not: in "[] []" the fourth
  // column is where it starts. In the last row column 17 is the closing brace, where the missing
  // field is noticed.
  struct Case {
    std::string body;
    std::string error;  // empty: accepted
  } cases[] = {
      {R"([{"timestamp_ms":5,"source":"app","level":"Warn","message":"m"}])"
       "\n  ",
       ""},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[] []", "trailing characters at line 1 column 4"},
      {R"([{"source":"app"}])", "missing field `timestamp_ms` at line 1 column 17"},
  };
  for (const Case& c : cases) {
    SocketPair s;
    s.send(header(static_cast<std::uint32_t>(c.body.size())) + c.body);
    auto records = read_log_record_frame(s.b.get());
    if (c.error.empty()) {
      ASSERT_TRUE(records) << records.error().text;
      ASSERT_EQ(records->size(), 1u);
      EXPECT_EQ((*records)[0].timestamp_ms, 5u);
      EXPECT_EQ((*records)[0].level, protocol::LogLevel::Warn);
    } else {
      ASSERT_FALSE(records) << c.body;
      EXPECT_EQ(records.error().kind, ErrorKind::InvalidData);
      EXPECT_EQ(records.error().text, c.error) << c.body;
    }
  }
}

TEST(UnixSocket, ConnectFailuresKeepTheirKind) {
  testing::TempDir dir;
  auto missing = connect_unix_stream(dir / "none.sock");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
  EXPECT_EQ(missing.error().text, "No such file or directory (os error 2)");

  {
    auto stale = listen_unix_stream(dir / "stale.sock");
    ASSERT_TRUE(stale);
  }  // the file stays, nobody listens
  auto refused = connect_unix_stream(dir / "stale.sock");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::ConnectionRefused);

  // The first path has 115 characters, too many for a socket address. The second has an explicit
  // size of 8, so its interior zero byte survives into the string.
  for (std::string bad : {"/tmp/" + std::string(110, 'x'), std::string("/tmp/a\0b", 8)}) {
    auto r = connect_unix_stream(bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ErrorKind::InvalidInput) << r.error().text;
  }
}

// A listener that stops accepting holds a connect only until its deadline or a termination
// request, whichever comes first; once the queue has room again the connect goes through.
TEST(UnixSocket, AConnectToAFullQueueEndsAtItsDeadlineOrOnTermination) {
  testing::TempDir dir;
  // Held in an optional so that it can be destroyed midway, before the part about a listener that
  // accepts again.
  std::optional<testing::FullListener> full(std::in_place, dir / "full.sock");
  ASSERT_TRUE(full->full());
  using Clock = std::chrono::steady_clock;
  auto late = connect_unix_stream(full->path(), Clock::now() + std::chrono::milliseconds(200));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().kind, ErrorKind::TimedOut);

  TerminationRequest request;
  watch_termination_request(&request);
  std::thread raiser([&] { request.raise(); });
  auto ended = connect_unix_stream(full->path());  // no deadline: only the request ends it
  raiser.join();
  // The watch is process-wide and points at a local object, so it is cleared before an assertion
  // can leave the function and later tests would wait on a dead request.
  watch_termination_request(nullptr);
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().kind, ErrorKind::Interrupted);
  EXPECT_EQ(ended.error().text, "termination requested");

  // A listener that accepts again: the connect waits for room and then stands.
  full.reset();
  // Linux refuses only once the queue is longer than the backlog, so even 0 lets one connection
  // wait.
  auto listener = listen_unix_stream(dir / "busy.sock", 0);
  ASSERT_TRUE(listener);
  auto first = connect_unix_stream(dir / "busy.sock");  // fills the queue of one
  ASSERT_TRUE(first);
  std::thread acceptor([&] { UniqueFd taken(::accept(listener->get(), nullptr, nullptr)); });
  // The ten seconds only keep a failure from hanging the test; room appears as soon as the
  // acceptor takes the first connection.
  auto admitted = connect_unix_stream(dir / "busy.sock", Clock::now() + std::chrono::seconds(10));
  acceptor.join();
  EXPECT_TRUE(admitted) << admitted.error().text;
}

TEST(UnixSocket, PeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to serve a socket as another user";
  testing::TempDir dir;
  // The child gives up root before it binds, so the directory must let another user create the
  // socket file.
  testing::fs::permissions(dir.path, testing::fs::perms::all);
  std::string path = dir / "foreign.sock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it. The distinct
    // exit codes tell which step failed.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    auto listener = listen_unix_stream(path);
    if (!listener) ::_exit(3);
    char byte = 'r';
    // This byte tells the parent that the listener exists; without it the connect could come too
    // early and find no file.
    if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
    UniqueFd conn(::accept(listener->get(), nullptr, nullptr));
    char sink;
    (void)!::read(conn.get(), &sink, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte;
  // The parent has closed its copy of the write end, so if the child dies early this returns 0
  // instead of blocking.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  // Connecting as root (another uid than the server's) must refuse the socket.
  auto r = connect_unix_stream(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::PermissionDenied);
  EXPECT_EQ(r.error().text, "socket is served by uid 65534, not by uid 0 or root");
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace korvo::transport
