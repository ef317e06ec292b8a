#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The 25x80 text screen as the program sees it: cells of code-page-437 bytes, the cursor and the
// scroll window. Views (terminal, plain) only read it.

namespace vintrel {

struct Screen {
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  std::array<std::array<std::uint8_t, kColumns>, kRows> cells;  // byte 32 is a blank
  int cursorRow = 1;                                            // 1-based
  int cursorColumn = 1;                                         // 1-based
  bool cursorHidden = false;
  bool readingLine = false;  // a line is being typed: views show the cursor even when hidden
  int windowTop = 1;
  int windowBottom = kRows;
  std::uint64_t changes = 0;  // grows with every change, so a view can tell when to repaint

  Screen() { Blank(); }
  void Blank() {
    for (auto& row : cells) row.fill(' ');
  }
};

// Cursor to column 1 of the next row of the scroll window, scrolling it when on its bottom row.
void ScreenNewLine(Screen& screen);
// Writes one byte at the cursor and advances it; past column 80 the cursor goes to the next row of
// the scroll window (scrolling it when on its bottom row). Every byte, control bytes included, is
// one cell: nothing a data file holds moves the cursor by itself. Inline: scans put a progress
// dot per record.
inline void ScreenPutByte(Screen& screen, std::uint8_t byte) {
  screen.cells[screen.cursorRow - 1][screen.cursorColumn - 1] = byte;
  ++screen.changes;
  if (++screen.cursorColumn > Screen::kColumns) ScreenNewLine(screen);
}
// The same as ScreenPutByte for each byte in turn, a row's worth at a time.
void ScreenPutBytes(Screen& screen, std::string_view bytes);
void ScreenBackspace(Screen& screen);
void SetCursor(Screen& screen, int row, int column, bool hide = false);
void SetScrollWindow(Screen& screen, int top, int bottom);
void ClearWindow(Screen& screen);

// A row's text, with or without its trailing blanks.
std::string ScreenRow(const Screen& screen, int row, bool trimTrailing = true);

}  // namespace vintrel
