#include "import/log_echo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scripted_console.h"

namespace vintrel {
namespace {

// The import's window, cleared, and every screen a view is offered recorded.
struct EchoBench {
  ScriptedConsole session;
  std::vector<ScreenRows> shown;

  EchoBench() {
    session.console.show = [this](const Screen& screen, ShowReason) {
      shown.push_back(CaptureRows(screen));
    };
    SetScrollWindow(session.console, 9, 20);
    ClearWindow(session.console);
  }
};

std::string LineOf(std::size_t length, std::size_t number) {
  std::string line = std::to_string(number) + ":";
  while (line.size() < length) line += static_cast<char>('a' + line.size() % 26);
  line.resize(length);
  return line;
}

// Echoing with the lines no view can see left out gives every offered screen and the last screen
// exactly as writing every line does: short, empty, row-long and wrapping lines, fewer lines than
// the window has rows, and enough for several offers to repaint.
TEST(LogEcho, ShowsWhatWritingEveryLineShows) {
  struct Case {
    const char* name;
    std::vector<std::size_t> lengths;  // taken in turn
    std::size_t lines;
  };
  const Case cases[] = {
      {"one line", {60}, 1},
      {"fewer lines than rows", {60, 0, 5}, 7},
      {"just fills the window", {61}, 12},
      {"log lines", {61, 58, 64}, 1500},
      {"rows of 80 and wrapping lines", {80, 81, 160, 0, 3}, 1200},
      {"lines too long to keep", {20, 400, 2000}, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EchoBench every;
    EchoBench echoed;
    LogEcho echo;
    for (std::size_t i = 0; i < c.lines; ++i) {
      const std::string line = LineOf(c.lengths[i % c.lengths.size()], i);
      PrintItem(every.session.console, line, NewLine);
      EchoLine(echoed.session.console, echo, line);
    }
    FlushEcho(echoed.session.console, echo);
    EXPECT_EQ(echoed.shown, every.shown);
    EXPECT_EQ(echoed.session.Rows(), every.session.Rows());
    EXPECT_EQ(echoed.session.console.screen.cursorRow, every.session.console.screen.cursorRow);
    EXPECT_EQ(echoed.session.console.screen.cursorColumn,
              every.session.console.screen.cursorColumn);
    EXPECT_EQ(echoed.session.console.printsSinceShow, every.session.console.printsSinceShow);
  }
}

}  // namespace
}  // namespace vintrel
