#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shell/program.h"
#include "testing/import_fixture.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

// Ten thousand characters at every question the import asks, in the menu before it and at the
// key wait after it, and in a switch value: the program takes what fits, says what is wrong,
// and no file changes but by a whole import.

namespace vintrel {
namespace {

constexpr std::size_t kAnswer = 10000;
const std::string kLine = "(D),A,03-15-2026,09:05,A.ZIP";
const std::string kDatabase = Records(2, 'R');

struct KeyboardAbuseTest : ::testing::Test {
  BoardDirectory board;
  ScriptedConsole session;

  void SetUp() override {
    WriteWholeFile(kDatabaseName, kDatabase);
    WriteWholeFile(board.log, kLine + "\r\n");
  }
  void ExpectUntouched() {
    EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase);
    EXPECT_EQ(ReadWholeFile(board.log), kLine + "\r\n");
    EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.TXT"});
  }
};

// The directory prompt keeps 255 characters and beeps at each one more; a directory of that
// name does not exist.
TEST_F(KeyboardAbuseTest, ALongAnswerToTheDirectoryPrompt) {
  session.Type("1");
  session.Type("BBS\\BOARD" + std::string(kAnswer - 9, 'x') + "\r");
  EXPECT_EQ(RunProgram(session.console, ""), kPathNotFound);
  EXPECT_EQ(session.beeps, static_cast<int>(kAnswer - 255));
  EXPECT_EQ(session.Rows()[7], "Error - File / Path / Disk Error -");
  // While it was typed, the answer ran on from row 8 and never off the screen.
  const ScreenRows& typing = session.waits.back();
  const std::string prompt = "Please enter the path to Download.TXT (C:\\PCB) -> ";
  std::string shown = typing[7] + typing[8] + typing[9] + typing[10];
  EXPECT_EQ(shown, prompt + "BBS\\BOARD" + std::string(255 - 9, 'x'));
  EXPECT_EQ(typing[11], "");
  ExpectUntouched();
}

// Keys that choose nothing redraw the menu, each of them; the import's closing key wait takes
// one key and leaves the rest to the menu.
TEST_F(KeyboardAbuseTest, LongRunsOfKeysAtTheMenuAndTheKeyWait) {
  session.console.show = [](const Screen&, ShowReason) {};
  session.Type(std::string(kAnswer, 'x'));
  session.Type("1BBS\\BOARD\r");
  session.Type(std::string(kAnswer, 'k'));
  session.Type("9");
  EXPECT_EQ(RunProgram(session.console, ""), 0);
  EXPECT_TRUE(session.keys.empty());
  EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase + RecordFor(kLine));
  EXPECT_EQ(ReadWholeFile(board.archive), kLine + "\r\n");
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

// A switch value is cut to 30 characters.
TEST_F(KeyboardAbuseTest, ALongSwitchValue) {
  EXPECT_EQ(RunProgram(session.console, "/I BBS\\BOARD" + std::string(kAnswer, 'x')),
            kPathNotFound);
  EXPECT_EQ(session.Rows()[7], "Error - File / Path / Disk Error -");
  ExpectUntouched();
}

// Every question of every report answered with ten thousand characters: the first 255 are
// taken (a name nobody has, a month out of range that is asked again, a report file of a 255
// character name), each one more beeps, and the reports run to their end.
TEST_F(KeyboardAbuseTest, LongAnswersToEveryReportQuestion) {
  const std::string name(kAnswer, 'A');
  const std::string file(kAnswer, 'o');
  const std::string month(kAnswer, '3');
  struct Case {
    const char* report;
    std::string keys;  // after the menu key and "3", output to a file
    int longAnswers;
  } cases[] = {
      {"2", name + "\r" + file + "\r", 2},
      {"3", name + "\r" + file + "\r", 2},
      {"4", file + "\r", 1},
      {"5", month + "\r3\r" + file + "\r", 2},
      {"6", name + "\r" + file + "\r", 2},
      {"7", month + "\r3\r" + name + "\r" + file + "\r", 3},
      {"8", name + "\r" + file + "\r", 2},
  };
  const std::string reportFile(255, 'o');
  for (const Case& c : cases) {
    ScriptedConsole run;
    run.console.show = [](const Screen&, ShowReason) {};  // no copy of the screen at every key
    run.Type(c.report + std::string("3") + c.keys + "9");
    std::size_t before = ReadWholeFile(reportFile).size();
    EXPECT_EQ(RunProgram(run.console, ""), 0) << c.report;
    EXPECT_GT(ReadWholeFile(reportFile).size(), before) << c.report;
    EXPECT_EQ(run.beeps, c.longAnswers * static_cast<int>(kAnswer - 255)) << c.report;
    EXPECT_TRUE(run.keys.empty()) << c.report;
  }
  EXPECT_EQ(ReadWholeFile(kDatabaseName), kDatabase);
}

// The same long answer typed into a real terminal.
TEST_F(KeyboardAbuseTest, ALongAnswerInARealTerminal) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxDriver tmux;
  tmux.Start(board.directory.path.string(), std::string("LC_ALL=C.UTF-8 TERM=xterm ") +
                                                VINTREL_BINARY +
                                                "; echo exit-status=$? > status.txt; sleep 60");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Please enter the path to Download.TXT")) << tmux.Screen();
  tmux.Keys("-l 'BBS\\BOARD" + std::string(kAnswer - 9, 'x') + "'");
  ASSERT_TRUE(tmux.WaitFor(std::string(80, 'x'))) << tmux.Screen();
  tmux.Keys("Enter");
  WaitForFile("status.txt", std::chrono::milliseconds(20000));
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=76\n");
  EXPECT_NE(tmux.Screen().find("\nError - File / Path / Disk Error -\n"), std::string::npos)
      << tmux.Screen();
  ExpectUntouched();
}

}  // namespace
}  // namespace vintrel
