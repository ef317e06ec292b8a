#include "shell/switch_run.h"

#include <gtest/gtest.h>

#include "console/scripted_console.h"
#include "database/import_fixture.h"
#include "shell/program.h"
#include "shell/recording_bindings.h"
#include "shell/screen_helpers.h"

namespace vintrel {
namespace {

TEST(CommandText, DropsLeadingBlanksAndUpperCasesLettersOnly) {
  EXPECT_EQ(CommandTextFrom("  /i c:\\pcb  "), "/I C:\\PCB  ");
  EXPECT_EQ(CommandTextFrom("/u j\xe9r\xf4me"), "/U J\xe9R\xf4ME");
  EXPECT_EQ(CommandTextFrom("   "), "");
}

struct SwitchCase {
  const char* tail;
  std::vector<RoutineCall> calls;
  int status;
};

TEST(SwitchRun, RunsEachSwitchWithItsValue) {
  std::string thirtyOne(31, 'N');
  SwitchCase cases[] = {
      {"/i c:\\pcb", {{kImport, "C:\\PCB"}}, 0},
      {"/IC:\\PCB", {{kImport, "C:\\PCB"}}, 0},
      {"/I C:\\PCB /U SMITH", {{kImport, "C:\\PCB"}, {kUpload, "SMITH"}}, 0},
      {"/X /U SMITH", {{kUpload, "SMITH"}}, 0},
      {"/U", {{kUpload, ""}}, 0},
      {"/T", {{kToday, "/T"}}, 0},
      {"/TODAY  /D JONES", {{kToday, "/TODAY  "}, {kDownload, "JONES"}}, 0},
      {"/UPLOAD SMITH", {{kUpload, "PLOAD SMITH"}}, 0},
      {"/", {}, 0},
      {"/ /U SMITH", {}, 0},
      {"//U SMITH", {{kUpload, "SMITH"}}, 0},
      {"/M 3 /FT ABC.ZIP /FM 03ABC.ZIP /A X",
       {{kMonth, "3"}, {kSearchToday, "ABC.ZIP"}, {kSearchMonth, "03ABC.ZIP"}, {kSearchBase, "X"}},
       0},
      {"/FX /F", {}, 0},
      {"/U  SMITH  ", {{kUpload, "SMITH"}}, 0},
      // The value is cut to 30 characters before it is trimmed.
      {"/U 123456789012345678901234567890XYZ", {{kUpload, "12345678901234567890123456789"}}, 0},
      {"/U NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", {{kUpload, thirtyOne.substr(0, 29)}}, 0},
      {"/U A/U B/U C/U D/U E/U F/U G/U H",
       {{kUpload, "A"},
        {kUpload, "B"},
        {kUpload, "C"},
        {kUpload, "D"},
        {kUpload, "E"},
        {kUpload, "F"},
        {kUpload, "G"},
        {kUpload, "H"}},
       0},
      {"/U A/U B/U C/U D/U E/U F/U G/U H/U I",
       {{kUpload, "A"},
        {kUpload, "B"},
        {kUpload, "C"},
        {kUpload, "D"},
        {kUpload, "E"},
        {kUpload, "F"},
        {kUpload, "G"},
        {kUpload, "H"}},
       2},
  };
  for (const SwitchCase& c : cases) {
    RecordedCalls().clear();
    ScriptedConsole session;
    int status = SwitchRun(session.console, CommandTextFrom(c.tail), kRecordingBindings);
    EXPECT_EQ(RecordedCalls(), c.calls) << c.tail;
    EXPECT_EQ(status, c.status) << c.tail;
    EXPECT_TRUE(session.waits.empty()) << c.tail;
  }
}

TEST(SwitchRun, NineSwitchesEndWithTheWholeTailOnRow8) {
  RecordedCalls().clear();
  ScriptedConsole session;
  std::string tail = "/U A/U B/U C/U D/U E/U F/U G/U H/U I";
  EXPECT_EQ(SwitchRun(session.console, tail, kRecordingBindings), 2);
  EXPECT_EQ(session.Rows()[7], "Error - non-valid switch " + tail);
}

TEST(RunProgram, AFailureEndsTheProgramThroughTheErrorTrap) {
  ScriptedConsole session;  // no keys: the menu's key wait reaches the end of the input
  EXPECT_EQ(RunProgram(session.console, ""), kInputPastEndOfFile);
  EXPECT_EQ(session.Rows()[7], "Error - File / Path / Disk Error -");
}

TEST(RunProgram, BlankTailOpensTheMenu) {
  ScriptedConsole session;
  session.Type("9");
  EXPECT_EQ(RunProgram(session.console, "   "), 0);
  EXPECT_EQ(session.waits.size(), 1u);
  EXPECT_EQ(session.waits[0][15], "9) Exit Vintrel");
}

// The import switch with the real routine: the directory reaches it upper-cased and is found
// whatever the case of its name on disk.
struct ImportSwitchTest : ::testing::Test {
  BoardDirectory board;
  ScriptedConsole session;
  const std::vector<std::string> lines = {"(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3",
                                          "(U),JANE DOE,03-15-2026,10:30,UTIL.ARC,A,1,2"};
};

TEST_F(ImportSwitchTest, ImportsWithoutAQuestion) {
  WriteWholeFile(board.log, ArchiveFor(lines));
  EXPECT_EQ(RunProgram(session.console, "/i bbs\\board"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(lines));
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(lines));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
  EXPECT_TRUE(session.waits.empty());
  // The run ends at slot 2 ("/" alone) after one more banner.
  ScreenRows rows = session.Rows();
  EXPECT_EQ(rows[0], CenterText("Vintrel"));
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << row;
}

TEST_F(ImportSwitchTest, FilesAreClosedBetweenSwitches) {
  WriteWholeFile(board.log, ArchiveFor(lines));
  // The second import opens the archive and the database again; then the log is missing.
  EXPECT_EQ(RunProgram(session.console, "/I BBS\\BOARD /IBBS\\BOARD"), kFileNotFound);
  EXPECT_EQ(session.Rows()[7], "Error - File not found -");
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(lines));
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(lines));
}

TEST_F(ImportSwitchTest, FailuresEndTheRunWithTheirMessageAndCode) {
  EXPECT_EQ(RunProgram(session.console, "/I NO\\SUCH\\DIR /U SMITH"), kPathNotFound);
  EXPECT_EQ(session.Rows()[7], "Error - File / Path / Disk Error -");
  EXPECT_FALSE(fs::exists(kDatabaseName));

  WriteWholeFile(board.log, "");
  ScriptedConsole again;
  EXPECT_EQ(RunProgram(again.console, "/I BBS\\BOARD"), kInputPastEndOfFile);
  EXPECT_EQ(again.Rows()[7], "Error - File / Path / Disk Error -");
  EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
}

TEST_F(ImportSwitchTest, WithoutAValueTheImportAsks) {
  WriteWholeFile(board.log, ArchiveFor(lines));
  session.Type("bbs\\BOARD\rk");
  EXPECT_EQ(RunProgram(session.console, "/I"), 0);
  ASSERT_FALSE(session.waits.empty());
  EXPECT_EQ(session.waits[0][7], "Please enter the path to Download.TXT (C:\\PCB) ->");
  EXPECT_EQ(session.waits.back()[24], CenterText("Press a key to continue."));
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(lines));
}

}  // namespace
}  // namespace vintrel
