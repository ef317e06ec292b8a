/*
 * Raises real signals in the test process and checks that each one is noted, becomes a single
 * failure at the next check and is then forgotten.
 */
#include "platform/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/failure.h"
#include "testing/failure_capture.h"

namespace vintrel {
namespace {

int RaisedCode() {
  return FailureOf([] { CheckInterrupt(); });
}

TEST(Interrupt, SignalBecomesFailureOnceAtTheNextCheck) {
  InstallSignalHandlers();
  EXPECT_EQ(RaisedCode(), 0);
  // Each code is 128 plus the signal number: SIGTERM is 15 and gives 143.
  const struct {
    int signo;
    int code;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}, {SIGQUIT, 131}};
  for (const auto& c : cases) {
    ASSERT_EQ(std::raise(c.signo), 0);
    EXPECT_EQ(PendingSignal(), c.signo);
    EXPECT_EQ(RaisedCode(), c.code) << "signal " << c.signo;
    EXPECT_EQ(PendingSignal(), 0);
    EXPECT_EQ(RaisedCode(), 0) << "signal " << c.signo << " raised twice";
  }
}

}  // namespace
}  // namespace vintrel
