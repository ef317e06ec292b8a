#pragma once

#include <string>

// Which part of the 80x25 screen a terminal of another size shows. A shorter terminal shows the
// top of the screen whenever the cursor (at a wait, the row that asks for the key) is within it,
// and else the rows down to the cursor; a narrower one shows the left columns, marks the rows cut
// off, and says on a line of its own what size is needed.

namespace vintrel {

struct Viewport {
  int top = 0;          // the first screen row shown, 0-based
  int rows = 25;        // screen rows shown, on the terminal's lines 0 to rows - 1
  int columns = 80;     // screen columns shown
  int noticeLine = -1;  // the terminal line of the size notice; -1: none
  bool operator==(const Viewport&) const = default;
};

Viewport ChooseViewport(int lines, int columns, int cursorRow);

// The size notice, cut to the terminal's width.
std::string SizeNotice(int lines, int columns);

// Marks a shown row whose text goes on beyond the terminal's last column.
inline constexpr char kCutOffMark = '>';

}  // namespace vintrel
