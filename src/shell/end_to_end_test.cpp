/*
 * Runs the built program as a separate process, either in a tmux terminal that is fed keys or
 * through the shell with no keyboard. The terminal tests wait for a prompt before they type the
 * answer to it, and for the status file before they judge the run. The import tests then compare
 * the database, the archive and the board's directory with what the log lines should have
 * produced.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "testing/import_fixture.h"
#include "testing/temp_directory.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

namespace vintrel {
namespace {

TEST(EndToEnd, MenuAppearsInARealTerminalAndNineQuits) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory directory;
  TmuxDriver tmux;
  tmux.Start(directory.path.string(), ProgramCommand("TERM=xterm"));
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("                                   Vintrel\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\n1) Initalize Data Base\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\n9) Exit Vintrel\nPlease Enter your selection:"), std::string::npos)
      << screen;
  tmux.Keys("x");  // any other key redraws the menu
  tmux.Keys("9");
  // The program ends inside tmux, not as a child this test can wait for, so its exit status is
  // read from a file once that file appears.
  WaitForFile("status.txt");
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=0\n");
}

int RunBinary(const std::string& arguments) {
  // Input from /dev/null means a run that asks for a key cannot hang the test. Each run overwrites
  // screen.txt, so a check sees only the latest run.
  int status = std::system(
      (std::string(VINTREL_BINARY) + " " + arguments + " < /dev/null > screen.txt 2>&1").c_str());
  // std::system returns a wait status: on Linux an exit with 53 arrives as 13568 (53 * 256) and
  // has to be unpacked. Anything but a normal exit becomes -1, which none of the expected codes
  // equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EndToEnd, ImportSwitchRunsUnattended) {
  BoardDirectory board;
  const std::vector<std::string> lines = {"(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3",
                                          "(U),JANE DOE,03-15-2026,10:30,UTIL.ARC,A,1,2"};
  WriteWholeFile(board.log, ArchiveFor(lines));
  // The single quotes keep the shell from eating the backslash.
  EXPECT_EQ(RunBinary("/i 'bbs\\board'"), 0) << ReadWholeFile("screen.txt");
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(lines));
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(lines));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});

  // The first run used up the log, so the same directory, now spelled in capitals, has nothing
  // left to import.
  EXPECT_EQ(RunBinary("/I 'BBS\\BOARD'"), kFileNotFound);
  EXPECT_NE(ReadWholeFile("screen.txt").find("\nError - File not found -\n"), std::string::npos)
      << ReadWholeFile("screen.txt");
  EXPECT_EQ(RunBinary("/I 'NO\\DIR'"), kPathNotFound);
  EXPECT_NE(ReadWholeFile("screen.txt").find("\nError - File / Path / Disk Error -\n"),
            std::string::npos);
}

TEST(EndToEnd, ImportFromTheMenuInARealTerminal) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  BoardDirectory board;
  WriteWholeFile(board.log, "(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3\r\n");
  TmuxDriver tmux;
  tmux.Start(board.directory.path.string(), ProgramCommand("TERM=xterm"));
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Please enter the path to Download.TXT (C:\\PCB) ->")) << tmux.Screen();
  // The path is a line of input and needs Enter; the menu acted on the bare key 1.
  tmux.Keys("'bbs\\board' Enter");
  ASSERT_TRUE(tmux.WaitFor("Press a key to continue.")) << tmux.Screen();
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("\nWorking...\n(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3\n"),
            std::string::npos)
      << screen;
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("9");
  WaitForFile("status.txt");
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=0\n");
  // Checked only after the exit status is there, when the program can no longer change the
  // database.
  EXPECT_EQ(ReadWholeFile(kDatabaseName),
            RecordFor("(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3"));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

}  // namespace
}  // namespace vintrel
