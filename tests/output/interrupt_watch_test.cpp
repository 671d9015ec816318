#include "output/interrupt_watch.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace quorvel {
namespace {

bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 0) == 1;
}

// While the watch lives, each ending signal is noted and wakes the reader;
// afterwards the earlier handling is back.
TEST(InterruptWatch, CatchesTheEndingSignalsForItsLifetime) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction before {};
    sigaction(signal_number, nullptr, &before);
    {
      const InterruptWatch watch;
      ASSERT_GE(watch.WakeFd(), 0) << signal_number;
      EXPECT_EQ(watch.Caught(), 0) << signal_number;
      EXPECT_FALSE(Readable(watch.WakeFd())) << signal_number;
      ASSERT_EQ(raise(signal_number), 0) << signal_number;
      EXPECT_EQ(watch.Caught(), signal_number);
      EXPECT_TRUE(Readable(watch.WakeFd())) << signal_number;
    }
    struct sigaction after {};
    sigaction(signal_number, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << signal_number;
  }
}

// A run under nohup ignores SIGHUP, and keeps ignoring it under the watch.
TEST(InterruptWatch, LeavesIgnoredSignalsIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGHUP, &ignore, &before);
  {
    const InterruptWatch watch;
    struct sigaction during {};
    sigaction(SIGHUP, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
    raise(SIGHUP);
    EXPECT_EQ(watch.Caught(), 0);
  }
  sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace quorvel
