#include "reports/record_match.h"

#include <gtest/gtest.h>

#include <string>

#include "database/transfer_record.h"
#include "testing/report_test_fixture.h"

namespace vintrel {
namespace {

// The date test works on the stored bytes; it must agree with comparing the shown text.
TEST(RecordDates, TodayTestAgreesWithTheShownDate) {
  const std::string dates[] = {"03152026", "03152025", "04152026",           "03162026",
                               "13152026", "03 52026", std::string(8, '\0'), "        "};
  const std::string todays[] = {"03-15-2026", "03-15-2025", "04-15-2026",  "03-16-2026",
                                "03/15/2026", "03-15-202",  "03-15-20266", ""};
  for (const std::string& date : dates) {
    for (const std::string& today : todays) {
      EXPECT_EQ(DateIsToday(date, today), RecordDateText(date) == today)
          << '"' << date << "\" against \"" << today << '"';
      // The scan's compare of the stored form, a word at a time.
      EXPECT_EQ(DateIsStored(date.data(), StoredDateOf(today)), RecordDateText(date) == today)
          << '"' << date << "\" against \"" << today << "\", stored";
    }
  }
  EXPECT_TRUE(DateIsToday("03152026", "03-15-2026"));
}

TEST(RecordDates, MonthTestTakesTheFirstTwoCharactersExactly) {
  struct {
    const char* month;
    bool inMarch;
  } cases[] = {{"03", true},   {"3", false},   {" 3", false}, {"3 ", false},
               {"3.0", false}, {"030", false}, {"04", false}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(MonthIsStored("03152026", StoredMonthOf(c.month)), c.inMarch)
        << '"' << c.month << '"';
  }
}

}  // namespace
}  // namespace vintrel
