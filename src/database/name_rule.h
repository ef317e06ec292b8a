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
// padded with blanks, built by the same rule, with one difference: its file key upper-cases a to
// z of the stored name too, as for users, so that a file stored in two cases is one file and a
// typed name selects it in both. (The reports keep the stored case: they never find a name stored
// in lower case.)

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

// Names compared a word at a time, as a scan tests them: 8 bytes in one step, so that names alike
// in their first letters (USER0042 among USER0001 to USER3000) cost no unforeseeable branch per
// byte.

inline std::uint64_t WordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// A searched name laid out as the field of Width bytes it is compared with: its bytes, then
// blanks. `plain`: it fits and does not end in a blank.
template <std::size_t Width>
struct FieldKey {
  std::array<char, Width> bytes{};
  bool fits = false;
  bool plain = false;
};

template <std::size_t Width>
FieldKey<Width> FieldKeyOf(std::string_view text) {
  FieldKey<Width> key;
  key.bytes.fill(' ');
  if (text.size() > Width) return key;
  std::memcpy(key.bytes.data(), text.data(), text.size());
  key.fits = true;
  key.plain = text.empty() || text.back() != ' ';
  return key;
}

// Whether the Width bytes at `stored`, with a to z upper-cased when UpperCase, equal the key:
// whole words from the start, the last one overlapping the one before it.
template <bool UpperCase, std::size_t Width>
inline bool FieldEquals(const char* stored, const FieldKey<Width>& key) {
  static_assert(Width >= 8);
  auto word = [](const char* at) { return UpperCase ? UpperLettersOf(WordAt(at)) : WordAt(at); };
  for (std::size_t at = 0; at + 8 <= Width; at += 8) {
    if (word(stored + at) != WordAt(key.bytes.data() + at)) return false;
  }
  if constexpr (Width % 8 != 0) {
    return word(stored + Width - 8) == WordAt(key.bytes.data() + Width - 8);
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

// The key of a stored user name field of Width bytes: each byte with a to z upper-cased (the
// trailing blanks stay, as padding). Two fields match by the rule above exactly when their keys
// are equal, and a field matches a typed name exactly when its key is UserKeyOfTyped's.
template <std::size_t Width>
void UserKeyOfStored(const char* stored, std::array<char, Width>& key) {
  // A plain loop over a fixed width: the compiler turns it into a few vector operations.
  for (std::size_t i = 0; i < Width; ++i) key[i] = UpperLetter(stored[i]);
}

// The key of a stored file name field: the name moved left past its leading blanks, padded, with
// a to z upper-cased.
template <std::size_t Width>
void FileKeyOfStored(const char* stored, std::array<char, Width>& key) {
  std::size_t first = 0;
  while (first < Width && stored[first] == ' ') ++first;
  for (std::size_t i = first; i < Width; ++i) key[i - first] = UpperLetter(stored[i]);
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
