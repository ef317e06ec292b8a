/*
 * Drives the built program through tmux as a user at the keyboard would: a log is written,
 * imported with main menu key 1, then searched with key 6 and the OutputMenu. Each group of keys
 * goes out only after the text that asks for it has appeared, so the steps must stay in this
 * order. The listing and the exit status are checked last.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

namespace vintrel {
namespace {

// The real program in a terminal: the log imported from the menu, then today's transfers of one
// file name listed on the screen.
TEST(EndToEnd, ImportFromTheMenuThenSearchTodayOnTheScreen) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  BoardDirectory board;
  // Only JOHN SMITH and JANE DOE have both the searched name and the pinned date; MARY JONES is a
  // day early and BOB moved another file.
  WriteWholeFile(board.log, ArchiveFor({"(D),JOHN SMITH,03-15-2026,09:05,ABC.ZIP,B,12.5,3",
                                        "(D),MARY JONES,03-14-2026,11:00,ABC.ZIP,A,1,2",
                                        "(U),BOB,03-15-2026,12:00,OTHER.ZIP,A,1,2",
                                        "(U),JANE DOE,03-15-2026,10:30,ABC.ZIP,A,1,2"}));
  TmuxDriver tmux;
  // VINTREL_TODAY pins the date so that the expected rows hold on any day; the shell writes
  // status.txt once the program has ended.
  tmux.Start(board.directory.path.string(), std::string("TERM=xterm VINTREL_TODAY=03-15-2026 ") +
                                                VINTREL_BINARY +
                                                "; echo exit-status=$? > status.txt");
  ASSERT_TRUE(tmux.WaitFor("9) Exit Vintrel")) << tmux.Screen();
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Please enter the path to Download.TXT (C:\\PCB) ->")) << tmux.Screen();
  tmux.Keys("'bbs\\board' Enter");
  ASSERT_TRUE(tmux.WaitFor("Press a key to continue.")) << tmux.Screen();
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("9) Exit Vintrel")) << tmux.Screen();
  tmux.Keys("6");
  ASSERT_TRUE(tmux.WaitFor("4) Exit this menu")) << tmux.Screen();
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Enter File Name to Search ->")) << tmux.Screen();
  tmux.Keys("abc.zip Enter");
  ASSERT_TRUE(tmux.WaitFor("Press a key to continue.")) << tmux.Screen();
  const std::string screen = tmux.Screen();
  // The total line shows abc.zip because this search keeps the name as typed, although the records
  // found hold it in upper case.
  const std::string expected =
      "\nUser Name                   File Name     Date          Up/Download\n"
      "--------------------        ------------  ----------    ------------\n"
      "JOHN SMITH                  ABC.ZIP       03-15-2026    Download\n"
      "JANE DOE                    ABC.ZIP       03-15-2026    Upload\n"
      "\n"
      "Downloads =  1              Upload =  1\n"
      "abc.zip transfered to/from this system total  2\n";
  EXPECT_NE(screen.find(expected), std::string::npos) << screen;
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("9) Exit Vintrel")) << tmux.Screen();
  tmux.Keys("9");
  WaitForFile("status.txt");
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=0\n");
}

}  // namespace
}  // namespace vintrel
