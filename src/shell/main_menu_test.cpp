/*
 * Drives the menu, the key bindings, the error screen and a whole program run with typed keys, and
 * compares the resulting screens row by row. The menu tests pass in recording bindings, so they
 * check which routine was called and with what argument, while the last test runs real imports on
 * files in a board directory.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include "console/screen_helpers.h"
#include "shell/program.h"
#include "testing/import_fixture.h"
#include "testing/recording_bindings.h"
#include "testing/scripted_console.h"

namespace vintrel {
namespace {

constexpr const char* kExpectedMenu[] = {
    "1) Initalize Data Base",
    "2) Search User by Upload Activity",
    "3) Search User by Download Activity",
    "4) Up/Download Activity for Today",
    "5) Up/Download Activity for Month",
    "6) FileName Search for Today",
    "7) FileName Search for Month",
    "8) FileName Search Entire Base",
    "9) Exit Vintrel",
};

void ExpectMenuScreen(const ScreenRows& rows) {
  // Rows count from 1 on the screen but from 0 in the array, so menu line i stands on row 8 + i,
  // at rows[7 + i].
  EXPECT_EQ(rows[0], CenterText("Vintrel"));
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(rows[row - 1], "");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(rows[7 + i], kExpectedMenu[i]) << "row " << 8 + i;
  EXPECT_EQ(rows[16], "Please Enter your selection:");
  for (int row = 18; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "");
}

struct MainMenuTest : ::testing::Test {
  ScriptedConsole session;
  // The call record outlives a single test, so calls left by an earlier one would spoil the
  // comparison.
  void SetUp() override { RecordedCalls().clear(); }
};

TEST_F(MainMenuTest, OtherKeysRedrawTheMenuAndNineEndsIt) {
  session.Type("x\r\x1b");
  // The length is given because the key starts with a NUL byte, which would end a plain string
  // literal at once.
  session.Press(std::string("\0H", 2));  // an arrow key
  session.Type("9");
  MainMenu(session.console, kRecordingBindings);
  // Five keys, five waits: x, return, escape, the arrow as one key, and 9.
  ASSERT_EQ(session.waits.size(), 5u);
  for (const ScreenRows& rows : session.waits) ExpectMenuScreen(rows);
  EXPECT_TRUE(RecordedCalls().empty());
  EXPECT_EQ(session.Rows(), ScreenRows{});  // the screen is cleared on the way out
}

TEST_F(MainMenuTest, EachKeyRunsItsRoutineWithAnEmptyArgument) {
  session.Type("123456789");
  MainMenu(session.console, kRecordingBindings);
  std::vector<RoutineCall> expected = {
      {kImport, ""}, {kUpload, ""},      {kDownload, ""},    {kToday, ""},
      {kMonth, ""},  {kSearchToday, ""}, {kSearchMonth, ""}, {kSearchBase, ""},
  };
  EXPECT_EQ(RecordedCalls(), expected);
  // Eight routine keys and the closing 9; the recording routines read no key themselves.
  EXPECT_EQ(session.waits.size(), 9u);
}

TEST(Bindings, TieEachKeyAndSwitchToItsRoutineInTestOrder) {
  auto real = Bindings();
  ASSERT_EQ(real.size(), std::size(kRecordingBindings));
  for (std::size_t i = 0; i < real.size(); ++i) {
    EXPECT_EQ(real[i].menuKey, kRecordingBindings[i].menuKey);
    EXPECT_EQ(real[i].switchName, kRecordingBindings[i].switchName);
    EXPECT_EQ(real[i].passesWholeSlot, kRecordingBindings[i].passesWholeSlot);
  }
  EXPECT_EQ(BindingForMenuKey("9"), nullptr);
  // Starts with the valid key "1", so a match on the first character alone would fail here.
  EXPECT_EQ(BindingForMenuKey("11"), nullptr);
}

TEST(ErrorHandler, ShowsTheMessageOfTheCodeOnRow8) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {
      {52, "Error - File not found -"},           {53, "Error - File not found -"},
      {54, "Error - File / Path / Disk Error -"}, {57, "Error - File / Path / Disk Error -"},
      {58, "Error - File/Disk Error -"},          {59, "Error - File/Disk Error -"},
      {60, "Error - File/Disk Error -"},          {61, "Error - File / Path / Disk Error -"},
      {62, "Error - File / Path / Disk Error -"}, {76, "Error - File / Path / Disk Error -"},
      {25, "Error - File / Path / Disk Error -"}, {7, "Error - File / Path / Disk Error -"},
  };
  for (const Case& c : cases) {
    ScriptedConsole session;
    SetScrollWindow(session.console, 10, 24);
    // Leaves text on row 10 inside a scroll window, so that the empty rows[9] below proves the
    // handler cleared the old screen.
    PrintItem(session.console, "listing", NewLine);
    EXPECT_EQ(ErrorHandler(session.console, c.code), c.code);
    ScreenRows rows = session.Rows();
    EXPECT_EQ(rows[7], c.message) << c.code;
    EXPECT_EQ(rows[9], "") << c.code;
    EXPECT_EQ(rows[0], CenterText("Vintrel"));
  }
}

// Choosing the import twice in one run: the data files of the first were closed before the menu
// came back, and the second finds the log gone.
TEST(MainMenuImport, ASecondImportFindsTheLogGone) {
  BoardDirectory board;
  WriteWholeFile(board.log, "(D),A,03-15-2026,09:05,A.ZIP\r\n");
  ScriptedConsole session;
  // The k is taken by the first import and not by the menu, or the count below would be 3.
  session.Type("1BBS\\BOARD\rk");
  session.Type("1BBS\\BOARD\r");
  EXPECT_EQ(RunProgram(session.console, ""), kFileNotFound);
  EXPECT_EQ(session.Rows()[7], "Error - File not found -");
  // One record only: the failed second import added nothing.
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordFor("(D),A,03-15-2026,09:05,A.ZIP"));
  EXPECT_EQ(ReadWholeFile(board.archive), "(D),A,03-15-2026,09:05,A.ZIP\r\n");
  int menus = 0;
  for (const ScreenRows& rows : session.waits) menus += rows[16] == "Please Enter your selection:";
  EXPECT_EQ(menus, 2);
}

}  // namespace
}  // namespace vintrel
