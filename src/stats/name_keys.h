#pragma once

#include <array>
#include <cstring>
#include <string_view>

#include "database/transfer_record.h"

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
