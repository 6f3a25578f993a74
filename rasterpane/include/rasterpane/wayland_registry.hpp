#pragma once

// A registry of one's own on the toolkit's Wayland connection: its events go to a private queue,
// so listing and binding globals never disturbs the toolkit's own event handling. The presenter
// binds its wl_shm through it; the launcher's activation and drop set-up use it too.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_event_queue;
struct wl_interface;
struct wl_registry;

namespace rasterpane::wayland {

struct Global {
  std::uint32_t name = 0;
  std::string interface;
  std::uint32_t version = 0;
};

class Registry {
 public:
  // The registry on the private queue, its globals listed with one roundtrip on that queue (read
  // with the library's prepare-read protocol beside the toolkit's reading). The error is the
  // connection's error text.
  static std::expected<Registry, std::string> list(wl_display* display, wl_event_queue* queue);
  Registry(Registry&& other) noexcept;
  Registry& operator=(Registry&&) = delete;
  ~Registry();

  const std::vector<Global>& globals() const { return *globals_; }

  // The first global of the interface, offered at min_version or above; the errors as bind's.
  std::expected<Global, std::string> find(const wl_interface& interface, std::uint32_t min_version) const;
  // Binds the first global of the interface at the highest offered version up to max_version;
  // the object's events go to the private queue. Errors: "the requested global was not found in
  // the registry", or "the requested version of the global is not supported" when it is offered
  // below min_version.
  std::expected<void*, std::string> bind(const wl_interface& interface, std::uint32_t min_version,
                                         std::uint32_t max_version) const;
  // The same for a global already picked from globals().
  void* bind(const Global& global, const wl_interface& interface, std::uint32_t version) const;

 private:
  Registry() = default;
  wl_registry* registry_ = nullptr;
  // Kept where the registry's listener finds it, whatever becomes of this object.
  std::unique_ptr<std::vector<Global>> globals_;
};

// The text of the connection's error, for messages about a failed roundtrip or flush.
std::string connection_error_text(wl_display* display);

}  // namespace rasterpane::wayland
