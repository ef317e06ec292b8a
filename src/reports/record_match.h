#pragma once

#include <cstdint>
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

// A date MM-DD-YYYY in the form it is stored in, MMDDYYYY, as one word: a scan compares the 8
// bytes of each record's date with it in one step. Not `valid` for a text of another form, which
// DateIsToday finds in no record.
struct StoredDate {
  std::uint64_t word = 0;
  bool valid = false;
};

inline StoredDate StoredDateOf(std::string_view today) {
  StoredDate date;
  if (today.size() != 10 || today[2] != '-' || today[5] != '-') return date;
  const char bytes[8] = {today[0], today[1], today[3], today[4],
                         today[6], today[7], today[8], today[9]};
  date.word = WordAt(bytes);
  date.valid = true;
  return date;
}

// DateIsToday(the 8 bytes at `stored`, the text StoredDateOf was made from).
inline bool DateIsStored(const char* stored, const StoredDate& date) {
  return date.valid && WordAt(stored) == date.word;
}

// A month MM as the first two bytes of a stored date, as one 16-bit word: a scan compares each
// record's month with it in one step. Not `valid` for a text of another length, which is found in
// no record.
struct StoredMonth {
  std::uint16_t word = 0;
  bool valid = false;
};

inline StoredMonth StoredMonthOf(std::string_view month) {
  StoredMonth stored;
  if (month.size() != 2) return stored;
  std::memcpy(&stored.word, month.data(), sizeof stored.word);
  stored.valid = true;
  return stored;
}

// Whether the first two characters of the stored date at `stored` equal the month's.
inline bool MonthIsStored(const char* stored, const StoredMonth& month) {
  std::uint16_t word;
  std::memcpy(&word, stored, sizeof word);
  return month.valid & (word == month.word);
}

}  // namespace vintrel
