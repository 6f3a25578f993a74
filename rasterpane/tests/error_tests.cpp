/*
 * Pins the exact wording of error texts and checks how context creation fails for handles it
 * cannot use. No display server is needed, since both handles are turned down.
 */
#include <gtest/gtest.h>

#include "rasterpane/rasterpane.hpp"

namespace rasterpane {
namespace {

TEST(SurfaceErrors, DisplayForms) {
  SurfaceError failure = SurfaceError::platform_failure("Failed to create GC", "BadAlloc");
  EXPECT_EQ(failure.text(), "Platform error: Some(\"Failed to create GC\"): BadAlloc");
  EXPECT_EQ(SurfaceError::platform_failure("Failed to instantiate Wayland Shm").text(),
            "Platform error: Some(\"Failed to instantiate Wayland Shm\")");
  // Built without the factory to leave the message unset, which the factory's parameter does not
  // allow.
  SurfaceError none{.kind = SurfaceError::Kind::PlatformFailure};
  EXPECT_EQ(none.text(), "Platform error: None");
  EXPECT_EQ(SurfaceError{.kind = SurfaceError::Kind::NotImplemented}.text(),
            "This function is unimplemented on this platform.");
}

TEST(SurfaceErrors, HandlesNoBackEndServes) {
  auto context = create_context(OtherDisplayHandle{"Web"});
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error().kind, SurfaceError::Kind::UnsupportedDisplay);
  EXPECT_EQ(context.error().text(), "The provided display returned an unsupported platform: Web.\nDisplay handle: Web(..)");

  // The Wayland backend claims this handle by its type, so its own null error comes back instead
  // of the unsupported-platform one.
  auto null_display = create_context(WaylandDisplayHandle{nullptr});
  ASSERT_FALSE(null_display);
  EXPECT_EQ(null_display.error().text(), "The provided display handle is null.");
}

}  // namespace
}  // namespace rasterpane
