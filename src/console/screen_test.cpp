#include "console/screen.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(Screen, NewLineOnWindowBottomScrollsOnlyTheWindow) {
  Screen screen;
  for (int row = 1; row <= 25; ++row)
    screen.cells[row - 1][0] = static_cast<std::uint8_t>('A' + row - 1);
  SetScrollWindow(screen, 10, 24);
  SetCursor(screen, 24, 1);
  ScreenNewLine(screen);
  EXPECT_EQ(ScreenRow(screen, 9), "I");
  EXPECT_EQ(ScreenRow(screen, 10), "K");  // row 11's text moved up
  EXPECT_EQ(ScreenRow(screen, 23), "X");
  EXPECT_EQ(ScreenRow(screen, 24), "");
  EXPECT_EQ(ScreenRow(screen, 25), "Y");
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 1);
}

// Writing a run of bytes at once must leave exactly the screen that writing them one by one does:
// the same cells, cursor and count of changes, across row ends, window scrolls and row 25.
TEST(Screen, PutBytesEqualsPuttingEachByte) {
  struct Case {
    const char* name;
    int windowTop, windowBottom, row, column;
    std::size_t length;
  };
  const Case cases[] = {
      {"empty run", 1, 25, 5, 7, 0},
      {"within a row", 1, 25, 3, 10, 20},
      {"ends on the last column", 1, 25, 3, 61, 20},
      {"wraps once", 1, 25, 3, 70, 30},
      {"several rows from column 1", 1, 25, 2, 1, 250},
      {"scrolls a window", 5, 16, 15, 40, 300},
      {"fills the bottom row exactly", 5, 16, 16, 1, 80},
      {"longer than the window", 5, 16, 6, 1, 2000},
      {"one-row window", 12, 12, 12, 79, 170},
      {"on row 25 below the window", 1, 24, 25, 75, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    for (std::size_t i = 0; i < c.length; ++i) bytes += static_cast<char>(1 + (i * 7) % 254);
    Screen bulk;
    for (int row = 1; row <= 25; ++row)
      bulk.cells[row - 1].fill(static_cast<std::uint8_t>('a' + row));
    SetScrollWindow(bulk, c.windowTop, c.windowBottom);
    SetCursor(bulk, c.row, c.column);
    Screen single = bulk;
    ScreenPutBytes(bulk, bytes);
    for (unsigned char byte : bytes) ScreenPutByte(single, byte);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(ScreenRow(bulk, row, false), ScreenRow(single, row, false)) << "row " << row;
    }
    EXPECT_EQ(bulk.cursorRow, single.cursorRow);
    EXPECT_EQ(bulk.cursorColumn, single.cursorColumn);
    EXPECT_EQ(bulk.changes, single.changes);
  }
}

// A run of one byte, put at once, must equal putting it byte by byte, also where whole rows are
// skipped because the window already holds nothing but that byte.
TEST(Screen, PutRepeatedEqualsPuttingEachByte) {
  struct Case {
    const char* name;
    char fill;  // what the screen holds before
    int windowTop, windowBottom, row, column;
    std::uint64_t count;
  };
  const Case cases[] = {
      {"none", 'a', 1, 25, 5, 7, 0},
      {"within a row", 'a', 20, 24, 20, 1, 30},
      {"fills the dot window from its top", ' ', 20, 24, 20, 1, 16384},
      {"window of other bytes", 'a', 20, 24, 20, 1, 16384},
      {"window already all dots", '.', 20, 24, 24, 1, 16384 * 3 + 17},
      {"all dots but mid-row", '.', 20, 24, 24, 33, 1000},
      {"one-row window", ' ', 12, 12, 12, 79, 170},
      {"on row 25 below the window", 'a', 1, 24, 25, 75, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen bulk;
    for (auto& row : bulk.cells) row.fill(static_cast<std::uint8_t>(c.fill));
    bulk.cells[24][3] = 'z';  // row 25 keeps its text
    SetScrollWindow(bulk, c.windowTop, c.windowBottom);
    // An all-dot window has a blank bottom row: what the dots before left there.
    if (c.fill == '.') bulk.cells[c.windowBottom - 1].fill(' ');
    SetCursor(bulk, c.row, c.column);
    Screen single = bulk;
    ScreenPutRepeated(bulk, '.', c.count);
    for (std::uint64_t i = 0; i < c.count; ++i) ScreenPutByte(single, '.');
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(ScreenRow(bulk, row, false), ScreenRow(single, row, false)) << "row " << row;
    }
    EXPECT_EQ(bulk.cursorRow, single.cursorRow);
    EXPECT_EQ(bulk.cursorColumn, single.cursorColumn);
    EXPECT_EQ(bulk.changes, single.changes);
  }
}

}  // namespace
}  // namespace vintrel
