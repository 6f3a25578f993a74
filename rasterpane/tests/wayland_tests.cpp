// The Wayland pool against the tests' compositor, through a bare client of the test's own that
// plays the toolkit: it owns the window and reads the socket, so release events reach the pool's
// queue only when the test lets them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <wayland-client.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "../src/backends/wayland/buffer.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_compositor.hpp"
#include "rasterpane/rasterpane.hpp"
#include "xdg-shell-client-protocol.h"

namespace rasterpane {
namespace {

using korvo::testing::CompositorOptions;
using korvo::testing::TestCompositor;

struct Client {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  bool configured = false;

  explicit Client(const std::string& socket) {
    display = wl_display_connect(socket.c_str());
    if (display == nullptr) return;
    static const wl_registry_listener registry_listener = {
        .global =
            [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
              auto* self = static_cast<Client*>(data);
              const std::string_view i = interface;
              if (i == wl_compositor_interface.name)
                self->compositor = static_cast<wl_compositor*>(
                    wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
              if (i == wl_shm_interface.name)
                self->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
              if (i == xdg_wm_base_interface.name)
                self->wm = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, this);
    wl_display_roundtrip(display);
    surface = wl_compositor_create_surface(compositor);
    xdg = xdg_wm_base_get_xdg_surface(wm, surface);
    static const xdg_surface_listener xdg_listener = {
        .configure =
            [](void* data, xdg_surface* xdg, std::uint32_t serial) {
              xdg_surface_ack_configure(xdg, serial);
              static_cast<Client*>(data)->configured = true;
            },
    };
    xdg_surface_add_listener(xdg, &xdg_listener, this);
    toplevel = xdg_surface_get_toplevel(xdg);
    wl_surface_commit(surface);
    while (!configured && wl_display_roundtrip(display) >= 0) {
    }
  }
  ~Client() {
    if (display == nullptr) return;
    if (toplevel != nullptr) xdg_toplevel_destroy(toplevel);
    if (xdg != nullptr) xdg_surface_destroy(xdg);
    if (surface != nullptr) wl_surface_destroy(surface);
    if (wm != nullptr) xdg_wm_base_destroy(wm);
    if (shm != nullptr) wl_shm_destroy(shm);
    if (compositor != nullptr) wl_compositor_destroy(compositor);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
  }
  // What the toolkit's event loop does: read the socket, so the pool's events wait in its queue.
  void sync() { ASSERT_GE(wl_display_roundtrip(display), 0); }
};

struct Deltas {
  std::uint64_t calls, fresh, reuse_newest, reuse_other, restored;
  friend bool operator==(const Deltas&, const Deltas&) = default;
};
std::ostream& operator<<(std::ostream& out, const Deltas& d) {
  return out << "calls=" << d.calls << " fresh=" << d.fresh << " reuse_newest=" << d.reuse_newest
             << " reuse_other=" << d.reuse_other << " restored=" << d.restored;
}
Deltas since(const PoolStatistics& before) {
  const PoolStatistics now = pool_statistics();
  return {now.calls - before.calls, now.fresh - before.fresh, now.reuse_newest - before.reuse_newest,
          now.reuse_other - before.reuse_other, now.restored - before.restored};
}

class WaylandPool : public ::testing::Test {
 protected:
  void start(const CompositorOptions& options = {}) {
    auto started = TestCompositor::start(scratch_.str(), options);
    ASSERT_TRUE(started) << started.error().text;
    compositor_ = std::move(*started);
    client_ = std::make_unique<Client>(scratch_ / "korvo-test-compositor");
    ASSERT_NE(client_->display, nullptr);
    ASSERT_TRUE(client_->configured);
    auto context = create_context(WaylandDisplayHandle{client_->display});
    ASSERT_TRUE(context) << context.error().text();
    context_.emplace(std::move(*context));
    auto surface = create_surface(*context_, WaylandWindowHandle{client_->surface});
    ASSERT_TRUE(surface) << surface.error().text();
    surface_.emplace(std::move(*surface));
  }
  void TearDown() override {
    surface_.reset();
    context_.reset();
    client_.reset();
  }

  // One frame of a single colour, the whole buffer damaged.
  std::uint8_t frame(std::uint32_t colour) {
    auto buffer = surface_->buffer_mut();
    EXPECT_TRUE(buffer);
    const std::uint8_t age = buffer->age();
    std::ranges::fill(buffer->pixels(), colour);
    const DamageRect all{0, 0, std::uint32_t(buffer->width()), std::uint32_t(buffer->height())};
    EXPECT_TRUE(std::move(*buffer).present_with_damage({&all, 1}));
    client_->sync();
    return age;
  }
  std::string toplevel_field(const std::string& name) { return (*compositor_->toplevel())[name]; }

  korvo::testing::TempDir scratch_;
  std::unique_ptr<TestCompositor> compositor_;
  std::unique_ptr<Client> client_;
  std::optional<Context> context_;
  std::optional<Surface> surface_;
};

TEST_F(WaylandPool, PromptReleasesHandTheNewestBufferBackAndTheCompositorSeesEachFrame) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(surface_->resize(40, 30));
  PoolStatistics before = pool_statistics();
  EXPECT_EQ(frame(0x112233), 0);
  EXPECT_EQ(since(before), (Deltas{1, 0, 0, 0, 0}));
  EXPECT_EQ(toplevel_field("width"), "40");
  EXPECT_EQ(compositor_->pixel(39, 29), 0x112233u);
  EXPECT_EQ(compositor_->command("damage"), "buffer 0,0,40,30");

  before = pool_statistics();
  EXPECT_EQ(frame(0x445566), 1);
  EXPECT_EQ(frame(0x778899), 1);
  EXPECT_EQ(since(before), (Deltas{2, 0, 2, 0, 0}));
  EXPECT_EQ(compositor_->pixel(0, 0), 0x778899u);

  // The newest buffer holds the frame presented last, the other one the frame before.
  auto buffer = surface_->buffer_mut();
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->age(), 1);
  EXPECT_EQ(buffer->pixels()[0], 0x778899u);
  EXPECT_TRUE(surface_->front_pixels().empty());  // the other buffer is older than the last frame

  // Handed out and dropped unpresented: the next request puts the pair back in order first.
  before = pool_statistics();
  auto again = surface_->buffer_mut();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->age(), 1);
  EXPECT_EQ(again->pixels()[0], 0x778899u);
  EXPECT_EQ(since(before), (Deltas{1, 0, 1, 0, 1}));
}

TEST_F(WaylandPool, HeldBuffersAreRetiredAndFreedOnceReleased) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(compositor_->command("release hold"));
  ASSERT_TRUE(surface_->resize(16, 16));
  const PoolStatistics before = pool_statistics();
  frame(1);  // the first pair; front held
  frame(2);  // back released: reused with age 0
  EXPECT_EQ(frame(3), 0);  // both held: a third buffer, the held back retired
  EXPECT_EQ(frame(4), 0);
  EXPECT_EQ(since(before), (Deltas{4, 2, 0, 1, 0}));
  EXPECT_EQ(surface_->retired_buffers(), 2u);

  // The compositor lets go of everything; the next request frees the retired buffers and finds
  // the newest one.
  ASSERT_TRUE(compositor_->command("release now"));
  client_->sync();
  auto buffer = surface_->buffer_mut();
  ASSERT_TRUE(buffer);
  EXPECT_EQ(surface_->retired_buffers(), 0u);
  EXPECT_EQ(buffer->age(), 1);
  EXPECT_EQ(buffer->pixels()[0], 4u);
}

TEST_F(WaylandPool, BufferHeldByTheCompositorIsPassedOverForTheOther) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(compositor_->command("release latest"));
  ASSERT_TRUE(surface_->resize(8, 8));
  frame(1);
  const PoolStatistics before = pool_statistics();
  // The compositor keeps what it shows: the newest is busy, the other one released.
  EXPECT_EQ(frame(2), 0);
  EXPECT_EQ(frame(3), 0);
  EXPECT_EQ(since(before), (Deltas{2, 0, 0, 2, 0}));
  // The front buffer holds the frame a renderer of dirty regions builds on.
  auto buffer = surface_->buffer_mut();
  ASSERT_TRUE(buffer);
  ASSERT_EQ(surface_->front_pixels().size(), 64u);
  EXPECT_EQ(surface_->front_pixels()[0], 3u);
}

TEST_F(WaylandPool, SizeChangeHandsOutAFreshFrame) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(surface_->resize(20, 10));
  frame(1);
  frame(2);
  ASSERT_TRUE(surface_->resize(30, 10));
  EXPECT_EQ(frame(3), 0);
  EXPECT_TRUE(surface_->front_pixels().size() == 300u);
  EXPECT_EQ(toplevel_field("width"), "30");
  EXPECT_EQ(compositor_->pixel(29, 9), 3u);
}

TEST_F(WaylandPool, VersionThreeSurfaceIsDamagedWhole) {
  ASSERT_NO_FATAL_FAILURE(start({.compositor_version = 3}));
  ASSERT_TRUE(surface_->resize(10, 10));
  auto buffer = surface_->buffer_mut();
  const DamageRect rects[] = {{1, 2, 3, 4}, {5, 5, 1, 1}};
  ASSERT_TRUE(std::move(*buffer).present_with_damage(rects));
  client_->sync();
  EXPECT_EQ(compositor_->command("damage"), "surface 0,0,2147483647,2147483647");
}

TEST_F(WaylandPool, DamageBeyondTheProtocolIsRefusedBeforeTheCommit) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(surface_->resize(10, 10));
  frame(0);
  const std::string commits = toplevel_field("commits");
  // A rectangle beyond the protocol's range: refused, and nothing is committed.
  auto buffer = surface_->buffer_mut();
  const DamageRect rects[] = {{0, 0, 1, 1}, {2147483648u, 0, 1, 1}};
  auto presented = std::move(*buffer).present_with_damage(rects);
  ASSERT_FALSE(presented);
  EXPECT_EQ(presented.error().kind, SurfaceError::Kind::DamageTooLarge);
  EXPECT_EQ(presented.error().text(), "Damage rect 1x1 at (2147483648, 0) out of range for backend.");
  client_->sync();
  EXPECT_EQ(toplevel_field("commits"), commits);
  // The surface stays usable.
  frame(5);
  EXPECT_EQ(compositor_->pixel(0, 0), 5u);
}

TEST_F(WaylandPool, ResizeRefusesSizesBeyondThePoolRange) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The pool size of the protocol is a signed 32-bit value: nothing larger is served, and no
  // size wraps round into a small buffer.
  struct Case {
    std::uint32_t width, height;
    bool served;
  };
  for (const Case c : {Case{23170, 23170, true}, Case{32767, 16384, true}, Case{32768, 16384, false},
                       Case{65536, 32768, false}, Case{2147483648u, 1, false}, Case{1, 2147483648u, false}}) {
    auto resized = surface_->resize(c.width, c.height);
    EXPECT_EQ(bool(resized), c.served) << c.width << "x" << c.height;
    if (!resized) {
      EXPECT_EQ(resized.error().kind, SurfaceError::Kind::SizeTooLarge);
      EXPECT_EQ(resized.error().text(), fmt::format("Surface size {}x{} out of range for backend.", c.width, c.height));
    }
  }
}

TEST_F(WaylandPool, PoolsGrowToPowersOfTwoAndNeverShrink) {
  ASSERT_NO_FATAL_FAILURE(start());
  using backends::wayland::PoolBuffer;
  using backends::wayland::pool_size_for;
  EXPECT_EQ(pool_size_for(0), 1);
  EXPECT_EQ(pool_size_for(0x40000001), 0x7fffffff);

  auto queue = std::make_shared<backends::wayland::Queue>(client_->display, wl_display_create_queue(client_->display));
  PoolBuffer buffer(client_->shm, 1000, 700, queue);
  EXPECT_TRUE(buffer.released());
  EXPECT_EQ(buffer.pool_size(), 4'194'304);
  buffer.age = 1;
  buffer.resize(1000, 700);
  EXPECT_EQ(buffer.age, 1);
  const std::uint32_t* mapping = buffer.pixels().data();
  buffer.resize(1200, 800);
  EXPECT_EQ(buffer.pool_size(), 4'194'304);
  EXPECT_EQ(buffer.pixels().data(), mapping);
  EXPECT_EQ(buffer.age, 0);
  buffer.resize(1500, 800);
  EXPECT_EQ(buffer.pool_size(), 8'388'608);
  ASSERT_EQ(buffer.pixels().size(), 1'200'000u);
  buffer.pixels().back() = 7;  // the grown mapping covers the whole buffer
  buffer.resize(1000, 700);
  EXPECT_EQ(buffer.pool_size(), 8'388'608);
  client_->sync();
}

// A memory file that cannot take the pool's length would fault on the first write past its end:
// the buffer refuses it at once, as it refuses a mapping.
TEST(WaylandPoolBuffers, AFileThatCannotGrowIsAFailureToMap) {
  const auto grow_past_the_limit = [] {
    const rlimit small{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_IGN);
    backends::wayland::PoolBuffer buffer(nullptr, 1000, 700, nullptr);
  };
  EXPECT_DEATH(grow_past_the_limit(), "Failed to map shared memory: File too large");
}

}  // namespace
}  // namespace rasterpane
