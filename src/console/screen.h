#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The 25x80 text screen as the program sees it: cells of code-page-437 bytes, the cursor and the
// scroll window. Views (terminal, plain) only read it.

namespace vintrel {

using ScreenLine = std::array<std::uint8_t, 80>;

// The rows that scroll out at the top of one window, the newest `capacity` of them, in a ring.
struct ScrolledRows {
  int windowTop = 0;
  int windowBottom = 0;
  std::size_t capacity = 0;
  std::vector<ScreenLine> rows;  // grows up to capacity, then the oldest is overwritten
  std::size_t oldest = 0;        // once full: where the oldest row is
};

struct Screen {
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  std::array<std::array<std::uint8_t, kColumns>, kRows> cells;  // byte 32 is a blank
  int cursorRow = 1;                                            // 1-based
  int cursorColumn = 1;                                         // 1-based
  bool cursorHidden = false;
  bool readingLine = false;  // a line is being typed: views show the cursor even when hidden
  // A wait that asks on a row other than the cursor's (a listing's pause, on its hint row); 0: the
  // cursor's row. A terminal shorter than the screen keeps that row in view.
  int askingRow = 0;
  int windowTop = 1;
  int windowBottom = kRows;
  std::uint64_t changes = 0;         // grows with every change, so a view can tell when to repaint
  ScrolledRows* keptRows = nullptr;  // when set, rows scrolled out of its window are kept there

  Screen() { Blank(); }
  void Blank() {
    for (auto& row : cells) row.fill(' ');
  }
};

static_assert(std::tuple_size_v<ScreenLine> == Screen::kColumns);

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
// The same as ScreenPutByte(byte) `count` times, a row at a time. Once the scroll window holds
// nothing but that byte, a row's worth more gives the same screen again, so whole rows of them
// cost nothing: a scan puts one progress dot per record.
void ScreenPutRepeated(Screen& screen, std::uint8_t byte, std::uint64_t count);
void ScreenBackspace(Screen& screen);
void SetCursor(Screen& screen, int row, int column, bool hide = false);
void SetScrollWindow(Screen& screen, int top, int bottom);
void ClearWindow(Screen& screen);

// Keeps a row in the ring (the oldest goes once it is full).
void KeepRow(ScrolledRows& kept, const ScreenLine& row);
// The nth kept row, oldest first.
const ScreenLine& KeptRow(const ScrolledRows& kept, std::size_t n);

// A row's text, with or without its trailing blanks.
std::string ScreenRow(const Screen& screen, int row, bool trimTrailing = true);

}  // namespace vintrel
