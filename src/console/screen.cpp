#include "console/screen.h"

#include <cstring>

#include "console/failure.h"

namespace vintrel {

namespace {

static_assert(sizeof(Screen::cells) == Screen::kRows * Screen::kColumns, "rows must be contiguous");

void ScrollWindowUp(Screen& screen) {
  // The rows lie one after another: one move shifts the window.
  const std::size_t rows = static_cast<std::size_t>(screen.windowBottom - screen.windowTop);
  if (rows > 0) {
    std::memmove(screen.cells[screen.windowTop - 1].data(), screen.cells[screen.windowTop].data(),
                 rows * Screen::kColumns);
  }
  screen.cells[screen.windowBottom - 1].fill(' ');
}

}  // namespace

void ScreenNewLine(Screen& screen) {
  screen.cursorColumn = 1;
  if (screen.cursorRow == screen.windowBottom) {
    ScrollWindowUp(screen);
  } else if (screen.cursorRow < Screen::kRows) {
    ++screen.cursorRow;
  }
  ++screen.changes;
}

void ScreenPutBytes(Screen& screen, std::string_view bytes) {
  // Progress dots come one at a time, millions of them.
  if (bytes.size() == 1) {
    ScreenPutByte(screen, static_cast<std::uint8_t>(bytes[0]));
    return;
  }
  while (!bytes.empty()) {
    const std::size_t room = static_cast<std::size_t>(Screen::kColumns - screen.cursorColumn + 1);
    const std::size_t count = bytes.size() < room ? bytes.size() : room;
    std::memcpy(&screen.cells[screen.cursorRow - 1][screen.cursorColumn - 1], bytes.data(), count);
    // One change per byte, as byte by byte.
    screen.changes += count;
    screen.cursorColumn += static_cast<int>(count);
    bytes.remove_prefix(count);
    if (screen.cursorColumn > Screen::kColumns) ScreenNewLine(screen);
  }
}

void ScreenBackspace(Screen& screen) {
  if (screen.cursorColumn > 1) {
    --screen.cursorColumn;
  } else if (screen.cursorRow > screen.windowTop) {
    --screen.cursorRow;
    screen.cursorColumn = Screen::kColumns;
  } else {
    return;
  }
  screen.cells[screen.cursorRow - 1][screen.cursorColumn - 1] = ' ';
  ++screen.changes;
}

void SetCursor(Screen& screen, int row, int column, bool hide) {
  bool rowAllowed = (row >= screen.windowTop && row <= screen.windowBottom) || row == Screen::kRows;
  if (!rowAllowed || column < 1 || column > Screen::kColumns) RaiseFailure(kIllegalFunctionCall);
  screen.cursorRow = row;
  screen.cursorColumn = column;
  if (hide) screen.cursorHidden = true;
  ++screen.changes;
}

void SetScrollWindow(Screen& screen, int top, int bottom) {
  if (top < 1 || bottom > Screen::kRows || top > bottom) RaiseFailure(kIllegalFunctionCall);
  screen.windowTop = top;
  screen.windowBottom = bottom;
  screen.cursorRow = top;
  screen.cursorColumn = 1;
  ++screen.changes;
}

void ClearWindow(Screen& screen) {
  for (int row = screen.windowTop; row <= screen.windowBottom; ++row) {
    screen.cells[row - 1].fill(' ');
  }
  screen.cursorRow = screen.windowTop;
  screen.cursorColumn = 1;
  ++screen.changes;
}

std::string ScreenRow(const Screen& screen, int row, bool trimTrailing) {
  const auto& cells = screen.cells[row - 1];
  std::string text(cells.begin(), cells.end());
  if (trimTrailing) {
    auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

}  // namespace vintrel
