#pragma once

// The helper's process: the start-up check of descriptor 3, the request loop, the one reply per
// request, and the handlers of every operation.

#include "dispatch.hpp"
#include "wire.hpp"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace korvo::host_vulkan::helper_process {

inline constexpr int kClientSocket = 3;

// One recvmsg with one buffer and no flags, repeated on EINTR: the byte count, 0 at end of
// stream, negative on error. `truncated` tells whether the packet was longer than `capacity`.
ssize_t RecvOne(int fd, void* buffer, std::size_t capacity, bool& truncated);
// One sendmsg with one buffer, repeated on EINTR: the byte count or negative.
ssize_t SendOne(int fd, const void* bytes, std::size_t length);
// Like SendOne with one SCM_RIGHTS descriptor attached. The caller still owns `passed_fd`.
ssize_t SendOneWithFd(int fd, const void* bytes, std::size_t length, int passed_fd);

// Serves one client on one socket. Every Vulkan object it creates is in `tables`.
class Session {
 public:
  Session(int socket, helper::HandleTables& tables) : socket_(socket), tables_(tables) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  enum class Next { Serve, End };
  // Handles one received packet, reply included; a truncated one is refused.
  Next HandlePacket(std::span<const std::byte> packet, bool truncated = false);
  // Receives and handles packets until the session ends.
  void Serve();
  // Destroys every object the client left behind, devices' children first.
  void ReleaseAll();

 private:
  void Send(const Reply& reply);
  void SendResultOnly(std::uint16_t op, std::int32_t result);
  void SendRecordClearColorResponse(std::int32_t result, Handle command_buffer);
  // The operation's full-size reply carrying only the result.
  void SendResult(Op op, std::int32_t result) { Send(Reply(op, result)); }

  // HELLO and SHUTDOWN may end the session; every other operation goes on serving.
  Next Answer(const HelloRequest& request);
  Next Answer(const ShutdownRequest& request);
  void Answer(const CreateInstanceRequest& request);
  void Answer(const DestroyInstanceRequest& request);
  void Answer(const EnumeratePhysicalDevicesRequest& request);
  void Answer(const GetPhysicalDevicePropertiesRequest& request);
  void Answer(const CreateDeviceRequest& request);
  void Answer(const DestroyDeviceRequest& request);
  void Answer(const GetDeviceQueueRequest& request);
  void Answer(const CreateDmaBufColorImageRequest& request);
  void Answer(const DestroyImageRequest& request);
  void Answer(const FreeMemoryRequest& request);
  void Answer(const ExportDmaBufRequest& request);
  void Answer(const CreateCommandPoolRequest& request);
  void Answer(const DestroyCommandPoolRequest& request);
  void Answer(const RecordClearColorRequest& request);
  void Answer(const FreeCommandBufferRequest& request);
  void Answer(const SubmitAndWaitRequest& request);

  // The device's record, or nothing after logging "<OP> for unknown device".
  std::optional<helper::DeviceRecord> KnownDevice(Op op, Handle device);
  // Unregisters one object of a known device and releases it with `release`.
  template <class Release>
  void ReleaseOfDevice(Op op, Handle device, Handle object, std::string_view kind,
                       bool (helper::HandleTables::*unregister)(Handle, Handle), Release release);
  void DestroyInstanceAndDevices(Handle instance, const helper::InstanceDispatch& fns);
  void DestroyDeviceAndChildren(Handle device, const helper::DeviceDispatch& fns);

  int socket_;
  helper::HandleTables& tables_;
};

// The program: checks descriptor 3, serves it, and returns the exit status.
int RunHelper();

}  // namespace korvo::host_vulkan::helper_process
