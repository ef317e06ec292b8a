#include "stats/csv_records.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "stats/glyph_text.h"

namespace vintrel {
namespace {

std::string NumberText(float value) {
  char text[64];
  return std::string(text, WriteCsvNumber(text, value));
}

std::string ToCharsText(float value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Whole numbers take a short way; every number must still read as std::to_chars writes it,
// where the digits or the shorter d.de+XX form win, and past the whole numbers a single holds.
TEST(CsvNumber, AsToCharsWritesIt) {
  const float values[] = {
      0.0f,         -0.0f,       1.0f,        9.0f,         10.0f,
      100.0f,       1000.0f,     10000.0f,    100000.0f,    1200000.0f,
      1000000.0f,   12000000.0f, 12340000.0f, 38400.0f,     1488318.0f,
      16777215.0f,  16777216.0f, 16777218.0f, 123456792.0f, -38400.0f,
      0.5f,         2.5f,        1e-40f,      3.4e38f,      std::numeric_limits<float>::infinity(),
      std::nanf("")};
  for (float value : values) EXPECT_EQ(NumberText(value), ToCharsText(value)) << value;
  // Every digit count and every run of trailing zeros, and a spread of whole numbers besides.
  for (std::uint32_t scale = 1; scale < 16777216; scale *= 10)
    for (std::uint32_t leading = 1; leading < 1000 && leading * scale < 16777216; ++leading)
      ASSERT_EQ(NumberText(static_cast<float>(leading * scale)),
                ToCharsText(static_cast<float>(leading * scale)));
  for (std::uint32_t whole = 1; whole < 16777216; whole += 9973)
    ASSERT_EQ(NumberText(static_cast<float>(whole)), ToCharsText(static_cast<float>(whole)));
}

TransferRecord Record(const char* user, const char* file, const char* date, const char* time) {
  TransferRecord record;
  SetTextField(record, kKindField, "D");
  SetTextField(record, kUserNameField, user);
  SetTextField(record, kDateField, date);
  SetTextField(record, kTimeField, time);
  SetTextField(record, kFileNameField, file);
  SetTextField(record, kExtraCharField, "Z");
  SetNumberField(record, kExtraNumber1Field, 1000000.0f);
  SetNumberField(record, kExtraNumber2Field, 0.5f);
  return record;
}

// Printable ASCII is copied as it is, so each of those bytes must be its own glyph.
TEST(CsvRecord, PrintableAsciiIsItsOwnGlyph) {
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    const Utf8Glyph& glyph = Utf8Glyphs()[byte];
    EXPECT_EQ(glyph.size, 1) << byte;
    EXPECT_EQ(glyph.bytes[0], static_cast<char>(byte));
  }
}

// A text is written plain first and written again, quoted, once a comma or a quote turns up:
// nothing of the plain try may be left behind.
TEST(CsvRecord, QuotedWhereNeededGlyphsAndStoredForms) {
  struct Case {
    TransferRecord record;
    const char* line;
  } cases[] = {
      {Record("JOHN SMITH", "A.ZIP", "03152021", "1405"),
       "D,JOHN SMITH,2021-03-15,14:05,A.ZIP,Z,1e+06,0.5\r\n"},
      {Record("SMITH, JOHN", "A\"B.ZIP", "03152021", "1405"),
       "D,\"SMITH, JOHN\",2021-03-15,14:05,\"A\"\"B.ZIP\",Z,1e+06,0.5\r\n"},
      {Record("\x81"
              "BER\x01",
              "  LEAD.ZIP", "13152021", "2460"),
       "D,\xc3\xbc"
       "BER\xe2\x98\xba,13152021,2460,  LEAD.ZIP,Z,1e+06,0.5\r\n"},
      {Record("\x81\",", "X", "", ""), "D,\"\xc3\xbc\"\",\",,,X,Z,1e+06,0.5\r\n"},
      // A comma in the last word of the user field, a delete (a glyph of its own) in the file's.
      {Record("ABCDEFGHIJKLMNOPQRSTUVW,X", "README.DO\x7f", "03152021", "1405"),
       "D,\"ABCDEFGHIJKLMNOPQRSTUVW,X\",2021-03-15,14:05,README.DO\xe2\x8c\x82,Z,1e+06,0.5\r\n"},
  };
  for (const Case& c : cases) {
    char line[kCsvRecordMost];
    EXPECT_EQ(std::string(line, WriteCsvRecord(line, c.record, CsvTexts::kExact)), c.line);
  }
}

}  // namespace
}  // namespace vintrel
