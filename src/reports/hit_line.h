#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "database/transfer_record.h"

// A hit line built in one piece at the columns that PrintItem's 14-column zones give its
// fixed-width fields from column 1: the user name (25 bytes) at 1, the file name (12) at 29, the
// date (MM-DD-YYYY) at 43 and, in the activity lines, the direction at 57. PrintLaidOutLine writes
// it through the channel like any item; the items one by one remain the way for any other column.

namespace vintrel {

// How many items (texts and zone blanks) each line stands for when printed item by item.
inline constexpr std::uint32_t kUserLineItems = 5;
inline constexpr std::uint32_t kActivityLineItems = 7;
// The zone blanks after the date, before the direction.
inline constexpr std::string_view kDirectionGap = "    ";

// A line laid out at `bytes`, which has room for kLaidOutLineBytes.
struct LaidOutLine {
  char* bytes;
  std::size_t size = 0;

  void Add(std::string_view text) {
    std::memcpy(bytes + size, text.data(), text.size());
    size += text.size();
  }
};

// The record's bytes from the user name to the file name: every byte a hit line takes from the
// record lies among them.
inline std::string_view HitLineFields(const char* bytes) {
  static_assert(kUserNameField.offset < kDateField.offset &&
                kDateField.offset < kFileNameField.offset);
  return {bytes + kUserNameField.offset,
          kFileNameField.offset + kFileNameField.width - kUserNameField.offset};
}

// The user name, its zone blanks, the file name, its zone blanks and RecordDateText of the date.
inline void AddUserFileAndDate(LaidOutLine& line, const char* bytes) {
  char* to = line.bytes + line.size;
  std::memcpy(to, bytes + kUserNameField.offset, kUserNameField.width);
  to += kUserNameField.width;
  std::memcpy(to, "   ", 3);
  to += 3;
  std::memcpy(to, bytes + kFileNameField.offset, kFileNameField.width);
  to += kFileNameField.width;
  const char* date = bytes + kDateField.offset;
  const char text[12] = {' ',     ' ', date[0], date[1], '-',     date[2],
                         date[3], '-', date[4], date[5], date[6], date[7]};
  std::memcpy(to, text, sizeof text);
  line.size += kUserNameField.width + 3 + kFileNameField.width + sizeof text;
}

}  // namespace vintrel
