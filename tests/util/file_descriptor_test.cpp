#include "util/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace quorvel {
namespace {

bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

// Every descriptor is closed exactly once, by its last owner; a released one
// is the caller's.
TEST(FileDescriptor, TheLastOwnerClosesItOnce) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int first = ends[0], second = ends[1];
  {
    FileDescriptor owner(first);
    FileDescriptor moved(std::move(owner));
    EXPECT_EQ(owner.Get(), -1);
    EXPECT_EQ(moved.Get(), first);
    FileDescriptor other(second);
    other = std::move(moved);  // closes `second`, takes `first`
    EXPECT_FALSE(IsOpen(second));
    EXPECT_EQ(other.Get(), first);
    EXPECT_TRUE(IsOpen(first));
  }
  EXPECT_FALSE(IsOpen(first));

  ASSERT_EQ(pipe(ends), 0);
  {
    FileDescriptor owner(ends[0]);
    EXPECT_EQ(owner.Release(), ends[0]);
    EXPECT_FALSE(owner.IsOpen());
    FileDescriptor closed(ends[1]);
    EXPECT_TRUE(closed.Close());
    EXPECT_FALSE(IsOpen(ends[1]));
    EXPECT_TRUE(closed.Close());  // holds none: nothing to close
  }
  EXPECT_TRUE(IsOpen(ends[0]));
  close(ends[0]);
  EXPECT_FALSE(FileDescriptor(-1).IsOpen());
}

}  // namespace
}  // namespace quorvel
