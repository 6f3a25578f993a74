/*
 * Gives the tests a direct xcb connection to an X server, to find windows, read the screen and act
 * as a window manager or the keyboard would. Queries send a request and block for its reply, and
 * report a failed one as an empty result. Requests without a reply are buffered by xcb, so the
 * methods that send them either flush or ask for the server's verdict. Everything runs on one
 * connection and starts from its first screen's root window, so `connected()` has to hold before
 * anything else is called.
 */
#include "x11.hpp"

#include <xcb/xcb.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "korvo/testing/case_time.hpp"

namespace korvo::launcher::testing {

namespace {
// xcb hands out replies, errors and events as malloc'ed blocks that the caller must free. A null
// reply may be passed in: unique_ptr does not call its deleter for null.
template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply) {
  return {reply, &std::free};
}
}  // namespace

// xcb_connect returns a connection object even when it fails, with the error recorded inside. The
// setup data exists only on a working connection, hence the check; otherwise `root_` stays 0.
X11::X11(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
  if (connected()) root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11::~X11() { xcb_disconnect(connection_); }

bool X11::connected() const { return xcb_connection_has_error(connection_) == 0; }

// The 0 for only-if-exists makes the server create a missing name, so 0 comes back only when the
// request failed.
std::uint32_t X11::atom(const char* name) {
  auto reply = owned(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : 0;
}

// The length is counted in 32-bit units, so 1024 reads at most 4096 bytes and a longer value is
// cut off. A property the window lacks gives an empty string. The explicit length keeps zero bytes
// inside the value, which WM_CLASS uses to end each of its two strings.
std::string X11::property(std::uint32_t window, const char* name) {
  auto reply = owned(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
      nullptr));
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     std::size_t(xcb_get_property_value_length(reply.get())));
}

// The children come from the bottom of the stack to the top, so among several matches the lowest
// window wins.
std::optional<std::uint32_t> X11::find_window(const std::string& title, std::optional<int> pid) {
  auto tree = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    auto attributes = owned(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
    // The attributes are missing when a window was destroyed after the tree was read; such a
    // window is skipped and the search goes on.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || property(children[i], "WM_NAME") != title)
      continue;
    if (pid) {
      const std::string owner = property(children[i], "_NET_WM_PID");
      std::uint32_t value = 0;
      // The process id is a single 32-bit value. A missing or odd-sized property is no match, and
      // the check must precede the copy of four bytes.
      if (owner.size() != sizeof value) continue;
      std::memcpy(&value, owner.data(), sizeof value);
      if (value != static_cast<std::uint32_t>(*pid)) continue;
    }
    return children[i];
  }
  return std::nullopt;
}

std::string X11::wm_class(std::uint32_t window) { return property(window, "WM_CLASS"); }

void X11::request_close(std::uint32_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}

std::optional<std::uint32_t> X11::root_pixel(int x, int y) {
  auto image = owned(xcb_get_image_reply(
      connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
      nullptr));
  // A refused request, such as for a point outside the screen, has no image. Three bytes are the
  // least the conversion reads: 33 22 11 gives 0x112233.
  if (!image || xcb_get_image_data_length(image.get()) < 3) return std::nullopt;
  const std::uint8_t* p = xcb_get_image_data(image.get());
  // A 24-bit depth screen stores each pixel as blue, green, red, pad.
  return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

std::vector<std::uint32_t> X11::screenshot(int& width, int& height) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  // The size is written before the image is asked for, so the caller has it even when the result
  // is empty.
  width = screen->width_in_pixels;
  height = screen->height_in_pixels;
  auto image = owned(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, std::uint16_t(width), std::uint16_t(height), ~0u),
      nullptr));
  std::vector<std::uint32_t> pixels;
  // Also turns away screens that store a pixel in fewer than four bytes, which the block copy
  // below could not handle.
  if (!image || xcb_get_image_data_length(image.get()) < width * height * 4) return pixels;
  // Blue, green, red, pad, as a little-endian word; the pad cleared. The cases poll the screen,
  // so the copy is one block: a push of each pixel took most of a poll in an unoptimised build.
  pixels.resize(std::size_t(width) * std::size_t(height));
  std::memcpy(pixels.data(), xcb_get_image_data(image.get()), pixels.size() * 4);
  static_assert(std::endian::native == std::endian::little);
  std::uint32_t* pixel = pixels.data();
  // The pad byte is undefined, so 0xFF112233 and 0x00112233 must both become 0x112233 to compare
  // equal.
  for (std::size_t i = 0, n = pixels.size(); i < n; ++i) pixel[i] &= 0xFFFFFFu;
  return pixels;
}

std::optional<std::pair<int, int>> X11::pointer() {
  auto reply = owned(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
  if (!reply) return std::nullopt;
  return std::pair<int, int>(reply->root_x, reply->root_y);
}

std::optional<X11::Geometry> X11::geometry(std::uint32_t window) {
  auto reply = owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  if (!reply) return std::nullopt;
  // The place is relative to the parent, which for a top-level window is the root, so it is a
  // screen position.
  return Geometry{reply->x, reply->y, reply->width, reply->height};
}

std::uint32_t X11::show_cover(int x, int y, int width, int height, std::uint32_t rgb) {
  const xcb_window_t window = xcb_generate_id(connection_);
  // The values must follow the order of the mask's bits, background pixel before
  // override-redirect. Override-redirect keeps a window manager from placing or framing the
  // window.
  const std::uint32_t values[] = {rgb, 1};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, std::int16_t(x), std::int16_t(y),
                    std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(connection_, window);
  xcb_flush(connection_);
  return window;
}

void X11::destroy(std::uint32_t window) {
  xcb_destroy_window(connection_, window);
  xcb_flush(connection_);
}

void X11::set_mapped(std::uint32_t window, bool mapped) {
  if (mapped)
    xcb_map_window(connection_, window);
  else
    xcb_unmap_window(connection_, window);
  xcb_flush(connection_);
}

bool X11::set_auto_repeat(bool on) {
  const std::uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
  // The checked form waits for the server and yields null on success, so true means the setting is
  // already in force.
  auto error = owned(xcb_request_check(
      connection_, xcb_change_keyboard_control_checked(connection_, XCB_KB_AUTO_REPEAT_MODE, &mode)));
  return !error;
}

// The time a property change on a window of our own is stamped with: the server's clock now.
std::optional<std::uint32_t> X11::server_time() {
  const xcb_window_t window = xcb_generate_id(connection_);
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection_, 0, window, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_EVENT_MASK, &mask);
  // Appending zero bytes changes nothing but still raises a property event carrying the server's
  // time. The event mask was set when the window was created, so the event cannot be missed.
  xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(connection_);
  std::optional<std::uint32_t> time;
  const auto end = korvo::testing::wait_end(std::chrono::seconds(10));
  // Polls instead of waiting for an event, so that the bound holds even if none arrives. Events of
  // other kinds taken from the queue here are dropped.
  while (!time && std::chrono::steady_clock::now() < end) {
    auto event = owned(xcb_poll_for_event(connection_));
    if (!event) {
      if (xcb_connection_has_error(connection_)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    // The top bit marks events sent by a client, so it is masked off before the type is compared.
    if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (notify->window == window) time = notify->time;
    }
  }
  xcb_destroy_window(connection_, window);
  xcb_flush(connection_);
  return time;
}

std::optional<std::uint8_t> X11::keycode_of(std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  // Both ends of the range count: keycodes 8 to 255 give 248 rows.
  const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
  auto mapping = owned(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, std::uint8_t(count)), nullptr));
  if (!mapping) return std::nullopt;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int per = mapping->keysyms_per_keycode;
  // The table has one row of `per` keysyms for each keycode. With 7 a row and a first keycode of
  // 8, a match at index 14 is row 2, keycode 10. Any column matches, so a keysym reached with a
  // modifier is found as well.
  for (int code = 0; code < count; ++code)
    for (int i = 0; i < per; ++i)
      if (syms[code * per + i] == keysym) return std::uint8_t(first + code);
  return std::nullopt;
}

bool X11::send_key_repeats(std::uint32_t window, std::uint32_t keysym, int times) {
  const auto code = keycode_of(keysym);
  const auto now = server_time();
  if (!code || !now) return false;
  // Two repeats from time 1000 send release 1000, press 1000, release 1001, press 1001: each pair
  // shares one time, which marks it as a repeat and not as a new stroke.
  for (int i = 0; i < times; ++i)
    for (const std::uint8_t type : {std::uint8_t(XCB_KEY_RELEASE), std::uint8_t(XCB_KEY_PRESS)}) {
      // The wire form of an event is 32 bytes, more than the struct's fields.
      char wire[32] = {};
      // xcb uses the same layout for key press and release, so one struct serves both.
      auto* key = reinterpret_cast<xcb_key_press_event_t*>(wire);
      key->response_type = type;
      key->detail = *code;
      key->time = *now + std::uint32_t(i);
      key->root = root_;
      key->event = window;
      key->same_screen = 1;
      // Each event is confirmed before the next is sent, and the first refusal ends the run, so
      // false may follow some events already delivered.
      auto error = owned(xcb_request_check(connection_, xcb_send_event_checked(connection_, 0, window, 0, wire)));
      if (error) return false;
    }
  return true;
}

}  // namespace korvo::launcher::testing
