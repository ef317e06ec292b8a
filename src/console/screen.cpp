/*
 * Keeps a text screen as a grid of one-byte cells with a cursor and a scroll window. The put
 * functions copy bytes in at the cursor and call ScreenNewLine when a row is full; that moves the
 * cursor down or scrolls the window, handing the lost row to a ring of kept rows. Rows and columns
 * count from 1, so cell accesses subtract 1. Each change raises a shared counter, by which a view
 * can tell whether the screen differs from the one it last wrote.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/failure.h"

namespace vintrel {

namespace {

// ScrollWindowUp moves several rows with one memmove, which is right only without padding between
// them.
static_assert(sizeof(Screen::cells) == Screen::kRows * Screen::kColumns, "rows must be contiguous");

void ScrollWindowUp(Screen& screen) {
  ScrolledRows* kept = screen.keptRows;
  // Rows are kept only while the window is the one the ring was set up for, so rows of another
  // window do not mix in. This has to come before the move overwrites the top row.
  if (kept != nullptr && kept->windowTop == screen.windowTop &&
      kept->windowBottom == screen.windowBottom) {
    KeepRow(*kept, screen.cells[screen.windowTop - 1]);
  }
  // The rows lie one after another: one move shifts the window.
  const std::size_t rows = static_cast<std::size_t>(screen.windowBottom - screen.windowTop);
  // A window of rows 3 to 10 moves 7 rows. A one-row window moves none, and on the screen's last
  // row the source index would lie past the grid.
  if (rows > 0) {
    std::memmove(screen.cells[screen.windowTop - 1].data(), screen.cells[screen.windowTop].data(),
                 rows * Screen::kColumns);
  }
  screen.cells[screen.windowBottom - 1].fill(' ');
}

bool RowIsAll(const Screen& screen, int row, std::uint8_t byte) {
  for (std::uint8_t cell : screen.cells[row - 1]) {
    if (cell != byte) return false;
  }
  return true;
}

// The cursor at the start of the window's blank bottom row and every row above it full of
// `byte`: what a row's worth of that byte leaves behind.
bool WindowFullOf(const Screen& screen, std::uint8_t byte) {
  // The cheap cursor test comes first, as the row scans may read the whole window.
  if (screen.cursorColumn != 1 || screen.cursorRow != screen.windowBottom) return false;
  if (!RowIsAll(screen, screen.windowBottom, ' ')) return false;
  for (int row = screen.windowTop; row < screen.windowBottom; ++row) {
    if (!RowIsAll(screen, row, byte)) return false;
  }
  return true;
}

}  // namespace

void KeepRow(ScrolledRows& kept, const ScreenLine& row) {
  if (kept.capacity == 0) return;
  if (kept.rows.size() < kept.capacity) {
    // Grown by hand, so that the ring never holds more room than its capacity.
    if (kept.rows.size() == kept.rows.capacity()) {
      // With a capacity of 100 the room grows to 64 and then to 100, not 128.
      kept.rows.reserve(std::min(kept.capacity, std::max<std::size_t>(64, 2 * kept.rows.size())));
    }
    kept.rows.push_back(row);
    return;
  }
  // Once full, the newest row replaces the oldest. With capacity 3 holding A, B, C, a row D goes
  // to index 0 and oldest becomes 1, the index of B.
  kept.rows[kept.oldest] = row;
  kept.oldest = (kept.oldest + 1) % kept.capacity;
}

// Row 0 is the oldest kept. In the ring D, B, C with oldest at 1, n = 2 gives index 0, which is D.
// The ring must not be empty, or the remainder divides by zero; an n past the end wraps round.
const ScreenLine& KeptRow(const ScrolledRows& kept, std::size_t n) {
  return kept.rows[(kept.oldest + n) % kept.rows.size()];
}

void ScreenNewLine(Screen& screen) {
  screen.cursorColumn = 1;
  // Only the window's bottom row scrolls. Below the window the cursor moves down until the
  // screen's last row and then stays there, so further text overwrites that row.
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
    // At least 1, because a full row wraps at once and the column never stays past the end. With
    // 80 columns and the cursor at 79, five bytes go in as 2, a new line, then 3.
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

void ScreenPutRepeated(Screen& screen, std::uint8_t byte, std::uint64_t count) {
  constexpr std::uint64_t kRow = Screen::kColumns;
  // The check can read the whole window, so a call pays for it at most once; if it fails, the rest
  // goes row by row.
  bool looked = false;
  while (count > 0) {
    // Looked at once, when a call first stands at the start of a row at the window's bottom.
    if (!looked && count >= kRow && screen.cursorColumn == 1 &&
        screen.cursorRow == screen.windowBottom) {
      looked = true;
      if (WindowFullOf(screen, byte)) {
        // Another full row would scroll the window into the same cells, so whole rows are only
        // counted. With 80 columns, 200 bytes skip 2 rows, add 162 changes and leave 40 bytes to
        // be put.
        const std::uint64_t rows = count / kRow;
        // Each row's bytes and its line end, as one by one.
        screen.changes += rows * (kRow + 1);
        count -= rows * kRow;
        continue;
      }
    }
    const std::uint64_t room =
        static_cast<std::uint64_t>(Screen::kColumns - screen.cursorColumn + 1);
    const std::uint64_t put = count < room ? count : room;
    std::memset(&screen.cells[screen.cursorRow - 1][screen.cursorColumn - 1], byte, put);
    screen.changes += put;
    screen.cursorColumn += static_cast<int>(put);
    count -= put;
    if (screen.cursorColumn > Screen::kColumns) ScreenNewLine(screen);
  }
}

// Steps back one cell and blanks it, going from column 1 to the end of the row above. At the
// window's top left corner nothing happens, and no change is counted.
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
  // The screen's last row is allowed even when it lies outside the window.
  bool rowAllowed = (row >= screen.windowTop && row <= screen.windowBottom) || row == Screen::kRows;
  if (!rowAllowed || column < 1 || column > Screen::kColumns) RaiseFailure(kIllegalFunctionCall);
  screen.cursorRow = row;
  screen.cursorColumn = column;
  // The flag is only ever set here: passing false leaves a hidden cursor hidden.
  if (hide) screen.cursorHidden = true;
  ++screen.changes;
}

void SetScrollWindow(Screen& screen, int top, int bottom) {
  // Checked before anything is stored, so a refused window leaves the old one in place. Equal top
  // and bottom are allowed.
  if (top < 1 || bottom > Screen::kRows || top > bottom) RaiseFailure(kIllegalFunctionCall);
  screen.windowTop = top;
  screen.windowBottom = bottom;
  screen.cursorRow = top;
  screen.cursorColumn = 1;
  ++screen.changes;
}

// Rows outside the window keep their text, and the cleared rows do not go to the ring.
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
    // A blank row has no last non-blank and becomes empty; "ab  " finds index 1 and is cut at 2.
    text.erase(end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

}  // namespace vintrel
