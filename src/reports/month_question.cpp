/*
 * Repeats the month question until the answer is in range, then pads it for the record test.
 */
#include "reports/month_question.h"

#include "console/screen_helpers.h"
#include "platform/numeric_value.h"

namespace vintrel {

namespace {

constexpr int kMonthRow = 12;

}  // namespace

bool IsMonthAnswer(std::string_view answer) {
  // Rounding to single precision comes before the range test, so 12.0000001 becomes 12 and passes,
  // while 12.5 fails.
  const float value = static_cast<float>(NumericValue(answer));
  return value >= 1 && value <= 12;
}

std::string MonthText(std::string_view answer) {
  // StoredMonthOf accepts exactly two characters, so "3" must become "03" to match a stored date
  // such as 03152026.
  if (answer.size() == 1) return std::string("0").append(answer);
  return std::string(answer);
}

std::string AskMonth(Console& console) {
  std::string answer;
  do {
    Banner(console);
    SetCursor(console, kMonthRow, 1);
    answer = ReadLine(console, "Please enter Month (1-12) -> ", true);
  } while (!IsMonthAnswer(answer));
  return MonthText(answer);
}

}  // namespace vintrel
