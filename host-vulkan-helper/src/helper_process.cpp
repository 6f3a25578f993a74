/*
 * Runs one client session over a packet socket: RunHelper checks the descriptor, Serve receives
 * packets, and HandlePacket decodes each one and passes it to the Answer overload for its request
 * type, which replies on the same socket. A handler that returns nothing keeps the session going,
 * while HELLO and SHUTDOWN choose for themselves. Once Serve returns, for whatever reason,
 * ReleaseAll destroys what is still registered in the handle tables.
 */
#include "helper_process.hpp"

#include "log.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <type_traits>

namespace korvo::host_vulkan::helper_process {

ssize_t RecvOne(int fd, void* buffer, std::size_t capacity, bool& truncated) {
  iovec iov{buffer, capacity};
  msghdr message{};
  message.msg_iov = &iov;
  message.msg_iovlen = 1;
  ssize_t n;
  do {
    n = recvmsg(fd, &message, 0);
  } while (n < 0 && errno == EINTR);
  // On a packet socket the part that did not fit is discarded, so the next receive starts at the
  // next packet. The flag is the only sign that bytes were lost.
  truncated = n > 0 && (message.msg_flags & MSG_TRUNC) != 0;
  return n;
}

namespace {
ssize_t SendMessage(int fd, msghdr& message) {
  ssize_t n;
  do {
    // A client that went away must not end the helper with SIGPIPE.
    n = sendmsg(fd, &message, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n;
}
}  // namespace

ssize_t SendOne(int fd, const void* bytes, std::size_t length) {
  iovec iov{const_cast<void*>(bytes), length};
  msghdr message{};
  message.msg_iov = &iov;
  message.msg_iovlen = 1;
  return SendMessage(fd, message);
}

ssize_t SendOneWithFd(int fd, const void* bytes, std::size_t length, int passed_fd) {
  iovec iov{const_cast<void*>(bytes), length};
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
  msghdr message{};
  message.msg_iov = &iov;
  message.msg_iovlen = 1;
  message.msg_control = control.data();
  message.msg_controllen = control.size();
  // CMSG_FIRSTHDR reads msg_control and msg_controllen, so both must be set first; otherwise it
  // gives null.
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  // CMSG_LEN leaves out the trailing padding that CMSG_SPACE adds for the buffer: on 64-bit Linux,
  // 20 bytes against 24 for one int.
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &passed_fd, sizeof(int));
  return SendMessage(fd, message);
}

void Session::Send(const Reply& reply) {
  // Only HELLO cares whether its reply went out; a lost reply is the client's to notice.
  SendOne(socket_, reply.bytes().data(), reply.bytes().size());
}

void Session::SendResultOnly(std::uint16_t op, std::int32_t result) {
  Send(Reply(op, result, kReplyHeaderSize));
}

void Session::SendRecordClearColorResponse(std::int32_t result, Handle command_buffer) {
  Reply reply(Op::RecordClearColor, result);
  reply.PutU64(8, command_buffer);
  Send(reply);
}

// A refused request is logged first. EndSession then ends without a reply; the other actions send
// a failure reply of the size the refusal gives, and ReplyAndEnd stops after it.
Session::Next Session::HandlePacket(std::span<const std::byte> packet, bool truncated) {
  auto request = DecodeRequest(packet, truncated);
  if (!request) {
    const Refusal& refusal = request.error();
    LogLine(refusal.log_line);
    if (refusal.action == Refusal::Action::EndSession) return Next::End;
    Send(Reply(refusal.op, kInitFailed, refusal.reply_size));
    return refusal.action == Refusal::Action::ReplyAndEnd ? Next::End : Next::Serve;
  }
  return std::visit(
      [this](const auto& r) {
        // The return type of the chosen overload decides at compile time: void means go on
        // serving, otherwise the handler's own Next is used.
        if constexpr (std::is_void_v<decltype(Answer(r))>) {
          Answer(r);
          return Next::Serve;
        } else {
          return Answer(r);
        }
      },
      *request);
}

void Session::Serve() {
  std::array<std::byte, kReceiveBufferSize> buffer;
  for (;;) {
    buffer.fill(std::byte{0});
    bool truncated = false;
    ssize_t n = RecvOne(socket_, buffer.data(), buffer.size(), truncated);
    if (n == 0) return;
    if (n < 0) {
      // Saved at once, because later calls may overwrite errno.
      int err = errno;
      LogErr("recvmsg failed: errno={} ({})", err, std::strerror(err));
      return;
    }
    if (HandlePacket(std::span(buffer).first(static_cast<std::size_t>(n)), truncated) == Next::End) return;
  }
}

Session::Next Session::Answer(const HelloRequest& request) {
  std::int32_t result = 0;
  if (request.client_abi != kHelperAbiVersion || request.client_ipc != kHelperIpcVersion) {
    LogErr("HELLO version mismatch: client_abi={} client_ipc={} helper_abi={} helper_ipc={}", request.client_abi,
           request.client_ipc, kHelperAbiVersion, kHelperIpcVersion);
    result = kInitFailed;
  }
  // The reply goes out on a mismatch too, so the client learns the helper's versions before the
  // session ends.
  Reply reply(Op::Hello, result);
  reply.PutU32(8, kHelperAbiVersion);
  reply.PutU32(12, kHelperIpcVersion);
  ssize_t sent = SendOne(socket_, reply.bytes().data(), reply.bytes().size());
  // The size is cast to signed because a failed send gives -1, which in an unsigned comparison
  // would become a huge number and pass as a full send.
  if (sent < static_cast<ssize_t>(reply.bytes().size())) {
    int err = errno;
    LogErr("HELLO response sendmsg failed: {} errno={} ({})", sent, err, std::strerror(err));
    return Next::End;
  }
  return result == 0 ? Next::Serve : Next::End;
}

Session::Next Session::Answer(const ShutdownRequest&) {
  SendResultOnly(static_cast<std::uint16_t>(Op::Shutdown), VK_SUCCESS);
  return Next::End;
}

void Session::ReleaseAll() {
  // Instances() returns a copy, so unregistering inside the loop does not disturb the iteration.
  // Each instance is unregistered only after its destruction, which still needs the tables to find
  // its devices.
  for (Handle instance : tables_.Instances()) {
    if (auto fns = tables_.LookupInstance(instance)) DestroyInstanceAndDevices(instance, *fns);
    tables_.UnregisterInstance(instance);
  }
}

int RunHelper() {
  // A client that closed its end of standard error must not end the helper either.
  std::signal(SIGPIPE, SIG_IGN);
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(kClientSocket, SOL_SOCKET, SO_TYPE, &type, &length) != 0) {
    int err = errno;
    LogErr("fd {} is not a socket: errno={} ({}); helper must be spawned by the bridge client, not run by hand",
           kClientSocket, err, std::strerror(err));
    return 1;
  }
  // The protocol takes one receive as one whole request. A stream socket keeps no packet
  // boundaries and could split or join them.
  if (type != SOCK_SEQPACKET) {
    LogErr("fd {} is wrong socket type {} (need SOCK_SEQPACKET={})", kClientSocket, type, static_cast<int>(SOCK_SEQPACKET));
    return 1;
  }
  // Declared before the session, which holds a reference to it and so must be destroyed first.
  helper::HandleTables tables;
  Session session(kClientSocket, tables);
  session.Serve();
  session.ReleaseAll();
  return 0;
}

}  // namespace korvo::host_vulkan::helper_process
