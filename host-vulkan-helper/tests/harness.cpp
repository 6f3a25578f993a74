/*
 * Packets are built here byte by byte, sent over a socket pair to a forked helper process, and its
 * replies are read back with the descriptors attached to them. Start wires the child's descriptors
 * 2 and 3 and executes the program; Call then pairs one request with one reply, and Finish
 * collects the exit status and the log. Reads past the end of a reply give zero, so an absent
 * reply looks like result 0 and the chain and image builders also check a handle or the size.
 * Those builders stack such calls, each feeding the handles it got into the next request.
 */
#include "harness.hpp"

#include "receive.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace korvo::host_vulkan::harness {

// Setting -1 after the close keeps a second Reset or the destructor from closing a number the
// system has since given to another descriptor.
void Fd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// The buffer starts with at least 4 bytes so the header write fits, then takes the requested size.
// A size of 2 therefore yields a packet with just the low half of the header, and 0 an empty one.
Packet::Packet(std::uint32_t header, std::size_t size) : bytes_(std::max<std::size_t>(size, 4)) {
  U32(0, header);
  bytes_.resize(size);
}

// Low byte first: 0x01020304 is stored as 04 03 02 01. The offset is not checked, so all four
// bytes must lie inside the packet.
Packet& Packet::U32(std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::byte>(value >> (8 * i));
  return *this;
}

Packet& Packet::U64(std::size_t offset, std::uint64_t value) {
  U32(offset, static_cast<std::uint32_t>(value));
  return U32(offset + 4, static_cast<std::uint32_t>(value >> 32));
}

// A shorter name is terminated only by the zeros already in the packet; writing it over a longer
// one would leave the tail of the old name.
Packet& Packet::Name(std::size_t offset, const std::string& name) {
  std::memcpy(bytes_.data() + offset, name.data(), std::min<std::size_t>(name.size(), 64));
  return *this;
}

Packet& Packet::Resize(std::size_t size) {
  bytes_.resize(size);
  return *this;
}

namespace request {
namespace {
std::size_t MinSize(Op op) { return helper_process::InfoOf(op).min_request; }
// Handles go at 8, 16, 24 and so on, as the exchange yields the old offset and advances it by 8.
// Bytes 4 to 7 stay zero. The fields that callers add follow the last handle: at 16 after one
// handle, at 32 after three.
Packet WithHandles(Op op, std::initializer_list<Handle> handles) {
  Packet p(op, MinSize(op));
  std::size_t offset = 8;
  for (Handle h : handles) p.U64(std::exchange(offset, offset + 8), h);
  return p;
}
// The count field holds the true number of names, but at most 16 are written. A list of 17 thus
// announces 17 and stays within the 16 slots, which lets a test send an excessive count. Slot i
// begins at names_offset + 64 * i, so with names at 12 the third starts at 140; the packet must
// already reach that far.
Packet WithNames(Packet p, std::size_t count_offset, std::size_t names_offset, const std::vector<std::string>& names) {
  p.U32(count_offset, static_cast<std::uint32_t>(names.size()));
  for (std::size_t i = 0; i < names.size() && i < 16; ++i) p.Name(names_offset + 64 * i, names[i]);
  return p;
}
}  // namespace

Packet Hello(std::uint32_t abi, std::uint32_t ipc) { return Packet(Op::Hello, 12).U32(4, abi).U32(8, ipc); }
Packet Shutdown() { return Packet(Op::Shutdown, 4); }
Packet CreateInstance(const std::vector<std::string>& extensions, std::uint32_t api_version) {
  return WithNames(Packet(Op::CreateInstance, MinSize(Op::CreateInstance)).U32(4, api_version), 8, 12, extensions);
}
Packet DestroyInstance(Handle instance) { return WithHandles(Op::DestroyInstance, {instance}); }
Packet EnumeratePhysicalDevices(Handle instance) { return WithHandles(Op::EnumeratePhysicalDevices, {instance}); }
Packet GetPhysicalDeviceProperties(Handle physical_device) {
  return WithHandles(Op::GetPhysicalDeviceProperties, {physical_device});
}
Packet CreateDevice(Handle physical_device, std::uint32_t queue_family, const std::vector<std::string>& extensions) {
  return WithNames(WithHandles(Op::CreateDevice, {physical_device}).U32(16, queue_family), 20, 24, extensions);
}
Packet DestroyDevice(Handle device) { return WithHandles(Op::DestroyDevice, {device}); }
Packet GetDeviceQueue(Handle device, std::uint32_t queue_family, std::uint32_t queue_index) {
  return WithHandles(Op::GetDeviceQueue, {device}).U32(16, queue_family).U32(20, queue_index);
}
Packet CreateDmaBufColorImage(Handle device, std::uint32_t width, std::uint32_t height) {
  return WithHandles(Op::CreateDmaBufColorImage, {device}).U32(16, width).U32(20, height);
}
Packet DestroyImage(Handle device, Handle image) { return WithHandles(Op::DestroyImage, {device, image}); }
Packet FreeMemory(Handle device, Handle memory) { return WithHandles(Op::FreeMemory, {device, memory}); }
Packet ExportDmaBuf(Handle device, Handle memory) { return WithHandles(Op::ExportDmaBuf, {device, memory}); }
Packet CreateCommandPool(Handle device, std::uint32_t queue_family) {
  return WithHandles(Op::CreateCommandPool, {device}).U32(16, queue_family);
}
Packet DestroyCommandPool(Handle device, Handle pool) { return WithHandles(Op::DestroyCommandPool, {device, pool}); }
Packet RecordClearColor(Handle device, Handle pool, Handle image, std::array<float, 4> rgba) {
  Packet p = WithHandles(Op::RecordClearColor, {device, pool, image});
  for (std::size_t i = 0; i < 4; ++i) {
    std::uint32_t bits;
    // Copies the float's bit pattern unchanged; a numeric conversion would turn 0.5 into 0.
    std::memcpy(&bits, &rgba[i], 4);
    p.U32(32 + 4 * i, bits);
  }
  return p;
}
Packet FreeCommandBuffer(Handle device, Handle pool, Handle command_buffer) {
  return WithHandles(Op::FreeCommandBuffer, {device, pool, command_buffer});
}
Packet SubmitAndWait(Handle queue, Handle command_buffer) {
  return WithHandles(Op::SubmitAndWait, {queue, command_buffer});
}
}  // namespace request

// Builds the value from the highest byte down, taking zero for each byte beyond the end. On an
// 8-byte reply, U32(6) holds bytes 6 and 7 in its low half and zeros above.
std::uint32_t Reply::U32(std::size_t offset) const {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) {
    value = value << 8 | (offset + i < bytes.size() ? std::to_integer<std::uint32_t>(bytes[offset + i]) : 0);
  }
  return value;
}

std::uint64_t Reply::U64(std::size_t offset) const {
  return U32(offset) | static_cast<std::uint64_t>(U32(offset + 4)) << 32;
}

namespace {

// Above the descriptors a child sets up, so that dup2 into 2 and 3 cannot clobber them.
int HighCopy(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 10); }

// Overrides come first, and an inherited entry is dropped when its whole name matches one, so the
// child never sees an overridden variable twice. An override of VK_DRIVER_FILES removes that
// variable but not one whose name merely starts the same way.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> env = overrides;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry = *e;
    std::string_view name = entry.substr(0, entry.find('='));
    bool overridden = false;
    for (const std::string& o : overrides) overridden |= std::string_view(o).substr(0, o.find('=')) == name;
    if (!overridden) env.emplace_back(entry);
  }
  return env;
}

}  // namespace

// On a failed socketpair or fork the returned object has pid_ -1, so the destructor and Finish
// have no child to wait for.
Helper Helper::Start(std::vector<std::string> env, Descriptor3 fd3) {
  Helper helper;
  int pair[2] = {-1, -1};
  if (fd3 != Descriptor3::Closed) {
    int type = fd3 == Descriptor3::SeqPacket ? SOCK_SEQPACKET : SOCK_STREAM;
    if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, pair) != 0) return helper;
  }
  helper.socket_ = Fd(pair[0]);
  // The high copy also matters if the pair's end is already 3: dup2 onto itself would change
  // nothing and leave close-on-exec set, so the socket would vanish at execve.
  Fd child_socket(pair[1] >= 0 ? HighCopy(pair[1]) : -1);
  // With this end closed, and the high copy closed when Start returns, the parent holds no
  // duplicate of the child's end and can notice when the child goes away.
  if (pair[1] >= 0) ::close(pair[1]);
  helper.log_ = Fd(memfd_create("korvo-helper-log", MFD_CLOEXEC));
  Fd child_log(HighCopy(helper.log_.get()));

  // Everything that allocates is prepared before the fork. The envp pointers refer into these
  // strings, so the vector must stay unchanged until execve.
  std::vector<std::string> environment = ChildEnvironment(env);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = KORVO_HELPER_PROGRAM;
  char* argv[] = {program.data(), nullptr};

  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    if (dup2(child_log.get(), 2) < 0) _exit(127);
    // dup2 clears close-on-exec on its target, so 2 and 3 survive execve while the high copies are
    // closed by it.
    if (child_socket.get() >= 0) {
      if (dup2(child_socket.get(), 3) < 0) _exit(127);
    } else {
      ::close(3);
    }
    execve(program.c_str(), argv, envp.data());
    // Reached only when execve fails; Finish then reports status 127.
    _exit(127);
  }
  helper.pid_ = pid;
  return helper;
}

// The waitpid after the kill reaps the child, so a test that ends early leaves no zombie.
Helper::~Helper() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool Helper::Send(std::span<const std::byte> packet) {
  // MSG_NOSIGNAL makes a closed peer show up as a failed send, returning false, where SIGPIPE
  // would otherwise end the test process.
  return ::send(socket_.get(), packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
}

std::optional<Reply> Helper::Receive() {
  Reply reply;
  reply.bytes.resize(4096);
  std::vector<int> fds;
  ssize_t n = ReceiveWithFds(socket_.get(), reply.bytes, fds);
  // Descriptors get their owners before the length is checked, so the early return closes them
  // too.
  for (int fd : fds) reply.fds.emplace_back(fd);
  if (n <= 0) return std::nullopt;
  reply.bytes.resize(static_cast<std::size_t>(n));
  return reply;
}

Reply Helper::Call(const Packet& packet) {
  if (!Send(packet)) return {};
  return Receive().value_or(Reply{});
}

std::string Helper::Log() const {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  // The child's standard error shares this file's offset, so pread is used: a plain read would
  // move the position at which the child writes next.
  for (ssize_t n; (n = pread(log_.get(), buffer, sizeof buffer, offset)) > 0; offset += n) text.append(buffer, n);
  return text;
}

std::size_t Helper::OpenDescriptors() const {
  std::error_code ignored;
  // With the error code overload, a directory that cannot be opened yields an end iterator and a
  // count of 0, for instance after Finish has set the pid to -1.
  auto entries = std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ignored);
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

Exit Helper::Finish(bool close_socket) {
  // The socket is closed before the wait, since a helper still waiting for packets could otherwise
  // block waitpid forever.
  if (close_socket) socket_.Reset();
  Exit exit;
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
    // A child killed by SIGKILL, signal 9, gives 137. Without a child the status stays -1.
    exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The child is reaped, so its pid may be reused; clearing it keeps the destructor from killing
  // an unrelated process.
  pid_ = -1;
  exit.log = Log();
  return exit;
}

std::string LavapipeDriver() { return KORVO_LAVAPIPE_MANIFEST; }
std::string TestDriver() { return KORVO_TEST_DRIVER_MANIFEST; }

std::vector<std::string> DriverEnv(const std::string& manifest) {
  // Implicit layers of the host stay out of the way: the tests talk to the driver they name.
  return {"VK_ICD_FILENAMES=" + manifest, "VK_DRIVER_FILES=" + manifest, "VK_LOADER_LAYERS_DISABLE=~implicit~"};
}

}  // namespace korvo::host_vulkan::harness

namespace korvo::host_vulkan::harness {

namespace {
// Expects the instance and physical device to be filled in and adds a device, queue 0 of family 0
// and a pool for that family. A failed step returns nothing without destroying what earlier steps
// made.
std::optional<Chain> FinishChain(Helper& helper, Chain chain, const std::vector<std::string>& device_extensions) {
  Reply device = helper.Call(request::CreateDevice(chain.physical_device, 0, device_extensions));
  // Result 0 alone is no proof of success, as a missing reply also reads as 0; the handle must be
  // non-zero too.
  if (device.result() != 0 || device.U64(8) == 0) return std::nullopt;
  chain.device = device.U64(8);
  Reply queue = helper.Call(request::GetDeviceQueue(chain.device, 0, 0));
  if (queue.result() != 0 || queue.U64(8) == 0) return std::nullopt;
  chain.queue = queue.U64(8);
  Reply pool = helper.Call(request::CreateCommandPool(chain.device, 0));
  if (pool.result() != 0 || pool.U64(8) == 0) return std::nullopt;
  chain.pool = pool.U64(8);
  return chain;
}
}  // namespace

std::optional<Chain> MakeChain(Helper& helper, const std::vector<std::string>& device_extensions) {
  Chain chain;
  Reply instance = helper.Call(request::CreateInstance());
  if (instance.result() != 0 || instance.U64(8) == 0) return std::nullopt;
  chain.instance = instance.U64(8);
  Reply devices = helper.Call(request::EnumeratePhysicalDevices(chain.instance));
  if (devices.result() != 0 || devices.U32(8) == 0) return std::nullopt;
  // The count is at 8 and the handles begin at 16, so this takes the first device listed.
  chain.physical_device = devices.U64(16);
  return FinishChain(helper, chain, device_extensions);
}

std::optional<Chain> MakeSiblingDevice(Helper& helper, const Chain& chain) {
  Chain sibling{.instance = chain.instance, .physical_device = chain.physical_device};
  return FinishChain(helper, sibling, kMemoryFdExtensions);
}

std::optional<Image> MakeImage(Helper& helper, Handle device, std::uint32_t width, std::uint32_t height) {
  Reply reply = helper.Call(request::CreateDmaBufColorImage(device, width, height));
  // The exact size check also rejects an empty reply, whose result would read as 0.
  if (reply.result() != 0 || reply.bytes.size() != 32) return std::nullopt;
  return Image{reply.U64(8), reply.U64(16), reply.U32(24)};
}

// Rows are row_pitch bytes apart, which may exceed 4 * width: with a pitch of 256, pixel x=2, y=1
// starts at byte 264. A failed mapping gives an empty vector, so callers should check the size
// before indexing.
std::vector<std::array<std::uint8_t, 4>> ReadPixels(int fd, std::uint32_t row_pitch, std::uint32_t width,
                                                    std::uint32_t height) {
  std::vector<std::array<std::uint8_t, 4>> pixels;
  const std::size_t size = std::size_t{row_pitch} * height;
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return pixels;
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(map) + std::size_t{y} * row_pitch;
    for (std::uint32_t x = 0; x < width; ++x) pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
  }
  munmap(map, size);
  return pixels;
}

}  // namespace korvo::host_vulkan::harness
