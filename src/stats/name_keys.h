#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "database/name_rule.h"
#include "database/transfer_record.h"
#include "stats/name_table.h"

// Users and files are counted and filtered by the keys of the one name rule
// (database/name_rule.h): a user name with a to z upper-cased, its blanks as stored; a file
// name moved left past its leading blanks, a to z upper-cased. Keys keep the field's width, so they
// compare and hash as fixed-size blocks.

namespace vintrel {

inline constexpr std::size_t kUserKeyWidth = 25;
inline constexpr std::size_t kFileKeyWidth = 12;

using UserKey = std::array<char, kUserKeyWidth>;
using FileKey = std::array<char, kFileKeyWidth>;

inline void MakeUserKey(const TransferRecord& record, UserKey& key) {
  UserKeyOfStored(record.bytes.data() + kUserNameField.offset, key);
}

inline void MakeFileKey(const TransferRecord& record, FileKey& key) {
  const char* stored = record.bytes.data() + kFileNameField.offset;
  if (stored[0] != ' ') {  // nearly every name: two overlapping words, no call
    std::uint64_t head = UpperLettersOf(WordAt(stored));
    std::uint64_t tail = UpperLettersOf(WordAt(stored + kFileKeyWidth - 8));
    std::memcpy(key.data(), &head, 8);
    std::memcpy(key.data() + kFileKeyWidth - 8, &tail, 8);
    return;
  }
  FileKeyOfStored(stored, key);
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
  std::uint64_t head = UpperLettersOf(WordAt(stored));
  std::uint64_t tail = UpperLettersOf(WordAt(stored + kFileKeyWidth - 8));
  std::memcpy(key.data(), &head, 8);
  std::memcpy(key.data() + kFileKeyWidth - 8, &tail, 8);
  KeyHasher<kFileKeyWidth> hasher;
  hasher.Mix(head);
  hasher.Mix(tail);
  return hasher.Value();
}

// A key without its padding.
template <std::size_t Width>
std::string_view KeyText(const std::array<char, Width>& key) {
  std::size_t length = Width;
  while (length > 0 && key[length - 1] == ' ') --length;
  return std::string_view(key.data(), length);
}

}  // namespace vintrel
