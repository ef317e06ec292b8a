#pragma once

#include <cstring>
#include <string>
#include <string_view>

// FileNameMatch: the stored file name, blanks removed at both ends, equals the searched name with
// the letters a to z upper-cased and blanks removed at both ends. The stored name keeps its case;
// "*" and "?" are ordinary characters.

namespace vintrel {

// The letters a to z upper-cased, nothing else changed.
std::string UpperCased(std::string_view text);

// The form of a searched name that FileNameMatches compares.
std::string FileNameKey(std::string_view searchName);

// Runs once per record, so it is inline and copies nothing.
inline bool FileNameMatches(std::string_view stored, std::string_view key) {
  std::size_t first = 0;
  std::size_t last = stored.size();
  while (first < last && stored[first] == ' ') ++first;
  while (last > first && stored[last - 1] == ' ') --last;
  return last - first == key.size() &&
         std::memcmp(stored.data() + first, key.data(), key.size()) == 0;
}

}  // namespace vintrel
