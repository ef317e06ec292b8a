#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One transfer as TALVEX.DAT stores it: 62 bytes, no terminator, text fields padded with blanks.
//
//   offset  width  field
//        0      1  Kind          "D" download, "U" upload
//        1     25  UserName
//       26      8  Date          MMDDYYYY
//       34      4  Time          HHMM
//       38     12  FileName
//       50      1  ExtraChar
//       51      4  ExtraNumber1  IEEE single, little-endian
//       55      4  ExtraNumber2  IEEE single, little-endian
//       59      3  Marker        "ZAQ"

namespace vintrel {

inline constexpr std::size_t kRecordSize = 62;

struct FieldSpan {
  std::size_t offset;
  std::size_t width;
};

inline constexpr FieldSpan kKindField{0, 1};
inline constexpr FieldSpan kUserNameField{1, 25};
inline constexpr FieldSpan kDateField{26, 8};
inline constexpr FieldSpan kTimeField{34, 4};
inline constexpr FieldSpan kFileNameField{38, 12};
inline constexpr FieldSpan kExtraCharField{50, 1};
inline constexpr FieldSpan kExtraNumber1Field{51, 4};
inline constexpr FieldSpan kExtraNumber2Field{55, 4};
inline constexpr FieldSpan kMarkerField{59, 3};

// The record buffer: a field nobody sets before a write keeps what the buffer held.
struct TransferRecord {
  std::array<char, kRecordSize> bytes{};
};

inline std::string_view Field(const TransferRecord& record, FieldSpan span) {
  return std::string_view(record.bytes.data() + span.offset, span.width);
}

// Sets a text field: cut to its width, padded on the right with blanks.
void SetTextField(TransferRecord& record, FieldSpan span, std::string_view text);
// Stores a single-precision value as its 4 bytes, least significant first.
void SetNumberField(TransferRecord& record, FieldSpan span, float value);
float NumberField(const TransferRecord& record, FieldSpan span);

// A stored date MMDDYYYY shown as MM-DD-YYYY.
std::string RecordDateText(std::string_view date);

}  // namespace vintrel
