#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "database/transfer_record.h"
#include "stats/name_table.h"

// Users and files are counted and filtered by the key the reports compare: a user name with the
// letters a to z upper-cased (its blanks, leading ones included, as stored), a file name with its
// leading blanks dropped and its case kept, as the file-name searches compare the stored name
// against an upper-cased searched one. Keys keep the field's width, padded with blanks, so they
// compare and hash as fixed-size blocks.

namespace vintrel {

inline constexpr std::size_t kUserKeyWidth = 25;
inline constexpr std::size_t kFileKeyWidth = 12;

using UserKey = std::array<char, kUserKeyWidth>;
using FileKey = std::array<char, kFileKeyWidth>;

inline char UpperLetterOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline void MakeUserKey(const TransferRecord& record, UserKey& key) {
  const char* stored = record.bytes.data() + kUserNameField.offset;
  // A plain loop over a fixed width: the compiler turns it into a few vector operations.
  for (std::size_t i = 0; i < kUserKeyWidth; ++i) key[i] = UpperLetterOf(stored[i]);
}

inline void MakeFileKey(const TransferRecord& record, FileKey& key) {
  const char* stored = record.bytes.data() + kFileNameField.offset;
  if (stored[0] != ' ') {  // nearly every name: a copy of fixed size, no call
    std::memcpy(key.data(), stored, kFileKeyWidth);
    return;
  }
  std::size_t first = 0;
  while (first < kFileKeyWidth && stored[first] == ' ') ++first;
  std::memcpy(key.data(), stored + first, kFileKeyWidth - first);
  std::memset(key.data() + kFileKeyWidth - first, ' ', first);
}

// UpperLetterOf on 8 bytes at once. Bytes from 0x80 up are left alone, as they are no letters.
inline std::uint64_t UpperLettersOf(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::uint64_t low = word & (0x7F * kOnes);
  std::uint64_t fromA = low + (0x80 - 'a') * kOnes;      // high bit set: 'a' or above
  std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;  // high bit set: above 'z'
  std::uint64_t letters = fromA & ~pastZ & ~word & (0x80 * kOnes);
  return word - (letters >> 2);  // 0x80 >> 2: the 0x20 between a small and a capital letter
}

// MakeUserKey and MakeFileKey that also return the key's KeyHash, computed from the words they
// hold in registers. Hashing the key back from memory right after it was written loads words
// that straddle the stores just made; the processor cannot forward those and waits for the
// stores to complete, which was the largest single cost of the counting.
inline std::uint32_t MakeHashedUserKey(const TransferRecord& record, UserKey& key) {
  static_assert(kUserKeyWidth > 24 && kUserKeyWidth <= 32);
  constexpr std::size_t kTail = kUserKeyWidth - 8;
  const char* stored = record.bytes.data() + kUserNameField.offset;
  KeyHasher<kUserKeyWidth> hasher;
  // Each word is stored on its own: copying them on through a wider register would load across
  // the stores again.
  auto word = [&](std::size_t offset) {
    std::uint64_t bytes;
    std::memcpy(&bytes, stored + offset, 8);
    bytes = UpperLettersOf(bytes);
    hasher.Mix(bytes);
    std::memcpy(key.data() + offset, &bytes, 8);
  };
  word(0);
  word(8);
  word(16);
  word(kTail);  // overlaps the third word with equal bytes
  return hasher.Value();
}

inline std::uint32_t MakeHashedFileKey(const TransferRecord& record, FileKey& key) {
  static_assert(kFileKeyWidth > 8 && kFileKeyWidth <= 16);
  const char* stored = record.bytes.data() + kFileNameField.offset;
  if (stored[0] == ' ') {  // rare: the key is the name moved left
    MakeFileKey(record, key);
    return KeyHash(key);
  }
  std::uint64_t head, tail;
  std::memcpy(&head, stored, 8);
  std::memcpy(&tail, stored + kFileKeyWidth - 8, 8);
  std::memcpy(key.data(), stored, kFileKeyWidth);
  KeyHasher<kFileKeyWidth> hasher;
  hasher.Mix(head);
  hasher.Mix(tail);
  return hasher.Value();
}

// The key a typed user name selects: a to z upper-cased, trailing blanks dropped, padded again.
// False when it is longer than the field, so that no record can match it.
bool UserKeyOfArgument(std::string_view name, UserKey& key);

// The key a typed file name selects: blanks dropped at both ends, a to z upper-cased.
bool FileKeyOfArgument(std::string_view name, FileKey& key);

// A key without its padding.
template <std::size_t Width>
std::string_view KeyText(const std::array<char, Width>& key) {
  std::size_t length = Width;
  while (length > 0 && key[length - 1] == ' ') --length;
  return std::string_view(key.data(), length);
}

}  // namespace vintrel
