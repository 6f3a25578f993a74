// The Wayland back end: a pool of shared-memory buffers that hands out a buffer without ever
// waiting for the compositor, preferring the one presented last.

#include <wayland-client.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "../../internal.hpp"
#include "buffer.hpp"
#include "korvo/support/log.hpp"
#include "rasterpane/wayland_registry.hpp"

namespace rasterpane {

namespace {

struct Counters {
  std::atomic<std::uint64_t> calls{0}, fresh{0}, reuse_newest{0}, reuse_other{0}, restored{0};
};
Counters counters;

// The environment is read at the first call and the answer kept for the life of the process.
bool trace_enabled() {
  static std::once_flag once;
  static bool enabled = false;
  std::call_once(once, [] { enabled = std::getenv("KORVO_RASTERPANE_TRACE") != nullptr; });
  return enabled;
}

}  // namespace

PoolStatistics pool_statistics() {
  return {counters.calls.load(), counters.fresh.load(), counters.reuse_newest.load(), counters.reuse_other.load(),
          counters.restored.load()};
}

namespace backends::wayland {

namespace {

constexpr std::uint32_t max_i32 = std::numeric_limits<std::int32_t>::max();

// The destructor body runs before the queue member is dropped, so the wl_shm proxy is gone before
// its queue can be.
struct WaylandContext : detail::ContextImpl {
  std::shared_ptr<Queue> queue;
  wl_shm* shm = nullptr;
  ~WaylandContext() override {
    if (shm != nullptr) wl_shm_destroy(shm);
  }
};

// front is the buffer presented last and back the one handed out for drawing. Age 1 marks the
// newest frame, and after a present it is front that has it.
struct Slots {
  PoolBuffer front, back;
};

// Each frame runs resize, buffer_mut, present_with_damage. buffer_mut puts the buffer to draw into
// the back slot, and presenting swaps it to the front and attaches it. When the compositor still
// holds both buffers, a new one is made instead of waiting.
class WaylandSurface : public detail::SurfaceBackend {
 public:
  WaylandSurface(std::shared_ptr<WaylandContext> context, wl_surface* surface)
      : context_(std::move(context)), surface_(surface), version_(wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface))) {}
  ~WaylandSurface() override {
    // Buffers go whether or not the compositor still holds them; the proxy before the context.
    retired_.clear();
    buffers_.reset();
    wl_proxy_wrapper_destroy(surface_);
  }

  // Records the size and touches no buffer; buffer_mut applies it, when it knows which buffer is
  // free.
  Result<void> resize(std::uint32_t width, std::uint32_t height) override {
    if (width > max_i32 || height > max_i32 || !detail::fits_buffer(width, height))
      return std::unexpected(SurfaceError::size_too_large(width, height));
    size_ = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    return {};
  }

  Result<BufferHandle> buffer_mut() override {
    if (!size_) detail::fatal("Must set size of surface before calling `buffer_mut()`");
    const auto [width, height] = *size_;
    // Release events are seen when the queue is dispatched, so this comes before any test of
    // released().
    context_->queue->dispatch_pending();
    std::erase_if(retired_, [](const PoolBuffer& buffer) { return buffer.released(); });

    // fetch_add returns the count before this call, so the trace line is written at calls 1, 601,
    // 1201 and so on.
    const std::uint64_t old = counters.calls.fetch_add(1);
    if (old % 600 == 0 && trace_enabled())
      korvo::log::write_stderr(
          fmt::format("rasterpane-korvo: calls={} fresh={} reuse_newest={} reuse_other={} restored={} retired={}\n",
                      old + 1, counters.fresh.load(), counters.reuse_newest.load(), counters.reuse_other.load(),
                      counters.restored.load(), retired_.size()));

    if (!buffers_) {
      // The first frame makes both buffers, each of age 0 and already marked released. It adds to
      // calls but to none of the reuse or fresh counters.
      buffers_.emplace(Slots{PoolBuffer(context_->shm, width, height, context_->queue),
                             PoolBuffer(context_->shm, width, height, context_->queue)});
    } else {
      Slots& slots = *buffers_;
      // The previous hand-out was never presented: put the pair back in presentation order.
      if (slots.back.age == 1) {
        std::swap(slots.front, slots.back);
        slots.back.age = 0;
        ++counters.restored;
      }
      // The newest frame is the best choice, as its pixels need repainting only where something
      // changed. Say A was presented last and B before it: if A is released and has the right
      // size, it moves to back with age 1. If A is still held, B is tried next.
      if (slots.front.age == 1 && slots.front.released() && slots.front.width() == width &&
          slots.front.height() == height) {
        ++counters.reuse_newest;
        std::swap(slots.front, slots.back);
        slots.back.age = 1;
      } else if (slots.back.released()) {
        ++counters.reuse_other;
        slots.back.resize(width, height);
        slots.back.age = 0;
      } else {
        ++counters.fresh;
        // The compositor may still read the old back buffer, so it is kept in retired_ until its
        // release arrives and a later buffer_mut erases it.
        retired_.push_back(std::exchange(slots.back, PoolBuffer(context_->shm, width, height, context_->queue)));
      }
    }
    PoolBuffer& back = buffers_->back;
    return BufferHandle(*this, back.pixels(), back.width(), back.height(), back.age);
  }

  Result<void> present_with_damage(std::span<const DamageRect> damage) override {
    context_->queue->dispatch_pending();
    if (buffers_) {
      Slots& slots = *buffers_;
      // The drawn buffer becomes front, and the one before it becomes the next candidate for back.
      std::swap(slots.front, slots.back);
      slots.front.age = 1;
      slots.back.age = 0;
      slots.front.attach(surface_);
      // wl_surface has damage_buffer from version 4 on. Below that the whole surface is marked as
      // changed, with the largest extents there are, and the rectangles are not used.
      if (version_ < 4) {
        wl_surface_damage(surface_, 0, 0, std::numeric_limits<std::int32_t>::max(),
                          std::numeric_limits<std::int32_t>::max());
      } else {
        for (const DamageRect& rect : damage) {
          // The protocol carries signed 32-bit numbers; an x of 2^31 would arrive as a negative
          // one.
          if (rect.x > max_i32 || rect.y > max_i32 || rect.width > max_i32 || rect.height > max_i32) {
            SurfaceError error;
            error.kind = SurfaceError::Kind::DamageTooLarge;
            error.rect = rect;
            return std::unexpected(std::move(error));
          }
          wl_surface_damage_buffer(surface_, static_cast<std::int32_t>(rect.x), static_cast<std::int32_t>(rect.y),
                                   static_cast<std::int32_t>(rect.width), static_cast<std::int32_t>(rect.height));
        }
      }
      // Attach and damage are pending state until the commit, which applies them together.
      wl_surface_commit(surface_);
    }
    // Sends the frame now, without relying on the toolkit to flush the connection soon.
    context_->queue->flush();
    return {};
  }

  std::span<const std::uint32_t> front_pixels() const override {
    if (!buffers_ || !size_) return {};
    const PoolBuffer& front = buffers_->front;
    // The age test fails before the first present, and also while the newest buffer itself is
    // handed out, because front then holds the older one.
    if (front.age != 1 || front.width() != size_->first || front.height() != size_->second) return {};
    return front.pixels();
  }

  std::size_t retired_buffers() const override { return retired_.size(); }

 private:
  std::shared_ptr<WaylandContext> context_;
  std::vector<PoolBuffer> retired_;
  // A proxy wrapper made by create_surface and owned here; destroying it leaves the toolkit's
  // wl_surface alone.
  wl_surface* surface_;
  int version_;
  std::optional<Slots> buffers_;
  std::optional<std::pair<std::int32_t, std::int32_t>> size_;
};

}  // namespace

// An empty optional means the handle is for another window system; an error means it is a Wayland
// handle that could not be used.
std::optional<Result<Context>> create_context(const DisplayHandle& handle) {
  const auto* wayland = std::get_if<WaylandDisplayHandle>(&handle);
  if (wayland == nullptr) return std::nullopt;
  if (wayland->display == nullptr) return Result<Context>(std::unexpected(SurfaceError{.kind = SurfaceError::Kind::NullDisplayHandle}));
  wl_display* display = wayland->display;
  auto context = std::make_shared<WaylandContext>();
  context->queue = std::make_shared<Queue>(display, wl_display_create_queue(display));
  if (context->queue->queue == nullptr)
    return Result<Context>(std::unexpected(
        SurfaceError::platform_failure("Failed to make round trip to server", rasterpane::wayland::connection_error_text(display))));
  auto registry = rasterpane::wayland::Registry::list(display, context->queue->queue);
  if (!registry)
    return Result<Context>(std::unexpected(SurfaceError::platform_failure("Failed to make round trip to server", registry.error())));
  // Any offered version is accepted and bound as version 1, which has the pool creation used here.
  // The registry goes at the end of this function, while the wl_shm lives on in the context.
  auto shm = registry->bind(wl_shm_interface, 1, 1);
  if (!shm) return Result<Context>(std::unexpected(SurfaceError::platform_failure("Failed to instantiate Wayland Shm")));
  context->shm = static_cast<wl_shm*>(*shm);
  return Context(std::move(context));
}

std::optional<Result<Surface>> create_surface(const Context& context, const WindowHandle& handle) {
  auto wayland_context = std::dynamic_pointer_cast<WaylandContext>(context.impl());
  if (!wayland_context) return std::nullopt;
  const auto* window = std::get_if<WaylandWindowHandle>(&handle);
  if (window == nullptr) {
    SurfaceError error;
    error.kind = SurfaceError::Kind::UnsupportedWindow;
    error.platform = platform_name(handle);
    error.display_platform = "Wayland";
    error.handle = debug_form(handle);
    return Result<Surface>(std::unexpected(std::move(error)));
  }
  if (window->surface == nullptr) return Result<Surface>(std::unexpected(SurfaceError{.kind = SurfaceError::Kind::NullWindowHandle}));
  auto* proxy = static_cast<wl_surface*>(wl_proxy_create_wrapper(window->surface));
  if (proxy == nullptr)
    return Result<Surface>(std::unexpected(SurfaceError::platform_failure("Failed to create proxy for surface ID.", std::strerror(ENOMEM))));
  // The queue is set on the wrapper, so the toolkit's own surface goes on delivering its events
  // where it did before.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(proxy), wayland_context->queue->queue);
  return Result<Surface>(Surface(std::make_unique<WaylandSurface>(std::move(wayland_context), proxy)));
}

}  // namespace backends::wayland
}  // namespace rasterpane
