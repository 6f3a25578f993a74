#pragma once

// The packets of the helper's socket: the operation table, the typed requests, the request
// decoder and the reply layout. Decoding checks every field against the packet's length and the
// wire's limits; handles are checked later, against the tables.

#include "vk.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvo::host_vulkan::helper_process {

inline constexpr std::size_t kReceiveBufferSize = 4096;
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kReplyHeaderSize = 8;
// Every refusal by the helper itself.
inline constexpr std::int32_t kInitFailed = VK_ERROR_INITIALIZATION_FAILED;
inline constexpr std::uint32_t kHelperAbiVersion = 1;
inline constexpr std::uint32_t kHelperIpcVersion = 1;
inline constexpr std::uint32_t kMaxExtensions = 16;
inline constexpr std::size_t kExtensionNameSize = 64;
inline constexpr std::uint32_t kMaxPhysicalDevices = 8;
inline constexpr std::size_t kDeviceNameSize = 256;

enum class Op : std::uint16_t {
  Hello = 1,
  Shutdown = 2,
  CreateInstance = 16,
  DestroyInstance = 17,
  EnumeratePhysicalDevices = 18,
  GetPhysicalDeviceProperties = 19,
  CreateDevice = 20,
  DestroyDevice = 21,
  GetDeviceQueue = 22,
  CreateDmaBufColorImage = 23,
  DestroyImage = 24,
  FreeMemory = 25,
  ExportDmaBuf = 26,
  CreateCommandPool = 27,
  DestroyCommandPool = 28,
  RecordClearColor = 29,
  FreeCommandBuffer = 30,
  SubmitAndWait = 31,
};

struct OpInfo {
  Op op;
  std::string_view name;
  std::size_t min_request;
  std::size_t reply_size;  // also the size of its failure replies
};

// Nothing for an unknown operation number.
const OpInfo* FindOp(std::uint16_t number);
const OpInfo& InfoOf(Op op);
inline constexpr std::size_t kLargestReply = 16 + kDeviceNameSize;

struct HelloRequest {
  std::uint32_t client_abi = 0;
  std::uint32_t client_ipc = 0;
};
struct ShutdownRequest {};
struct CreateInstanceRequest {
  std::uint32_t api_version = 0;
  std::vector<std::string> extensions;
};
struct DestroyInstanceRequest {
  Handle instance = 0;
};
struct EnumeratePhysicalDevicesRequest {
  Handle instance = 0;
};
struct GetPhysicalDevicePropertiesRequest {
  Handle physical_device = 0;
};
struct CreateDeviceRequest {
  Handle physical_device = 0;
  std::uint32_t queue_family = 0;
  std::vector<std::string> extensions;
};
struct DestroyDeviceRequest {
  Handle device = 0;
};
struct GetDeviceQueueRequest {
  Handle device = 0;
  std::uint32_t queue_family = 0;
  std::uint32_t queue_index = 0;
};
struct CreateDmaBufColorImageRequest {
  Handle device = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct DestroyImageRequest {
  Handle device = 0;
  Handle image = 0;
};
struct FreeMemoryRequest {
  Handle device = 0;
  Handle memory = 0;
};
struct ExportDmaBufRequest {
  Handle device = 0;
  Handle memory = 0;
};
struct CreateCommandPoolRequest {
  Handle device = 0;
  std::uint32_t queue_family = 0;
};
struct DestroyCommandPoolRequest {
  Handle device = 0;
  Handle pool = 0;
};
struct RecordClearColorRequest {
  Handle device = 0;
  Handle pool = 0;
  Handle image = 0;
  std::array<std::uint32_t, 4> color{};  // the bits of a VkClearColorValue: red, green, blue, alpha
};
struct FreeCommandBufferRequest {
  Handle device = 0;
  Handle pool = 0;
  Handle command_buffer = 0;
};
struct SubmitAndWaitRequest {
  Handle queue = 0;
  Handle command_buffer = 0;
};

using Request = std::variant<HelloRequest, ShutdownRequest, CreateInstanceRequest, DestroyInstanceRequest,
                             EnumeratePhysicalDevicesRequest, GetPhysicalDevicePropertiesRequest,
                             CreateDeviceRequest, DestroyDeviceRequest, GetDeviceQueueRequest,
                             CreateDmaBufColorImageRequest, DestroyImageRequest, FreeMemoryRequest,
                             ExportDmaBufRequest, CreateCommandPoolRequest, DestroyCommandPoolRequest,
                             RecordClearColorRequest, FreeCommandBufferRequest, SubmitAndWaitRequest>;

// A packet the decoder turns away before any table or driver sees it.
struct Refusal {
  enum class Action {
    Reply,          // answer -3 with a failure reply of `reply_size` bytes and go on serving
    ReplyAndEnd,    // the same reply, then stop serving
    EndSession,     // stop serving without a reply
  };
  Action action = Action::Reply;
  std::uint16_t op = 0;
  std::size_t reply_size = kReplyHeaderSize;
  std::string log_line;
};

// `truncated`: the packet was longer than the receive buffer, so `packet` holds only its start.
std::expected<Request, Refusal> DecodeRequest(std::span<const std::byte> packet, bool truncated = false);

// A reply of its operation's size, zero-filled behind the header.
class Reply {
 public:
  Reply(std::uint16_t op, std::int32_t result, std::size_t size);
  Reply(Op op, std::int32_t result) : Reply(static_cast<std::uint16_t>(op), result, InfoOf(op).reply_size) {}

  void PutU32(std::size_t offset, std::uint32_t value);
  void PutU64(std::size_t offset, std::uint64_t value);
  void PutBytes(std::size_t offset, std::span<const std::byte> bytes);
  std::span<const std::byte> bytes() const { return std::span(bytes_).first(size_); }

 private:
  std::array<std::byte, kLargestReply> bytes_{};
  std::size_t size_;
};

}  // namespace korvo::host_vulkan::helper_process
