/*
 * Converts dates between typed, stored and numeric forms; a typed date is rebuilt as the eight
 * stored digits, so ParseStoredDate alone decides what is valid.
 */
#include "stats/stored_date.h"

#include <cstdio>
#include <string>

#include "platform/clock.h"

namespace vintrel {

bool ParseDateArgument(std::string_view text, CalendarDate& date) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  std::string stored;
  stored.append(text.substr(0, 2)).append(text.substr(3, 2)).append(text.substr(6, 4));
  return ParseStoredDate(stored, date);
}

int LastBoardYear() {
  // The year starts at offset 6 of MM-DD-YYYY: "12-25-2026" gives 2027.
  return std::stoi(SystemToday().substr(6)) + 1;
}

std::string BoardDateText(int order) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", order / 100 % 100, order % 100, order / 10000);
  return text;
}

std::string IsoDateText(int order) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", order / 10000, order / 100 % 100, order % 100);
  return text;
}

}  // namespace vintrel
