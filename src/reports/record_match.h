#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "database/name_rule.h"

// The match rules that the record tests apply to the stored fields of every record: the user
// name and the file name by the name rule both programs share (database/name_rule.h), and the
// date. They run once per record, so the tests are inline and build no text; the searched name
// is put in the form they compare once, before the scan.

namespace vintrel {

// The date tests of the reports, made on the stored 8 bytes MMDDYYYY: they run once per record,
// so they build no text.

// Whether RecordDateText(date) equals `today` byte for byte.
inline bool DateIsToday(std::string_view date, std::string_view today) {
  return date.size() == 8 && today.size() == 10 && today[2] == '-' && today[5] == '-' &&
         date[0] == today[0] && date[1] == today[1] && date[2] == today[3] && date[3] == today[4] &&
         std::memcmp(date.data() + 4, today.data() + 6, 4) == 0;
}

// Whether the first two characters of a stored date equal `month`.
inline bool DateInMonth(std::string_view date, std::string_view month) {
  return month.size() == 2 && date.size() >= 2 && date[0] == month[0] && date[1] == month[1];
}

}  // namespace vintrel
