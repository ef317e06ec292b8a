/*
 * Checks the field conversions on raw record bytes, so that padding, byte order and writes outside
 * the field show up, and the date display on whole, zero-filled and short dates.
 */
#include "database/transfer_record.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace vintrel {
namespace {

std::string Bytes(const TransferRecord& record, FieldSpan span) {
  return std::string(Field(record, span));
}

TEST(TransferRecord, TextFieldsAreCutOrPaddedWithBlanksAndTouchNothingElse) {
  struct Case {
    FieldSpan span;
    std::string text;
    std::string stored;
  } cases[] = {
      {kUserNameField, std::string(30, 'N'), std::string(25, 'N')},
      {kUserNameField, "BOB", "BOB" + std::string(22, ' ')},
      {kUserNameField, "", std::string(25, ' ')},
      {kFileNameField, "VERYLONGNAME.ZIP", "VERYLONGNAME"},
      {kExtraCharField, "", " "},
      {kExtraCharField, "XY", "X"},
      {kDateField, std::string("\x01\x00\xff", 3), std::string("\x01\x00\xff     ", 8)},
  };
  for (const Case& c : cases) {
    TransferRecord record;
    // No case stores this fill, so a byte that still holds it was not written.
    record.bytes.fill('#');
    SetTextField(record, c.span, c.text);
    EXPECT_EQ(Bytes(record, c.span), c.stored) << c.text;
    std::string all(record.bytes.data(), kRecordSize);
    // The bytes before and after the field, joined: 37 of them for the 25-wide user name.
    std::string outside = all.substr(0, c.span.offset) + all.substr(c.span.offset + c.span.width);
    EXPECT_EQ(outside, std::string(kRecordSize - c.span.width, '#')) << c.text;
  }
}

TEST(TransferRecord, NumbersAreLittleEndianSingles) {
  // 12.5 has the bit pattern 0x41480000, stored as 00 00 48 41; 1.0e-45 rounds to the smallest
  // denormal, pattern 1.
  struct Case {
    float value;
    std::string bytes;
  } cases[] = {
      {12.5f, std::string("\x00\x00\x48\x41", 4)},    {0.0f, std::string(4, '\0')},
      {-1.0f, std::string("\x00\x00\x80\xbf", 4)},    {FLT_MAX, std::string("\xff\xff\x7f\x7f", 4)},
      {1.0e-45f, std::string("\x01\x00\x00\x00", 4)},
  };
  for (const Case& c : cases) {
    TransferRecord record;
    SetNumberField(record, kExtraNumber2Field, c.value);
    EXPECT_EQ(Bytes(record, kExtraNumber2Field), c.bytes) << c.value;
    EXPECT_EQ(NumberField(record, kExtraNumber2Field), c.value);
    // The number field just before must keep the zeros a new record starts with.
    EXPECT_EQ(Bytes(record, kExtraNumber1Field), std::string(4, '\0'));
  }
}

TEST(TransferRecord, DateIsShownWithItsDashesBack) {
  EXPECT_EQ(RecordDateText("03152026"), "03-15-2026");
  EXPECT_EQ(RecordDateText(std::string(8, '\0')), std::string("\0\0-\0\0-\0\0\0\0", 10));
  // With no year digits the last piece is empty, but both dashes stay.
  EXPECT_EQ(RecordDateText("0315"), "03-15-");
}

}  // namespace
}  // namespace vintrel
