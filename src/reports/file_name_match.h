#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "platform/ascii_text.h"

// FileNameMatch: the stored file name, blanks removed at both ends, equals the searched name with
// the letters a to z upper-cased and blanks removed at both ends. The stored name keeps its case;
// "*" and "?" are ordinary characters.

namespace vintrel {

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

}  // namespace vintrel
