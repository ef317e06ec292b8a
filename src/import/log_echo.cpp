#include "import/log_echo.h"

namespace vintrel {

namespace {

// Rows of the window a line and its line end move the cursor down by.
std::uint64_t RowsOf(std::string_view line) {
  return line.size() / Screen::kColumns + 1;
}

}  // namespace

void FlushEcho(Console& console, LogEcho& echo) {
  // Each kept line was counted as a screen write when it came; writing it counts it again.
  console.printsSinceShow -= static_cast<std::uint32_t>(echo.count);
  for (std::size_t i = 0; i < echo.count; ++i) {
    PrintItem(console, echo.lines[(echo.first + i) % LogEcho::kSlots], NewLine);
  }
  echo.first = 0;
  echo.count = 0;
  echo.rows = 0;
}

void EchoLine(Console& console, LogEcho& echo, std::string_view line) {
  // This write would offer a repaint: the screen must be complete first.
  if (line.size() > LogEcho::kLongestKept || console.printsSinceShow + 1 >= kPrintsPerShow) {
    FlushEcho(console, echo);
    PrintItem(console, line, NewLine);
    return;
  }
  echo.lines[(echo.first + echo.count) % LogEcho::kSlots].assign(line);
  ++echo.count;
  echo.rows += RowsOf(line);
  ++console.printsSinceShow;
  // The rows above the cursor's row, once the latest lines fill them. Lines of one row each fill
  // them soonest, so no more lines than those rows stay kept: the slots never run out.
  const std::uint64_t above =
      static_cast<std::uint64_t>(console.screen.windowBottom - console.screen.windowTop);
  while (echo.count > 1 && echo.rows - RowsOf(echo.lines[echo.first]) >= above) {
    echo.rows -= RowsOf(echo.lines[echo.first]);
    echo.first = (echo.first + 1) % LogEcho::kSlots;
    --echo.count;
  }
}

}  // namespace vintrel
