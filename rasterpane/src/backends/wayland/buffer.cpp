/*
 * Gives the Wayland back end its shared-memory buffers and the private event queue they report on.
 * A buffer's pixels live in a sealed memory file that both sides map, and a flag on the heap says
 * whether the compositor has let go of it. attach clears the flag and the release event, seen when
 * the queue is dispatched, sets it again. A buffer must be resized or drawn into only while that
 * flag is set.
 */
#include "buffer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "../../internal.hpp"

namespace rasterpane::backends::wayland {

namespace {

[[noreturn]] void fatal_errno(const char* what, int err) {
  detail::fatal(std::string(what) + ": " + std::strerror(err));
}

// The listener's data is the heap flag and not the PoolBuffer, so a buffer can be moved between
// slots while its release is still to come.
void on_release(void* data, wl_buffer*) { static_cast<std::atomic<bool>*>(data)->store(true); }
const wl_buffer_listener buffer_listener = {.release = on_release};

}  // namespace

Queue::~Queue() { wl_event_queue_destroy(queue); }

void Queue::dispatch_pending() {
  std::lock_guard lock(mutex);
  wl_display_dispatch_queue_pending(display, queue);
}

void Queue::flush() {
  std::lock_guard lock(mutex);
  wl_display_flush(display);
}

std::int32_t pool_size_for(std::uint64_t byte_size) {
  // 800 × 600 pixels take 1,920,000 bytes and get 2,097,152, so small size changes need no new
  // mapping. Just above 2^30 bytes the rounding gives 2^31, which an int32 cannot hold, hence the
  // clamp.
  const std::uint64_t size = std::bit_ceil(std::max<std::uint64_t>(byte_size, 1));
  return static_cast<std::int32_t>(std::min<std::uint64_t>(size, detail::max_buffer_bytes));
}

PoolBuffer::PoolBuffer(wl_shm* shm, std::int32_t width, std::int32_t height, std::shared_ptr<Queue> queue)
    : queue_(std::move(queue)), released_(std::make_unique<std::atomic<bool>>(true)), width_(width), height_(height) {
  const std::int32_t stride = width * 4;
  pool_size_ = pool_size_for(std::uint64_t(width) * 4 * std::uint64_t(height));
  fd_ = memfd_create("rasterpane", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd_ < 0) fatal_errno("Failed to create memfd to store buffer.", errno);
  // The shrink seal keeps the file from being cut short under either side's mapping. Growing stays
  // allowed because resize needs it, and the last seal fixes this set.
  if (fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0) fatal_errno("Failed to seal memfd.", errno);
  // A file shorter than its mapping would fault on the first write past its end.
  if (ftruncate(fd_, pool_size_) != 0) fatal_errno("Failed to map shared memory", errno);
  map_whole_file();
  pool_ = wl_shm_create_pool(shm, fd_, pool_size_);
  buffer_ = wl_shm_pool_create_buffer(pool_, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_buffer_add_listener(buffer_, &buffer_listener, released_.get());
}

PoolBuffer::PoolBuffer(PoolBuffer&& other) noexcept
    : age(other.age),
      queue_(std::move(other.queue_)),
      pool_(std::exchange(other.pool_, nullptr)),
      buffer_(std::exchange(other.buffer_, nullptr)),
      released_(std::move(other.released_)),
      map_(std::exchange(other.map_, nullptr)),
      map_length_(std::exchange(other.map_length_, 0)),
      fd_(std::exchange(other.fd_, -1)),
      pool_size_(other.pool_size_),
      width_(other.width_),
      height_(other.height_) {}

PoolBuffer& PoolBuffer::operator=(PoolBuffer&& other) noexcept {
  if (this == &other) return *this;
  // Frees this buffer's own objects first, while its flag still exists for the old listener.
  release_all();
  age = other.age;
  queue_ = std::move(other.queue_);
  pool_ = std::exchange(other.pool_, nullptr);
  buffer_ = std::exchange(other.buffer_, nullptr);
  released_ = std::move(other.released_);
  map_ = std::exchange(other.map_, nullptr);
  map_length_ = std::exchange(other.map_length_, 0);
  fd_ = std::exchange(other.fd_, -1);
  pool_size_ = other.pool_size_;
  width_ = other.width_;
  height_ = other.height_;
  return *this;
}

PoolBuffer::~PoolBuffer() { release_all(); }

// The queue reference goes last: the wl_buffer and pool are on that queue and must be destroyed
// before it.
void PoolBuffer::release_all() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (pool_ != nullptr) wl_shm_pool_destroy(pool_);
  if (fd_ >= 0) close(fd_);
  if (map_ != nullptr) munmap(map_, map_length_);
  buffer_ = nullptr;
  pool_ = nullptr;
  fd_ = -1;
  map_ = nullptr;
  queue_.reset();
}

void PoolBuffer::map_whole_file() {
  const std::size_t length = static_cast<std::size_t>(pool_size_);
  void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (map == MAP_FAILED) fatal_errno("Failed to map shared memory", errno);
  // The old mapping goes once the new one stands; spans taken from pixels() before this dangle.
  if (map_ != nullptr) munmap(map_, map_length_);
  map_ = map;
  map_length_ = length;
}

void PoolBuffer::resize(std::int32_t width, std::int32_t height) {
  if (width == width_ && height == height_) return;
  // A wl_buffer's size is fixed, so a new size needs a new object over the same pool.
  wl_buffer_destroy(buffer_);
  const std::int32_t size = pool_size_for(std::uint64_t(width) * 4 * std::uint64_t(height));
  if (size > pool_size_) {
    // The file grows before the pool, since the compositor may map the new length as soon as it
    // hears of it.
    if (ftruncate(fd_, size) != 0) fatal_errno("Failed to map shared memory", errno);
    wl_shm_pool_resize(pool_, size);
    pool_size_ = size;
    map_whole_file();
  }
  buffer_ = wl_shm_pool_create_buffer(pool_, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_buffer_add_listener(buffer_, &buffer_listener, released_.get());
  width_ = width;
  height_ = height;
  age = 0;
}

void PoolBuffer::attach(wl_surface* surface) {
  // Cleared before the attach, so that a release which follows it is not overwritten.
  released_->store(false);
  wl_surface_attach(surface, buffer_, 0, 0);
}

std::span<std::uint32_t> PoolBuffer::pixels() const {
  return {static_cast<std::uint32_t*>(map_), std::size_t(width_) * std::size_t(height_)};
}

}  // namespace rasterpane::backends::wayland
