/*
 * Checks the date text against the system clock, the VINTREL_TODAY override and given times. The
 * variable belongs to the whole process, so the fixture clears it after each test, and tests that
 * need the real date clear it first.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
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
  std::string system = SystemToday();
  setenv("VINTREL_TODAY", "02-29-1996", 1);
  EXPECT_EQ(SystemToday(), "02-29-1996");
  // Each text breaks one rule: digit count, separator, month 1 to 12, day 1 to 31, or length. The
  // empty one fails at its terminator.
  for (const char* bad : {"", "2-29-1996", "02/29/1996", "13-01-1996", "00-10-1996", "01-32-1996",
                          "01-00-1996", "01-01-19966", "01-01-199"}) {
    setenv("VINTREL_TODAY", bad, 1);
    EXPECT_EQ(SystemToday(), system) << '"' << bad << '"';
  }
}

TEST_F(ClockTest, HookGivesWhatSystemTodayGives) {
  setenv("VINTREL_TODAY", "02-29-1996", 1);
  auto fixed = TodayHook();
  // The first hook copied its date when it was made, so clearing the variable here does not change
  // it.
  unsetenv("VINTREL_TODAY");
  auto clock = TodayHook();
  EXPECT_EQ(fixed(), "02-29-1996");
  EXPECT_EQ(clock(), SystemToday());
  // The hook's type is what a scan looks for, to read the date as a view.
  ASSERT_NE(fixed.target<SystemDate>(), nullptr);
  ASSERT_NE(clock.target<SystemDate>(), nullptr);
  EXPECT_EQ(TodayView(*fixed.target<SystemDate>()), "02-29-1996");
  EXPECT_EQ(TodayView(*clock.target<SystemDate>()), SystemToday());
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime work out whether daylight saving time applies on that day.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The date is kept for the rest of its day; it must change at midnight, also when the clock is
// set back or forward by any amount.
TEST_F(ClockTest, KeptDateChangesAtMidnightAndFollowsAClockThatIsSet) {
  const std::time_t midnight = LocalTime(2026, 3, 16, 0, 0, 0);
  // The order matters, as each step starts from the day the one before it kept. The second step is
  // still inside the span of the 15th, the third equals its excluded end and forces a new read,
  // and the fifth falls before the start of the 16th.
  const struct {
    std::time_t at;
    const char* date;
  } steps[] = {
      {LocalTime(2026, 3, 15, 12, 0, 0), "03-15-2026"},
      {midnight - 1, "03-15-2026"},
      {midnight, "03-16-2026"},
      {LocalTime(2026, 3, 16, 23, 59, 59), "03-16-2026"},
      {midnight - 1, "03-15-2026"},
      {LocalTime(2026, 3, 14, 8, 0, 0), "03-14-2026"},
      {LocalTime(2027, 1, 10, 0, 0, 1), "01-10-2027"},
      {midnight, "03-16-2026"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(TodayAt(step.at), step.date) << "at " << step.at - midnight << " s";
  }
}

}  // namespace
}  // namespace vintrel
