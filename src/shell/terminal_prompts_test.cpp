#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/terminal_table.h"
#include "testing/tmux_driver.h"

// Typing an answer on the terminals operators use: every key of the keypad types its sign, Alt
// with a letter, answers to queries, mouse reports and arrows type nothing, and under a locale
// that cannot decode a character no key after it is lost.

namespace vintrel {
namespace {

// The prompt without its last blank: a terminal shows no trailing blanks.
const std::string kPrompt = "(C:\\PCB) ->";

// At the import's directory prompt.
void OpenThePrompt(const TerminalSession& run) {
  ASSERT_TRUE(run.tmux.WaitFor("Please Enter your selection:")) << run.Screen();
  ASSERT_TRUE(run.SendAndWaitFor("31", kPrompt)) << run.Screen();
}

// Escape alone clears the answer.
void Clear(const TerminalSession& run) {
  run.Send("1b");
  ASSERT_TRUE(run.WaitForAnswer(kPrompt, "")) << run.Screen();
}

class TerminalPromptsTest : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalPromptsTest, KeypadAltRepliesAndArrowsAtAPrompt) {
  const auto [terminal, size] = GetParam();
  SKIP_WITHOUT_TERMINAL(terminal);
  TerminalSession run(terminal, size);
  OpenThePrompt(run);

  // The keypad a few keys at a time, so that the answer stays within 60 columns.
  std::string typed;
  for (const KeypadKey& key : *terminal.keypad) {
    if (key.typed == '\r') continue;
    run.Send(key.bytes);
    typed.push_back(key.typed);
    if (typed.size() == 8) {
      ASSERT_TRUE(run.WaitForAnswer(kPrompt, typed)) << run.Screen();
      Clear(run);
      typed.clear();
    }
  }
  ASSERT_TRUE(run.WaitForAnswer(kPrompt, typed)) << run.Screen();
  Clear(run);

  // Alt+letters and Alt+digits, an OSC colour reply, an OSC title ended by BEL, a DCS reply, X10
  // and SGR mouse reports, the old Shift-F1, Up and Left in both cursor modes: the answer is what
  // was typed around them.
  run.Send("61 62");
  run.Send("1b 78 1b 59 1b 31 1b 2f");
  run.Send("1b 5d 31 31 3b 72 67 62 3a 66 66 2f 66 66 2f 66 66 1b 5c 1b 5d 30 3b 78 07");
  run.Send("1b 50 31 24 72 30 6d 1b 5c");
  run.Send("1b 5b 4d 20 21 21 1b 5b 3c 30 3b 33 3b 34 4d 1b 4f 32 50");
  run.Send("1b 5b 41 1b 4f 41 1b 5b 44 1b 4f 44 63");
  ASSERT_TRUE(run.WaitForAnswer(kPrompt, "abc")) << run.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(run.Answer(kPrompt), "abc") << run.Screen();
  Clear(run);

  // The keypad's Enter ends a typed answer, and the import runs.
  run.tmux.Keys("-l 'bbs\\board'");
  const std::size_t waits = run.Shown("Press a key to continue.");
  run.Keypad('\r');
  ASSERT_TRUE(run.WaitForNext("Press a key to continue.", waits)) << run.Screen();
  EXPECT_NE(run.Screen().find("(D),BOB,03-15-2026"), std::string::npos) << run.Screen();
  EXPECT_EQ(ReadWholeFile(kDatabaseName).size(), 3u * kRecordSize);
  ASSERT_TRUE(run.SendAndWaitFor("78", "9) Exit Vintrel")) << run.Screen();
  run.Send("39");
  EXPECT_EQ(run.Status(), "exit-status=0\n") << run.Screen();
}

INSTANTIATE_TEST_SUITE_P(EveryTerminalAndSize, TerminalPromptsTest,
                         testing::Combine(testing::ValuesIn(kTerminals), testing::ValuesIn(kSizes)),
                         TerminalCaseName);

class TerminalLocaleTest : public testing::TestWithParam<Terminal> {};

// Under LANG=C an e acute is two bytes the locale cannot decode: each is dropped alone, the keys
// after them arrive, and so does the Enter written with the next one.
TEST_P(TerminalLocaleTest, NoKeyIsLostAfterABytesTheLocaleCannotDecode) {
  const Terminal terminal = GetParam();
  SKIP_WITHOUT_TERMINAL(terminal);
  TerminalSession run(terminal, {80, 25}, "LANG=C");
  OpenThePrompt(run);
  run.Send("41 42 c3 a9 43 44");
  ASSERT_TRUE(run.WaitForAnswer(kPrompt, "ABCD")) << run.Screen();
  run.Send("c3 a9 0d");
  // There is no directory ABCD.
  EXPECT_EQ(run.Status(), "exit-status=76\n") << run.Screen();
  EXPECT_NE(run.AllJoined().find("vintrel: cannot open ABCD"), std::string::npos)
      << run.AllJoined();
}

// A board directory whose name is not ASCII, typed at the prompt: imported.
TEST_P(TerminalLocaleTest, ANonAsciiBoardTypedAtThePromptIsImported) {
  const Terminal terminal = GetParam();
  SKIP_WITHOUT_TERMINAL(terminal);
  TerminalSession run(terminal, {80, 25});
  const fs::path board = "j\xC3\xB6rg/pcb";
  fs::create_directories(board);
  WriteWholeFile(board / "DOWNLOAD.TXT", ArchiveFor({"(D),BOB,03-15-2026,12:00,GHI.ZIP,A,1,2"}));
  OpenThePrompt(run);
  const std::size_t waits = run.Shown("Press a key to continue.");
  run.Send("6a c3 b6 72 67 5c 70 63 62 0d");  // "jörg\pcb" and Enter
  ASSERT_TRUE(run.WaitForNext("Press a key to continue.", waits)) << run.Screen();
  EXPECT_EQ(ReadWholeFile(board / "DOWNLOAD.OLD"),
            ArchiveFor({"(D),BOB,03-15-2026,12:00,GHI.ZIP,A,1,2"}));
  EXPECT_EQ(ReadWholeFile(kDatabaseName).size(), 3u * kRecordSize);
  ASSERT_TRUE(run.SendAndWaitFor("78", "9) Exit Vintrel")) << run.Screen();
  run.Send("39");
  EXPECT_EQ(run.Status(), "exit-status=0\n") << run.Screen();
}

INSTANTIATE_TEST_SUITE_P(EveryTerminal, TerminalLocaleTest, testing::ValuesIn(kTerminals),
                         TerminalName);

}  // namespace
}  // namespace vintrel
