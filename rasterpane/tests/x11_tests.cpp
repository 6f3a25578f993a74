// The X11 back end on the shared Xvfb (MIT-SHM) and on an Xvfb of the test's own started without
// MIT-SHM, each with a bare window of the test's; what reached the window is read back with
// GetImage.

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "korvo/testing/private_xvfb.hpp"
#include "rasterpane/rasterpane.hpp"

namespace rasterpane {
namespace {

// Paints surface buffers in one colour, presents them with chosen damage, and compares single
// pixels read back from the X server with that colour. The fixture's tests connect to the display
// named by KORVO_TEST_X11_DISPLAY and are skipped when it is unset or empty; the others start a
// server of their own. The order is the same in each: connection, window, context, surface,
// released in reverse, because the first must outlive the rest.
std::optional<std::string> shared_display() {
  const char* value = std::getenv("KORVO_TEST_X11_DISPLAY");
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// An X server whose last client has just left resets, and refuses connections for a moment.
xcb_connection_t* connect_retrying(const std::string& display) {
  // xcb_connect gives a connection object even on failure, so each failed one is disconnected
  // before the next try. After 100 pauses of 20 ms, about two seconds, the failed connection
  // itself is returned and the caller checks it for the error.
  for (int attempt = 0;; ++attempt) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!xcb_connection_has_error(c) || attempt == 100) return c;
    xcb_disconnect(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Standard error of this process while the object lives, kept for the test to read.
class CapturedStderr {
 public:
  CapturedStderr() {
    // Text buffered before the capture goes to the old destination, not into the file.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    file_ = std::tmpfile();
    // Replacing the descriptor, not the stream, also catches output that bypasses stdio.
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~CapturedStderr() { restore(); }
  std::string text() {
    restore();
    // The redirected descriptor shares its offset with the file, which therefore stands at the end
    // of what was written.
    std::rewind(file_);
    std::string out;
    for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  void restore() {
    // -1 marks a capture already undone, so the destructor does nothing after text().
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  std::FILE* file_;
};

class Window {
 public:
  explicit Window(xcb_connection_t* c, std::uint16_t width = 64, std::uint16_t height = 48) : c_(c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    id_ = xcb_generate_id(c);
    // The values follow the order of the mask bits: black background first, then
    // override-redirect, which keeps a window manager from placing or resizing the window.
    const std::uint32_t values[] = {0x000000, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id_, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, id_);
    sync();
  }
  ~Window() {
    xcb_destroy_window(c_, id_);
    xcb_flush(c_);
  }
  std::uint32_t id() const { return id_; }
  // A request with a reply is a round trip: when it returns, the server has handled everything
  // sent earlier on this connection.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  // Reads one pixel after a round trip. A failed GetImage gives nullopt, which compares unequal to
  // any expected colour, so the check fails instead of reading a null reply.
  std::optional<std::uint32_t> pixel(int x, int y) {
    sync();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, id_, std::int16_t(x), std::int16_t(y), 1, 1, ~0u), nullptr);
    if (reply == nullptr) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_image_data(reply), 4);
    std::free(reply);
    // The top byte holds no colour, so only the low 24 bits are compared.
    return value & 0xffffff;
  }

 private:
  xcb_connection_t* c_;
  std::uint32_t id_;
};

// Fills the whole buffer whatever the damage, so a pixel outside the damage tells whether more
// than the listed rectangles was sent. Presenting consumes the buffer, hence the move.
void present(Surface& surface, std::uint32_t colour, std::span<const DamageRect> damage) {
  auto buffer = surface.buffer_mut();
  ASSERT_TRUE(buffer) << buffer.error().text();
  std::ranges::fill(buffer->pixels(), colour);
  ASSERT_TRUE(std::move(*buffer).present_with_damage(damage));
}

class X11Present : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto display = shared_display();
    // Skipping leaves SetUp at once, but TearDown still runs, with c_ null and the optionals
    // empty.
    if (!display) GTEST_SKIP() << "KORVO_TEST_X11_DISPLAY is not set (tests/run-all starts Xvfb)";
    c_ = connect_retrying(*display);
    ASSERT_FALSE(xcb_connection_has_error(c_));
    window_.emplace(c_);
    auto context = create_context(XcbDisplayHandle{c_, 0});
    ASSERT_TRUE(context) << context.error().text();
    context_.emplace(std::move(*context));
    auto surface = create_surface(*context_, XcbWindowHandle{window_->id(), std::nullopt});
    ASSERT_TRUE(surface) << surface.error().text();
    surface_.emplace(std::move(*surface));
  }
  void TearDown() override {
    // Reset by hand, since the members would otherwise be destroyed only after the disconnect, and
    // ~Window still sends requests on c_.
    surface_.reset();
    context_.reset();
    window_.reset();
    if (c_ != nullptr) xcb_disconnect(c_);
  }
  xcb_connection_t* c_ = nullptr;
  std::optional<Window> window_;
  std::optional<Context> context_;
  std::optional<Surface> surface_;
};

TEST_F(X11Present, SharedMemoryCopiesOnlyTheDamagedRectangles) {
  ASSERT_TRUE(surface_->resize(64, 48));
  const DamageRect all{0, 0, 64, 48};
  {
    auto buffer = surface_->buffer_mut();
    ASSERT_TRUE(buffer);
    // Age 0 means the contents are no earlier frame; 1 means they are the frame presented last.
    EXPECT_EQ(buffer->age(), 0);
    EXPECT_EQ(buffer->pixels().size(), 64u * 48u);
    std::ranges::fill(buffer->pixels(), 0x2040c0);
    ASSERT_TRUE(std::move(*buffer).present_with_damage({&all, 1}));
  }
  EXPECT_EQ(window_->pixel(63, 47), 0x2040c0u);

  // The whole buffer changes, only a corner is damaged: only the corner reaches the window.
  const DamageRect corner{4, 4, 8, 8};
  {
    auto buffer = surface_->buffer_mut();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->age(), 1);
    EXPECT_EQ(buffer->pixels()[0], 0x2040c0u);
    std::ranges::fill(buffer->pixels(), 0xe0a010);
    ASSERT_TRUE(std::move(*buffer).present_with_damage({&corner, 1}));
  }
  // The corner spans 4 to 11 on both axes, so (5, 5) has the new colour while (20, 20) keeps the
  // first.
  EXPECT_EQ(window_->pixel(5, 5), 0xe0a010u);
  EXPECT_EQ(window_->pixel(20, 20), 0x2040c0u);

  // A rectangle beyond the request's range: those before it were copied all the same.
  const DamageRect rects[] = {{20, 20, 4, 4}, {32768, 0, 1, 1}};
  auto buffer = surface_->buffer_mut();
  ASSERT_TRUE(buffer);
  std::ranges::fill(buffer->pixels(), 0x10e010);
  auto presented = std::move(*buffer).present_with_damage(rects);
  ASSERT_FALSE(presented);
  EXPECT_EQ(presented.error().text(), "Damage rect 1x1 at (32768, 0) out of range for backend.");
  EXPECT_EQ(window_->pixel(21, 21), 0x10e010u);

  // No damage at all still counts as a presented frame.
  present(*surface_, 0x10e010, {});
  auto next = surface_->buffer_mut();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->age(), 1);
}

TEST_F(X11Present, SegmentsGrowToPowersOfTwoAndAreKeptWhenTheWindowShrinks) {
  ASSERT_TRUE(surface_->resize(800, 600));
  present(*surface_, 1, {});
  // The address is only compared later, to tell whether the same memory is still in use.
  const std::uint32_t* first = surface_->buffer_mut()->pixels().data();
  ASSERT_TRUE(surface_->resize(640, 480));
  auto smaller = surface_->buffer_mut();
  // The memory is the same, but after a resize its contents no longer count as a frame.
  EXPECT_EQ(smaller->age(), 0);
  EXPECT_EQ(smaller->pixels().data(), first);
  EXPECT_EQ(smaller->pixels().size(), 640u * 480u);
  // At four bytes a pixel, 800x600 takes 1,920,000 bytes, which rounds up to 2,097,152; 1024x768
  // needs 3,145,728, so the first segment cannot serve it.
  ASSERT_TRUE(surface_->resize(1024, 768));
  auto larger = surface_->buffer_mut();
  EXPECT_EQ(larger->pixels().size(), 1024u * 768u);
  larger->pixels().back() = 1;  // the new segment covers the new size

  // 65536 is one past the largest unsigned 16-bit size.
  auto refused = surface_->resize(65536, 100);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Surface size 65536x100 out of range for backend.");
}

TEST(X11WithoutSharedMemory, WarnsOnceAndSendsWholeImages) {
  korvo::testing::PrivateXvfb server({"-extension", "MIT-SHM"});
  ASSERT_FALSE(server.display().empty()) << "Xvfb cannot be started";
  xcb_connection_t* c = connect_retrying(server.display());
  ASSERT_FALSE(xcb_connection_has_error(c));
  std::optional<Window> window(std::in_place, c);
  std::optional<Result<Context>> context;
  std::string warnings;
  {
    // The capture encloses only the context's creation, and the text is compared whole, so a
    // second warning there would fail the test.
    CapturedStderr captured;
    context = create_context(XcbDisplayHandle{c, 0});
    warnings = captured.text();
  }
  ASSERT_TRUE(*context) << (*context).error().text();
  EXPECT_EQ(warnings, "korvo: WARNING: rasterpane::backends::x11: SHM extension is not available. Performance may be poor.\n");
  {
    auto surface = create_surface(**context, XcbWindowHandle{window->id(), std::nullopt});
    ASSERT_TRUE(surface) << surface.error().text();
    ASSERT_TRUE(surface->resize(64, 48));
    // The damage list does not matter: the whole image goes every frame.
    const DamageRect corner{0, 0, 1, 1};
    present(*surface, 0x804020, {&corner, 1});
    EXPECT_EQ(window->pixel(63, 47), 0x804020u);
    auto buffer = surface->buffer_mut();
    EXPECT_EQ(buffer->age(), 1);
    EXPECT_EQ(buffer->pixels()[0], 0x804020u);
  }
  context.reset();
  window.reset();
  xcb_disconnect(c);
}

// A frame is on the window once presented, though the presenter's connection is not used again
// (no next frame, no other request of the toolkit's): a second client of the server sees it.
TEST(X11Frames, ReachTheServerWithoutWaitingForTheNextFrame) {
  struct Case {
    const char* name;
    std::vector<std::string> server_arguments;
  };
  for (const Case& server_case : {Case{"shared memory", {}}, Case{"whole images", {"-extension", "MIT-SHM"}}}) {
    SCOPED_TRACE(server_case.name);
    korvo::testing::PrivateXvfb server(server_case.server_arguments);
    ASSERT_FALSE(server.display().empty()) << "Xvfb cannot be started";
    xcb_connection_t* c = connect_retrying(server.display());
    xcb_connection_t* observer = connect_retrying(server.display());
    ASSERT_FALSE(xcb_connection_has_error(c) || xcb_connection_has_error(observer));
    std::optional<Window> window(std::in_place, c);
    // Asks through the observer, because Window::pixel would flush the presenter's connection and
    // so deliver a frame left unsent. It tries 200 times, 10 ms apart, about two seconds. A failed
    // read leaves the value 0, which matches neither colour used here.
    const auto seen = [&](int x, int y, std::uint32_t colour) {
      for (int attempt = 0; attempt < 200; ++attempt) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            observer, xcb_get_image(observer, XCB_IMAGE_FORMAT_Z_PIXMAP, window->id(), std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
            nullptr);
        std::uint32_t value = 0;
        if (reply != nullptr) std::memcpy(&value, xcb_get_image_data(reply), 4);
        std::free(reply);
        if ((value & 0xffffff) == colour) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    };
    {
      // Declared in this inner block so that the surface and context are gone before the window
      // and connection.
      std::optional<Result<Context>> context;
      {
        // The server without MIT-SHM says so once; that line is another case's.
        CapturedStderr captured;
        context.emplace(create_context(XcbDisplayHandle{c, 0}));
      }
      ASSERT_TRUE(*context) << context->error().text();
      auto surface = create_surface(**context, XcbWindowHandle{window->id(), std::nullopt});
      ASSERT_TRUE(surface) << surface.error().text();
      ASSERT_TRUE(surface->resize(64, 48));
      const DamageRect all{0, 0, 64, 48}, corner{4, 4, 8, 8};
      present(*surface, 0x2040c0, {&all, 1});
      EXPECT_TRUE(seen(63, 47, 0x2040c0));
      present(*surface, 0xe0a010, {&corner, 1});
      // This pixel held the first frame's colour, so only the second frame can make it match.
      EXPECT_TRUE(seen(5, 5, 0xe0a010));
    }
    window.reset();
    xcb_disconnect(observer);
    xcb_disconnect(c);
  }
}

}  // namespace
}  // namespace rasterpane
