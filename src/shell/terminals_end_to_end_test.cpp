#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>

#include "testing/import_fixture.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

// The real program on the terminals operators use, at the sizes they have: keys that must not
// leak into the menu, the keypad in application mode, the row that asks for a key on a terminal
// smaller than the screen, and the last screen once above the prompt.

namespace vintrel {
namespace {

struct TerminalSize {
  int columns;
  int lines;
};

const char* const kTerminals[] = {"xterm",         "xterm-256color", "screen",
                                  "tmux-256color", "vt100",          "linux"};
const TerminalSize kSizes[] = {{80, 25}, {80, 24}, {80, 20}, {79, 25}, {60, 20}};

// Two of today's transfers in the database, one more in the board's log.
struct TerminalRun {
  BoardDirectory board;
  TmuxDriver tmux;

  TerminalRun(const std::string& term, TerminalSize size, bool alternateScreen = true,
              const std::string& arguments = "") {
    WriteWholeFile(kDatabaseName, RecordsFor({"(D),JOHN SMITH,03-15-2026,09:05,ABC.ZIP,B,1,1",
                                              "(U),JANE DOE,03-15-2026,10:30,DEF.ZIP,A,1,2"}));
    WriteWholeFile(board.log, ArchiveFor({"(D),BOB,03-15-2026,12:00,GHI.ZIP,A,1,2"}));
    tmux.columns = size.columns;
    tmux.lines = size.lines;
    tmux.alternateScreen = alternateScreen;
    tmux.Start(board.directory.path.string(),
               "clear; LC_ALL=C.UTF-8 TERM=" + term + " VINTREL_TODAY=03-15-2026 " +
                   VINTREL_BINARY + arguments + "; echo exit-status=$? > status.txt; echo AFTER");
  }
  std::string Status() const { return WaitForFile("status.txt"); }
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class TerminalsTest : public testing::TestWithParam<std::tuple<const char*, TerminalSize>> {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_P(TerminalsTest, KeysKeypadAndTheAskingRow) {
  const auto [term, size] = GetParam();
  TerminalRun run(term, size);
  TmuxDriver& tmux = run.tmux;
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  if (size.columns < 80) {
    EXPECT_TRUE(tmux.WaitFor("Vintrel needs a terminal of 80x25", 2000)) << tmux.Screen();
  } else {
    EXPECT_EQ(tmux.Screen().find("Vintrel needs"), std::string::npos) << tmux.Screen();
  }

  // Function and editing keys as tmux sends them, then as PuTTY (F1, Home, End) and the Linux
  // console (F1) do, and an escape sequence nobody knows: none of them is a menu choice.
  tmux.Keys("F1 F5 F10 F12 PPage NPage IC DC Home End Up Left");
  tmux.Bytes("1b 5b 31 31 7e 1b 5b 31 7e 1b 5b 34 7e 1b 5b 5b 41 1b 5b 33 39 3b 32 7e");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.Keys("4");
  ASSERT_TRUE(tmux.WaitFor("1) Output to screen")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Please enter the path"), std::string::npos) << tmux.Screen();

  // The keypad's 1 chooses the screen; the row that asks for the key is in view at the end.
  tmux.Keys("KP1");
  ASSERT_TRUE(tmux.WaitFor("Press a key to continue.")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("transfered"), std::string::npos) << tmux.Screen();
  if (size.columns < 67) {
    // The headings go on to column 67: their row ends in the cut-off mark.
    const std::string screen = tmux.Screen();
    const std::size_t start = screen.find("User Name");
    ASSERT_NE(start, std::string::npos) << screen;
    const std::string row = screen.substr(start, screen.find('\n', start) - start);
    EXPECT_EQ(row.size(), static_cast<std::size_t>(size.columns)) << row;
    EXPECT_EQ(row.back(), '>') << row;
  }
  tmux.Keys("KPEnter");
  ASSERT_TRUE(tmux.WaitFor("9) Exit Vintrel")) << tmux.Screen();

  // The keypad's Enter ends a typed answer; the import's wait is in view too.
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Please enter the path")) << tmux.Screen();
  tmux.Keys("'bbs\\board' KPEnter");
  ASSERT_TRUE(tmux.WaitFor("Press a key to continue.")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("(D),BOB,03-15-2026"), std::string::npos) << tmux.Screen();
  EXPECT_EQ(ReadWholeFile(kDatabaseName).size(), 3u * kRecordSize);
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("9) Exit Vintrel")) << tmux.Screen();
  tmux.Keys("9");
  EXPECT_EQ(run.Status(), "exit-status=0\n");
}

std::string CaseName(const testing::TestParamInfo<TerminalsTest::ParamType>& info) {
  std::string term = std::get<0>(info.param);
  for (char& c : term) {
    if (c == '-') c = '_';
  }
  const TerminalSize size = std::get<1>(info.param);
  return term + "_" + std::to_string(size.columns) + "x" + std::to_string(size.lines);
}

INSTANTIATE_TEST_SUITE_P(EveryTerminalAndSize, TerminalsTest,
                         testing::Combine(testing::ValuesIn(kTerminals), testing::ValuesIn(kSizes)),
                         CaseName);

// The error screen of a failed switch run is the program's last screen: it stays above the prompt
// exactly once, whether or not the terminal switches to its alternate screen.
TEST(Terminals, TheLastScreenStaysOnceAboveThePrompt) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"screen", "xterm-256color", "tmux-256color"}) {
    for (bool alternateScreen : {true, false}) {
      SCOPED_TRACE(std::string(term) + (alternateScreen ? ", alternate screen" : ", main screen"));
      TerminalRun run(term, {80, 25}, alternateScreen, " /I 'NO\\DIR'");
      ASSERT_TRUE(run.tmux.WaitFor("AFTER")) << run.tmux.Screen();
      const std::string all = run.tmux.Screen(true);
      EXPECT_EQ(Occurrences(all, "Error - File / Path / Disk Error -"), 1u) << all;
      EXPECT_EQ(Occurrences(all, "(A PCBoard 14.5 Utiltity)"), 1u) << all;
      EXPECT_LT(all.find("Error - File / Path / Disk Error -"), all.find("AFTER")) << all;
    }
  }
}

// Plain mode on a terminal (TERM=dumb, an editor's shell) takes a key without Enter: the output
// menu's choice is one key, and 9 at the main menu ends the program at once.
TEST(Terminals, PlainModeOnATerminalReadsSingleKeys) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory directory;
  TmuxDriver tmux;
  tmux.Start(directory.path.string(), "LC_ALL=C.UTF-8 TERM=dumb " + std::string(VINTREL_BINARY) +
                                          "; echo exit-status=$? > status.txt; stty -a > stty.txt");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("2");
  ASSERT_TRUE(tmux.WaitFor("4) Exit this menu")) << tmux.Screen();
  tmux.Keys("4");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.Keys("9");
  WaitForFile("stty.txt", std::chrono::milliseconds(5000));
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=0\n") << tmux.Screen();
  // The terminal has its line mode and echo back.
  const std::string mode = ReadWholeFile("stty.txt");
  EXPECT_NE(mode.find(" icanon"), std::string::npos) << mode;
  EXPECT_NE(mode.find(" echo"), std::string::npos) << mode;
}

// Keys typed ahead act as if each came on its own: a one-record printer listing swallows both 9s
// (one per pass), so the program does not end.
TEST(Terminals, TypedAheadKeysAreNeitherLostNorReordered) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory directory;
  WriteWholeFile(kDatabaseName, RecordsFor({"(D),JOHN SMITH,03-15-2026,09:05,ABC.ZIP,B,1,1"}));
  TmuxDriver tmux;
  tmux.Start(directory.path.string(),
             ProgramCommand("LC_ALL=C.UTF-8 TERM=xterm VINTREL_TODAY=03-15-2026 "
                            "VINTREL_PRINTER=printer.out"));
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("4299");
  // The listing is printed and the menu is back; a key then still reaches the program (had a 9
  // been left over for the menu, the program would have ended and the shell would take the 2).
  EXPECT_TRUE(
      WaitUntil([] { return ReadWholeFile("printer.out").find("ABC.ZIP") != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] {
    const std::string screen = tmux.Screen();
    return screen.find("Please Enter your selection:") != std::string::npos &&
           screen.find("Output to printer") == std::string::npos;
  })) << tmux.Screen();
  tmux.Keys("2");
  EXPECT_TRUE(tmux.WaitFor("Output to printer")) << tmux.Screen();
  EXPECT_EQ(ReadWholeFile("status.txt"), "") << tmux.Screen();
  EXPECT_NE(ReadWholeFile("printer.out").find("ABC.ZIP"), std::string::npos);
}

// A printer that is a FIFO without a reader blocks the open: the screen drawn before it is on the
// terminal all the while, not the question answered before.
TEST(Terminals, TheScreenIsPaintedBeforeAnOpenThatBlocks) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory directory;
  ASSERT_EQ(mkfifo("printer.fifo", 0644), 0);
  TmuxDriver tmux;
  tmux.Start(directory.path.string(),
             "VINTREL_PRINTER=" + (directory.path / "printer.fifo").string() +
                 " LC_ALL=C.UTF-8 TERM=xterm " + std::string(VINTREL_BINARY) + "; echo AFTER");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("2");
  ASSERT_TRUE(tmux.WaitFor("3) Output to file")) << tmux.Screen();
  tmux.Keys("2");
  ASSERT_TRUE(tmux.WaitFor("Enter User Name ->")) << tmux.Screen();
  tmux.Keys("'john smith' Enter");
  // The question's screen gives way to the banner while the open waits for a reader.
  WaitUntil([&] { return tmux.Screen().find("Enter User Name") == std::string::npos; },
            std::chrono::milliseconds(5000));
  std::string screen = tmux.Screen();
  EXPECT_EQ(screen.find("Enter User Name"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Vintrel"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Please Enter your selection:"), std::string::npos) << screen;
  int reader = open("printer.fifo", O_RDONLY | O_NONBLOCK);  // lets the open go on
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  close(reader);
  tmux.Keys("9");
  EXPECT_TRUE(tmux.WaitFor("AFTER")) << tmux.Screen();
}

}  // namespace
}  // namespace vintrel
