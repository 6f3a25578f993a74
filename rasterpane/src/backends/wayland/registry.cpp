/*
 * Lists the compositor's globals on a private queue and binds objects from that list. list makes
 * the registry through a wrapper of the display, and one roundtrip fills a vector which the
 * listener goes on updating whenever the queue is dispatched. find and bind work from that vector.
 * The queue belongs to the caller and must outlive the registry and the objects bound through it.
 */
#include "rasterpane/wayland_registry.hpp"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace rasterpane::wayland {

namespace {

void on_global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
  static_cast<std::vector<Global>*>(data)->push_back({name, interface, version});
}
void on_global_remove(void* data, wl_registry*, std::uint32_t name) {
  std::erase_if(*static_cast<std::vector<Global>*>(data), [&](const Global& g) { return g.name == name; });
}
const wl_registry_listener registry_listener = {.global = on_global, .global_remove = on_global_remove};

}  // namespace

std::string connection_error_text(wl_display* display) {
  const int err = wl_display_get_error(display);
  // Falls back from the connection's error to errno and then to EPROTO, so the text never reports
  // success.
  return std::strerror(err != 0 ? err : (errno != 0 ? errno : EPROTO));
}

std::expected<Registry, std::string> Registry::list(wl_display* display, wl_event_queue* queue) {
  Registry registry;
  registry.globals_ = std::make_unique<std::vector<Global>>();
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (wrapper == nullptr) return std::unexpected(std::string(std::strerror(ENOMEM)));
  // The queue is set before the registry is requested, so the registry is created on it and no
  // global event can land on the toolkit's queue.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  registry.registry_ = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  if (registry.registry_ == nullptr) return std::unexpected(connection_error_text(display));
  // The listener gets the vector's heap address, which stays the same when the Registry is moved.
  wl_registry_add_listener(registry.registry_, &registry_listener, registry.globals_.get());
  if (wl_display_roundtrip_queue(display, queue) < 0) return std::unexpected(connection_error_text(display));
  return registry;
}

Registry::Registry(Registry&& other) noexcept
    : registry_(std::exchange(other.registry_, nullptr)), globals_(std::move(other.globals_)) {}

Registry::~Registry() {
  if (registry_ != nullptr) wl_registry_destroy(registry_);
}

std::expected<Global, std::string> Registry::find(const wl_interface& interface, std::uint32_t min_version) const {
  const auto found = std::ranges::find_if(*globals_, [&](const Global& g) { return g.interface == interface.name; });
  if (found == globals_->end()) return std::unexpected(std::string("the requested global was not found in the registry"));
  // The first match decides; a later global of the same interface is not tried.
  if (found->version < min_version)
    return std::unexpected(std::string("the requested version of the global is not supported"));
  return *found;
}

std::expected<void*, std::string> Registry::bind(const wl_interface& interface, std::uint32_t min_version,
                                                 std::uint32_t max_version) const {
  auto global = find(interface, min_version);
  if (!global) return std::unexpected(global.error());
  // With a max_version of 4, an offer of 9 is bound at 4 and an offer of 3 at 3.
  return bind(*global, interface, std::min(global->version, max_version));
}

void* Registry::bind(const Global& global, const wl_interface& interface, std::uint32_t version) const {
  return wl_registry_bind(registry_, global.name, &interface, version);
}

}  // namespace rasterpane::wayland
