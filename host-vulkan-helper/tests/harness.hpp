#pragma once

// Runs the real helper program as a child with a socket on descriptor 3, the way the bridge
// client does, and builds and reads the packets it speaks. Shared by the tests and the benchmark.

#include "vk.hpp"
#include "wire.hpp"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace korvo::host_vulkan::harness {

using helper_process::Op;

// Owns one descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  void Reset();

 private:
  int fd_ = -1;
};

// A request packet, zero-filled, with little-endian fields set at their offsets.
class Packet {
 public:
  Packet(std::uint32_t header, std::size_t size);
  Packet(Op op, std::size_t size) : Packet(static_cast<std::uint32_t>(op), size) {}
  Packet& U32(std::size_t offset, std::uint32_t value);
  Packet& U64(std::size_t offset, std::uint64_t value);
  Packet& Name(std::size_t offset, const std::string& name);  // at most 64 bytes, no NUL added
  Packet& Resize(std::size_t size);
  std::span<const std::byte> bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

namespace request {
Packet Hello(std::uint32_t abi = 1, std::uint32_t ipc = 1);
Packet Shutdown();
Packet CreateInstance(const std::vector<std::string>& extensions = {}, std::uint32_t api_version = 0);
Packet DestroyInstance(Handle instance);
Packet EnumeratePhysicalDevices(Handle instance);
Packet GetPhysicalDeviceProperties(Handle physical_device);
Packet CreateDevice(Handle physical_device, std::uint32_t queue_family, const std::vector<std::string>& extensions);
Packet DestroyDevice(Handle device);
Packet GetDeviceQueue(Handle device, std::uint32_t queue_family, std::uint32_t queue_index);
Packet CreateDmaBufColorImage(Handle device, std::uint32_t width, std::uint32_t height);
Packet DestroyImage(Handle device, Handle image);
Packet FreeMemory(Handle device, Handle memory);
Packet ExportDmaBuf(Handle device, Handle memory);
Packet CreateCommandPool(Handle device, std::uint32_t queue_family);
Packet DestroyCommandPool(Handle device, Handle pool);
Packet RecordClearColor(Handle device, Handle pool, Handle image, std::array<float, 4> rgba);
Packet FreeCommandBuffer(Handle device, Handle pool, Handle command_buffer);
Packet SubmitAndWait(Handle queue, Handle command_buffer);
}  // namespace request

struct Reply {
  std::vector<std::byte> bytes;
  std::vector<Fd> fds;  // descriptors attached with SCM_RIGHTS

  std::uint16_t op() const { return static_cast<std::uint16_t>(U32(0)); }
  std::uint16_t reserved() const { return static_cast<std::uint16_t>(U32(0) >> 16); }
  std::int32_t result() const { return static_cast<std::int32_t>(U32(4)); }
  std::uint32_t U32(std::size_t offset) const;
  std::uint64_t U64(std::size_t offset) const;
};

enum class Descriptor3 { SeqPacket, Stream, Closed };

struct Exit {
  int status = -1;  // exit status, or 128 + signal
  std::string log;  // everything the helper wrote to standard error
};

class Helper {
 public:
  // `env` entries ("NAME=value") are added to this process's environment for the child.
  static Helper Start(std::vector<std::string> env = {}, Descriptor3 fd3 = Descriptor3::SeqPacket);
  Helper(Helper&&) = default;
  Helper& operator=(Helper&&) = default;
  ~Helper();

  bool Send(std::span<const std::byte> packet);
  bool Send(const Packet& packet) { return Send(packet.bytes()); }
  // The next reply; nothing when the helper closed its end.
  std::optional<Reply> Receive();
  // Send, then Receive; a missing reply comes back empty (op 0, result 0, no bytes).
  Reply Call(const Packet& packet);
  // Standard error so far.
  std::string Log() const;
  // Descriptors the helper holds open right now.
  std::size_t OpenDescriptors() const;
  // Closes the socket (unless kept), waits for the helper to end.
  Exit Finish(bool close_socket = true);
  pid_t pid() const { return pid_; }
  int socket() const { return socket_.get(); }

 private:
  Helper() = default;
  pid_t pid_ = -1;
  Fd socket_;
  Fd log_;
};

// The manifests of the two drivers the tests run on.
std::string LavapipeDriver();
std::string TestDriver();
// Environment entries that select one driver for the loader.
std::vector<std::string> DriverEnv(const std::string& manifest);

}  // namespace korvo::host_vulkan::harness

namespace korvo::host_vulkan::harness {

// A device with its queue and a command pool, made through the helper.
struct Chain {
  Handle instance = 0;
  Handle physical_device = 0;
  Handle device = 0;
  Handle queue = 0;
  Handle pool = 0;
};
inline const std::vector<std::string> kMemoryFdExtensions = {"VK_KHR_external_memory", "VK_KHR_external_memory_fd"};
// Nothing when a step fails; the helper's log tells which.
std::optional<Chain> MakeChain(Helper& helper, const std::vector<std::string>& device_extensions = kMemoryFdExtensions);
// Another device with its queue and pool on the chain's physical device.
std::optional<Chain> MakeSiblingDevice(Helper& helper, const Chain& chain);

struct Image {
  Handle image = 0;
  Handle memory = 0;
  std::uint32_t row_pitch = 0;
};
std::optional<Image> MakeImage(Helper& helper, Handle device, std::uint32_t width, std::uint32_t height);

// The RGBA pixels of a linear image read through a mapping of its exported memory.
std::vector<std::array<std::uint8_t, 4>> ReadPixels(int fd, std::uint32_t row_pitch, std::uint32_t width,
                                                    std::uint32_t height);

}  // namespace korvo::host_vulkan::harness
