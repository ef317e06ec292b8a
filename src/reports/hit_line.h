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

struct LaidOutLine {
  char bytes[80];
  std::size_t size = 0;

  void Add(std::string_view text) {
    std::memcpy(bytes + size, text.data(), text.size());
    size += text.size();
  }
  std::string_view View() const { return std::string_view(bytes, size); }
};

// The user name, its zone blanks, the file name, its zone blanks and RecordDateText of the date.
inline void AddUserFileAndDate(LaidOutLine& line, const TransferRecord& record) {
  const std::string_view date = Field(record, kDateField);
  line.Add(Field(record, kUserNameField));
  line.Add("   ");
  line.Add(Field(record, kFileNameField));
  line.Add("  ");
  line.Add(date.substr(0, 2));
  line.Add("-");
  line.Add(date.substr(2, 2));
  line.Add("-");
  line.Add(date.substr(4, 4));
}

}  // namespace vintrel
