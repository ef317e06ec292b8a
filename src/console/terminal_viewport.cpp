#include "console/terminal_viewport.h"

#include <algorithm>

#include "console/screen.h"

namespace vintrel {

Viewport ChooseViewport(int lines, int columns, int cursorRow) {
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
  // The banner and the titles are at the top: the view leaves it only as far as the cursor needs,
  // and comes back as soon as it can.
  const int cursor = std::clamp(cursorRow, 1, Screen::kRows) - 1;
  view.top = std::max(0, cursor - view.rows + 1);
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
