#include "stats/stored_date.h"

#include <string>

namespace vintrel {

bool ParseDateArgument(std::string_view text, CalendarDate& date) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  std::string stored;
  stored.append(text.substr(0, 2)).append(text.substr(3, 2)).append(text.substr(6, 4));
  return ParseStoredDate(stored, date);
}

}  // namespace vintrel
