#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo {
namespace {

TEST(UniqueFd, ClosesOnceWhenMovedAndReset) {
  int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    UniqueFd a(raw);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
  }
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(Error, ErrnoGivesKindAndSystemText) {
  Error e = Error::from_errno(ENOENT, "open /x");
  EXPECT_EQ(e.kind, ErrorKind::NotFound);
  EXPECT_EQ(e.text, "open /x: No such file or directory (os error 2)");
  EXPECT_EQ(Error::from_errno(ECONNREFUSED).kind, ErrorKind::ConnectionRefused);
}

}  // namespace
}  // namespace korvo
