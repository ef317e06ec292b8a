#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

// The echo of the imported lines in the import's scroll window, PrintItem(line, [NewLine]) each,
// without writing the lines that scroll out of the window before any view could show them.
//
// The window is cleared before the first line, and the cursor only moves down it or scrolls it,
// so every row holds what was written on it followed by blanks, and once the latest lines fill
// the rows above the cursor's row, the lines before them leave no trace. Those are dropped; the
// ones kept are written whenever the screen may be shown (before every offer to repaint that the
// echo would make, and at FlushEcho), so the screen is then exactly as if every line had been
// written, and the view is offered its repaints at the same lines.

namespace vintrel {

struct LogEcho {
  // Every line takes a row at least: no more lines than the window has rows are kept.
  static constexpr std::size_t kSlots = Screen::kRows;
  // Longer lines are written at once rather than copied.
  static constexpr std::size_t kLongestKept = 2 * Screen::kColumns;
  std::array<std::string, kSlots> lines;
  std::size_t first = 0;  // the oldest kept line
  std::size_t count = 0;
  std::uint64_t rows = 0;  // rows the kept lines take
};

void EchoLine(Console& console, LogEcho& echo, std::string_view line);
// Writes the kept lines: the screen then shows what every line echoed so far leaves.
void FlushEcho(Console& console, LogEcho& echo);

}  // namespace vintrel
