#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "testing/import_fixture.h"
#include "testing/terminal_table.h"
#include "testing/tmux_driver.h"

// A screen listing paused by a key, and Home, End and Up at the wait that closes it, as each
// terminal sends them (a VT220's Find and Select keys, PuTTY's Up that its description calls
// scroll-back): the pause shows its hint, and the keys page the listing instead of ending the
// wait.

namespace vintrel {
namespace {

// Forty of today's downloads, FILE01.ZIP to FILE40.ZIP: the window of 15 rows closes on FILE29
// to FILE40 and the counts.
std::string FortyTransfers() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "(D),USER %02d,03-15-2026,09:05,FILE%02d.ZIP,B,1,1", i, i);
    lines.push_back(line);
  }
  return RecordsFor(lines);
}

class TerminalLookBackTest : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalLookBackTest, APauseShowsItsHintAndHomeEndAndUpPageTheListing) {
  const auto [terminal, size] = GetParam();
  SKIP_WITHOUT_TERMINAL(terminal);
  TerminalSession run(terminal, size, "LC_ALL=C.UTF-8", FortyTransfers());
  ASSERT_TRUE(run.tmux.WaitFor("Please Enter your selection:")) << run.Screen();
  ASSERT_TRUE(run.SendAndWaitFor("34", "1) Output to screen")) << run.Screen();
  if (terminal.plain) {
    // Plain mode never polls the keys, so nothing pauses the listing there.
    ASSERT_TRUE(run.SendAndWaitFor("31", "Press a key to continue.")) << run.Screen();
  } else {
    // A key typed ahead pauses the listing at its start: the pause asks on the hint row, which a
    // short terminal shows too, and which stays until the next key.
    ASSERT_TRUE(run.SendAndWaitFor("31 78", "Press a Key to stop/start scroll.")) << run.Screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(run.Screen().find("Press a Key to stop/start scroll."), std::string::npos)
        << run.Screen();
    EXPECT_EQ(run.Screen().find("Press a key to continue."), std::string::npos) << run.Screen();
    ASSERT_TRUE(run.SendAndWaitFor("79", "Press a key to continue.")) << run.Screen();
  }
  ASSERT_TRUE(run.WaitForNext("FILE40.ZIP", 0)) << run.Screen();
  const std::size_t menus = run.Shown("Please Enter your selection:");

  ASSERT_TRUE(run.SendAndWaitFor(terminal.home, "FILE01.ZIP")) << run.Screen();
  ASSERT_TRUE(run.SendAndWaitFor(terminal.end, "FILE40.ZIP")) << run.Screen();
  ASSERT_TRUE(run.SendAndWaitFor(terminal.up, "FILE28.ZIP")) << run.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(run.Shown("Please Enter your selection:"), menus) << run.All();
  EXPECT_EQ(run.Screen().find("9) Exit Vintrel"), std::string::npos) << run.Screen();
  EXPECT_EQ(ReadWholeFile("status.txt"), "");

  ASSERT_TRUE(run.SendAndWaitFor("78", "9) Exit Vintrel")) << run.Screen();
  run.Send("39");
  EXPECT_EQ(run.Status(), "exit-status=0\n") << run.Screen();
}

INSTANTIATE_TEST_SUITE_P(EveryTerminalAndSize, TerminalLookBackTest,
                         testing::Combine(testing::ValuesIn(kTerminals), testing::ValuesIn(kSizes)),
                         TerminalCaseName);

}  // namespace
}  // namespace vintrel
