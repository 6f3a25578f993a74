// The tests' own Wayland compositor: just enough of a desktop for Qt to map a window, with what
// weston cannot script (buffer releases, drags with a source, activation tokens) driven through a
// control socket. Nothing is drawn; committed buffers are copied so tests can read them back.

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xdg-activation-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

namespace {

// The command line's settings as parse fills them. The control path has no default, and parse
// fails while it is empty. with_parent stays 0 unless a process id is given, and main then skips
// tying its life to that process.
struct Options {
  std::string socket = "korvo-test-compositor";
  std::string control;
  int compositor_version = 4;
  bool data_device = true;
  bool activation = true;
  int output_width = 1280;
  int output_height = 800;
  int output_scale = 1;
  pid_t with_parent = 0;
};

// Declared ahead because Surface and XdgSurface point at each other, and both point at the
// Compositor, which is defined after them.
struct Compositor;
struct XdgSurface;

// The cast is unchecked: T has to be the type whose pointer wl_resource_set_implementation was
// given for this kind of resource. For an xdg_toplevel the result can be null, since
// xdg_surface_destroyed clears its user data.
template <class T>
T* data_of(wl_resource* resource) {
  return static_cast<T*>(wl_resource_get_user_data(resource));
}

// Serves as the destroy or release request of many interfaces here. Destroying the resource runs
// the destructor callback it was registered with, so the state behind it is freed there and not in
// the request.
void destroy_resource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

// Called from destructor callbacks, so that the lists events are sent from keep no resource that
// is gone. A resource that is not in the list changes nothing.
void erase_resource(std::vector<wl_resource*>& list, wl_resource* resource) { std::erase(list, resource); }

// Event timestamps: milliseconds of the monotonic clock, so 5 s and 250000000 ns give 5250. The
// cast keeps the low 32 bits, which wrap after about 49.7 days; clients can use the differences
// but not the absolute value.
std::uint32_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// A reference to a wl_buffer that forgets it when the client destroys it.
struct BufferRef {
  // The listener has to stay the first member: the callback gets a pointer to the listener and
  // casts it back to the Box to find the owner.
  struct Box {
    wl_listener listener;
    BufferRef* owner;
  } box{};
  wl_resource* buffer = nullptr;

  // The link starts as a list of its own, so that forget can unlink it at any time, even before a
  // buffer was set.
  BufferRef() {
    box.owner = this;
    box.listener.notify = [](wl_listener* listener, void*) {
      reinterpret_cast<Box*>(listener)->owner->forget();
    };
    wl_list_init(&box.listener.link);
  }
  // A copy would share the listener's links and point at the wrong owner. The object also has to
  // stay where it was made, as box.owner and the buffer's listener list hold its address; the held
  // list therefore keeps these behind unique_ptr.
  BufferRef(const BufferRef&) = delete;
  BufferRef& operator=(const BufferRef&) = delete;
  ~BufferRef() { forget(); }

  // Drops the buffer referred to before, since one listener can stand in one list at a time. A
  // null resource, as from a client that attaches nothing, leaves the reference empty.
  void set(wl_resource* resource) {
    forget();
    buffer = resource;
    if (resource != nullptr) wl_resource_add_destroy_listener(resource, &box.listener);
  }
  // Also runs from the destroy callback. Initialising the link again after the removal is what
  // allows a second call, for instance by the destructor once the buffer is gone.
  void forget() {
    wl_list_remove(&box.listener.link);
    wl_list_init(&box.listener.link);
    buffer = nullptr;
  }
};

struct Rect {
  std::int32_t x, y, w, h;
};

// Writes x,y,w,h for each rectangle with semicolons between them: {0,0,10,20} and {5,5,1,1} give
// "0,0,10,20;5,5,1,1". There are no spaces, so the list stays one word of a control reply.
std::string rects_text(const std::vector<Rect>& rects) {
  std::string out;
  for (const Rect& r : rects) {
    if (!out.empty()) out += ';';
    out += std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
  }
  return out;
}

// When a committed buffer goes back to the client: at once, when the test asks for it, or when the
// next buffer is committed. keep_or_release carries this out.
enum class ReleaseMode { Prompt, Hold, Latest };

// A wl_surface with its double-buffered state. Requests write the pending fields, and
// surface_commit moves them into the others, which are what the control commands read. Owned by
// its wl_resource and deleted in surface_destroyed.
struct Surface {
  Compositor* comp = nullptr;
  wl_resource* resource = nullptr;
  BufferRef pending_buffer;
  // Tells a commit after an attach of no buffer, which clears the content, from a commit with no
  // attach at all, which keeps it.
  bool attached = false;
  std::vector<Rect> pending_damage, pending_buffer_damage;
  std::vector<wl_resource*> pending_frames;
  // Unlike the pending damage and frames, this is not reset by a commit: a scale set once holds
  // for the later commits too.
  std::int32_t pending_scale = 1;

  std::int32_t scale = 1;
  int width = 0, height = 0;
  // A copy of the last committed buffer, row after row without padding: width * height entries,
  // and none when the surface has no content.
  std::vector<std::uint32_t> pixels;
  std::string last_damage = "none";
  std::uint64_t commits = 0;
  // Set by wm_get_xdg_surface. Each side clears the other's pointer when it is destroyed, so the
  // two resources can go in either order.
  XdgSurface* xdg = nullptr;
};

// The state of an xdg_surface and of its toplevel in one object, owned by the xdg_surface's
// resource. The toplevel's resource only borrows it, and surface turns null when the wl_surface
// goes first.
struct XdgSurface {
  Compositor* comp = nullptr;
  wl_resource* resource = nullptr;
  Surface* surface = nullptr;
  // Null until the client asks for the toplevel role, and again once that resource is destroyed.
  // Without it xdg_on_commit does nothing.
  wl_resource* toplevel = nullptr;
  // Set with the first configure, which answers the first commit; later ones come from the control
  // channel's configure command.
  bool configure_sent = false;
  bool acked = false;
  bool mapped = false;
  // Commits with a buffer before the first configure was acknowledged: a protocol error that
  // real compositors end the client for, counted here so a test can see it and go on.
  int unconfigured_buffers = 0;
  std::string title, app_id;
  int minimize_requests = 0;
};

// One offer made to one data device by drag-enter. Owned by its resource and listed in drag_offers
// until offer_destroyed deletes it.
struct Offer {
  Compositor* comp = nullptr;
  wl_resource* resource = nullptr;
};

// An activation token while the client fills it in. The serial stays empty if the client gives
// none, and surface is watched through surface_destroy so that it does not outlive the wl_surface
// it names.
struct Token {
  Compositor* comp = nullptr;
  std::optional<std::uint32_t> serial;
  wl_resource* surface = nullptr;
  wl_listener surface_destroy{};
};

// The whole state of the server. Wayland requests and control commands both run on the one event
// loop, so nothing here is locked. The address is handed out as user data to the globals and event
// sources, so the object must not move while the display exists.
struct Compositor {
  Options options;
  wl_display* display = nullptr;
  wl_event_loop* loop = nullptr;
  std::string keymap;

  std::vector<Surface*> surfaces;
  std::vector<XdgSurface*> toplevels;
  std::vector<wl_resource*> pointers, keyboards, touches, data_devices;
  // Buffers not yet given back, oldest first. One that the client destroys while it is held leaves
  // an entry with a null buffer, which release_buffer skips but the counts in the replies include.
  std::list<std::unique_ptr<BufferRef>> held;
  ReleaseMode release_mode = ReleaseMode::Prompt;

  // Compared by address and cleared in surface_destroyed. A stale pointer here could equal a new
  // Surface allocated at the same place, which would then get no enter event.
  Surface* keyboard_focus = nullptr;
  Surface* pointer_focus = nullptr;
  // The serials sent with keyboard, pointer and touch events. token_commit looks a token's serial
  // up here; those of configure events and of drag-enter are not added.
  std::set<std::uint32_t> input_serials;

  std::vector<std::string> drag_mimes;
  std::string drag_payload;
  std::vector<Offer*> drag_offers;
  std::vector<std::string> drag_log;

  std::vector<std::string> token_replies;
  // Set by the token-reply command and needed beside the list, because a script of no replies is a
  // valid one: the next commit is then left unanswered.
  bool token_script = false;
  int minted = 0;
  std::vector<std::string> tokens;
  std::vector<std::string> activations;

  // The wheel notches still to come, one a tick, at (x, y) of the first toplevel.
  wl_event_source* wheel_timer = nullptr;
  // Notches left to send and their direction, with the point kept from the wheel command.
  // wheel_tick counts wheel_left down to zero, and a new command overwrites what was left of the
  // last.
  int wheel_left = 0, wheel_sign = 1, wheel_x = 0, wheel_y = 0;

  // The oldest toplevel that still has a wl_surface, mapped or not, or null. Callers use its
  // surface without a further check.
  XdgSurface* main_toplevel() const {
    for (XdgSurface* xdg : toplevels)
      if (xdg->surface != nullptr) return xdg;
    return nullptr;
  }
  // For events that stand for user input. Use wl_display_next_serial directly where a serial
  // should not count as input for an activation token.
  std::uint32_t next_input_serial() {
    const std::uint32_t serial = wl_display_next_serial(display);
    input_serials.insert(serial);
    return serial;
  }
  // Names a surface for the logs: "none" for null, "main" for the first toplevel's surface,
  // "other" for the rest, such as a popup's. The answer holds for the moment of the call, so
  // callers log it at once.
  const char* surface_name(wl_resource* surface) const {
    const XdgSurface* main = main_toplevel();
    if (surface == nullptr) return "none";
    return main != nullptr && main->surface->resource == surface ? "main" : "other";
  }
};

// ---- buffers

void release_buffer(wl_resource* buffer) {
  if (buffer != nullptr) wl_buffer_send_release(buffer);
}

// Takes a buffer whose pixels were already copied. In Latest mode, commits of A, B and C hold A,
// then release A and hold B, then release B and hold C. Changing the mode releases nothing by
// itself: buffers kept under Hold wait for "release now" or for a commit in Latest mode.
void keep_or_release(Compositor& comp, wl_resource* buffer) {
  switch (comp.release_mode) {
    case ReleaseMode::Prompt:
      release_buffer(buffer);
      return;
    case ReleaseMode::Latest:
      for (auto& ref : comp.held) release_buffer(ref->buffer);
      comp.held.clear();
      break;
    case ReleaseMode::Hold:
      break;
  }
  // The reference watches for the buffer's destruction, so that a later release does not send an
  // event on a resource that is gone.
  auto ref = std::make_unique<BufferRef>();
  ref->set(buffer);
  comp.held.push_back(std::move(ref));
}

// Replaces the surface's size and pixels with the buffer's, whatever the damage said. It has to
// run before the release, after which the client may draw into the same memory.
void copy_buffer(Surface& surface, wl_resource* buffer) {
  wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
  // Not a shared memory buffer, so there are no bytes to read here. The surface then counts as
  // having no content: it is not mapped by this commit and each pixel request falls outside.
  if (shm == nullptr) {
    surface.width = surface.height = 0;
    surface.pixels.clear();
    return;
  }
  const int width = wl_shm_buffer_get_width(shm);
  const int height = wl_shm_buffer_get_height(shm);
  const int stride = wl_shm_buffer_get_stride(shm);
  surface.width = width;
  surface.height = height;
  surface.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Between begin and end, libwayland handles the bus error that reading would raise if the client
  // had shrunk the pool's file.
  wl_shm_buffer_begin_access(shm);
  const auto* bytes = static_cast<const unsigned char*>(wl_shm_buffer_get_data(shm));
  // Row by row, because a stride may be longer than the row. A row 100 pixels wide with a stride
  // of 448 copies 400 bytes and skips 48. Each pixel is taken as a 32-bit word.
  for (int row = 0; row < height; ++row)
    std::memcpy(surface.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width),
                bytes + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride),
                static_cast<std::size_t>(width) * 4);
  wl_shm_buffer_end_access(shm);
}

// ---- xdg shell

void xdg_on_commit(XdgSurface& xdg) {
  // Runs at the end of surface_commit, when the surface's size is already the new one. An
  // xdg_surface without a toplevel, such as a popup's, stops here.
  if (xdg.toplevel == nullptr) return;
  // A width above zero means that the surface has content. Before the first acknowledgement that
  // is counted, and the handshake below goes on as usual.
  if (!xdg.acked && xdg.surface != nullptr && xdg.surface->width > 0) ++xdg.unconfigured_buffers;
  // The first commit is answered with the first configure. The client acknowledges it and commits
  // a buffer, and that commit maps the window.
  if (!xdg.configure_sent) {
    wl_array states;
    wl_array_init(&states);
    // A size of 0 by 0 with no states leaves the choice to the client. The xdg_surface configure
    // has to follow, as it closes the group and carries the serial to acknowledge.
    xdg_toplevel_send_configure(xdg.toplevel, 0, 0, &states);
    wl_array_release(&states);
    xdg_surface_send_configure(xdg.resource, wl_display_next_serial(xdg.comp->display));
    xdg.configure_sent = true;
    return;
  }
  if (xdg.acked && xdg.surface != nullptr && xdg.surface->width > 0) xdg.mapped = true;
}

void toplevel_set_title(wl_client*, wl_resource* resource, const char* title) {
  data_of<XdgSurface>(resource)->title = title;
}
void toplevel_set_app_id(wl_client*, wl_resource* resource, const char* id) {
  data_of<XdgSurface>(resource)->app_id = id;
}
void toplevel_set_minimized(wl_client*, wl_resource* resource) { ++data_of<XdgSurface>(resource)->minimize_requests; }

// Requests that the tests do not look at get an empty function and not a null one, since
// libwayland aborts when it has to call a null entry. The other tables in this file follow the
// same rule.
const struct xdg_toplevel_interface toplevel_impl = {
    .destroy = destroy_resource,
    .set_parent = [](wl_client*, wl_resource*, wl_resource*) {},
    .set_title = toplevel_set_title,
    .set_app_id = toplevel_set_app_id,
    .show_window_menu = [](wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::int32_t, std::int32_t) {},
    .move = [](wl_client*, wl_resource*, wl_resource*, std::uint32_t) {},
    .resize = [](wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::uint32_t) {},
    .set_max_size = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
    .set_min_size = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
    .set_maximized = [](wl_client*, wl_resource*) {},
    .unset_maximized = [](wl_client*, wl_resource*) {},
    .set_fullscreen = [](wl_client*, wl_resource*, wl_resource*) {},
    .unset_fullscreen = [](wl_client*, wl_resource*) {},
    .set_minimized = toplevel_set_minimized,
};

// The user data is null when the xdg_surface went first; the XdgSurface is deleted by then and
// there is nothing left to update. Otherwise the object lives on without its role.
void toplevel_destroyed(wl_resource* resource) {
  XdgSurface* xdg = data_of<XdgSurface>(resource);
  if (xdg == nullptr) return;
  xdg->toplevel = nullptr;
  xdg->mapped = false;
  std::erase(xdg->comp->toplevels, xdg);
}

// The toplevel joins the list here, before its first commit, so commands can find it while it is
// still unmapped. The list keeps the order of creation, which decides which one is the main
// toplevel.
void xdg_get_toplevel(wl_client* client, wl_resource* resource, std::uint32_t id) {
  XdgSurface* xdg = data_of<XdgSurface>(resource);
  wl_resource* toplevel = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(toplevel, &toplevel_impl, xdg, toplevel_destroyed);
  xdg->toplevel = toplevel;
  xdg->comp->toplevels.push_back(xdg);
}

// Popups are accepted so that the client can create them, but they get no configure and no other
// event. The resource has no state, so its user data and destructor are null.
void xdg_get_popup(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource*, wl_resource*) {
  static const struct xdg_popup_interface popup_impl = {
      .destroy = destroy_resource,
      .grab = [](wl_client*, wl_resource*, wl_resource*, std::uint32_t) {},
      .reposition = [](wl_client*, wl_resource*, wl_resource*, std::uint32_t) {},
  };
  wl_resource* popup = wl_resource_create(client, &xdg_popup_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(popup, &popup_impl, nullptr, nullptr);
}

// The serial is not compared: an acknowledgement of any configure opens the way to mapping, and
// the flag stays set from then on.
void xdg_ack_configure(wl_client*, wl_resource* resource, std::uint32_t) { data_of<XdgSurface>(resource)->acked = true; }

const struct xdg_surface_interface xdg_surface_impl = {
    .destroy = destroy_resource,
    .get_toplevel = xdg_get_toplevel,
    .get_popup = xdg_get_popup,
    .set_window_geometry = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .ack_configure = xdg_ack_configure,
};

// The toplevel's resource may outlive this object, so its user data is cleared for
// toplevel_destroyed to see. The list and the surface's back pointer are cleaned for the same
// reason before the delete.
void xdg_surface_destroyed(wl_resource* resource) {
  XdgSurface* xdg = data_of<XdgSurface>(resource);
  if (xdg->toplevel != nullptr) wl_resource_set_user_data(xdg->toplevel, nullptr);
  std::erase(xdg->comp->toplevels, xdg);
  if (xdg->surface != nullptr) xdg->surface->xdg = nullptr;
  delete xdg;
}

// Takes each positioner request and stores nothing, as popups are not placed.
void positioner_create(wl_client* client, wl_resource* resource, std::uint32_t id) {
  static const struct xdg_positioner_interface positioner_impl = {
      .destroy = destroy_resource,
      .set_size = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
      .set_anchor_rect = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
      .set_anchor = [](wl_client*, wl_resource*, std::uint32_t) {},
      .set_gravity = [](wl_client*, wl_resource*, std::uint32_t) {},
      .set_constraint_adjustment = [](wl_client*, wl_resource*, std::uint32_t) {},
      .set_offset = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
      .set_reactive = [](wl_client*, wl_resource*) {},
      .set_parent_size = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
      .set_parent_configure = [](wl_client*, wl_resource*, std::uint32_t) {},
  };
  wl_resource* positioner = wl_resource_create(client, &xdg_positioner_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(positioner, &positioner_impl, nullptr, nullptr);
}

// Links the new object and the wl_surface in both directions. From here on its resource owns it,
// and xdg_surface_destroyed is where it is deleted.
void wm_get_xdg_surface(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surface_resource) {
  auto* xdg = new XdgSurface;
  xdg->comp = data_of<Compositor>(resource);
  xdg->surface = data_of<Surface>(surface_resource);
  xdg->surface->xdg = xdg;
  xdg->resource = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(xdg->resource, &xdg_surface_impl, xdg, xdg_surface_destroyed);
}

const struct xdg_wm_base_interface wm_impl = {
    .destroy = destroy_resource,
    .create_positioner = positioner_create,
    .get_xdg_surface = wm_get_xdg_surface,
    .pong = [](wl_client*, wl_resource*, std::uint32_t) {},
};

// ---- compositor and surfaces

void surface_attach(wl_client*, wl_resource* resource, wl_resource* buffer, std::int32_t, std::int32_t) {
  // Only noted here; the pixels are read at the commit. A second attach before the commit replaces
  // the first, whose buffer was not taken and gets no release. The offset is ignored.
  Surface* surface = data_of<Surface>(resource);
  surface->pending_buffer.set(buffer);
  surface->attached = true;
}

// In surface coordinates, kept apart from the buffer's damage so that a test can tell which of the
// two requests the client used.
void surface_damage(wl_client*, wl_resource* resource, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  data_of<Surface>(resource)->pending_damage.push_back({x, y, w, h});
}

void surface_damage_buffer(wl_client*, wl_resource* resource, std::int32_t x, std::int32_t y, std::int32_t w,
                           std::int32_t h) {
  data_of<Surface>(resource)->pending_buffer_damage.push_back({x, y, w, h});
}

// The callback is answered by the next commit. Until then the surface keeps it, and
// surface_destroyed destroys those that saw no commit.
void surface_frame(wl_client* client, wl_resource* resource, std::uint32_t id) {
  wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
  wl_resource_set_implementation(callback, nullptr, nullptr, nullptr);
  data_of<Surface>(resource)->pending_frames.push_back(callback);
}

// Applies the pending state in the order that the later steps need: content first, then scale and
// damage, the frame callbacks, and the shell's part last, because it reads the new size. Every
// commit is counted, also one that changes nothing.
void surface_commit(wl_client*, wl_resource* resource) {
  Surface* surface = data_of<Surface>(resource);
  Compositor& comp = *surface->comp;
  if (surface->attached) {
    // Null when the client attached nothing, and also when it destroyed the buffer after attaching
    // it; both clear the content. The pointer is taken out before the reference forgets it.
    wl_resource* buffer = surface->pending_buffer.buffer;
    surface->pending_buffer.forget();
    surface->attached = false;
    if (buffer != nullptr) {
      copy_buffer(*surface, buffer);
      keep_or_release(comp, buffer);
    } else {
      surface->width = surface->height = 0;
      surface->pixels.clear();
    }
  }
  surface->scale = surface->pending_scale;
  // Buffer damage wins when both kinds are pending. A commit with one rectangle of it reads
  // "buffer 0,0,10,20", and one without damage "none", so the text describes the last commit and
  // not a sum of several.
  if (!surface->pending_buffer_damage.empty())
    surface->last_damage = "buffer " + rects_text(surface->pending_buffer_damage);
  else if (!surface->pending_damage.empty())
    surface->last_damage = "surface " + rects_text(surface->pending_damage);
  else
    surface->last_damage = "none";
  surface->pending_damage.clear();
  surface->pending_buffer_damage.clear();
  // Frames are answered at once and not at a display's pace, so a client that draws on each
  // callback runs as fast as it can commit. The exchange empties the list before the resources in
  // it are destroyed.
  for (wl_resource* callback : std::exchange(surface->pending_frames, {})) {
    wl_callback_send_done(callback, now_ms());
    wl_resource_destroy(callback);
  }
  ++surface->commits;
  if (surface->xdg != nullptr) xdg_on_commit(*surface->xdg);
}

void surface_set_buffer_scale(wl_client*, wl_resource* resource, std::int32_t scale) {
  data_of<Surface>(resource)->pending_scale = scale;
}

const struct wl_surface_interface surface_impl = {
    .destroy = destroy_resource,
    .attach = surface_attach,
    .damage = surface_damage,
    .frame = surface_frame,
    .set_opaque_region = [](wl_client*, wl_resource*, wl_resource*) {},
    .set_input_region = [](wl_client*, wl_resource*, wl_resource*) {},
    .commit = surface_commit,
    .set_buffer_transform = [](wl_client*, wl_resource*, std::int32_t) {},
    .set_buffer_scale = surface_set_buffer_scale,
    .damage_buffer = surface_damage_buffer,
    .offset = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
};

// Removes the pointers to the surface held by the compositor and the xdg_surface before deleting
// it. The toplevel leaves the list as well, since commands act on the first toplevel's surface.
void surface_destroyed(wl_resource* resource) {
  Surface* surface = data_of<Surface>(resource);
  Compositor& comp = *surface->comp;
  std::erase(comp.surfaces, surface);
  if (comp.keyboard_focus == surface) comp.keyboard_focus = nullptr;
  if (comp.pointer_focus == surface) comp.pointer_focus = nullptr;
  if (surface->xdg != nullptr) {
    surface->xdg->surface = nullptr;
    std::erase(comp.toplevels, surface->xdg);
  }
  for (wl_resource* callback : surface->pending_frames) wl_resource_destroy(callback);
  delete surface;
}

// The surface belongs to its resource from here on; the list in the compositor only refers to it.
void compositor_create_surface(wl_client* client, wl_resource* resource, std::uint32_t id) {
  auto* surface = new Surface;
  surface->comp = data_of<Compositor>(resource);
  surface->resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(surface->resource, &surface_impl, surface, surface_destroyed);
  surface->comp->surfaces.push_back(surface);
}

// Regions are accepted and dropped: the surface requests that take one ignore it too.
void compositor_create_region(wl_client* client, wl_resource* resource, std::uint32_t id) {
  static const struct wl_region_interface region_impl = {
      .destroy = destroy_resource,
      .add = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
      .subtract = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
  };
  wl_resource* region = wl_resource_create(client, &wl_region_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(region, &region_impl, nullptr, nullptr);
}

const struct wl_compositor_interface compositor_impl = {
    .create_surface = compositor_create_surface,
    .create_region = compositor_create_region,
};

// ---- seat

void pointer_destroyed(wl_resource* resource) { erase_resource(data_of<Compositor>(resource)->pointers, resource); }
void keyboard_destroyed(wl_resource* resource) { erase_resource(data_of<Compositor>(resource)->keyboards, resource); }
void touch_destroyed(wl_resource* resource) { erase_resource(data_of<Compositor>(resource)->touches, resource); }

// A client may ask for several pointers; each is listed and gets the same events. The compositor
// is the user data, through which pointer_destroyed finds the list again.
void seat_get_pointer(wl_client* client, wl_resource* resource, std::uint32_t id) {
  static const struct wl_pointer_interface pointer_impl = {
      .set_cursor = [](wl_client*, wl_resource*, std::uint32_t, wl_resource*, std::int32_t, std::int32_t) {},
      .release = destroy_resource,
  };
  Compositor* comp = data_of<Compositor>(resource);
  wl_resource* pointer = wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(pointer, &pointer_impl, comp, pointer_destroyed);
  comp->pointers.push_back(pointer);
}

void seat_get_keyboard(wl_client* client, wl_resource* resource, std::uint32_t id) {
  static const struct wl_keyboard_interface keyboard_impl = {.release = destroy_resource};
  Compositor* comp = data_of<Compositor>(resource);
  wl_resource* keyboard = wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(keyboard, &keyboard_impl, comp, keyboard_destroyed);
  comp->keyboards.push_back(keyboard);
  // The keymap goes to the client as a file to map, here one in memory. The size counts the
  // terminating zero, which the text format's readers expect.
  const int fd = memfd_create("korvo-test-keymap", MFD_CLOEXEC);
  if (fd >= 0) {
    const std::size_t size = comp->keymap.size() + 1;
    // Sent only once the whole text is in the file. libwayland duplicates the descriptor as it
    // queues the event, so it can be closed right after.
    if (write(fd, comp->keymap.c_str(), size) == static_cast<ssize_t>(size))
      wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
    close(fd);
  }
  // No key repeat: a test's key press is one key.
  if (wl_resource_get_version(keyboard) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
    wl_keyboard_send_repeat_info(keyboard, 0, 0);
}

// Touches are kept in a list of their own and not tied to a focus: each touch down names its
// surface.
void seat_get_touch(wl_client* client, wl_resource* resource, std::uint32_t id) {
  static const struct wl_touch_interface touch_impl = {.release = destroy_resource};
  Compositor* comp = data_of<Compositor>(resource);
  wl_resource* touch = wl_resource_create(client, &wl_touch_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(touch, &touch_impl, comp, touch_destroyed);
  comp->touches.push_back(touch);
}

const struct wl_seat_interface seat_impl = {
    .get_pointer = seat_get_pointer,
    .get_keyboard = seat_get_keyboard,
    .get_touch = seat_get_touch,
    .release = destroy_resource,
};

// Announces pointer, keyboard and touch from the start; nothing here changes the set later. The
// name event is newer than the interface's first version, so older clients are not sent it.
void bind_seat(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  wl_resource* seat = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(seat, &seat_impl, data, nullptr);
  wl_seat_send_capabilities(seat, WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD | WL_SEAT_CAPABILITY_TOUCH);
  if (version >= WL_SEAT_NAME_SINCE_VERSION) wl_seat_send_name(seat, "seat0");
}

// Input and drag events name a surface, an object of one client, so they may go to that client's
// resources alone. With no match the list is empty and the senders' loops do nothing.
std::vector<wl_resource*> of_client(const std::vector<wl_resource*>& list, wl_client* client) {
  std::vector<wl_resource*> out;
  for (wl_resource* resource : list)
    if (wl_resource_get_client(resource) == client) out.push_back(resource);
  return out;
}

// Ends a group of pointer events that belong together. Clients bound below the version that has
// the event take each event by itself.
void pointer_frame(wl_resource* pointer) {
  if (wl_resource_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(pointer);
}

// Does nothing when the surface has the focus already, so repeated keys bring one enter. The enter
// says that no key is down, and the modifiers after it start from none held.
void focus_keyboard(Compositor& comp, Surface& surface) {
  if (comp.keyboard_focus == &surface) return;
  comp.keyboard_focus = &surface;
  wl_array keys;
  wl_array_init(&keys);
  const std::uint32_t serial = comp.next_input_serial();
  for (wl_resource* keyboard : of_client(comp.keyboards, wl_resource_get_client(surface.resource))) {
    wl_keyboard_send_enter(keyboard, serial, surface.resource, &keys);
    wl_keyboard_send_modifiers(keyboard, serial, 0, 0, 0, 0);
  }
  wl_array_release(&keys);
}

// The depressed modifiers' mask of Shift: the keymap's first modifier, as xkbcommon orders the
// eight core ones (Shift, Lock, Control, Mod1 to Mod5) in every keymap.
constexpr std::uint32_t shift_mask = 1;

// With `shift`, the key is pressed and released while Shift is held (the modifiers say so around
// it), as Shift+Tab.
std::uint32_t send_key(Compositor& comp, Surface& surface, std::uint32_t key, bool shift = false) {
  // The focus comes first, as a client takes keys for the surface it was last told the keyboard
  // entered.
  focus_keyboard(comp, surface);
  const auto keyboards = of_client(comp.keyboards, wl_resource_get_client(surface.resource));
  const auto modifiers = [&](std::uint32_t depressed) {
    const std::uint32_t serial = comp.next_input_serial();
    for (wl_resource* keyboard : keyboards) wl_keyboard_send_modifiers(keyboard, serial, depressed, 0, 0, 0);
  };
  if (shift) modifiers(shift_mask);
  // Press and release each take a fresh serial, and the one returned is the release's. Both are
  // input serials, so a client that uses either for an activation token gets it logged as
  // serial=input.
  std::uint32_t serial = 0;
  for (std::uint32_t state : {WL_KEYBOARD_KEY_STATE_PRESSED, WL_KEYBOARD_KEY_STATE_RELEASED}) {
    serial = comp.next_input_serial();
    for (wl_resource* keyboard : keyboards) wl_keyboard_send_key(keyboard, serial, now_ms(), key, state);
  }
  if (shift) modifiers(0);
  return serial;
}

// Gives the surface the pointer focus at (x, y) unless it has it; whether it did.
bool enter_pointer(Compositor& comp, Surface& surface, const std::vector<wl_resource*>& pointers, int x, int y) {
  // The answer tells callers whether the position is already known. An enter carries x and y, so a
  // motion is needed only when this returns false.
  if (comp.pointer_focus == &surface) return false;
  comp.pointer_focus = &surface;
  const std::uint32_t serial = comp.next_input_serial();
  for (wl_resource* pointer : pointers) {
    wl_pointer_send_enter(pointer, serial, surface.resource, wl_fixed_from_int(x), wl_fixed_from_int(y));
    pointer_frame(pointer);
  }
  return true;
}

// Each motion is a frame of its own. Coordinates are whole surface pixels, turned into Wayland's
// fixed-point numbers.
void send_motion(const std::vector<wl_resource*>& pointers, int x, int y) {
  for (wl_resource* pointer : pointers) {
    wl_pointer_send_motion(pointer, now_ms(), wl_fixed_from_int(x), wl_fixed_from_int(y));
    pointer_frame(pointer);
  }
}

// Pointer motions over the surface (entered first when it has no pointer focus), the last at
// (x, y) and the others a pixel to its right and back.
void send_motions(Compositor& comp, Surface& surface, int count, int x, int y) {
  // With a count of 4 at x = 10 the motions go to 11, 10, 11, 10, and with 3 to 10, 11, 10: each
  // differs from the one before, and the remainder is 0 for the last. A count of zero or less
  // sends the enter alone, if it is due.
  const auto pointers = of_client(comp.pointers, wl_resource_get_client(surface.resource));
  enter_pointer(comp, surface, pointers, x, y);
  for (int i = 0; i < count; ++i) send_motion(pointers, x + (count - 1 - i) % 2, y);
}

// Brings the pointer to the point by enter or by motion, then sends the press and the release with
// no motion between them. Each of the two has its own serial, shared by all of the client's
// pointers.
void send_click(Compositor& comp, Surface& surface, int x, int y) {
  const auto pointers = of_client(comp.pointers, wl_resource_get_client(surface.resource));
  if (!enter_pointer(comp, surface, pointers, x, y)) send_motion(pointers, x, y);
  for (std::uint32_t state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
    const std::uint32_t serial = comp.next_input_serial();
    for (wl_resource* pointer : pointers) {
      wl_pointer_send_button(pointer, serial, now_ms(), BTN_LEFT, state);
      pointer_frame(pointer);
    }
  }
}

// One finger down at (x, y) and up again there, each in a touch frame of its own: a tap, which
// moves no pointer.
void send_tap(Compositor& comp, Surface& surface, int x, int y) {
  // Both events use touch id 0, which ties the up to its down. Neither pointer_focus nor
  // keyboard_focus is changed.
  const auto touches = of_client(comp.touches, wl_resource_get_client(surface.resource));
  const std::uint32_t down = comp.next_input_serial();
  for (wl_resource* touch : touches) {
    wl_touch_send_down(touch, down, now_ms(), surface.resource, 0, wl_fixed_from_int(x), wl_fixed_from_int(y));
    wl_touch_send_frame(touch);
  }
  const std::uint32_t up = comp.next_input_serial();
  for (wl_resource* touch : touches) {
    wl_touch_send_up(touch, up, now_ms(), 0);
    wl_touch_send_frame(touch);
  }
}

// The left button pressed at one point, four motions to the other, released there: a drag of
// what the press took (a splitter, a selection).
void send_drag(Compositor& comp, Surface& surface, int from_x, int from_y, int to_x, int to_y) {
  // The way is cut into quarters, multiplying before dividing: from 0 to 10 the stops are 2, 5, 7
  // and 10. The fourth step is exact, so the release comes at the end point.
  const auto pointers = of_client(comp.pointers, wl_resource_get_client(surface.resource));
  if (!enter_pointer(comp, surface, pointers, from_x, from_y)) send_motion(pointers, from_x, from_y);
  const auto button = [&](std::uint32_t state) {
    const std::uint32_t serial = comp.next_input_serial();
    for (wl_resource* pointer : pointers) {
      wl_pointer_send_button(pointer, serial, now_ms(), BTN_LEFT, state);
      pointer_frame(pointer);
    }
  };
  button(WL_POINTER_BUTTON_STATE_PRESSED);
  for (int step = 1; step <= 4; ++step)
    send_motion(pointers, from_x + (to_x - from_x) * step / 4, from_y + (to_y - from_y) * step / 4);
  button(WL_POINTER_BUTTON_STATE_RELEASED);
}

// A wheel notch over the surface at (x, y), in one pointer frame: a positive sign scrolls down.
void send_notch(Compositor& comp, Surface& surface, int x, int y, int sign) {
  const auto pointers = of_client(comp.pointers, wl_resource_get_client(surface.resource));
  if (!enter_pointer(comp, surface, pointers, x, y)) send_motion(pointers, x, y);
  for (wl_resource* pointer : pointers) {
    // What is sent depends on each pointer's version. The value in 120ths takes the place of the
    // discrete steps in newer versions, so a pointer gets one of the two, or neither when it is
    // too old. The plain axis event goes to all.
    const int version = wl_resource_get_version(pointer);
    if (version >= WL_POINTER_AXIS_SOURCE_SINCE_VERSION) wl_pointer_send_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    if (version >= WL_POINTER_AXIS_VALUE120_SINCE_VERSION)
      wl_pointer_send_axis_value120(pointer, WL_POINTER_AXIS_VERTICAL_SCROLL, 120 * sign);
    else if (version >= WL_POINTER_AXIS_DISCRETE_SINCE_VERSION)
      wl_pointer_send_axis_discrete(pointer, WL_POINTER_AXIS_VERTICAL_SCROLL, sign);
    wl_pointer_send_axis(pointer, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10 * sign));
    pointer_frame(pointer);
  }
}

// The notches come 20 ms apart, as from a wheel turned by hand: a toolkit takes a burst of them
// in one turn of its loop as one scroll.
int wheel_tick(void* data) {
  // One run of the timer sends at most one notch and arms the timer again while any are left. If
  // the toplevel is gone between two ticks, the remaining notches are dropped, so they do not
  // reach a window opened later.
  auto& comp = *static_cast<Compositor*>(data);
  XdgSurface* main = comp.main_toplevel();
  if (main == nullptr || comp.wheel_left == 0) {
    comp.wheel_left = 0;
    return 0;
  }
  send_notch(comp, *main->surface, comp.wheel_x, comp.wheel_y, comp.wheel_sign);
  if (--comp.wheel_left > 0) wl_event_source_timer_update(comp.wheel_timer, 20);
  wl_display_flush_clients(comp.display);
  return 0;
}

// ---- data devices and scripted drags

void offer_accept(wl_client*, wl_resource* resource, std::uint32_t serial, const char* mime) {
  // Logs what the client answers to a drag, in the order it comes, for the drag-log command. A
  // null type means that the client refuses the offer and is written as "-".
  data_of<Offer>(resource)->comp->drag_log.push_back("accept:" + std::to_string(serial) + ":" +
                                                     (mime != nullptr ? mime : "-"));
}

// Sends the same payload whichever type is asked for; the type only goes into the log.
void offer_receive(wl_client*, wl_resource* resource, const char* mime, std::int32_t fd) {
  Compositor& comp = *data_of<Offer>(resource)->comp;
  comp.drag_log.push_back(std::string("receive:") + mime);
  // With a blocking descriptor the loop below can pass on a payload larger than the pipe holds.
  // The event loop waits here until the client has read enough.
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string_view rest = comp.drag_payload;
  while (!rest.empty()) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    // Ends the loop when the reader has closed its end: main ignores SIGPIPE, so the write then
    // returns an error and does not end the process.
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // The close is what tells the client that the payload is complete.
  close(fd);
}

void offer_finish(wl_client*, wl_resource* resource) { data_of<Offer>(resource)->comp->drag_log.push_back("finish"); }

void offer_set_actions(wl_client*, wl_resource* resource, std::uint32_t actions, std::uint32_t preferred) {
  data_of<Offer>(resource)->comp->drag_log.push_back("set_actions:" + std::to_string(actions) + ":" +
                                                     std::to_string(preferred));
}

const struct wl_data_offer_interface offer_impl = {
    .accept = offer_accept,
    .receive = offer_receive,
    .destroy = destroy_resource,
    .finish = offer_finish,
    .set_actions = offer_set_actions,
};

// Runs when the client destroys the offer or disconnects, and is where the object made by
// drag-enter is deleted.
void offer_destroyed(wl_resource* resource) {
  Offer* offer = data_of<Offer>(resource);
  std::erase(offer->comp->drag_offers, offer);
  delete offer;
}

void data_device_destroyed(wl_resource* resource) {
  erase_resource(data_of<Compositor>(resource)->data_devices, resource);
}

// Sources made by the client are accepted but not used: the drags that tests see start from the
// control channel.
void manager_create_source(wl_client* client, wl_resource* resource, std::uint32_t id) {
  static const struct wl_data_source_interface source_impl = {
      .offer = [](wl_client*, wl_resource*, const char*) {},
      .destroy = destroy_resource,
      .set_actions = [](wl_client*, wl_resource*, std::uint32_t) {},
  };
  wl_resource* source = wl_resource_create(client, &wl_data_source_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(source, &source_impl, nullptr, nullptr);
}

// Listed so that drag-enter can reach it. The seat argument is not looked at, as there is one
// seat.
void manager_get_device(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource*) {
  static const struct wl_data_device_interface device_impl = {
      .start_drag = [](wl_client*, wl_resource*, wl_resource*, wl_resource*, wl_resource*, std::uint32_t) {},
      .set_selection = [](wl_client*, wl_resource*, wl_resource*, std::uint32_t) {},
      .release = destroy_resource,
  };
  Compositor* comp = data_of<Compositor>(resource);
  wl_resource* device = wl_resource_create(client, &wl_data_device_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(device, &device_impl, comp, data_device_destroyed);
  comp->data_devices.push_back(device);
}

const struct wl_data_device_manager_interface manager_impl = {
    .create_data_source = manager_create_source,
    .get_data_device = manager_get_device,
};

// ---- activation

void token_surface_gone(wl_listener* listener, void*) {
  // The listener is not the first member of Token, so the address of the token is found by
  // subtracting the member's offset. A commit after this logs the surface as "none".
  Token* token = reinterpret_cast<Token*>(reinterpret_cast<char*>(listener) - offsetof(Token, surface_destroy));
  token->surface = nullptr;
  wl_list_remove(&listener->link);
  wl_list_init(&listener->link);
}

void token_set_serial(wl_client*, wl_resource* resource, std::uint32_t serial, wl_resource*) {
  data_of<Token>(resource)->serial = serial;
}

void token_set_surface(wl_client*, wl_resource* resource, wl_resource* surface) {
  Token* token = data_of<Token>(resource);
  // Unlinked first, as the client may name a surface twice and one listener can follow just one of
  // them. The link was initialised at creation, which makes this valid the first time too.
  wl_list_remove(&token->surface_destroy.link);
  wl_list_init(&token->surface_destroy.link);
  token->surface = surface;
  wl_resource_add_destroy_listener(surface, &token->surface_destroy);
}

// Answers with the texts of the last token-reply command or, without one, with a new numbered
// token. A script serves a single commit; the next goes back to numbered tokens.
void token_commit(wl_client*, wl_resource* resource) {
  Token* token = data_of<Token>(resource);
  Compositor& comp = *token->comp;
  std::vector<std::string> replies;
  if (comp.token_script) {
    replies = std::exchange(comp.token_replies, {});
    comp.token_script = false;
  } else {
    replies.push_back("korvo-token-" + std::to_string(++comp.minted));
  }
  // A token without a serial, or with one that no input event carried, is logged as "unknown" but
  // still answered.
  const bool valid = token->serial && comp.input_serials.contains(*token->serial);
  // One "done" event and one log entry for each text, so a script can send several or none. The
  // first numbered token, asked for with a key's serial from the main window, is logged as
  // "korvo-token-1:serial=input:surface=main".
  for (const std::string& text : replies) {
    comp.tokens.push_back((text.empty() ? std::string("<empty>") : text) + ":serial=" + (valid ? "input" : "unknown") +
                          ":surface=" + comp.surface_name(token->surface));
    xdg_activation_token_v1_send_done(resource, text.c_str());
  }
}

const struct xdg_activation_token_v1_interface token_impl = {
    .set_serial = token_set_serial,
    .set_app_id = [](wl_client*, wl_resource*, const char*) {},
    .set_surface = token_set_surface,
    .commit = token_commit,
    .destroy = destroy_resource,
};

// The listener must leave the surface's list before the memory goes, or the surface's own
// destruction would call into a deleted token.
void token_destroyed(wl_resource* resource) {
  Token* token = data_of<Token>(resource);
  wl_list_remove(&token->surface_destroy.link);
  delete token;
}

// The link is initialised here because the client need not name a surface, while token_destroyed
// unlinks it in any case.
void activation_get_token(wl_client* client, wl_resource* resource, std::uint32_t id) {
  auto* token = new Token;
  token->comp = data_of<Compositor>(resource);
  token->surface_destroy.notify = token_surface_gone;
  wl_list_init(&token->surface_destroy.link);
  wl_resource* object = wl_resource_create(client, &xdg_activation_token_v1_interface, 1, id);
  wl_resource_set_implementation(object, &token_impl, token, token_destroyed);
}

// Records the request as token@surface, such as "korvo-token-1@main", and raises nothing. The
// token is logged as it comes, without a check that it was handed out here.
void activation_activate(wl_client*, wl_resource* resource, const char* token, wl_resource* surface) {
  Compositor& comp = *data_of<Compositor>(resource);
  comp.activations.push_back(std::string(token) + "@" + comp.surface_name(surface));
}

const struct xdg_activation_v1_interface activation_impl = {
    .destroy = destroy_resource,
    .get_activation_token = activation_get_token,
    .activate = activation_activate,
};

// ---- globals

template <const wl_interface* Interface, const auto* Implementation>
void bind_plain(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  // The bind function for globals that have no greeting events to send. The compositor given to
  // wl_global_create becomes the resource's user data, where the handlers find it with data_of;
  // there is no destructor, as the resource owns nothing.
  wl_resource* resource = wl_resource_create(client, Interface, static_cast<int>(version), id);
  wl_resource_set_implementation(resource, Implementation, data, nullptr);
}

void bind_output(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  static const struct wl_output_interface output_impl = {.release = destroy_resource};
  const Options& options = static_cast<Compositor*>(data)->options;
  wl_resource* output = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(output, &output_impl, data, nullptr);
  // 96 dots per inch.
  const auto mm = [](int px) { return px * 254 / 960; };
  // The size in millimetres follows from the pixels at 25.4 mm to 96 of them, rounded down: 1280
  // by 800 gives 338 by 211.
  wl_output_send_geometry(output, 0, 0, mm(options.output_width), mm(options.output_height),
                          WL_OUTPUT_SUBPIXEL_UNKNOWN, "korvo", "test-output", WL_OUTPUT_TRANSFORM_NORMAL);
  // The refresh rate is in thousandths of a hertz, so this is 60 Hz. It is what clients are told;
  // frame callbacks do not wait for it.
  wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, options.output_width,
                      options.output_height, 60000);
  if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(output, options.output_scale);
  // Has to be the last, as it tells the client that the properties sent before it form one
  // complete set.
  if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(output);
}

// ---- control channel: one command a line, one reply a line ("ok …" or "error …")

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  // Splits at any run of white space, so an argument cannot hold a space. A blank line gives no
  // words, which run_command answers with an error.
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Takes the whole text or nothing: "12" and "-5" are numbers, while "12x", "+5", an empty text and
// a value too large for int are not.
std::optional<int> number(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Two digits a byte, so "6869" gives "hi", and "-" stands for no bytes because an empty word could
// not be sent. Digits of either case are read.
std::optional<std::string> from_hex(std::string_view hex) {
  if (hex == "-") return std::string();
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // The conversion stops at the first character that is no hex digit, so "4g" would pass as 4
    // without the check of where it ended.
    if (ec != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    out += static_cast<char>(value);
  }
  return out;
}

// Keeps empty pieces between two separators, but a separator at the end adds none: "a,,b," gives
// "a", "" and "b". An empty text gives no pieces.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, separator)) out.push_back(piece);
  return out;
}

// Runs one line to its end and returns the reply without the line break. Commands that send input
// return once the events are queued, not when the client has handled them; those of a wheel
// command come later still, from the timer.
std::string run_command(Compositor& comp, const std::string& line) {
  const auto args = words(line);
  if (args.empty()) return "error empty command";
  const std::string& name = args[0];
  XdgSurface* main = comp.main_toplevel();
  const auto need_main = [&]() -> Surface* { return main != nullptr ? main->surface : nullptr; };
  // Reads two numbers starting at the given word, where word 0 is the command's name. For "motion
  // 3 10 20" the point at 2 is (10, 20). Too few words or a word that is no number give nothing.
  const auto point = [&](std::size_t at) -> std::optional<std::pair<int, int>> {
    if (args.size() < at + 2) return std::nullopt;
    auto x = number(args[at]);
    auto y = number(args[at + 1]);
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
  };

  if (name == "ping") return "ok";
  if (name == "toplevel") {
    if (main == nullptr) return "error no toplevel";
    const Surface& s = *main->surface;
    // The title comes last because it may hold spaces, which also separate the fields. A window
    // that has no buffer yet is reported too, with mapped=0 and a size of 0 by 0.
    return "ok mapped=" + std::to_string(main->mapped) + " width=" + std::to_string(s.width) +
           " height=" + std::to_string(s.height) + " scale=" + std::to_string(s.scale) +
           " commits=" + std::to_string(s.commits) + " version=" + std::to_string(wl_resource_get_version(s.resource)) +
           " minimize_requests=" + std::to_string(main->minimize_requests) +
           " unconfigured_buffers=" + std::to_string(main->unconfigured_buffers) + " app_id=" + main->app_id +
           " title=" + main->title;
  }
  if (name == "pixel") {
    Surface* s = need_main();
    const auto p = point(1);
    if (s == nullptr || !p) return "error usage: pixel X Y (with a toplevel)";
    // Coordinates count buffer pixels, not scaled ones. A surface without content has a width of
    // 0, so every point is outside and the pixel array is not touched.
    if (p->first < 0 || p->second < 0 || p->first >= s->width || p->second >= s->height) return "error outside";
    char text[16];
    // Row by row, so (3, 2) in a width of 1280 is entry 2 * 1280 + 3 = 2563. The mask drops the
    // top byte, which leaves six digits of red, green and blue.
    std::snprintf(text, sizeof text, "%06X",
                  s->pixels[static_cast<std::size_t>(p->second) * static_cast<std::size_t>(s->width) +
                            static_cast<std::size_t>(p->first)] &
                      0xFFFFFFu);
    return std::string("ok ") + text;
  }
  if (name == "snapshot") {
    Surface* s = need_main();
    if (s == nullptr || args.size() != 2) return "error usage: snapshot PATH (with a toplevel)";
    std::ofstream out(args[1], std::ios::binary);
    // A binary PPM: a short text header and then three bytes a pixel. 0x00112233 is written as 11
    // 22 33, and the top byte is left out.
    out << "P6\n" << s->width << " " << s->height << "\n255\n";
    for (std::uint32_t pixel : s->pixels) {
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
      out.write(rgb, 3);
    }
    // The stream keeps its error state, so this one check covers a file that could not be opened
    // as well as a failed write.
    return out ? "ok" : "error cannot write";
  }
  if (name == "damage") {
    Surface* s = need_main();
    return s == nullptr ? "error no toplevel" : "ok " + s->last_damage;
  }
  if (name == "release") {
    if (args.size() != 2) return "error usage: release prompt|hold|latest|now";
    // "now" gives back what is held without changing the mode; the other words set the mode
    // without giving anything back.
    if (args[1] == "now") {
      const std::size_t count = comp.held.size();
      for (auto& ref : comp.held) release_buffer(ref->buffer);
      comp.held.clear();
      return "ok released=" + std::to_string(count);
    }
    if (args[1] == "prompt") comp.release_mode = ReleaseMode::Prompt;
    else if (args[1] == "hold") comp.release_mode = ReleaseMode::Hold;
    else if (args[1] == "latest") comp.release_mode = ReleaseMode::Latest;
    else return "error unknown release mode";
    return "ok";
  }
  if (name == "held") return "ok " + std::to_string(comp.held.size());
  if (name == "key") {
    Surface* s = need_main();
    const bool shift = args.size() == 3 && args[2] == "shift";
    // A third word is accepted only if it is "shift": "key 15 shift" sends Shift+Tab, and any
    // other third word leads to the usage error.
    const auto code = args.size() == 2 || shift ? number(args[1]) : std::nullopt;
    if (s == nullptr || !code) return "error usage: key EVDEV_CODE [shift] (with a toplevel)";
    return "ok serial=" + std::to_string(send_key(comp, *s, static_cast<std::uint32_t>(*code), shift));
  }
  if (name == "drag") {
    Surface* s = need_main();
    const auto from = point(1);
    const auto to = point(3);
    if (s == nullptr || !from || !to || args.size() != 5) return "error usage: drag X1 Y1 X2 Y2 (with a toplevel)";
    send_drag(comp, *s, from->first, from->second, to->first, to->second);
    return "ok";
  }
  if (name == "click") {
    Surface* s = need_main();
    const auto p = point(1);
    if (s == nullptr || !p) return "error usage: click X Y (with a toplevel)";
    send_click(comp, *s, p->first, p->second);
    return "ok";
  }
  if (name == "tap") {
    Surface* s = need_main();
    const auto p = point(1);
    if (s == nullptr || !p) return "error usage: tap X Y (with a toplevel)";
    send_tap(comp, *s, p->first, p->second);
    return "ok";
  }
  if (name == "motion") {
    Surface* s = need_main();
    // The exact number of words is asked for here, so that a forgotten count is not filled by a
    // coordinate.
    const auto count = args.size() == 4 ? number(args[1]) : std::nullopt;
    const auto p = point(2);
    if (s == nullptr || !count || !p) return "error usage: motion COUNT X Y (with a toplevel)";
    send_motions(comp, *s, static_cast<int>(*count), p->first, p->second);
    return "ok";
  }
  if (name == "wheel") {
    Surface* s = need_main();
    const auto p = point(1);
    const auto steps = args.size() == 4 ? number(args[3]) : std::nullopt;
    if (s == nullptr || !p || !steps) return "error usage: wheel X Y STEPS (with a toplevel)";
    comp.wheel_x = p->first;
    comp.wheel_y = p->second;
    // "wheel 10 20 -3" gives a sign of -1 and three notches, which scroll up. With 0 steps the
    // timer runs once, finds nothing left and sends nothing.
    const int notches = steps.value_or(0);
    comp.wheel_sign = notches < 0 ? -1 : 1;
    comp.wheel_left = notches * comp.wheel_sign;
    // Made at the first use and kept for later ones; main removes it at the end.
    if (comp.wheel_timer == nullptr) comp.wheel_timer = wl_event_loop_add_timer(comp.loop, wheel_tick, &comp);
    // Starts after 1 ms, since a delay of 0 would disarm the timer. The first notch therefore
    // comes after this command has returned.
    wl_event_source_timer_update(comp.wheel_timer, 1);
    return "ok";
  }
  if (name == "configure") {
    const auto size = point(1);
    // The toplevel's resource is asked for as well, because the event goes to it and not to the
    // surface.
    if (main == nullptr || main->toplevel == nullptr || !size || args.size() != 3)
      return "error usage: configure WIDTH HEIGHT (with a toplevel)";
    wl_array states;
    wl_array_init(&states);
    xdg_toplevel_send_configure(main->toplevel, size->first, size->second, &states);
    wl_array_release(&states);
    // Completes the configure begun above. The client's new size shows in the toplevel command
    // once it has committed a buffer of that size.
    xdg_surface_send_configure(main->resource, wl_display_next_serial(comp.display));
    return "ok";
  }
  if (name == "drag-enter") {
    Surface* s = need_main();
    const auto payload = args.size() == 5 ? from_hex(args[2]) : std::nullopt;
    const auto p = point(3);
    if (s == nullptr || !payload || !p) return "error usage: drag-enter MIME,MIME HEX_PAYLOAD X Y (with a toplevel)";
    comp.drag_mimes = split(args[1], ',');
    comp.drag_payload = *payload;
    // Each drag starts a fresh log, so drag-log tells of the last drag; reading the log does not
    // empty it.
    comp.drag_log.clear();
    // Taken straight from the display, so it does not count as input for an activation token. The
    // reply carries it, and a test can compare it with the serial in an "accept" entry.
    const std::uint32_t serial = wl_display_next_serial(comp.display);
    for (wl_resource* device : of_client(comp.data_devices, wl_resource_get_client(s->resource))) {
      // Every data device of the client gets an offer of its own, with its own log entries, all
      // with the same payload.
      auto* offer = new Offer{&comp, nullptr};
      // Id 0 lets the server choose the id, as the object is made here and not by a request. The
      // offer has to be announced with data_offer before any other event names it.
      offer->resource = wl_resource_create(wl_resource_get_client(device), &wl_data_offer_interface,
                                           wl_resource_get_version(device), 0);
      wl_resource_set_implementation(offer->resource, &offer_impl, offer, offer_destroyed);
      comp.drag_offers.push_back(offer);
      wl_data_device_send_data_offer(device, offer->resource);
      for (const std::string& mime : comp.drag_mimes) wl_data_offer_send_offer(offer->resource, mime.c_str());
      if (wl_resource_get_version(offer->resource) >= WL_DATA_OFFER_SOURCE_ACTIONS_SINCE_VERSION)
        wl_data_offer_send_source_actions(offer->resource, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
      // Sent after the types and the actions, so that the client knows what is offered when the
      // drag comes over its surface.
      wl_data_device_send_enter(device, serial, s->resource, wl_fixed_from_int(p->first),
                                wl_fixed_from_int(p->second), offer->resource);
    }
    return "ok serial=" + std::to_string(serial);
  }
  // These act on the client's data devices whether or not a drag-enter came first, so the order is
  // up to the test. A point is needed for the motion alone.
  if (name == "drag-motion" || name == "drag-leave" || name == "drag-drop") {
    Surface* s = need_main();
    if (s == nullptr) return "error no toplevel";
    const auto p = point(1);
    if (name == "drag-motion" && !p) return "error usage: drag-motion X Y";
    for (wl_resource* device : of_client(comp.data_devices, wl_resource_get_client(s->resource))) {
      if (name == "drag-motion")
        wl_data_device_send_motion(device, now_ms(), wl_fixed_from_int(p->first), wl_fixed_from_int(p->second));
      else if (name == "drag-leave")
        wl_data_device_send_leave(device);
      else
        wl_data_device_send_drop(device);
    }
    return "ok";
  }
  if (name == "drag-log") {
    std::string out = "ok";
    for (const std::string& entry : comp.drag_log) out += " " + entry;
    return out;
  }
  if (name == "token-reply") {
    comp.token_script = true;
    comp.token_replies.clear();
    // A lone dot stands for an empty token, as an empty word cannot be sent. "token-reply . abc"
    // makes the next commit answer twice, first with an empty text and then with "abc".
    for (std::size_t i = 1; i < args.size(); ++i) comp.token_replies.push_back(args[i] == "." ? "" : args[i]);
    return "ok";
  }
  if (name == "tokens" || name == "activations") {
    std::string out = "ok";
    // Both logs grow for as long as the process runs and are not emptied by reading, so a test
    // compares the end of the list or starts a new compositor.
    for (const std::string& entry : name == "tokens" ? comp.tokens : comp.activations) out += " " + entry;
    return out;
  }
  return "error unknown command " + name;
}

// One connection to the control socket, with the bytes of a command whose line break has not
// arrived yet. It owns the descriptor and the event source.
struct ControlClient {
  Compositor* comp;
  int fd;
  wl_event_source* source = nullptr;
  std::string input;
  ~ControlClient() {
    // The source goes first, so that the loop does not watch a descriptor that is closed or has
    // been given to something else.
    if (source != nullptr) wl_event_source_remove(source);
    close(fd);
  }
};

// The connections are held by pointer because the event source keeps the client's address. The
// list outlives main's locals, so main empties it while the event loop still exists.
std::list<std::unique_ptr<ControlClient>> control_clients;

int control_readable(int fd, std::uint32_t mask, void* data) {
  auto* client = static_cast<ControlClient*>(data);
  char chunk[4096];
  // A wakeup for a hang-up or an error without data counts as the end of the connection, just as a
  // read of 0 bytes does.
  const ssize_t n = (mask & WL_EVENT_READABLE) != 0 ? read(fd, chunk, sizeof chunk) : 0;
  if (n <= 0) {
    // Deletes the client and with it the source being served. Nothing of it may be used after this
    // line, and a command without its line break is dropped.
    control_clients.remove_if([&](const auto& c) { return c.get() == client; });
    return 0;
  }
  client->input.append(chunk, static_cast<std::size_t>(n));
  // A read may bring part of a line or several lines. "pi" followed by "ng\npi" runs one ping and
  // keeps "pi" for the next read.
  for (std::size_t end; (end = client->input.find('\n')) != std::string::npos;) {
    const std::string line = client->input.substr(0, end);
    client->input.erase(0, end + 1);
    const std::string reply = run_command(*client->comp, line) + "\n";
    // Events the command queued go out before the test reads its reply.
    wl_display_flush_clients(client->comp->display);
    std::string_view rest = reply;
    while (!rest.empty()) {
      // A write may take only part of a long reply, so the loop sends the rest. An error gives up
      // on this reply, and the connection is removed when a later read finds it closed.
      const ssize_t written = write(fd, rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  return 0;
}

int control_accept(int fd, std::uint32_t, void* data) {
  // The descriptor is in blocking mode, so a long reply waits for the test to read it and is not
  // cut short.
  const int client_fd = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (client_fd < 0) return 0;
  // Stored before the source is made, as the source is given the client's address. That address
  // stays the same when other connections come and go.
  auto& client = control_clients.emplace_back(new ControlClient{static_cast<Compositor*>(data), client_fd});
  client->source =
      wl_event_loop_add_fd(client->comp->loop, client_fd, WL_EVENT_READABLE, control_readable, client.get());
  return 0;
}

int listen_control(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has to fit with its terminating zero, which the copy below includes, so one that
  // fills the whole field is refused.
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A socket file left by an earlier run would make the bind fail.
  unlink(path.c_str());
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) return -1;
  return fd;
}

// The keymap as text, which is the form the keyboard event carries, or nothing when xkbcommon
// cannot build it. seat_get_keyboard sends the same text to each keyboard.
std::optional<std::string> us_keymap() {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context == nullptr) return std::nullopt;
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  std::optional<std::string> text;
  if (keymap != nullptr) {
    char* raw = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    // Copies the text, as the raw string comes from malloc and is freed on the next line; free
    // accepts the null of a failure too.
    if (raw != nullptr) text = raw;
    std::free(raw);
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  return text;
}

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but stands last matches none of the branches and ends in the
    // usage error, so argv is not read past its end.
    const bool has_value = i + 1 < argc;
    if (arg == "--no-data-device") options.data_device = false;
    else if (arg == "--no-activation") options.activation = false;
    else if (arg == "--socket" && has_value) options.socket = argv[++i];
    else if (arg == "--control" && has_value) options.control = argv[++i];
    else if (arg == "--with-parent" && has_value) options.with_parent = std::atoi(argv[++i]);
    else if (arg == "--compositor-version" && has_value) options.compositor_version = std::atoi(argv[++i]);
    else if (arg == "--output" && has_value) {
      // The scale may be left out: "1280x800" fills two numbers and keeps the default of 1. Fewer
      // than two is an error.
      if (std::sscanf(argv[++i], "%dx%d@%d", &options.output_width, &options.output_height, &options.output_scale) < 2)
        return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // The upper bound is the version that the linked library knows, as a global cannot be offered
  // above it. Text that is no number becomes 0 and fails the lower bound.
  if (options.control.empty() || options.compositor_version < 1 ||
      options.compositor_version > wl_compositor_interface.version)
    return std::nullopt;
  return options;
}

// Called by the event loop and not as a signal handler, so it may use the display. It makes
// wl_display_run return, and main then cleans up.
int on_terminate(int, void* data) {
  wl_display_terminate(static_cast<wl_display*>(data));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: korvo-test-compositor --control PATH [--socket NAME] [--compositor-version N] "
                 "[--output WxH@SCALE] [--no-data-device] [--no-activation] [--with-parent PID]\n");
    return 2;
  }
  // A client or a test that closes its end early then shows up as a failed write, which the loops
  // here handle, and does not end the process.
  signal(SIGPIPE, SIG_IGN);
  if (options->with_parent) {
    // A test that dies takes its compositor with it (SIGTERM ends the loop below).
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    // The event source for SIGTERM comes much later. Blocked here, a signal that arrives before
    // that stays pending until the loop can take it, where the default action would end the
    // process without the cleanup.
    sigprocmask(SIG_BLOCK, &terminate, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl was called, and then no signal would come. The check
    // has to stand after prctl to cover that gap.
    if (getppid() != options->with_parent) return 1;
  }
  Compositor comp;
  comp.options = *options;
  auto keymap = us_keymap();
  if (!keymap) {
    std::fprintf(stderr, "korvo-test-compositor: no xkb keymap\n");
    return 1;
  }
  comp.keymap = std::move(*keymap);
  comp.display = wl_display_create();
  comp.loop = wl_display_get_event_loop(comp.display);
  // The name is placed in XDG_RUNTIME_DIR, which has to be set for this to succeed.
  if (wl_display_add_socket(comp.display, options->socket.c_str()) != 0) {
    std::fprintf(stderr, "korvo-test-compositor: cannot add socket %s\n", options->socket.c_str());
    return 1;
  }
  // Offers wl_shm, through which clients make the buffers that copy_buffer can read.
  wl_display_init_shm(comp.display);
  // The version is set by an option, so that a test can see how the client behaves with an older
  // wl_surface; surfaces take over the version the client bound.
  wl_global_create(comp.display, &wl_compositor_interface, options->compositor_version, &comp,
                   bind_plain<&wl_compositor_interface, &compositor_impl>);
  wl_global_create(comp.display, &xdg_wm_base_interface, 1, &comp, bind_plain<&xdg_wm_base_interface, &wm_impl>);
  wl_global_create(comp.display, &wl_output_interface, 3, &comp, bind_output);
  wl_global_create(comp.display, &wl_seat_interface, wl_seat_interface.version, &comp, bind_seat);
  // Left out on request, and the client then finds no such global, as on a desktop without the
  // feature.
  if (options->data_device)
    wl_global_create(comp.display, &wl_data_device_manager_interface, 3, &comp,
                     bind_plain<&wl_data_device_manager_interface, &manager_impl>);
  if (options->activation)
    wl_global_create(comp.display, &xdg_activation_v1_interface, 1, &comp,
                     bind_plain<&xdg_activation_v1_interface, &activation_impl>);

  // Opened after the Wayland socket and the globals, so a test that can connect here knows that
  // the display's socket exists.
  const int control = listen_control(options->control);
  if (control < 0) {
    std::fprintf(stderr, "korvo-test-compositor: cannot listen on %s\n", options->control.c_str());
    return 1;
  }
  wl_event_source* accept_source = wl_event_loop_add_fd(comp.loop, control, WL_EVENT_READABLE, control_accept, &comp);
  // Both signals are taken through the loop, so that SIGTERM and Ctrl+C end in the same cleanup
  // below.
  wl_event_source* term = wl_event_loop_add_signal(comp.loop, SIGTERM, on_terminate, comp.display);
  wl_event_source* intr = wl_event_loop_add_signal(comp.loop, SIGINT, on_terminate, comp.display);

  wl_display_run(comp.display);

  wl_event_source_remove(term);
  wl_event_source_remove(intr);
  wl_event_source_remove(accept_source);
  if (comp.wheel_timer != nullptr) wl_event_source_remove(comp.wheel_timer);
  // Must come before the display is destroyed: each client removes its event source from the loop,
  // and the loop goes with the display.
  control_clients.clear();
  close(control);
  unlink(options->control.c_str());
  comp.held.clear();
  // Runs the destructor callbacks of the resources that are left. They reach into comp and its
  // lists, so comp has to be alive here, and the display is destroyed after its clients.
  wl_display_destroy_clients(comp.display);
  wl_display_destroy(comp.display);
  return 0;
}
