/*
 * Checks the date's form from the real clock, then which override texts replace it, using a
 * process-wide variable that the fixture clears after each test.
 */
#include "console/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace vintrel {
namespace {

class ClockTest : public testing::Test {
 protected:
  void TearDown() override { unsetenv("VINTREL_TODAY"); }
};

TEST_F(ClockTest, SystemDateIsZeroPaddedMonthDayYear) {
  unsetenv("VINTREL_TODAY");
  std::string today = SystemToday();
  EXPECT_TRUE(std::regex_match(today, std::regex(R"((0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])-\d{4})")))
      << today;
}

TEST_F(ClockTest, OverrideIsUsedOnlyWhenItIsADate) {
  unsetenv("VINTREL_TODAY");
  // Read while the variable is unset, this is the fallback expected for each refused text.
  std::string system = SystemToday();
  setenv("VINTREL_TODAY", "02-29-1996", 1);
  EXPECT_EQ(SystemToday(), "02-29-1996");
  // For example, 2-29-1996 breaks the pattern, 13-01-1996 the month range and 01-01-19966 the
  // length.
  for (const char* bad : {"", "2-29-1996", "02/29/1996", "13-01-1996", "00-10-1996", "01-32-1996",
                          "01-00-1996", "01-01-19966", "01-01-199"}) {
    setenv("VINTREL_TODAY", bad, 1);
    EXPECT_EQ(SystemToday(), system) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace vintrel
