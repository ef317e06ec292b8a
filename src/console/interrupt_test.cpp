/*
 * Raises real signals in the test process and checks that each is noted, raised once as a failure,
 * and then forgotten.
 */
#include "console/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>

#include "console/failure.h"

namespace vintrel {
namespace {

int RaisedCode() {
  try {
    CheckInterrupt();
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

TEST(Interrupt, SignalBecomesFailureOnceAtTheNextCheck) {
  InstallSignalHandlers();
  EXPECT_EQ(RaisedCode(), 0);
  const struct {
    int signo;
    // 128 plus the signal number: SIGTERM is 15, giving 143.
    int code;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    // raise returns only after the handler has run, so the signal is already pending.
    ASSERT_EQ(std::raise(c.signo), 0);
    EXPECT_EQ(PendingSignal(), c.signo);
    EXPECT_EQ(RaisedCode(), c.code) << "signal " << c.signo;
    EXPECT_EQ(PendingSignal(), 0);
    EXPECT_EQ(RaisedCode(), 0) << "signal " << c.signo << " raised twice";
  }
}

}  // namespace
}  // namespace vintrel
