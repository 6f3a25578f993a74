// Feeds packets to a session whose Vulkan is the tests' driver, in-process, with no loader. The
// driver aborts on any handle the helper lets through unchecked, so a finding is either a crash in
// the decoder or a hole in the tables.
//
// Input: packets, each a 2-byte little-endian length and that many bytes. An 8-byte handle field
// holding a value below 64 stands for the handle the helper returned that many replies back (modulo
// their count), so that mutations reach past the first lookup.

#include "helper_process.hpp"
#include "log.hpp"
#include "receive.hpp"
#include "test_driver/test_driver.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace {

using korvo::host_vulkan::Handle;
namespace hp = korvo::host_vulkan::helper_process;

struct HandleFields {
  std::uint16_t op;
  std::vector<std::size_t> request;  // offsets of handles a request names
  std::vector<std::size_t> reply;    // offsets of handles a reply carries
};

const HandleFields kFields[] = {
    {16, {}, {8}},
    {17, {8}, {}},
    {18, {8}, {16, 24, 32, 40, 48, 56, 64, 72}},
    {19, {8}, {}},
    {20, {8}, {8}},
    {21, {8}, {}},
    {22, {8}, {8}},
    {23, {8}, {8, 16}},
    {24, {8, 16}, {}},
    {25, {8, 16}, {}},
    {26, {8, 16}, {}},
    {27, {8}, {8}},
    {28, {8, 16}, {}},
    {29, {8, 16, 24}, {8}},
    {30, {8, 16, 24}, {}},
    {31, {8, 16}, {}},
};

const HandleFields* FieldsOf(std::uint16_t op) {
  for (const HandleFields& f : kFields) {
    if (f.op == op) return &f;
  }
  return nullptr;
}

std::uint64_t Load64(const std::byte* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | std::to_integer<std::uint64_t>(p[i]);
  return v;
}

void Store64(std::byte* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::byte>(v >> (8 * i));
}

void Substitute(std::span<std::byte> packet, const std::vector<Handle>& seen) {
  if (packet.size() < 4 || seen.empty()) return;
  const HandleFields* fields = FieldsOf(std::to_integer<std::uint16_t>(packet[0]) |
                                        std::to_integer<std::uint16_t>(packet[1]) << 8);
  if (fields == nullptr) return;
  for (std::size_t offset : fields->request) {
    if (offset + 8 > packet.size()) continue;
    std::uint64_t value = Load64(packet.data() + offset);
    if (value < 64) Store64(packet.data() + offset, seen[seen.size() - 1 - value % seen.size()]);
  }
}

void DrainReplies(int fd, std::vector<Handle>& seen) {
  for (;;) {
    std::array<std::byte, 4096> reply;
    std::vector<int> fds;
    ssize_t n = korvo::host_vulkan::harness::ReceiveWithFds(fd, reply, fds, MSG_DONTWAIT);
    for (int passed : fds) close(passed);
    if (n <= 0) return;
    if (n < 8) continue;
    const auto op = static_cast<std::uint16_t>(std::to_integer<unsigned>(reply[0]) | std::to_integer<unsigned>(reply[1]) << 8);
    const HandleFields* fields = FieldsOf(op);
    if (fields == nullptr || Load64(reply.data()) >> 32 != 0) continue;  // failed
    for (std::size_t offset : fields->reply) {
      if (offset + 8 > static_cast<std::size_t>(n)) continue;
      if (Handle h = Load64(reply.data() + offset); h != 0) seen.push_back(h);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korvo::host_vulkan::helper::UseLoaderEntry(&korvo::host_vulkan::test_driver::GetInstanceProcAddr);
  hp::SetLogFd(open("/dev/null", O_WRONLY | O_CLOEXEC));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  {
    korvo::host_vulkan::helper::HandleTables tables;
    hp::Session session(pair[0], tables);
    std::vector<Handle> seen;
    std::vector<std::byte> packet;
    auto input = std::as_bytes(std::span(data, size));
    while (input.size() >= 2) {
      std::size_t length = std::to_integer<std::size_t>(input[0]) | std::to_integer<std::size_t>(input[1]) << 8;
      input = input.subspan(2);
      length = std::min(length, input.size());
      // Longer than the receive buffer: only its start arrives, flagged as cut.
      const bool truncated = length > hp::kReceiveBufferSize;
      length = std::min(length, hp::kReceiveBufferSize);
      packet.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
      input = input.subspan(length);
      Substitute(packet, seen);
      if (session.HandlePacket(packet, truncated) == hp::Session::Next::End) break;
      DrainReplies(pair[1], seen);
    }
    session.ReleaseAll();
  }
  close(pair[0]);
  close(pair[1]);
  return 0;
}
