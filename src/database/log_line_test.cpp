#include "database/log_line.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/next_token.h"

namespace vintrel {
namespace {

const std::string kZero(4, '\0');
const std::string k12_5("\x00\x00\x48\x41", 4);
const std::string kMax("\xff\xff\x7f\x7f", 4);
const std::string kMinusMax("\xff\xff\x7f\xff", 4);

// The nine fields of an expected record, each written out at its full width.
struct Expected {
  std::string kind, user, date, time, file, extra, number1, number2, marker = "ZAQ";
  std::string Bytes() const {
    return kind + user + date + time + file + extra + number1 + number2 + marker;
  }
};

struct LineCase {
  std::string line;
  Expected record;
};

std::vector<LineCase> LineCases() {
  return {
      {"(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3",
       {"D", "JOHN SMITH               ", "03152026", "0905", "GAME.ZIP    ", "B", k12_5,
        std::string("\x00\x00\x40\x40", 4)}},
      // Blanks beside the commas stay in the values.
      {"(U) upload, JANE ,03-15-2026,23:59,ABC.TXT,X,1,2",
       {"U", " JANE                    ", "03152026", "2359", "ABC.TXT     ", "X",
        std::string("\x00\x00\x80\x3f", 4), std::string("\x00\x00\x00\x40", 4)}},
      // An empty third field: every later field moves up one place.
      {"(D),BOB,,10:30,FILE.ZIP,A,7,9",
       {"D", "BOB                      ", "10300:30", "FIIP", "A           ", "7",
        std::string("\x00\x00\x10\x41", 4), kZero}},
      {"(U),AL,01-02-2025,00:00,X.ZIP",
       {"U", "AL                       ", "01022025", "0000", "X.ZIP       ", " ", kZero, kZero}},
      {"",
       {" ", std::string(25, ' '), "        ", "    ", std::string(12, ' '), " ", kZero, kZero}},
      // Only the exact upper-case markers count; anything else is neither kind.
      {"(d),SAM,03-15-2026,10:00,A.ZIP,C,1,1",
       {" ", "SAM                      ", "03152026", "1000", "A.ZIP       ", "C",
        std::string("\x00\x00\x80\x3f", 4), std::string("\x00\x00\x80\x3f", 4)}},
      {"(D)ownload,A,01-01-2026,12:00,F",
       {"D", "A                        ", "01012026", "1200", "F           ", " ", kZero, kZero}},
      {"Uploaded (U),A",
       {" ", "A                        ", "        ", "    ", std::string(12, ' '), " ", kZero,
        kZero}},
      {"(U),ABCDEFGHIJKLMNOPQRSTUVWXYZ1234,01-01-2026,12:00,F",
       {"U", "ABCDEFGHIJKLMNOPQRSTUVWXY", "01012026", "1200", "F           ", " ", kZero, kZero}},
      {"(D),A,01-01-2026,12:00,F,C,1E39,-1E300",
       {"D", "A                        ", "01012026", "1200", "F           ", "C", kMax,
        kMinusMax}},
      // Short date and time texts give what there is of each piece.
      {"(D),A,1,5,F",
       {"D", "A                        ", "11      ", "55  ", "F           ", " ", kZero, kZero}},
      {"(D),A,12-3,9:5,F",
       {"D", "A                        ", "12312-3 ", "9::5", "F           ", " ", kZero, kZero}},
      // A ninth field and the ones after it are ignored.
      {"(D),A,01-01-2026,12:00,F,C,&H10,1 2,99,98",
       {"D", "A                        ", "01012026", "1200", "F           ", "C",
        std::string("\x00\x00\x80\x41", 4), std::string("\x00\x00\x40\x41", 4)}},
      {"(U)" + std::string(5000, ',') + "BOB,,,,X" + std::string(3000, ','),
       {"U", "BOB                      ", "XX      ", "    ", std::string(12, ' '), " ", kZero,
        kZero}},
      // Bytes of any value are stored as they are.
      {std::string("\xff\x01(U),\x80\x90\x1a,\x7f", 11),
       {" ", "\x80\x90\x1a                      ", "\x7f\x7f      ", "    ", std::string(12, ' '),
        " ", kZero, kZero}},
      {"(D),A,01-01-2026,12:00,F,C,not a number,-",
       {"D", "A                        ", "01012026", "1200", "F           ", "C", kZero, kZero}},
  };
}

TEST(LogLine, EachLineGivesTheseRecordBytes) {
  for (const LineCase& c : LineCases()) {
    ASSERT_EQ(c.record.Bytes().size(), kRecordSize) << c.line;
    TransferRecord record;
    record.bytes.fill('#');  // nothing of an earlier record may show through
    SetRecordFromLogLine(record, c.line);
    EXPECT_EQ(std::string(record.bytes.data(), kRecordSize), c.record.Bytes()) << c.line;
  }
}

// The fields are those NextToken cuts one after another, for lines of every length around the
// 64 bytes that the fast cut handles, with commas anywhere and in runs.
TEST(LogLine, FieldsAreWhatNextTokenCuts) {
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>(state >> 33);
  };
  for (std::size_t length = 0; length <= 70; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += next() % 3 == 0 ? ',' : 'a' + next() % 3;
      std::string_view rest = line;
      const auto fields = LogLineFields(line);
      for (std::size_t i = 0; i < kLogFieldCount; ++i) {
        ASSERT_EQ(fields[i], NextToken(rest, ",")) << '"' << line << "\" field " << i;
      }
    }
  }
}

TEST(LogLine, DateAndTimePiecesOfShortTexts) {
  struct Case {
    std::string field, date, time;
  } cases[] = {
      {"", "", ""},
      {"1", "11", "11"},
      {"12", "1212", "1212"},
      {"123", "12123", "1223"},
      {"12345", "12452345", "1245"},
      {"03-15-2026", "03152026", "0326"},
      {"09:05", "09059:05", "0905"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DatePieces(c.field), c.date) << c.field;
    EXPECT_EQ(TimePieces(c.field), c.time) << c.field;
  }
}

TEST(LogLine, NumbersOutsideTheSingleRangeSaturate) {
  struct Case {
    double value;
    float stored;
  } cases[] = {
      {12.5, 12.5f},       {-3.0, -3.0f},         {1e39, FLT_MAX},         {-1e39, -FLT_MAX},
      {HUGE_VAL, FLT_MAX}, {-HUGE_VAL, -FLT_MAX}, {3.4028235e38, FLT_MAX}, {std::nan(""), 0.0f},
      {1e-50, 0.0f},       {0.1, 0.1f},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredNumber(c.value), c.stored) << c.value;
}

TEST(LogLine, NegativeZeroIsStoredAsFourZeroBytes) {
  for (double value : {-0.0, -1e-50}) EXPECT_FALSE(std::signbit(StoredNumber(value))) << value;
}

}  // namespace
}  // namespace vintrel
