#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ascii_text.h"

// How both programs compare a typed name with a stored one, in one place:
// - a user name matches with only the letters a to z upper-cased on both sides and only trailing
//   blanks dropped; leading blanks count;
// - a file name matches when the stored name, blanks dropped at both ends, equals the typed name
//   with blanks dropped at both ends and a to z upper-cased; the stored name keeps its case, and
//   "*" and "?" are ordinary characters.
// The reports compare a record at a time; vintrel-stats counts by keys of the field's width,
// padded with blanks, built by the same rule.

namespace vintrel {

// A typed user name in the form UserNameMatches compares.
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

// The form of a typed file name that FileNameMatches compares.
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

// UpperLetter on 8 bytes at once. Bytes from 0x80 up are left alone, as they are no letters.
inline std::uint64_t UpperLettersOf(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::uint64_t low = word & (0x7F * kOnes);
  std::uint64_t fromA = low + (0x80 - 'a') * kOnes;      // high bit set: 'a' or above
  std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;  // high bit set: above 'z'
  std::uint64_t letters = fromA & ~pastZ & ~word & (0x80 * kOnes);
  return word - (letters >> 2);  // 0x80 >> 2: the 0x20 between a small and a capital letter
}

// The key of a stored user name field of Width bytes: each byte with a to z upper-cased (the
// trailing blanks stay, as padding). Two fields match by the rule above exactly when their keys
// are equal, and a field matches a typed name exactly when its key is UserKeyOfTyped's.
template <std::size_t Width>
void UserKeyOfStored(const char* stored, std::array<char, Width>& key) {
  // A plain loop over a fixed width: the compiler turns it into a few vector operations.
  for (std::size_t i = 0; i < Width; ++i) key[i] = UpperLetter(stored[i]);
}

// The key of a stored file name field: the name moved left past its leading blanks, padded.
template <std::size_t Width>
void FileKeyOfStored(const char* stored, std::array<char, Width>& key) {
  std::size_t first = 0;
  while (first < Width && stored[first] == ' ') ++first;
  std::memcpy(key.data(), stored + first, Width - first);
  std::memset(key.data() + Width - first, ' ', first);
}

namespace name_rule_detail {
template <std::size_t Width>
bool PaddedKey(const std::string& text, std::array<char, Width>& key) {
  if (text.size() > Width) return false;
  key.fill(' ');
  std::memcpy(key.data(), text.data(), text.size());
  return true;
}
}  // namespace name_rule_detail

// The key a typed name selects; false when it is longer than the field, so no record can match.
template <std::size_t Width>
bool UserKeyOfTyped(std::string_view name, std::array<char, Width>& key) {
  return name_rule_detail::PaddedKey(NormalisedName(name), key);
}

template <std::size_t Width>
bool FileKeyOfTyped(std::string_view name, std::array<char, Width>& key) {
  return name_rule_detail::PaddedKey(FileNameKey(name), key);
}

}  // namespace vintrel
