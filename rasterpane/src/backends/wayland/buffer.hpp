#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_shm_pool;
struct wl_surface;

namespace rasterpane::backends::wayland {

// The presenter's own event queue on the toolkit's connection. Every object the presenter makes
// delivers its events here; the queue is dispatched only inside buffer_mut and present, under
// the mutex. Kept alive by its context and by every buffer made on it.
struct Queue {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  std::mutex mutex;

  Queue(wl_display* display, wl_event_queue* queue) : display(display), queue(queue) {}
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  ~Queue();

  // Handles the events already read from the socket (never reads, never waits); errors ignored.
  void dispatch_pending();
  // Sends what is queued on the connection; errors ignored.
  void flush();
};

// The smallest power of two that holds the bytes (1 for none), clamped to the largest pool size
// the protocol carries.
std::int32_t pool_size_for(std::uint64_t byte_size);

// One shared-memory buffer: a memory file of its own, mapped, shared with the compositor through
// a wl_shm_pool of its own and covered by one XRGB8888 wl_buffer. Failures of the memory file
// are fatal.
class PoolBuffer {
 public:
  PoolBuffer(wl_shm* shm, std::int32_t width, std::int32_t height, std::shared_ptr<Queue> queue);
  PoolBuffer(PoolBuffer&& other) noexcept;
  PoolBuffer& operator=(PoolBuffer&& other) noexcept;
  PoolBuffer(const PoolBuffer&) = delete;
  PoolBuffer& operator=(const PoolBuffer&) = delete;
  // Destroys the buffer and its pool without waiting for the compositor.
  ~PoolBuffer();

  // A new wl_buffer of the size in the same pool, the pool growing (never shrinking) when
  // needed; the age becomes 0. The same size changes nothing.
  void resize(std::int32_t width, std::int32_t height);
  // Marks the buffer busy, then attaches it at (0, 0).
  void attach(wl_surface* surface);
  bool released() const { return released_->load(); }
  std::span<std::uint32_t> pixels() const;

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t pool_size() const { return pool_size_; }
  std::uint8_t age = 0;

 private:
  void release_all();
  void map_whole_file();

  std::shared_ptr<Queue> queue_;
  wl_shm_pool* pool_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  // Set by the wl_buffer's release handler, cleared by attach.
  std::unique_ptr<std::atomic<bool>> released_;
  void* map_ = nullptr;
  std::size_t map_length_ = 0;
  int fd_ = -1;
  std::int32_t pool_size_ = 0;
  std::int32_t width_ = 0, height_ = 0;
};

}  // namespace rasterpane::backends::wayland
