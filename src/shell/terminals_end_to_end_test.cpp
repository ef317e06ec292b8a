#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>

#include "testing/import_fixture.h"
#include "testing/terminal_table.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

// The real program on the terminals operators use, at the sizes they have: keys that must not
// leak into the menu, the keypad in application mode, the row that asks for a key on a terminal
// smaller than the screen, the top of the screen back at the menu, and the last screen once above
// the prompt.

namespace vintrel {
namespace {

const std::string kMenuPrompt = "Please Enter your selection:";

class TerminalsTest : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalsTest, KeysKeypadAndTheAskingRow) {
  const auto [terminal, size] = GetParam();
  SKIP_WITHOUT_TERMINAL(terminal);
  TerminalSession run(terminal, size);
  ASSERT_TRUE(run.tmux.WaitFor(kMenuPrompt)) << run.Screen();
  const std::string said =
      "vintrel: no terminfo for TERM=xterm-kitty; using plain mode: install this terminal's "
      "terminfo (ncurses-term or the terminal's own package) or set TERM=xterm-256color";
  EXPECT_EQ(Occurrences(run.All(), "no terminfo"),
            terminal.term != nullptr && std::string(terminal.term) == "xterm-kitty" ? 1u : 0u)
      << run.All();
  if (terminal.term != nullptr && std::string(terminal.term) == "xterm-kitty") {
    EXPECT_NE(run.AllJoined().find(said), std::string::npos) << run.AllJoined();
  }
  if (!terminal.plain && size.columns < 80) {
    EXPECT_TRUE(run.tmux.WaitFor("Vintrel needs a terminal of 80x25", 2000)) << run.Screen();
  } else {
    EXPECT_EQ(run.Screen().find("Vintrel needs"), std::string::npos) << run.Screen();
  }

  // Function and editing keys as tmux sends them, then as PuTTY (F1, Home, End) and the Linux
  // console (F1) do, an escape sequence nobody knows, Alt+1 to Alt+9, answers to queries and
  // mouse reports: none of them is a menu choice, and none ends the program.
  run.tmux.Keys("F1 F5 F10 F12 PPage NPage IC DC Home End Up Left");
  run.Send("1b 5b 31 31 7e 1b 5b 31 7e 1b 5b 34 7e 1b 5b 5b 41 1b 5b 33 39 3b 32 7e");
  run.Send("1b 31 1b 32 1b 33 1b 34 1b 35 1b 36 1b 37 1b 38 1b 39");
  run.Send("1b 5d 31 31 3b 72 67 62 3a 66 66 2f 66 66 2f 66 66 1b 5c 1b 50 31 24 72 1b 5c");
  run.Send("1b 5b 4d 20 21 21 1b 5b 3c 30 3b 33 3b 34 4d 1b 4f 32 50");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(run.SendAndWaitFor("34", "1) Output to screen")) << run.Screen();
  EXPECT_EQ(run.All().find("Please enter the path"), std::string::npos) << run.All();
  EXPECT_EQ(ReadWholeFile("status.txt"), "");

  // The keypad's 1 chooses the screen; the row that asks for the key is in view at the end.
  const std::size_t waits = run.Shown("Press a key to continue.");
  run.Keypad('1');
  ASSERT_TRUE(run.WaitForNext("Press a key to continue.", waits)) << run.Screen();
  EXPECT_NE(run.Screen().find("transfered"), std::string::npos) << run.Screen();
  if (!terminal.plain && size.columns < 67) {
    // The headings go on to column 67: their row ends in the cut-off mark.
    const std::string screen = run.Screen();
    const std::size_t start = screen.find("User Name");
    ASSERT_NE(start, std::string::npos) << screen;
    const std::string row = screen.substr(start, screen.find('\n', start) - start);
    EXPECT_EQ(row.size(), static_cast<std::size_t>(size.columns)) << row;
    EXPECT_EQ(row.back(), '>') << row;
  }

  // F5 ends the closing wait as one key: the menu comes back, and nothing of it chooses the
  // import. Back at the menu the terminal shows the top of the screen again, the banner on its
  // first line, whatever its size.
  const std::size_t menus = run.Shown(kMenuPrompt);
  run.Send("1b 5b 31 35 7e");
  ASSERT_TRUE(run.WaitForNext(kMenuPrompt, menus)) << run.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(run.All().find("Please enter the path"), std::string::npos) << run.All();
  if (!terminal.plain) {
    const std::string screen = run.Screen();
    EXPECT_NE(screen.substr(0, screen.find('\n')).find("Vintrel"), std::string::npos) << screen;
  }
  run.Send("39");
  EXPECT_EQ(run.Status(), "exit-status=0\n") << run.Screen();
}

INSTANTIATE_TEST_SUITE_P(EveryTerminalAndSize, TerminalsTest,
                         testing::Combine(testing::ValuesIn(kTerminals), testing::ValuesIn(kSizes)),
                         TerminalCaseName);

// The error screen of a failed switch run is the program's last screen: it stays above the prompt
// exactly once, whether or not the terminal switches to its alternate screen.
TEST(Terminals, TheLastScreenStaysOnceAboveThePrompt) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"screen", "xterm-256color", "tmux-256color"}) {
    for (bool alternateScreen : {true, false}) {
      SCOPED_TRACE(std::string(term) + (alternateScreen ? ", alternate screen" : ", main screen"));
      TempDirectory directory;
      TmuxDriver tmux;
      tmux.alternateScreen = alternateScreen;
      tmux.Start(directory.path.string(), "clear; LC_ALL=C.UTF-8 TERM=" + std::string(term) + " " +
                                              VINTREL_BINARY + " /I 'NO\\DIR'; echo AFTER");
      ASSERT_TRUE(tmux.WaitFor("AFTER")) << tmux.Screen();
      const std::string all = tmux.Screen(true);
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
