/*
 * Obtains xdg-activation tokens and activates the launcher's own window with one, over a private
 * event queue on the window's Wayland connection. create_window_activator hands the queue to the
 * activator and runs bind_globals before wrap_surface; if either step fails, the activator is
 * dropped and its destructor undoes what was done. The input listeners store the serial of the
 * latest event, which activation_token sends with its request before it makes a bounded number of
 * roundtrips for the answer. Listeners run only while the queue is dispatched, so stored serials
 * are as fresh as the last dispatch.
 */
#include "window_activator.hpp"

#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "native_window.hpp"
#include "rasterpane/wayland_registry.hpp"
#include "xdg-activation-v1-client-protocol.h"

namespace korvo::launcher {

namespace {

constexpr std::uint32_t max_seat_version = 9;
// Roundtrips made after the commit before a request is given up; with the one that precedes it,
// activation_token makes at most four.
constexpr int token_tries = 3;

// Its address is the data pointer of the listeners it adds, so the object must not move while its
// proxies live.
class WaylandWindowActivator : public WindowActivator {
 public:
  WaylandWindowActivator(wl_display* display, wl_event_queue* queue) : display_(display), queue_(queue) {}
  // Runs after a partial creation too, hence the null checks. Devices go before their seat, and
  // the queue goes last because proxies still attached to it must not outlive it.
  ~WaylandWindowActivator() override {
    if (pointer_ != nullptr) release(pointer_, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release, wl_pointer_destroy);
    if (keyboard_ != nullptr)
      release(keyboard_, WL_KEYBOARD_RELEASE_SINCE_VERSION, wl_keyboard_release, wl_keyboard_destroy);
    if (touch_ != nullptr) release(touch_, WL_TOUCH_RELEASE_SINCE_VERSION, wl_touch_release, wl_touch_destroy);
    if (seat_ != nullptr) release(seat_, WL_SEAT_RELEASE_SINCE_VERSION, wl_seat_release, wl_seat_destroy);
    if (activation_ != nullptr) xdg_activation_v1_destroy(activation_);
    if (surface_ != nullptr) wl_proxy_wrapper_destroy(surface_);
    registry_.reset();
    wl_event_queue_destroy(queue_);
  }

  // Steps of the creation, in their order.
  std::optional<std::string> bind_globals();
  std::optional<std::string> wrap_surface(wl_surface* surface);

  std::optional<std::string> activation_token() override;
  Status activate(std::string_view token) override;

 private:
  // The release request exists only from a certain version on; below it the proxy is merely
  // destroyed on the client side. With a seat bound at version 4, a pointer (release since 3) is
  // released, but the seat itself (release since 5) is destroyed.
  template <class Proxy, class Release, class Destroy>
  static void release(Proxy* proxy, std::uint32_t since, Release release, Destroy destroy) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(proxy)) >= since) release(proxy);
    else destroy(proxy);
  }
  // Blocks until the compositor has handled the requests sent so far and dispatches this queue's
  // events; false means the connection failed.
  bool roundtrip() { return wl_display_roundtrip_queue(display_, queue_) >= 0; }
  void saw(std::uint32_t serial) { last_serial_ = serial; }

  static const wl_seat_listener seat_listener;
  static const wl_pointer_listener pointer_listener;
  static const wl_keyboard_listener keyboard_listener;
  static const wl_touch_listener touch_listener;
  static const xdg_activation_token_v1_listener token_listener;

  wl_display* display_;
  wl_event_queue* queue_;
  std::optional<rasterpane::wayland::Registry> registry_;
  xdg_activation_v1* activation_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t capabilities_ = 0;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_touch* touch_ = nullptr;
  wl_surface* surface_ = nullptr;
  // Empty until an input event with a serial has been dispatched; until then no token can be
  // requested.
  std::optional<std::uint32_t> last_serial_;
  // Filled by the done event, then searched and emptied by activation_token.
  std::vector<std::string> tokens_;
};

WaylandWindowActivator* self(void* data) { return static_cast<WaylandWindowActivator*>(data); }

// Stores the bits only; the device objects are made in bind_globals after its roundtrip.
const wl_seat_listener WaylandWindowActivator::seat_listener = {
    .capabilities = [](void* data, wl_seat*, std::uint32_t capabilities) { self(data)->capabilities_ = capabilities; },
    .name = [](void*, wl_seat*, const char*) {},
};

// Enter, leave and button carry a serial. The first number of motion and axis is a time, which
// must not replace the serial.
const wl_pointer_listener WaylandWindowActivator::pointer_listener = {
    .enter = [](void* data, wl_pointer*, std::uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) { self(data)->saw(serial); },
    .leave = [](void* data, wl_pointer*, std::uint32_t serial, wl_surface*) { self(data)->saw(serial); },
    .motion = [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    .button = [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t) {
      self(data)->saw(serial);
    },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

// The keymap descriptor belongs to the receiver, so it is closed even though the keymap is not
// used; otherwise each keymap event would leak one.
const wl_keyboard_listener WaylandWindowActivator::keyboard_listener = {
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    .enter = [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface*, wl_array*) { self(data)->saw(serial); },
    .leave = [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface*) { self(data)->saw(serial); },
    .key = [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t) {
      self(data)->saw(serial);
    },
    .modifiers = [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) { self(data)->saw(serial); },
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_touch_listener WaylandWindowActivator::touch_listener = {
    .down = [](void* data, wl_touch*, std::uint32_t serial, std::uint32_t, wl_surface*, std::int32_t, wl_fixed_t,
               wl_fixed_t) { self(data)->saw(serial); },
    .up = [](void* data, wl_touch*, std::uint32_t serial, std::uint32_t, std::int32_t) { self(data)->saw(serial); },
    .motion = [](void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    .frame = [](void*, wl_touch*) {},
    .cancel = [](void*, wl_touch*) {},
    .shape = [](void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    .orientation = [](void*, wl_touch*, std::int32_t, wl_fixed_t) {},
};

// The token text is valid only during the callback, so it is copied into the list.
const xdg_activation_token_v1_listener WaylandWindowActivator::token_listener = {
    .done = [](void* data, xdg_activation_token_v1*, const char* token) { self(data)->tokens_.emplace_back(token); },
};

// Returns the error text, or nothing on success.
std::optional<std::string> WaylandWindowActivator::bind_globals() {
  auto registry = rasterpane::wayland::Registry::list(display_, queue_);
  if (!registry) return "failed to initialize Wayland registry: " + registry.error();
  registry_.emplace(std::move(*registry));
  auto activation = registry_->bind(xdg_activation_v1_interface, 1, 1);
  if (!activation) return "compositor does not advertise xdg_activation_v1: " + activation.error();
  activation_ = static_cast<xdg_activation_v1*>(*activation);

  // A missing seat is no failure: activate still works, while activation_token then returns
  // nothing.
  if (const auto seat = registry_->find(wl_seat_interface, 1)) {
    seat_ = static_cast<wl_seat*>(registry_->bind(*seat, wl_seat_interface, seat_bind_version(seat->version)));
    wl_seat_add_listener(seat_, &seat_listener, this);
    // The seat's capabilities; a failure leaves those known so far.
    roundtrip();
    // Asking for a device the seat has never announced is a protocol error that ends the
    // connection, so each request stays behind its bit.
    if ((capabilities_ & WL_SEAT_CAPABILITY_POINTER) != 0) {
      pointer_ = wl_seat_get_pointer(seat_);
      wl_pointer_add_listener(pointer_, &pointer_listener, this);
    }
    if ((capabilities_ & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
      keyboard_ = wl_seat_get_keyboard(seat_);
      wl_keyboard_add_listener(keyboard_, &keyboard_listener, this);
    }
    if ((capabilities_ & WL_SEAT_CAPABILITY_TOUCH) != 0) {
      touch_ = wl_seat_get_touch(seat_);
      wl_touch_add_listener(touch_, &touch_listener, this);
    }
  }
  return std::nullopt;
}

std::optional<std::string> WaylandWindowActivator::wrap_surface(wl_surface* surface) {
  // The wrapper gives the same surface a queue of its own choice; setting the queue on the
  // original would redirect the events of the window's owner.
  surface_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
  if (surface_ == nullptr) return fmt::format("failed to wrap the launcher wl_surface: {}", std::strerror(ENOMEM));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), queue_);
  return std::nullopt;
}

std::optional<std::string> WaylandWindowActivator::activation_token() {
  // The roundtrip comes before the serial check because it may deliver the very event that sets
  // the serial.
  if (seat_ == nullptr || !roundtrip() || !last_serial_) return std::nullopt;
  xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation_);
  xdg_activation_token_v1_add_listener(token, &token_listener, this);
  // Serial and surface must be set before the commit, which ends the set-up of the request.
  xdg_activation_token_v1_set_serial(token, *last_serial_, seat_);
  xdg_activation_token_v1_set_surface(token, surface_);
  xdg_activation_token_v1_commit(token);
  std::optional<std::string> picked;
  for (int attempt = 0; attempt < token_tries && !picked; ++attempt) {
    if (!roundtrip()) break;
    // The latest non-empty token; the others are dropped.
    for (auto it = tokens_.rbegin(); it != tokens_.rend() && !picked; ++it)
      if (!it->empty()) picked = *it;
    tokens_.clear();
  }
  xdg_activation_token_v1_destroy(token);
  return picked;
}

Status WaylandWindowActivator::activate(std::string_view token) {
  // Dispatches what is already queued, without reading from the socket or blocking.
  wl_display_dispatch_queue_pending(display_, queue_);
  // The view need not end in a null character, which the C call requires.
  const std::string copy(token);
  xdg_activation_v1_activate(activation_, copy.c_str(), surface_);
  if (wl_display_flush(display_) < 0)
    return fail(fmt::format("xdg_activation flush failed: {}", std::strerror(errno)));
  return {};
}

}  // namespace

// The lowest of three limits: an offer of 7 gives at most 7, an offer of 10 at most 9, and less if
// the linked protocol code knows only a lower version.
std::uint32_t seat_bind_version(std::uint32_t offered) {
  return std::min({offered, max_seat_version, std::uint32_t(wl_seat_interface.version)});
}

std::expected<std::shared_ptr<WindowActivator>, std::string> create_window_activator(QWindow& window) {
  auto handles = wayland_handles(window);
  if (!handles) return std::unexpected(std::move(handles.error()));
  // The activator owns the queue from here on, so the early returns below need no clean-up of
  // their own.
  auto activator = std::make_shared<WaylandWindowActivator>(handles->display, wl_display_create_queue(handles->display));
  if (auto failed = activator->bind_globals()) return std::unexpected(std::move(*failed));
  if (auto failed = activator->wrap_surface(handles->surface)) return std::unexpected(std::move(*failed));
  return activator;
}

}  // namespace korvo::launcher
