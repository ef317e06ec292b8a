#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Letter case and blanks as the program compares names and switches: only the letters a to z change
// case and only the space character is a blank, whatever the locale. It sits on the lowest floor
// because the DOS path resolution compares names the same way.

namespace vintrel {

inline char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The letters a to z upper-cased, nothing else changed.
inline std::string UpperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperLetter(c);
  return result;
}

inline std::string_view WithoutLeadingBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

inline std::string_view WithoutBlanksAtEnds(std::string_view text) {
  return WithoutTrailingBlanks(WithoutLeadingBlanks(text));
}

// Names compared a word at a time: 8 bytes in one step, so that names alike in their first
// letters (USER0042 among USER0001 to USER3000) cost no unforeseeable branch per byte.

inline std::uint64_t WordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// UpperLetter on each of the 8 bytes of a word; bytes from 0x80 up are no letters.
inline std::uint64_t UpperLettersOf(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t low = word & (0x7F * kOnes);
  const std::uint64_t fromA = low + (0x80 - 'a') * kOnes;      // high bit: 'a' or above
  const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;  // high bit: above 'z'
  const std::uint64_t letters = fromA & ~pastZ & ~word & (0x80 * kOnes);
  return word - (letters >> 2);  // 0x80 >> 2 is the 0x20 from a small letter to its capital
}

// A searched text laid out as the field of Width bytes it is compared with: its bytes, then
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

}  // namespace vintrel
