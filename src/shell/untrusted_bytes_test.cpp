#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

// User and file names come from the callers of a board. Escape sequences, control bytes and
// code page 437 letters in them are imported byte for byte, and reach the terminal only as
// glyphs, in the import's echo and in the upload report: what tmux receives from the program
// holds none of the sequences from the data.

namespace vintrel {
namespace {

const std::vector<std::string> kHostileLines = {
    "(D),\x1b]0;PWNED\x07,03-15-2026,09:05,\x1b[31mRED.ZIP,B,1,2",
    "(U),CTRL\x01\x02\x03\x08\x09\x0b\x0c\x0e\x0f\x7f\nEND,03-15-2026,10:30,\x1b[2J\x1b[HX.ARC",
    "(D),\x80\x81\xb0\xdb\xe1\xfe\xff HIGH,03-15-2026,11:00,\x9b"
    "31mCSI8.ZIP,\x1b,7,8",
    // Uploads of a user whose name can be typed, for the upload report to list.
    "(U),\x80\x9a EVIL,03-15-2026,12:00,\x1b]0;PWNED\x07,B,1,2",
    "(U),\x80\x9a EVIL,03-16-2026,12:01,\x1b[31mRED.ZIP",
};

// Control bytes that the terminal library itself never sends for this program's screens.
bool IsForeignControl(unsigned char byte) {
  return (byte < 32 && byte != 7 && byte != 8 && byte != 9 && byte != 10 && byte != 13 &&
          byte != 27 && byte != 14 && byte != 15) ||
         byte == 127;
}

TEST(UntrustedBytes, ReachTheTerminalOnlyAsGlyphs) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  BoardDirectory board;
  WriteWholeFile(board.log, ArchiveFor(kHostileLines));
  TmuxDriver tmux;
  // The program starts only once everything it writes is captured.
  tmux.Start(board.directory.path.string(),
             std::string("while [ ! -e go ]; do sleep 0.05; done; LC_ALL=C.UTF-8 TERM=xterm ") +
                 VINTREL_BINARY + "; echo exit-status=$? > status.txt");
  tmux.Tmux("pipe-pane -t main -o 'cat >> pane.bin'");
  WriteWholeFile("go", "");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Please enter the path to Download.TXT")) << tmux.Screen();
  tmux.Keys("'bbs\\board' Enter");
  ASSERT_TRUE(tmux.WaitFor("Press a key to continue.")) << tmux.Screen();
  std::string screen = tmux.Screen();
  tmux.Keys("x");
  // The upload report of that user, on the screen.
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("2");
  ASSERT_TRUE(tmux.WaitFor("1) Output to screen")) << tmux.Screen();
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Enter User Name ->")) << tmux.Screen();
  tmux.Keys("-l '\u00c7\u00dc EVIL'");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Press a key to continue.")) << tmux.Screen();
  std::string listing = tmux.Screen();
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("9");
  WaitForFile("status.txt");
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=0\n");
  tmux.Tmux("pipe-pane -t main");

  // The names are on the screen, as the glyphs of their bytes.
  EXPECT_NE(screen.find("(D),\u2190]0;PWNED\u2022,03-15-2026,09:05,\u2190[31mRED.ZIP,B,1,2"),
            std::string::npos)
      << screen;
  EXPECT_NE(
      screen.find("CTRL\u263a\u263b\u2665\u25d8\u25cb\u2642\u2640\u266b\u263c\u2302\u25d9END"),
      std::string::npos)
      << screen;
  EXPECT_NE(screen.find("(D),\u00c7\u00fc\u2591\u2588\u00df\u25a0\u00a0 HIGH"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\u00a231mCSI8.ZIP,\u2190,7,8"), std::string::npos) << screen;

  EXPECT_NE(listing.find("\u00c7\u00dc EVIL" + std::string(21, ' ') + "\u2190]0;PWNED\u2022" +
                         std::string(4, ' ') + "03-15-2026"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("\u2190[31mRED.ZIP  03-16-2026"), std::string::npos) << listing;
  EXPECT_NE(listing.find("This user has uploaded  2  files to this system."), std::string::npos)
      << listing;

  // Not one of the data's sequences reached the terminal as such.
  std::string sent = ReadWholeFile("pane.bin");
  ASSERT_NE(sent.find("PWNED"), std::string::npos) << "nothing captured";
  EXPECT_NE(sent.find("\u25a0\u00a0 HIGH"), std::string::npos);
  for (std::string sequence : {"\x1b]0;PWNED\x07", "\x1b]", "\x1b[31m", "\x1b[2J\x1b[HX",
                               "\x9b"
                               "31m",
                               "\x01\x02\x03"}) {
    EXPECT_EQ(sent.find(sequence), std::string::npos) << "sequence from the data arrived";
  }
  std::size_t foreign = 0;
  for (char c : sent) foreign += IsForeignControl(static_cast<unsigned char>(c));
  EXPECT_EQ(foreign, 0u);

  // The files keep every byte.
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kHostileLines));
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(kHostileLines));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

}  // namespace
}  // namespace vintrel
