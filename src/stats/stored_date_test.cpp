/*
 * Checks the date and time readers and the parser of typed dates against tables of accepted and
 * rejected texts.
 */
#include "stats/stored_date.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(StoredDate, ValidDatesAndTheirOrder) {
  // 1900 is divisible by 100 but not by 400, so it has no leap day, while 2000 has one. Year 0 is
  // valid: 01010000 gives 0 + 1 * 100 + 1 = 101.
  struct Case {
    const char* stored;
    bool valid;
    int order;
  } cases[] = {
      {"03152021", true, 20210315},
      {"02292024", true, 20240229},
      {"02292000", true, 20000229},
      {"02291900", false, 0},
      {"02292023", false, 0},
      {"04312020", false, 0},
      {"12312025", true, 20251231},
      {"13012020", false, 0},
      {"00102020", false, 0},
      {"01002020", false, 0},
      {"0A012020", false, 0},
      {"  -  -  ", false, 0},
      {"01010000", true, 101},
      {"1231999/", false, 0},
      {"\xb1\x31\x30\x31\x32\x30\x32\x30", false, 0},
  };
  for (const Case& c : cases) {
    CalendarDate date{};
    EXPECT_EQ(ParseStoredDate(c.stored, date), c.valid) << c.stored;
    // A rejected text leaves `date` as it was, so there is no order to compare.
    if (c.valid) {
      EXPECT_EQ(DateOrder(date), c.order) << c.stored;
    }
  }
}

TEST(StoredDate, WeekdaysOfKnownDates) {
  // For 01010000, DayNumber uses year 399 and month 10: 145635 + 99 - 3 + 0 + 306 + 0 = 146037,
  // and (146037 + 2) % 7 = 5.
  struct Case {
    const char* stored;
    int weekday;  // 0 Monday
  } cases[] = {
      {"12311999", 4},                   // Friday
      {"01012000", 5},                   // Saturday
      {"02292000", 1},                   // Tuesday, a leap day of a year divisible by 400
      {"03012000", 2}, {"02292024", 3},  // Thursday
      {"03012024", 4}, {"01011980", 1},  // Tuesday
      {"12252026", 4}, {"01010001", 0},  // Monday
      {"01010000", 5},  // Saturday: January of year 0, before the first leap day counted
      {"02290000", 1}, {"12319999", 4},
  };
  for (const Case& c : cases) {
    CalendarDate date{};
    ASSERT_TRUE(ParseStoredDate(c.stored, date)) << c.stored;
    EXPECT_EQ(Weekday(date), c.weekday) << c.stored;
  }
}

TEST(StoredDate, HoursOfValidTimesOnly) {
  struct Case {
    const char* stored;
    int hour;
  } cases[] = {{"0000", 0},  {"2359", 23}, {"1405", 14}, {"2400", -1},
               {"1260", -1}, {"  : ", -1}, {"9:05", -1}, {"-100", -1}};
  // "2400" fails on the hour, "1260" on the minute, and "9:05" has four characters but not four
  // digits.
  for (const Case& c : cases) EXPECT_EQ(StoredHour(c.stored), c.hour) << c.stored;
}

TEST(StoredDate, ArgumentsAsTheBoardWritesThem) {
  CalendarDate date{};
  ASSERT_TRUE(ParseDateArgument("03-15-2021", date));
  EXPECT_EQ(DateOrder(date), 20210315);
  // "02-30-2021" has the right shape and fails only on the calendar.
  for (const char* bad : {"2021-03-15", "3-15-2021", "03/15/2021", "02-30-2021", "03-15-21", ""})
    EXPECT_FALSE(ParseDateArgument(bad, date)) << bad;
}

}  // namespace
}  // namespace vintrel
