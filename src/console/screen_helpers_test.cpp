/*
 * Runs the screen helpers on a scripted console and reads back its rows, cursor and scroll window.
 * Banner and ClearRow start from a window of 10 to 24, so a helper that failed to reset it would
 * be caught. Screen rows count from 1 but ScreenRows from 0, hence rows[row - 1].
 */
#include "console/screen_helpers.h"

#include <gtest/gtest.h>

#include "testing/scripted_console.h"

namespace vintrel {
namespace {

// The pad is half of what 78 columns leave, rounded down: 24 characters leave 54, so 27; 77 leave
// 1, so 0.
TEST(CenterText, PadsToTheMiddleOfSeventyEightColumns) {
  struct Case {
    std::string text;
    std::size_t pad;
  } cases[] = {
      {"", 39},
      {"Press a key to continue.", 27},
      {std::string(76, 'x'), 1},
      {std::string(77, 'x'), 0},
      {std::string(78, 'x'), 0},
      {std::string(80, 'x'), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CenterText(c.text), std::string(c.pad, ' ') + c.text) << c.text.size();
  }
}

TEST(Banner, WritesFourCentredLinesAndLeavesTheRestBlank) {
  ScriptedConsole session;
  Console& console = session.console;
  SetScrollWindow(console, 10, 24);
  PrintItem(console, "left over", NewLine);
  Banner(console);
  ScreenRows rows = session.Rows();
  EXPECT_EQ(rows[0], std::string(35, ' ') + "Vintrel");
  EXPECT_EQ(rows[1], std::string(33, ' ') + "Version 2.0");
  EXPECT_EQ(rows[2], std::string(26, ' ') + "(A PCBoard 14.5 Utiltity)");
  EXPECT_EQ(rows[3], CenterText(kCopyrightLine));
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << row;
  EXPECT_EQ(console.screen.windowTop, 1);
  EXPECT_EQ(console.screen.windowBottom, 25);
  // The titles end on row 4; the closing SetScrollWindow brings the cursor home.
  EXPECT_EQ(console.screen.cursorRow, 1);
  EXPECT_EQ(console.screen.cursorColumn, 1);
}

TEST(ClearRow, BlanksOneRowAndResetsTheWindow) {
  ScriptedConsole session;
  Console& console = session.console;
  for (int row = 1; row <= 25; ++row) {
    SetCursor(console, row, 1);
    PrintItem(console, "row " + std::to_string(row), Join);
  }
  SetScrollWindow(console, 10, 24);
  ClearRow(console, 25);
  ScreenRows rows = session.Rows();
  EXPECT_EQ(rows[24], "");
  // Eighty blanks run past column 80 and scroll; ClearRow's one-row window keeps that from moving
  // these rows.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(rows[row - 1], "row " + std::to_string(row));
  EXPECT_EQ(console.screen.windowTop, 1);
  EXPECT_EQ(console.screen.windowBottom, 25);
  EXPECT_TRUE(console.screen.cursorHidden);
}

TEST(WaitForKey, ShowsThePromptOnRow25BeepsAndTakesOneKey) {
  ScriptedConsole session;
  session.Type("ab");
  WaitForKey(session.console);
  // Must stop here on failure, since waits[0] is read next.
  ASSERT_EQ(session.waits.size(), 1u);
  EXPECT_EQ(session.waits[0][24], std::string(27, ' ') + "Press a key to continue.");
  EXPECT_EQ(session.beeps, 1);
  EXPECT_EQ(session.keys.size(), 1u);  // "b" is still waiting
  EXPECT_TRUE(session.console.screen.cursorHidden);
}

}  // namespace
}  // namespace vintrel
