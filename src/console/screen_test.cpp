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

}  // namespace
}  // namespace vintrel
