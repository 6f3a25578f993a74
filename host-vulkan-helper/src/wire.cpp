/*
 * Turns received packets into typed requests and lays out the replies, both as little-endian
 * fields at fixed offsets. A table gives each op its name and sizes; DecodeRequest finds the op
 * there, checks truncation, length and extension count in that order, and only then builds the
 * request. What it cannot accept comes back as a Refusal that holds a log line and says whether to
 * reply, end the session or do both. Field access relies on those earlier checks and does none of
 * its own.
 */
#include "wire.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace korvo::host_vulkan::helper_process {
namespace {

// Each row gives the op, its name, the smallest request accepted and the reply size. The minimum
// must reach the end of the last field decoded: RECORD_CLEAR_COLOR reads its last word at 44, and
// 44 + 4 = 48. Requests with extension names must carry all kMaxExtensions slots, however few are
// used.
constexpr std::array kOps = {
    OpInfo{Op::Hello, "HELLO", 12, 16},
    OpInfo{Op::Shutdown, "SHUTDOWN", kHeaderSize, kReplyHeaderSize},
    OpInfo{Op::CreateInstance, "CREATE_INSTANCE", 12 + kMaxExtensions * kExtensionNameSize, 16},
    OpInfo{Op::DestroyInstance, "DESTROY_INSTANCE", 16, kReplyHeaderSize},
    OpInfo{Op::EnumeratePhysicalDevices, "ENUMERATE_PHYSICAL_DEVICES", 16, 16 + 8 * kMaxPhysicalDevices},
    OpInfo{Op::GetPhysicalDeviceProperties, "GET_PHYSICAL_DEVICE_PROPERTIES", 16, 16 + kDeviceNameSize},
    OpInfo{Op::CreateDevice, "CREATE_DEVICE", 24 + kMaxExtensions * kExtensionNameSize, 16},
    OpInfo{Op::DestroyDevice, "DESTROY_DEVICE", 16, kReplyHeaderSize},
    OpInfo{Op::GetDeviceQueue, "GET_DEVICE_QUEUE", 24, 16},
    OpInfo{Op::CreateDmaBufColorImage, "CREATE_DMA_BUF_COLOR_IMAGE", 24, 32},
    OpInfo{Op::DestroyImage, "DESTROY_IMAGE", 24, kReplyHeaderSize},
    OpInfo{Op::FreeMemory, "FREE_MEMORY", 24, kReplyHeaderSize},
    OpInfo{Op::ExportDmaBuf, "EXPORT_DMA_BUF", 24, 16},
    OpInfo{Op::CreateCommandPool, "CREATE_COMMAND_POOL", 24, 16},
    OpInfo{Op::DestroyCommandPool, "DESTROY_COMMAND_POOL", 24, kReplyHeaderSize},
    OpInfo{Op::RecordClearColor, "RECORD_CLEAR_COLOR", 48, 16},
    OpInfo{Op::FreeCommandBuffer, "FREE_COMMAND_BUFFER", 32, kReplyHeaderSize},
    OpInfo{Op::SubmitAndWait, "SUBMIT_AND_WAIT", 24, kReplyHeaderSize},
};
static_assert(std::ranges::all_of(kOps, [](const OpInfo& op) { return op.reply_size <= kLargestReply; }));

// Little-endian fields of a packet whose length has been checked.
class Fields {
 public:
  explicit Fields(std::span<const std::byte> packet) : packet_(packet) {}

  // Goes from the highest byte down, so the bytes 34 12 00 00 give 0x1234 whatever the host's byte
  // order. The width may be 8 at most.
  std::uint64_t Unsigned(std::size_t offset, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | std::to_integer<std::uint64_t>(packet_[offset + i]);
    return value;
  }
  std::uint32_t U32(std::size_t offset) const { return static_cast<std::uint32_t>(Unsigned(offset, 4)); }
  Handle U64(std::size_t offset) const { return Unsigned(offset, 8); }

  // `count` extension names of 64 bytes from `offset`; the 64th byte of each ends it regardless.
  std::vector<std::string> Names(std::size_t offset, std::uint32_t count) const {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < count; ++i) {
      // Slots have a fixed stride: with names from offset 12, the second begins at 76.
      const auto* slot = reinterpret_cast<const char*>(packet_.data() + offset + i * kExtensionNameSize);
      names.emplace_back(slot, strnlen(slot, kExtensionNameSize - 1));
    }
    return names;
  }

 private:
  std::span<const std::byte> packet_;
};

// Uses the op's full reply size, so a refusal is as long as the reply the client expects.
Refusal ReplyRefusal(const OpInfo& info, std::string line) {
  return Refusal{Refusal::Action::Reply, static_cast<std::uint16_t>(info.op), info.reply_size, std::move(line)};
}

}  // namespace

const OpInfo* FindOp(std::uint16_t number) {
  auto it = std::ranges::find(kOps, static_cast<Op>(number), &OpInfo::op);
  return it == kOps.end() ? nullptr : &*it;
}

// Only for ops that have a row in kOps, as the lookup is dereferenced directly; a number from a
// packet goes through FindOp.
const OpInfo& InfoOf(Op op) { return *FindOp(static_cast<std::uint16_t>(op)); }

std::expected<Request, Refusal> DecodeRequest(std::span<const std::byte> packet, bool truncated) {
  if (packet.size() < kHeaderSize) {
    return std::unexpected(Refusal{Refusal::Action::EndSession, 0, 0,
                                   fmt::format("undersized message: {} bytes (< header)", packet.size())});
  }
  const Fields f(packet);
  // Only the low 16 bits of the first word count, so 0x00010003 is op 3.
  const auto number = static_cast<std::uint16_t>(f.U32(0) & 0xFFFF);
  const OpInfo* info = FindOp(number);
  if (info == nullptr) {
    return std::unexpected(Refusal{Refusal::Action::Reply, number, kReplyHeaderSize,
                                   fmt::format("unknown op {} — rejecting with INIT_FAILED", number)});
  }
  // Needs its own test, because a packet that was cut off can still be long enough to pass the
  // minimum below.
  if (truncated) {
    // Serving the start of a request as if it were all of it would answer something never asked.
    Refusal refusal = ReplyRefusal(*info, fmt::format("{} request longer than {} bytes — rejecting with INIT_FAILED",
                                                      info->name, kReceiveBufferSize));
    // A refused handshake ends the session, as a version mismatch does.
    if (info->op == Op::Hello) refusal.action = Refusal::Action::ReplyAndEnd;
    return std::unexpected(std::move(refusal));
  }
  // A lower bound only: extra bytes at the end are ignored. Past this point the fixed offsets read
  // below lie inside the packet.
  if (packet.size() < info->min_request) {
    // A short HELLO ends the session without a reply, unlike a truncated one, which is answered
    // first.
    if (info->op == Op::Hello) {
      return std::unexpected(Refusal{Refusal::Action::EndSession, number, 0,
                                     fmt::format("HELLO request too short: {} bytes", packet.size())});
    }
    if (info->op == Op::CreateInstance) {
      return std::unexpected(ReplyRefusal(*info, fmt::format("CREATE_INSTANCE request too short: {} bytes (need {})",
                                                             packet.size(), info->min_request)));
    }
    return std::unexpected(ReplyRefusal(*info, fmt::format("{} request too short: {} bytes", info->name, packet.size())));
  }
  auto extension_count = [&](std::size_t offset) -> std::expected<std::uint32_t, Refusal> {
    std::uint32_t count = f.U32(offset);
    // The length check has made room for kMaxExtensions names, so a count within that limit keeps
    // Names inside the packet.
    if (count > kMaxExtensions) {
      return std::unexpected(ReplyRefusal(*info, fmt::format("{} has {} extensions (max {})", info->name, count, kMaxExtensions)));
    }
    return count;
  };

  switch (info->op) {
    case Op::Hello:
      return HelloRequest{f.U32(4), f.U32(8)};
    case Op::Shutdown:
      return ShutdownRequest{};
    case Op::CreateInstance: {
      auto count = extension_count(8);
      if (!count) return std::unexpected(count.error());
      return CreateInstanceRequest{f.U32(4), f.Names(12, *count)};
    }
    case Op::DestroyInstance:
      return DestroyInstanceRequest{f.U64(8)};
    case Op::EnumeratePhysicalDevices:
      return EnumeratePhysicalDevicesRequest{f.U64(8)};
    case Op::GetPhysicalDeviceProperties:
      return GetPhysicalDevicePropertiesRequest{f.U64(8)};
    case Op::CreateDevice: {
      auto count = extension_count(20);
      if (!count) return std::unexpected(count.error());
      return CreateDeviceRequest{f.U64(8), f.U32(16), f.Names(24, *count)};
    }
    case Op::DestroyDevice:
      return DestroyDeviceRequest{f.U64(8)};
    case Op::GetDeviceQueue:
      return GetDeviceQueueRequest{f.U64(8), f.U32(16), f.U32(20)};
    case Op::CreateDmaBufColorImage:
      return CreateDmaBufColorImageRequest{f.U64(8), f.U32(16), f.U32(20)};
    case Op::DestroyImage:
      return DestroyImageRequest{f.U64(8), f.U64(16)};
    case Op::FreeMemory:
      return FreeMemoryRequest{f.U64(8), f.U64(16)};
    case Op::ExportDmaBuf:
      return ExportDmaBufRequest{f.U64(8), f.U64(16)};
    case Op::CreateCommandPool:
      return CreateCommandPoolRequest{f.U64(8), f.U32(16)};
    case Op::DestroyCommandPool:
      return DestroyCommandPoolRequest{f.U64(8), f.U64(16)};
    case Op::RecordClearColor:
      return RecordClearColorRequest{f.U64(8), f.U64(16), f.U64(24), {f.U32(32), f.U32(36), f.U32(40), f.U32(44)}};
    case Op::FreeCommandBuffer:
      return FreeCommandBufferRequest{f.U64(8), f.U64(16), f.U64(24)};
    case Op::SubmitAndWait:
      return SubmitAndWaitRequest{f.U64(8), f.U64(16)};
  }
  // Reached only if an op has a row in kOps but no case above.
  return std::unexpected(ReplyRefusal(*info, fmt::format("unknown op {} — rejecting with INIT_FAILED", number)));
}

Reply::Reply(std::uint16_t op, std::int32_t result, std::size_t size) : size_(size) {
  // The cast keeps the result's bits, so -3 travels as 0xFFFFFFFD.
  PutU32(0, op);
  PutU32(4, static_cast<std::uint32_t>(result));
}

void Reply::PutU32(std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::byte>(value >> (8 * i));
}

void Reply::PutU64(std::size_t offset, std::uint64_t value) {
  // Low half first, which together with PutU32 gives eight little-endian bytes.
  PutU32(offset, static_cast<std::uint32_t>(value));
  PutU32(offset + 4, static_cast<std::uint32_t>(value >> 32));
}

void Reply::PutBytes(std::size_t offset, std::span<const std::byte> bytes) {
  std::ranges::copy(bytes, bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace korvo::host_vulkan::helper_process
