#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ascii_text.h"

// The match rules that the record tests apply to the stored fields of every record: the user
// name, the file name and the date. They run once per record, so the tests are inline and build
// no text; the searched name is put in the form they compare once, before the scan.

namespace vintrel {

// The per-user reports compare names with only the letters a to z upper-cased and only trailing
// blanks dropped; leading blanks count.

// A searched name in the form the record test compares.
std::string NormalisedName(std::string_view name);

// Whether a stored user name field matches a NormalisedName (which has no trailing blanks),
// without building a copy of the field: this runs once per record, so it is inline, and the
// first bytes, which decide almost every record, are compared before the trailing blanks.
inline bool UserNameMatches(std::string_view stored, std::string_view normalisedName) {
  if (normalisedName.size() > stored.size()) return false;
  for (std::size_t i = 0; i < normalisedName.size(); ++i) {
    if (UpperLetter(stored[i]) != normalisedName[i]) return false;
  }
  for (std::size_t i = normalisedName.size(); i < stored.size(); ++i) {
    if (stored[i] != ' ') return false;
  }
  return true;
}

// UserNameMatches for the field at `stored`, against FieldKeyOf(normalisedName), a word at a
// time: the field with a to z upper-cased equals the name padded with blanks exactly when it
// matches, as a blank upper-cases to itself and nothing else does. A name longer than the field
// matches nothing.
template <std::size_t Width>
inline bool UserFieldMatches(const char* stored, const FieldKey<Width>& key) {
  return key.fits && FieldEquals<true>(stored, key);
}

// FileNameMatch: the stored file name, blanks removed at both ends, equals the searched name with
// the letters a to z upper-cased and blanks removed at both ends. The stored name keeps its case;
// "*" and "?" are ordinary characters.

// The form of a searched name that FileNameMatches compares.
std::string FileNameKey(std::string_view searchName);

// Runs once per record, so it is inline and copies nothing.
inline bool FileNameMatches(std::string_view stored, std::string_view key) {
  std::size_t first = 0;
  while (first < stored.size() && stored[first] == ' ') ++first;
  // The key's own bytes first: they reject almost every record. A key ending in a blank (never a
  // FileNameKey) could match a blank of the tail, so it is compared trimmed.
  if (!key.empty() && key.back() == ' ') {
    std::size_t last = stored.size();
    while (last > first && stored[last - 1] == ' ') --last;
    return last - first == key.size() &&
           std::memcmp(stored.data() + first, key.data(), key.size()) == 0;
  }
  if (stored.size() - first < key.size()) return false;
  // A loop, not memcmp: the first byte decides almost every record, and the call costs more.
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (stored[first + i] != key[i]) return false;
  }
  for (std::size_t i = first + key.size(); i < stored.size(); ++i) {
    if (stored[i] != ' ') return false;
  }
  return true;
}

// FileNameMatches for the field at `stored`, against FieldKeyOf(key), a word at a time: a stored
// name that does not start with a blank matches exactly when it equals the padded key. One that
// does, or a key that is not plain, takes FileNameMatches.
template <std::size_t Width>
inline bool FileFieldMatches(const char* stored, const FieldKey<Width>& fieldKey,
                             std::string_view key) {
  if (stored[0] == ' ' || !fieldKey.plain) {
    return FileNameMatches(std::string_view(stored, Width), key);
  }
  return FieldEquals<false>(stored, fieldKey);
}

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

// Whether the first two characters of a stored date equal `month`.
inline bool DateInMonth(std::string_view date, std::string_view month) {
  return month.size() == 2 && date.size() >= 2 && date[0] == month[0] && date[1] == month[1];
}

}  // namespace vintrel
