/*
 * Gets activation tokens from the compositor and raises the launcher's window, over Qt's Wayland
 * connection but on a separate event queue. create_window_activator binds the globals and input
 * devices first, then starts a surface watch and a thread that dispatches the queue. Input
 * listeners record the latest serial, which activation_token sends with its request before waiting
 * for the answer through sync; activate only sends. The UI thread reports surface changes, the
 * dispatching thread runs the listeners and callers wait on a condition variable, all under one
 * mutex.
 */
#include "window_activator.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QMetaMethod>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "native_window.hpp"
#include "rasterpane/wayland_registry.hpp"
#include "xdg-activation-v1-client-protocol.h"

namespace korvo::launcher {

// Follows a window's wl_surface on the UI thread. Qt's Wayland window makes a new one each time
// the window is shown again (the gamescope raise hides and shows it) and says so before it
// destroys the old one, so whoever is told never keeps a surface that is gone.
class SurfaceWatch : public QObject {
  Q_OBJECT

 public:
  SurfaceWatch(QWindow& window, std::function<void(wl_surface*)> tell);
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void surface_created();
  void surface_destroyed();

 private:
  void follow_platform_window();

  // Becomes null when the window is destroyed, so a late signal finds no window instead of a
  // dangling pointer.
  QPointer<QWindow> window_;
  std::function<void(wl_surface*)> tell_;
  QPointer<QObject> platform_window_;
};

namespace {

constexpr std::uint32_t max_seat_version = 9;
// Round trips one token request may take before it is given up.
constexpr int token_tries = 3;

class WaylandWindowActivator : public WindowActivator {
 public:
  // Takes over the queue, which the destructor destroys; the display stays Qt's and is never
  // disconnected here.
  WaylandWindowActivator(wl_display* display, wl_event_queue* queue) : display_(display), queue_(queue) {}
  ~WaylandWindowActivator() override {
    // The watch goes first, because its callback writes to this object.
    watch_.reset();
    if (dispatcher_.joinable()) {
      const std::uint64_t one = 1;
      // Makes the eventfd readable, which ends the poll in dispatch. The join must come before any
      // proxy is destroyed, since the thread may still be running listeners on them.
      [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
      dispatcher_.join();
    }
    if (wake_ >= 0) close(wake_);
    // From here on one thread is left, so no lock is taken. Each proxy on the private queue goes
    // before the queue itself, and each is checked because a creation that failed halfway leaves
    // the later ones null.
    if (pointer_ != nullptr) release(pointer_, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release, wl_pointer_destroy);
    if (keyboard_ != nullptr)
      release(keyboard_, WL_KEYBOARD_RELEASE_SINCE_VERSION, wl_keyboard_release, wl_keyboard_destroy);
    if (touch_ != nullptr) release(touch_, WL_TOUCH_RELEASE_SINCE_VERSION, wl_touch_release, wl_touch_destroy);
    if (seat_ != nullptr) release(seat_, WL_SEAT_RELEASE_SINCE_VERSION, wl_seat_release, wl_seat_destroy);
    if (activation_ != nullptr) xdg_activation_v1_destroy(activation_);
    if (display_wrapper_ != nullptr) wl_proxy_wrapper_destroy(display_wrapper_);
    registry_.reset();
    wl_event_queue_destroy(queue_);
  }

  // Steps of the creation, in their order.
  std::optional<std::string> bind_globals();
  std::optional<std::string> start(QWindow& window);

  std::optional<std::string> activation_token() override;
  Status activate(std::string_view token) override;

  // From the UI thread, as Qt makes and drops the window's surface.
  void set_surface(wl_surface* surface) {
    const std::lock_guard lock(mutex_);
    surface_ = surface;
  }

 private:
  // What one call of sync waits for. It is the callback's user data and is freed when sync
  // returns, so the callback must have fired or been destroyed by then.
  struct Sync {
    WaylandWindowActivator* self;
    bool done = false;
  };

  // The release request tells the compositor, but exists only from a certain version; below it
  // only the client's proxy is destroyed. With a seat bound at version 4, its pointer (release
  // since 3) is released while the seat (release since 5) is just destroyed.
  template <class Proxy, class Release, class Destroy>
  static void release(Proxy* proxy, std::uint32_t since, Release release, Destroy destroy) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(proxy)) >= since) release(proxy);
    else destroy(proxy);
  }
  // Listeners run with mutex_ held by the dispatching thread.
  void saw(std::uint32_t serial) { last_serial_ = serial; }
  void dispatch();
  bool sync(std::unique_lock<std::mutex>& lock);

  static const wl_seat_listener seat_listener;
  static const wl_pointer_listener pointer_listener;
  static const wl_keyboard_listener keyboard_listener;
  static const wl_touch_listener touch_listener;
  static const xdg_activation_token_v1_listener token_listener;
  static const wl_callback_listener sync_listener;

  wl_display* display_;
  wl_event_queue* queue_;
  // A wrapper of the display assigned to the private queue, so callbacks made through it are on
  // that queue from birth. Made from the plain display they would land on the default queue,
  // outside this class's thread and lock.
  wl_display* display_wrapper_ = nullptr;
  std::optional<rasterpane::wayland::Registry> registry_;
  xdg_activation_v1* activation_ = nullptr;
  // Null when the compositor offers no seat; then no token is requested, but activate still works.
  wl_seat* seat_ = nullptr;
  std::uint32_t capabilities_ = 0;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_touch* touch_ = nullptr;
  std::unique_ptr<SurfaceWatch> watch_;
  // The private queue is dispatched on a thread of its own as its events arrive, so the seat's
  // input (every pointer motion among it) never piles up between two token requests.
  std::thread dispatcher_;
  // An eventfd that ends the dispatching thread; -1 until start has made it.
  int wake_ = -1;

  // Guards what the dispatching thread, the UI thread and the callers share. The queue is
  // dispatched only with it held, so a caller that makes an object and adds its listener under
  // it never has that object's first event dispatched before the listener is there.
  std::mutex mutex_;
  std::condition_variable dispatched_;
  // Never cleared once set: the dispatching thread is gone by then, and every later sync fails at
  // once.
  bool connection_lost_ = false;
  wl_surface* surface_ = nullptr;
  // None until the first event that carries a serial; each later one overwrites it, whichever
  // device it came from.
  std::optional<std::uint32_t> last_serial_;
  // Answers received but not yet collected, each with the token object it belongs to, as several
  // callers may be waiting at once.
  std::vector<std::pair<xdg_activation_token_v1*, std::string>> tokens_;
};

WaylandWindowActivator* self(void* data) { return static_cast<WaylandWindowActivator*>(data); }

const wl_seat_listener WaylandWindowActivator::seat_listener = {
    .capabilities = [](void* data, wl_seat*, std::uint32_t capabilities) { self(data)->capabilities_ = capabilities; },
    .name = [](void*, wl_seat*, const char*) {},
};

// Enter, leave and button carry a serial. The first number of motion, axis and axis_stop is a
// time, so it must not be recorded as one.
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

// The keymap's descriptor belongs to the receiver, so it is closed even though the keymap is not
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

// The text is copied into a string, as the event's own argument does not outlive the listener.
const xdg_activation_token_v1_listener WaylandWindowActivator::token_listener = {
    .done =
        [](void* data, xdg_activation_token_v1* token, const char* text) { self(data)->tokens_.emplace_back(token, text); },
};

const wl_callback_listener WaylandWindowActivator::sync_listener = {
    .done =
        [](void* data, wl_callback* callback, std::uint32_t) {
          auto* sync = static_cast<Sync*>(data);
          // A sync callback fires once, so it is destroyed here; sync destroys it only when this
          // has not run.
          wl_callback_destroy(callback);
          sync->done = true;
          // The waiter cannot free the Sync while it is read here, because it needs the mutex to
          // wake and the dispatching thread still holds it.
          sync->self->dispatched_.notify_all();
        },
};

// Returns an error text, or nothing on success. It must run before start: the roundtrip dispatches
// the queue on the calling thread without the mutex, which is sound only while no other thread
// uses it.
std::optional<std::string> WaylandWindowActivator::bind_globals() {
  auto registry = rasterpane::wayland::Registry::list(display_, queue_);
  if (!registry) return "failed to initialize Wayland registry: " + registry.error();
  registry_.emplace(std::move(*registry));
  auto activation = registry_->bind(xdg_activation_v1_interface, 1, 1);
  if (!activation) return "compositor does not advertise xdg_activation_v1: " + activation.error();
  activation_ = static_cast<xdg_activation_v1*>(*activation);

  if (const auto seat = registry_->find(wl_seat_interface, 1)) {
    seat_ = static_cast<wl_seat*>(registry_->bind(*seat, wl_seat_interface, seat_bind_version(seat->version)));
    wl_seat_add_listener(seat_, &seat_listener, this);
    // The seat's capabilities; a failure leaves those known so far. Nothing else reads the
    // queue yet.
    wl_display_roundtrip_queue(display_, queue_);
    // A device may be requested only if the seat has announced that capability, hence the
    // roundtrip before these checks.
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

// Called once bind_globals has succeeded. On failure the thread has not been started, and the
// destructor frees whatever was made.
std::optional<std::string> WaylandWindowActivator::start(QWindow& window) {
  display_wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (display_wrapper_ == nullptr || wake_ < 0)
    return fmt::format("failed to start the activation queue: {}", std::strerror(display_wrapper_ ? errno : ENOMEM));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_wrapper_), queue_);
  // The watch reports the current surface from its constructor, so surface_ is up to date before
  // the thread starts and before any caller can ask.
  watch_ = std::make_unique<SurfaceWatch>(window, [this](wl_surface* surface) { set_surface(surface); });
  dispatcher_ = std::thread([this] { dispatch(); });
  return std::nullopt;
}

void WaylandWindowActivator::dispatch() {
  // The flag is set under the mutex, so a caller in sync either sees it before sleeping or is
  // woken by the notification.
  const auto lost = [this] {
    const std::lock_guard lock(mutex_);
    connection_lost_ = true;
    dispatched_.notify_all();
  };
  const auto dispatch_pending = [this] {
    const std::lock_guard lock(mutex_);
    return wl_display_dispatch_queue_pending(display_, queue_) >= 0;
  };
  // The first entry is the Wayland socket, the second the wake-up from the destructor.
  std::array<pollfd, 2> watched{pollfd{wl_display_get_fd(display_), POLLIN, 0}, pollfd{wake_, POLLIN, 0}};
  for (;;) {
    // The library's prepare-read protocol, beside Qt's own reading of the connection.
    while (wl_display_prepare_read_queue(display_, queue_) != 0)
      if (!dispatch_pending()) return lost();
    int ready = 0;
    do ready = poll(watched.data(), watched.size(), -1);
    while (ready < 0 && errno == EINTR);
    if (ready < 0 || (watched[1].revents & POLLIN) != 0) {
      // Every successful prepare must end in a read or a cancel; a reader that leaves without
      // either would block Qt's thread in its own read.
      wl_display_cancel_read(display_);
      if (ready < 0) lost();
      return;
    }
    if ((watched[0].revents & POLLIN) != 0) {
      // Only moves events from the socket to their queues, Qt's included; the listeners run in
      // dispatch_pending below.
      if (wl_display_read_events(display_) < 0) return lost();
    } else {
      wl_display_cancel_read(display_);
      // A hangup or error with nothing left to read means the connection has ended. With input
      // still pending, the branch above reads that first.
      if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return lost();
    }
    if (!dispatch_pending()) return lost();
  }
}

// Until the compositor has answered everything sent so far, its events on the private queue
// dispatched; false once the connection is gone. The caller holds mutex_ (the lock), so the
// answer, which any thread's flush may bring in at once, waits until the listener is there.
bool WaylandWindowActivator::sync(std::unique_lock<std::mutex>& lock) {
  if (connection_lost_) return false;
  auto waiting = std::make_unique<Sync>(Sync{this});
  wl_callback* callback = wl_display_sync(display_wrapper_);
  wl_callback_add_listener(callback, &sync_listener, waiting.get());
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_callback_destroy(callback);
    return false;
  }
  // Waiting releases the mutex, which lets the dispatching thread run the listeners, the UI thread
  // change the surface and other callers make requests.
  dispatched_.wait(lock, [&] { return waiting->done || connection_lost_; });
  // The dispatching thread has ended on a lost connection: the answer never comes.
  if (!waiting->done) wl_callback_destroy(callback);
  return waiting->done;
}

// Gives no token without a seat, before any input serial, on a lost connection or when the
// compositor answers with empty text. It blocks for at least one round trip once there is a seat
// and a connection.
std::optional<std::string> WaylandWindowActivator::activation_token() {
  std::unique_lock lock(mutex_);
  // The input that arrived before the request is seen first.
  if (seat_ == nullptr || !sync(lock) || !last_serial_) return std::nullopt;
  xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation_);
  xdg_activation_token_v1_add_listener(token, &token_listener, this);
  xdg_activation_token_v1_set_serial(token, *last_serial_, seat_);
  // Read after the sync and used without releasing the mutex in between, so the UI thread cannot
  // withdraw the surface halfway.
  if (surface_ != nullptr) xdg_activation_token_v1_set_surface(token, surface_);
  // The serial and surface count only if set before the commit.
  xdg_activation_token_v1_commit(token);
  std::optional<std::string> picked;
  // If the token came before the first sync's answer, one pass is enough; if nothing or an empty
  // text came, the next pass waits for another round trip, up to three in all.
  for (int attempt = 0; attempt < token_tries && !picked; ++attempt) {
    if (!sync(lock)) break;
    // The latest non-empty token of this request; the others are dropped.
    for (auto it = tokens_.rbegin(); it != tokens_.rend() && !picked; ++it)
      if (it->first == token && !it->second.empty()) picked = it->second;
    // Cleared before the token object is destroyed, since a later request's object may get the
    // same address and would match an old entry.
    std::erase_if(tokens_, [&](const auto& entry) { return entry.first == token; });
  }
  xdg_activation_token_v1_destroy(token);
  return picked;
}

// Sends the request without waiting for an answer: success means it was handed to the connection,
// not that the window got the focus.
Status WaylandWindowActivator::activate(std::string_view token) {
  const std::lock_guard lock(mutex_);
  if (surface_ == nullptr) return fail("the launcher window has no wl_surface");
  // The protocol call needs a terminated string, which a string_view does not promise.
  const std::string copy(token);
  xdg_activation_v1_activate(activation_, copy.c_str(), surface_);
  if (wl_display_flush(display_) < 0 && errno != EAGAIN)
    return fail(fmt::format("xdg_activation flush failed: {}", std::strerror(errno)));
  return {};
}

}  // namespace

// A surface that exists already sends no signal any more, so it is reported here directly.
SurfaceWatch::SurfaceWatch(QWindow& window, std::function<void(wl_surface*)> tell)
    : window_(&window), tell_(std::move(tell)) {
  window.installEventFilter(this);
  follow_platform_window();
  surface_created();
}

// Handles the platform window itself being replaced, while the signals cover surfaces changing
// within one. It returns false so the window still gets the event.
bool SurfaceWatch::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::PlatformSurface) {
    if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
        QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
      surface_destroyed();
    } else {
      follow_platform_window();
      surface_created();
    }
  }
  return false;
}

// Qt's Wayland window is a QObject whose signals say when its wl_surface comes and goes; they are
// emitted on the UI thread, the destruction's before the surface is destroyed.
void SurfaceWatch::follow_platform_window() {
  // Drops the old connections first, so following the same platform window twice does not report
  // each surface twice.
  if (platform_window_) disconnect(platform_window_, nullptr, this, nullptr);
  // QPlatformWindow is not a QObject, so the cast finds out at run time whether this one is; if
  // not, only the platform surface events are followed.
  platform_window_ = window_ && window_->handle() ? dynamic_cast<QObject*>(window_->handle()) : nullptr;
  if (!platform_window_) return;
  const QMetaObject* meta = platform_window_->metaObject();
  // The signals are looked up by name and give -1 when this Qt lacks them. The slots are found by
  // name too, so renaming them means changing the strings below.
  const int created = meta->indexOfSignal("wlSurfaceCreated()");
  const int destroyed = meta->indexOfSignal("wlSurfaceDestroyed()");
  const QMetaObject& own = staticMetaObject;
  if (created >= 0)
    connect(platform_window_, meta->method(created), this, own.method(own.indexOfSlot("surface_created()")),
            Qt::DirectConnection);
  if (destroyed >= 0)
    connect(platform_window_, meta->method(destroyed), this, own.method(own.indexOfSlot("surface_destroyed()")),
            Qt::DirectConnection);
}

void SurfaceWatch::surface_created() {
  if (!window_) return;
  // Tells null when the window has no Wayland handles, which makes activate fail with a message.
  auto handles = wayland_handles(*window_);
  tell_(handles ? handles->surface : nullptr);
}

void SurfaceWatch::surface_destroyed() { tell_(nullptr); }

std::uint32_t seat_bind_version(std::uint32_t offered) {
  // The lowest of the three wins: with a library at version 10, an offer of 5 gives 5 and an offer
  // of 12 gives 9.
  return std::min({offered, max_seat_version, std::uint32_t(wl_seat_interface.version)});
}

std::expected<std::shared_ptr<WindowActivator>, std::string> create_window_activator(QWindow& window) {
  auto handles = wayland_handles(window);
  if (!handles) return std::unexpected(std::move(handles.error()));
  // The activator owns the queue from here, so an early return below cleans up through its
  // destructor.
  auto activator = std::make_shared<WaylandWindowActivator>(handles->display, wl_display_create_queue(handles->display));
  if (auto failed = activator->bind_globals()) return std::unexpected(std::move(*failed));
  if (auto failed = activator->start(window)) return std::unexpected(std::move(*failed));
  return activator;
}

}  // namespace korvo::launcher

#include "window_activator.moc"
