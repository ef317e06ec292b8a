#include "console/terminal_viewport.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

struct ViewportCase {
  int lines, columns, cursorRow;
  Viewport expected;
};

TEST(ChooseViewport, ShowsTheCursorsPartOfTheScreen) {
  const ViewportCase cases[] = {
      // 80x25 and larger: the whole screen, nothing else.
      {25, 80, 25, {0, 25, 80, -1}},
      {30, 100, 13, {0, 25, 80, -1}},
      // 80x24: rows 1 to 24 whenever the cursor is in them (the menu's prompt on row 17, a
      // listing's last row 24); rows 2 to 25 only while it is on row 25, at a wait.
      {24, 80, 25, {1, 24, 80, -1}},
      {24, 80, 24, {0, 24, 80, -1}},
      {24, 80, 17, {0, 24, 80, -1}},
      {24, 80, 1, {0, 24, 80, -1}},
      // 80x20: the view leaves the top only as far as the cursor needs.
      {20, 80, 24, {4, 20, 80, -1}},
      {20, 80, 21, {1, 20, 80, -1}},
      {20, 80, 20, {0, 20, 80, -1}},
      {20, 80, 3, {0, 20, 80, -1}},
      // Narrower: the notice takes the last line, or a line below the screen when there is room.
      {25, 79, 25, {1, 24, 79, 24}},
      {25, 79, 24, {0, 24, 79, 24}},
      {20, 60, 25, {6, 19, 60, 19}},
      {40, 60, 25, {0, 25, 60, 25}},
      // Degenerate sizes still show the cursor's row.
      {1, 20, 7, {6, 1, 20, -1}},
  };
  for (const ViewportCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.lines) + " cursor row " +
                 std::to_string(c.cursorRow));
    Viewport view = ChooseViewport(c.lines, c.columns, c.cursorRow);
    EXPECT_EQ(view.top, c.expected.top);
    EXPECT_EQ(view.rows, c.expected.rows);
    EXPECT_EQ(view.columns, c.expected.columns);
    EXPECT_EQ(view.noticeLine, c.expected.noticeLine);
  }
}

TEST(SizeNotice, SaysTheNeededSizeWithinTheTerminalsWidth) {
  EXPECT_EQ(SizeNotice(20, 60), "Vintrel needs a terminal of 80x25 (this one is 60x20)");
  EXPECT_EQ(SizeNotice(25, 20), "Vintrel needs a term");
}

}  // namespace
}  // namespace vintrel
