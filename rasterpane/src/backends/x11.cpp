// The X11 back end: the window's pixels in a MIT-SHM segment the server reads directly, with
// only the damaged rectangles copied to the window; without MIT-SHM, process memory sent whole
// with PutImage at every frame. One buffer a surface: the next frame waits until the server has
// read the last one.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "../internal.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/log.hpp"

namespace rasterpane::backends::x11 {

namespace {

using korvo::log::Level;

constexpr std::string_view target = "rasterpane::backends::x11";

// The level is tested before formatting, so the per-frame trace calls build no string while that
// level is off.
template <class... Args>
void log(Level level, fmt::format_string<Args...> format, Args&&... args) {
  if (korvo::log::enabled(level)) korvo::log::record(level, target, fmt::format(format, std::forward<Args>(args)...));
}

// ---- the MIT-SHM requests the presenter sends, over libxcb's generic request interface

xcb_extension_t shm_extension = {"MIT-SHM", 0};

// Minor opcodes within the extension. The server assigns the major opcode at run time, and xcb
// looks it up through shm_extension.
enum ShmOpcode : std::uint8_t { ShmDetach = 2, ShmPutImage = 3, ShmAttachFd = 6 };

// Sent byte for byte, like the two structs below, so the order and width of the fields must stay
// as they are. major, minor and length are left at zero because xcb writes them when it sends the
// request.
struct AttachFdRequest {
  std::uint8_t major, minor;
  std::uint16_t length;
  std::uint32_t shmseg;
  std::uint8_t read_only;
  std::uint8_t pad[3];
};
struct DetachRequest {
  std::uint8_t major, minor;
  std::uint16_t length;
  std::uint32_t shmseg;
};
struct PutImageRequest {
  std::uint8_t major, minor;
  std::uint16_t length;
  std::uint32_t drawable, gc;
  std::uint16_t total_width, total_height, src_x, src_y, src_width, src_height;
  std::int16_t dst_x, dst_y;
  std::uint8_t depth, format, send_event, pad;
  std::uint32_t shmseg, offset;
};
// Padding added between fields would shift the ones after it on the wire. PutImageRequest adds up
// to 4 + 8 + 12 + 4 + 4 + 8 = 40 bytes without any. All three sizes are multiples of four, as X
// requests must be.
static_assert(sizeof(AttachFdRequest) == 12 && sizeof(DetachRequest) == 8 && sizeof(PutImageRequest) == 40);

// Sends the request as a checked one, so that its error is tied to the cookie and does not turn up
// as an event. The caller settles the cookie with check or discard.
template <class Request>
xcb_void_cookie_t send_shm(xcb_connection_t* c, std::uint8_t opcode, Request& request, int* fd = nullptr) {
  // xcb uses the two entries before the vector it is given for itself, so the request sits at
  // index 2 and parts + 2 is passed. The count of 2 below covers the request and an empty padding
  // part.
  iovec parts[4] = {};
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  const xcb_protocol_request_t protocol = {2, &shm_extension, opcode, 1};
  const unsigned sequence = fd != nullptr ? xcb_send_request_with_fds(c, XCB_REQUEST_CHECKED, parts + 2, &protocol, 1, fd)
                                          : xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
  return {sequence};
}

// The descriptor is the connection's once sent.
xcb_void_cookie_t shm_attach_fd(xcb_connection_t* c, std::uint32_t segment, int fd, bool read_only) {
  AttachFdRequest request{};
  request.shmseg = segment;
  request.read_only = read_only ? 1 : 0;
  return send_shm(c, ShmAttachFd, request, &fd);
}

xcb_void_cookie_t shm_detach(xcb_connection_t* c, std::uint32_t segment) {
  DetachRequest request{};
  request.shmseg = segment;
  return send_shm(c, ShmDetach, request);
}

// xcb returns sequence 0 when it could not send. True means no more than that the request is on
// its way; whether the server accepted it comes from check.
bool sent(xcb_connection_t* c, xcb_void_cookie_t cookie) { return cookie.sequence != 0 && !xcb_connection_has_error(c); }

// A request whose outcome does not matter: its error never reaches the toolkit's event queue.
void discard(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  if (cookie.sequence != 0) xcb_discard_reply(c, cookie.sequence);
}

std::string x11_error_text(const xcb_generic_error_t* error) {
  return fmt::format("X11 error {} (request {}.{}, resource {:#x})", error->error_code, error->major_code,
                     error->minor_code, error->resource_id);
}

std::string connection_text(xcb_connection_t* c) {
  return fmt::format("the X11 connection failed (error {})", xcb_connection_has_error(c));
}

// The request's outcome: none, or the text of its error.
std::optional<std::string> check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  // Blocks until the server has dealt with the request, so it is used during set-up and not per
  // frame. The error is allocated by xcb and has to be freed here.
  xcb_generic_error_t* error = xcb_request_check(c, cookie);
  if (error != nullptr) {
    std::string text = x11_error_text(error);
    std::free(error);
    return text;
  }
  if (xcb_connection_has_error(c)) return connection_text(c);
  return std::nullopt;
}

// ---- shared-memory segments

struct SharedSegment {
  // Null until create_segment has mapped the file; the destructor then has nothing to unmap.
  void* address = nullptr;
  // Bytes mapped, which is the capacity.
  std::size_t size = 0;
  // Bytes the current image takes, never more than size; pixels() covers just these.
  std::size_t buffer_size = 0;
  int fd = -1;

  SharedSegment() = default;
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;
  // Swaps with the empty defaults, so the source ends up with a null address and fd -1 and frees
  // nothing.
  SharedSegment(SharedSegment&& other) noexcept { *this = std::move(other); }
  // What this segment held before goes to the source and is freed when the source is destroyed.
  SharedSegment& operator=(SharedSegment&& other) noexcept {
    std::swap(address, other.address);
    std::swap(size, other.size);
    std::swap(buffer_size, other.buffer_size);
    std::swap(fd, other.fd);
    return *this;
  }
  ~SharedSegment() {
    if (address != nullptr) munmap(address, size);
    if (fd >= 0) close(fd);
  }
  void set_buffer_size(std::size_t bytes) {
    if (bytes > size) detail::fatal("assertion failed: self.size >= buffer_size");
    buffer_size = bytes;
  }
  std::span<std::uint32_t> pixels() const { return {static_cast<std::uint32_t*>(address), buffer_size / 4}; }
};

// Seven characters out of 62 give about 3.5 × 10^12 names, so a collision is rare; create_segment
// still handles one.
std::string random_name() {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string name = "rasterpane-x11-";
  for (int i = 0; i < 7; ++i) name += alphabet[pick(random)];
  return name;
}

// Maps size bytes and marks the first buffer_size of them as the image. Once the descriptor is in
// segment, each failure return closes it through the destructor.
korvo::Result<SharedSegment> create_segment(std::size_t size, std::size_t buffer_size) {
  if (buffer_size > size) detail::fatal("assertion failed: size >= buffer_size");
  int fd = -1;
  // Only a name already taken leads to another try, four at most; other errors return at once.
  // O_EXCL makes sure that an existing object is never opened.
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    const std::string name = random_name();
    fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd >= 0) {
      // The name is needed only to open the object. The memory lives on through descriptors and
      // mappings, and the kernel frees it with the last of them, even if the process dies.
      shm_unlink(name.c_str());
    } else if (errno == EEXIST) {
      log(Level::Warn, "x11: SHM ID collision at {} on try number {}", name, attempt);
    } else {
      return std::unexpected(korvo::Error::from_errno(errno));
    }
  }
  if (fd < 0) return korvo::fail("failed to generate a non-existent SHM name");
  SharedSegment segment;
  segment.fd = fd;
  segment.size = size;
  // A new object has length zero, and touching a mapped page past the end of the file would raise
  // SIGBUS.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return std::unexpected(korvo::Error::from_errno(errno));
  void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) return std::unexpected(korvo::Error::from_errno(errno));
  if (address == nullptr) return korvo::fail("unexpected null when mapping SHM segment");
  segment.address = address;
  segment.buffer_size = buffer_size;
  return segment;
}

// ---- display and surfaces

struct X11Display : detail::ContextImpl {
  xcb_connection_t* connection = nullptr;
  // True when the connection was opened here; the toolkit's own connection must not be
  // disconnected.
  bool owned = false;
  bool shm_available = false;
  // Ids of the visuals whose pixel layout matches the buffers; create_surface refuses a window
  // with any other.
  std::set<std::uint32_t> visuals;
  ~X11Display() override {
    if (owned) xcb_disconnect(connection);
  }
};

// Tests MIT-SHM by really attaching and detaching a small segment. That the extension is present
// does not prove that this server can take a descriptor from this client, so a failure at any step
// means PutImage is used.
bool probe_shm(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &shm_extension);
  if (extension == nullptr || !extension->present) return false;
  auto segment = create_segment(4096, 4096);
  if (!segment) return false;
  const std::uint32_t id = xcb_generate_id(c);
  if (id == std::uint32_t(-1)) return false;
  // Sending hands the descriptor to xcb, which closes it, while the segment closes its own in its
  // destructor. Hence a duplicate is sent.
  const int duplicate = fcntl(segment->fd, F_DUPFD_CLOEXEC, 0);
  if (duplicate < 0) detail::fatal(fmt::format("failed to duplicate a descriptor: {}", std::strerror(errno)));
  const xcb_void_cookie_t attach = shm_attach_fd(c, id, duplicate, false);
  // The detach is sent without waiting for the attach's outcome. If the attach could not be sent,
  // the zero cookie makes the next test fail.
  const xcb_void_cookie_t detach = sent(c, attach) ? shm_detach(c, id) : xcb_void_cookie_t{0};
  if (!sent(c, attach) || !sent(c, detach)) return false;
  // Both outcomes are read before they are combined; joining the two calls with && would leave the
  // detach unread when the attach failed.
  const bool attached = !check(c, attach);
  const bool detached = !check(c, detach);
  return attached && detached;
}

std::set<std::uint32_t> supported_visuals(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  bool has_format = false;
  // A pixel in the buffers is a 32-bit word, so a server that packs depth 24 into three bytes does
  // not qualify.
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it))
    if ((it.data->depth == 24 || it.data->depth == 32) && it.data->bits_per_pixel == 32) has_format = true;
  std::set<std::uint32_t> visuals;
  if (!has_format) {
    log(Level::Warn, "X11 server does not have a depth 24/32 format with 32 bits per pixel");
    return visuals;
  }
  const bool lsb = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  // The masks are those under which the server reads 0x00RRGGBB words from a little-endian client.
  // The word 0x00112233 lies in memory as 33 22 11 00; a server reading the most significant byte
  // first sees 0x33221100, where red 0x11 falls under 0xff00 and blue 0x33 under 0xff000000.
  const std::uint32_t red = lsb ? 0xff0000 : 0xff00, green = lsb ? 0xff00 : 0xff0000, blue = lsb ? 0xff : 0xff000000;
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen))
    for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth)) {
      if (depth.data->depth != 24 && depth.data->depth != 32) continue;
      for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual)) {
        const xcb_visualtype_t& v = *visual.data;
        if ((v._class == XCB_VISUAL_CLASS_TRUE_COLOR || v._class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
            v.red_mask == red && v.green_mask == green && v.blue_mask == blue)
          visuals.insert(v.visual_id);
      }
    }
  return visuals;
}

struct SharedBuffer {
  // The mapped memory with the id the server knows it by; empty until the first resize.
  std::optional<std::pair<SharedSegment, std::uint32_t>> segment;
  // Set while a presented frame may still be unread. The server handles a connection's requests in
  // order, so the reply to this one shows that the copies sent before it are finished.
  std::optional<xcb_get_input_focus_cookie_t> done;
};
using WireBuffer = std::vector<std::uint32_t>;

// One buffer serves all frames: present_with_damage sends the copies followed by a request with a
// reply, and the next buffer_mut waits for that reply before the pixels may be written again.
// resize must come before the first present.
class X11Surface : public detail::SurfaceBackend {
 public:
  X11Surface(std::shared_ptr<X11Display> display, std::uint32_t window, std::uint32_t gc, std::uint8_t depth)
      : display_(std::move(display)), window_(window), gc_(gc), depth_(depth) {
    if (display_->shm_available) buffer_ = SharedBuffer{};
    else buffer_ = WireBuffer{};
  }

  ~X11Surface() override {
    xcb_connection_t* c = display_->connection;
    if (auto* shared = std::get_if<SharedBuffer>(&buffer_)) {
      // Waits for the last copies and takes their reply off the connection, which may outlive this
      // surface. The server then detaches before the mapping goes here.
      wait_done(*shared);
      if (shared->segment) discard(c, shm_detach(c, shared->segment->second));
      shared->segment.reset();
    }
    discard(c, xcb_free_gc_checked(c, gc_));
  }

  Result<void> resize(std::uint32_t width, std::uint32_t height) override {
    log(Level::Trace, "resize: window={:X}, size={}x{}", window_, width, height);
    // X11 carries sizes in 16 bits, so 65535 is the limit for each side, besides the limit on the
    // bytes.
    if (width > 0xffff || height > 0xffff || !detail::fits_buffer(width, height))
      return std::unexpected(SurfaceError::size_too_large(width, height));
    // An unchanged size returns before presented_ is cleared, so the window layer's resize before
    // each frame does not cost the buffer its age of 1.
    if (size_ && size_->first == width && size_->second == height) return {};
    // Rows start at other offsets once the width changes, so the old pixels no longer form the
    // last frame.
    presented_ = false;
    const std::size_t needed = std::size_t(width) * std::size_t(height) * 4;
    if (auto* shared = std::get_if<SharedBuffer>(&buffer_)) {
      if (auto resized = resize_segment(*shared, needed); !resized) return resized;
    } else {
      std::get<WireBuffer>(buffer_).resize(needed / 4, 0);
    }
    // Set after the buffer has been resized, so a failure leaves the earlier size in place.
    size_ = {width, height};
    return {};
  }

  Result<BufferHandle> buffer_mut() override {
    log(Level::Trace, "buffer_mut: window={:X}", window_);
    std::span<std::uint32_t> pixels;
    if (auto* shared = std::get_if<SharedBuffer>(&buffer_)) {
      if (shared->done) {
        xcb_generic_error_t* error = nullptr;
        // The cookie is taken out before the wait, because a reply can be fetched only once. The
        // reply's content does not matter; that it has come is the signal.
        std::free(xcb_get_input_focus_reply(display_->connection, *std::exchange(shared->done, std::nullopt), &error));
        if (error != nullptr || xcb_connection_has_error(display_->connection)) {
          std::string source = error != nullptr ? x11_error_text(error) : connection_text(display_->connection);
          std::free(error);
          return std::unexpected(SurfaceError::platform_failure("Failed to wait for X11 buffer", std::move(source)));
        }
      }
      if (shared->segment) pixels = shared->segment->first.pixels();
    } else {
      pixels = std::get<WireBuffer>(buffer_);
    }
    // Before the first resize this gives a 0 × 0 handle with no pixels.
    const auto [width, height] = size_.value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
    return BufferHandle(*this, pixels, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                        presented_ ? 1 : 0);
  }

  Result<void> present_with_damage(std::span<const DamageRect> damage) override {
    if (!size_) detail::fatal("Must set size of surface before calling `present_with_damage()`");
    log(Level::Trace, "present: window={:X}", window_);
    xcb_connection_t* c = display_->connection;
    const auto [width, height] = *size_;
    if (auto* wire = std::get_if<WireBuffer>(&buffer_)) {
      log(Level::Debug, "Falling back to non-SHM method for window drawing.");
      // The damage is not used here: the whole image is sent each time.
      if (!put_image(*wire, width, height))
        return std::unexpected(SurfaceError::platform_failure("Failed to draw image to window", connection_text(c)));
    } else {
      auto& shared = std::get<SharedBuffer>(buffer_);
      if (shared.segment) {
        for (const DamageRect& rect : damage) {
          // The offsets are also the destination, which is signed 16-bit in the request: an x of
          // 40000 would turn into -25536. Widths and heights are unsigned there and may reach
          // 65535.
          if (rect.x > 0x7fff || rect.y > 0x7fff || rect.width > 0xffff || rect.height > 0xffff) {
            SurfaceError error;
            error.kind = SurfaceError::Kind::DamageTooLarge;
            error.rect = rect;
            return std::unexpected(std::move(error));
          }
          // The zeroed fields count too: offset 0 starts the image at the segment's beginning, and
          // send_event 0 asks for no completion event, as the reply requested below does that
          // work.
          PutImageRequest request{};
          request.drawable = window_;
          request.gc = gc_;
          // The server works out where each row starts from the total width, so this is the whole
          // image's size and not the rectangle's.
          request.total_width = static_cast<std::uint16_t>(width);
          request.total_height = static_cast<std::uint16_t>(height);
          request.src_x = static_cast<std::uint16_t>(rect.x);
          request.src_y = static_cast<std::uint16_t>(rect.y);
          request.src_width = static_cast<std::uint16_t>(rect.width);
          request.src_height = static_cast<std::uint16_t>(rect.height);
          // The segment mirrors the window, so source and destination positions are the same.
          request.dst_x = static_cast<std::int16_t>(rect.x);
          request.dst_y = static_cast<std::int16_t>(rect.y);
          request.depth = depth_;
          request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
          request.shmseg = shared.segment->second;
          const xcb_void_cookie_t cookie = send_shm(c, ShmPutImage, request);
          if (!sent(c, cookie))
            return std::unexpected(SurfaceError::platform_failure("Failed to draw image to window", connection_text(c)));
          discard(c, cookie);
        }
        // Must follow the copies, as its reply vouches for what was sent before it. It is sent
        // even when the damage is empty.
        shared.done = xcb_get_input_focus(c);
      }
    }
    // The requests leave the client now: nothing else may write on the connection before the
    // next frame, and a frame kept in its buffer until then shows the one before it.
    if (xcb_flush(c) <= 0 || xcb_connection_has_error(c))
      return std::unexpected(SurfaceError::platform_failure("Failed to draw image to window", connection_text(c)));
    presented_ = true;
    return {};
  }

 private:
  void wait_done(SharedBuffer& shared) {
    // The same wait as in buffer_mut, but with errors dropped, for places that go on to discard
    // the segment whatever happens.
    if (!shared.done) return;
    std::free(xcb_get_input_focus_reply(display_->connection, *std::exchange(shared.done, std::nullopt), nullptr));
  }

  // Makes room for needed bytes, in place when the present segment is large enough. The new
  // segment is installed only after its attach has been sent, so the earlier failure returns leave
  // the old one in use.
  Result<void> resize_segment(SharedBuffer& shared, std::size_t needed) {
    xcb_connection_t* c = display_->connection;
    // 800 × 600 needs 1,920,000 bytes and gets 2,097,152, so growing to 810 × 640, which needs
    // 2,073,600, keeps the segment. It never shrinks.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(needed, 1));
    if (shared.segment && shared.segment->first.size >= size) {
      shared.segment->first.set_buffer_size(needed);
      return {};
    }
    const auto failed = [](std::string source) {
      return std::unexpected(SurfaceError::platform_failure("Failed to resize X11 buffer", std::move(source)));
    };
    auto segment = create_segment(size, needed);
    if (!segment) return failed(segment.error().text);
    const std::uint32_t id = xcb_generate_id(c);
    if (id == std::uint32_t(-1)) return failed(connection_text(c));
    const int duplicate = fcntl(segment->fd, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) detail::fatal(fmt::format("failed to duplicate a descriptor: {}", std::strerror(errno)));
    // Read-only for the server, which only copies out of the segment.
    const xcb_void_cookie_t attach = shm_attach_fd(c, id, duplicate, true);
    if (!sent(c, attach)) return failed(connection_text(c));
    discard(c, attach);
    // old keeps the previous segment mapped until the end of this function, past the wait and the
    // detach below.
    auto old = std::exchange(shared.segment, std::pair{std::move(*segment), id});
    if (old) {
      // done still belongs to copies from the old segment; they have to finish before it is given
      // up.
      wait_done(shared);
      discard(c, shm_detach(c, old->second));
    }
    return {};
  }

  // The whole image, in as many row bands as the server's request length allows.
  bool put_image(const WireBuffer& pixels, std::uint32_t width, std::uint32_t height) {
    xcb_connection_t* c = display_->connection;
    const std::size_t row_bytes = std::size_t(width) * 4;
    // The maximum request length counts 4-byte units. At 65535 units there is room for 262140 - 24
    // = 262116 bytes, so with a width of 1000 and rows of 4000 bytes a band has 65 rows.
    const std::size_t room = std::size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    // At least one row, since a band of 0 would never advance the loop; the inner max avoids
    // dividing by zero.
    const std::uint32_t band = static_cast<std::uint32_t>(std::max<std::size_t>(1, room / std::max<std::size_t>(row_bytes, 1)));
    for (std::uint32_t y = 0; y < height; y += band) {
      // The last band takes what is left: 600 rows in bands of 65 end with one of 15.
      const std::uint32_t rows = std::min(band, height - y);
      const auto* data = reinterpret_cast<const std::uint8_t*>(pixels.data() + std::size_t(y) * width);
      const xcb_void_cookie_t cookie = xcb_put_image_checked(
          c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows),
          0, static_cast<std::int16_t>(y), 0, depth_, static_cast<std::uint32_t>(rows * row_bytes), data);
      if (!sent(c, cookie)) return false;
      discard(c, cookie);
    }
    return true;
  }

  std::shared_ptr<X11Display> display_;
  // Which alternative it holds is settled in the constructor and does not change, so the std::get
  // calls in the else branches cannot throw.
  std::variant<SharedBuffer, WireBuffer> buffer_;
  std::uint32_t window_, gc_;
  std::uint8_t depth_;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size_;
  // True once the buffer has been presented at its present size; it becomes the age of the next
  // handle.
  bool presented_ = false;
};

// xcb allocates replies with malloc, so they are released with free and not delete.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

}  // namespace

// Empty for another window system's handle, so that the caller can try the next back end; an error
// when the handle is X11's but no connection could be made.
std::optional<Result<Context>> create_context(const DisplayHandle& handle) {
  const auto* xcb = std::get_if<XcbDisplayHandle>(&handle);
  if (xcb == nullptr) return std::nullopt;
  auto display = std::make_shared<X11Display>();
  if (xcb->connection != nullptr) {
    display->connection = xcb->connection;
  } else {
    log(Level::Info, "no XCB connection provided by the user, so spawning our own");
    // With a null name xcb takes the display from the DISPLAY environment variable.
    display->connection = xcb_connect(nullptr, nullptr);
    display->owned = true;
    if (xcb_connection_has_error(display->connection))
      return Result<Context>(
          std::unexpected(SurfaceError::platform_failure("Failed to spawn XCB connection", connection_text(display->connection))));
  }
  display->shm_available = probe_shm(display->connection);
  if (!display->shm_available) log(Level::Warn, "SHM extension is not available. Performance may be poor.");
  display->visuals = supported_visuals(display->connection);
  return Context(std::move(display));
}

// Sends the geometry and attribute requests first, creates the GC, then reads the replies and
// checks the visual. An empty result means that the context is not an X11 one.
std::optional<Result<Surface>> create_surface(const Context& context, const WindowHandle& handle) {
  auto display = std::dynamic_pointer_cast<X11Display>(context.impl());
  if (!display) return std::nullopt;
  const auto* window = std::get_if<XcbWindowHandle>(&handle);
  if (window == nullptr) {
    SurfaceError error;
    error.kind = SurfaceError::Kind::UnsupportedWindow;
    error.platform = platform_name(handle);
    error.display_platform = "Xcb";
    error.handle = debug_form(handle);
    return Result<Surface>(std::unexpected(std::move(error)));
  }
  if (window->window == 0) return Result<Surface>(std::unexpected(SurfaceError{.kind = SurfaceError::Kind::NullWindowHandle}));
  xcb_connection_t* c = display->connection;
  const auto failure = [&](const char* message, std::string source) {
    return Result<Surface>(std::unexpected(SurfaceError::platform_failure(message, std::move(source))));
  };
  const auto reply_failure = [&](const char* message, xcb_generic_error_t* error) {
    std::string source = error != nullptr ? x11_error_text(error) : connection_text(c);
    std::free(error);
    return failure(message, std::move(source));
  };
  log(Level::Trace, "new: window_handle={:X}", window->window);
  const xcb_get_geometry_cookie_t geometry = xcb_get_geometry(c, window->window);
  if (xcb_connection_has_error(c)) return failure("Failed to send geometry request", connection_text(c));
  std::optional<xcb_get_window_attributes_cookie_t> attributes;
  // A visual id given by the toolkit saves asking the server for it.
  if (!window->visual_id) {
    attributes = xcb_get_window_attributes(c, window->window);
    if (xcb_connection_has_error(c)) return failure("Failed to send window attributes request", connection_text(c));
  }
  const std::uint32_t gc = xcb_generate_id(c);
  if (gc == std::uint32_t(-1)) return failure("Failed to generate GC ID", connection_text(c));
  const std::uint32_t exposures = 0;
  // Graphics exposures are turned off so that drawing with this GC adds no exposure events to a
  // connection that may be the toolkit's.
  const xcb_void_cookie_t created = xcb_create_gc_checked(c, gc, window->window, XCB_GC_GRAPHICS_EXPOSURES, &exposures);
  if (!sent(c, created)) return failure("Failed to send GC creation request", connection_text(c));
  // Checked before the guard below exists, so a GC that was never created is not freed.
  if (auto error = check(c, created)) return failure("Failed to create GC", *error);
  // The GC becomes the surface's, or goes with this guard.
  struct FreeGc {
    xcb_connection_t* c;
    std::uint32_t gc;
    bool kept = false;
    ~FreeGc() {
      if (!kept) discard(c, xcb_free_gc_checked(c, gc));
    }
  } surface_gc{c, gc};

  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_geometry_reply_t> geometry_reply(xcb_get_geometry_reply(c, geometry, &error), &std::free);
  if (!geometry_reply) {
    // The attributes reply is still due; it is fetched and freed so that it does not stay on the
    // connection.
    if (attributes) std::free(xcb_get_window_attributes_reply(c, *attributes, nullptr));
    return reply_failure("Failed to get geometry reply", error);
  }
  std::uint32_t visual = window->visual_id.value_or(0);
  if (attributes) {
    Reply<xcb_get_window_attributes_reply_t> attributes_reply(xcb_get_window_attributes_reply(c, *attributes, &error),
                                                              &std::free);
    if (!attributes_reply) return reply_failure("Failed to get window attributes reply", error);
    visual = attributes_reply->visual;
  }
  // The pixels are sent without conversion, so a visual with other masks would show wrong colours.
  if (!display->visuals.contains(visual))
    return Result<Surface>(std::unexpected(SurfaceError::platform_failure(
        fmt::format("Visual 0x{:x} does not use rasterpane's pixel format and is unsupported", visual))));
  // From here on the surface's destructor frees the GC. The window's depth goes along because each
  // image request has to name it.
  surface_gc.kept = true;
  return Result<Surface>(Surface(std::make_unique<X11Surface>(std::move(display), window->window, gc, geometry_reply->depth)));
}

}  // namespace rasterpane::backends::x11
