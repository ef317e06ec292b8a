#include "console/terminal_viewport.h"

#include <algorithm>

#include "console/screen.h"

namespace vintrel {

Viewport ChooseViewport(int lines, int columns, int cursorRow, int previousTop) {
  Viewport view;
  view.columns = std::clamp(columns, 1, Screen::kColumns);
  view.rows = std::clamp(lines, 1, Screen::kRows);
  if (columns < Screen::kColumns) {
    // Below the screen when there is room, else on the terminal's last line.
    if (lines > Screen::kRows) {
      view.noticeLine = Screen::kRows;
    } else if (lines > 1) {
      view.rows = lines - 1;
      view.noticeLine = lines - 1;
    }
  }
  const int cursor = std::clamp(cursorRow, 1, Screen::kRows) - 1;
  int top = std::clamp(previousTop, 0, Screen::kRows - view.rows);
  if (cursor < top) top = cursor;
  if (cursor >= top + view.rows) top = cursor - view.rows + 1;
  view.top = top;
  return view;
}

std::string SizeNotice(int lines, int columns) {
  std::string notice = "Vintrel needs a terminal of 80x25 (this one is " + std::to_string(columns) +
                       "x" + std::to_string(lines) + ")";
  if (columns > 0 && notice.size() > static_cast<std::size_t>(columns)) {
    notice.resize(static_cast<std::size_t>(columns));
  }
  return notice;
}

}  // namespace vintrel
