/*
 * Follows a command tail through CommandTextFrom, SwitchRun, RunProgram and EndProgram to its exit
 * status. The splitting tests pass recording bindings, which show the routines called, their order
 * and their arguments; the import tests use the real bindings on a board directory and look at the
 * files left behind. Captured rows count from 0, so row 8 of the screen is index 7.
 */
#include "shell/switch_run.h"

#include <gtest/gtest.h>

#include "console/screen_helpers.h"
#include "shell/program.h"
#include "testing/import_fixture.h"
#include "testing/recording_bindings.h"
#include "testing/scripted_console.h"

namespace vintrel {
namespace {

TEST(CommandText, DropsLeadingBlanksAndUpperCasesLettersOnly) {
  // Blanks at the end stay in the command text; for a switch that takes a value, SwitchValue trims
  // them later.
  EXPECT_EQ(CommandTextFrom("  /i c:\\pcb  "), "/I C:\\PCB  ");
  EXPECT_EQ(CommandTextFrom("/u j\xe9r\xf4me"), "/U J\xe9R\xf4ME");
  EXPECT_EQ(CommandTextFrom("   "), "");
}

TEST(CommandText, EndsAtItsFirstCarriageReturnOrLineFeed) {
  EXPECT_EQ(CommandTextFrom("/i pcb\r"), "/I PCB");
  EXPECT_EQ(CommandTextFrom("/a f.zip\r\n"), "/A F.ZIP");
  EXPECT_EQ(CommandTextFrom("/t\n/u x"), "/T");
  // The tail is cut before its leading blanks are dropped, so a CR in front leaves an empty
  // command text, which RunProgram answers with the menu.
  EXPECT_EQ(CommandTextFrom("\r/t"), "");
}

struct SwitchCase {
  const char* tail;
  std::vector<RoutineCall> calls;
  int status;
};

TEST(SwitchRun, RunsEachSwitchWithItsValue) {
  std::string thirtyOne(31, 'N');
  // Eight slots take eight switches; a ninth is past them.
  const std::vector<RoutineCall> eightUploads{{kUpload, "A"}, {kUpload, "B"}, {kUpload, "C"},
                                              {kUpload, "D"}, {kUpload, "E"}, {kUpload, "F"},
                                              {kUpload, "G"}, {kUpload, "H"}};
  // A routine bound to the whole slot gets it untrimmed, so "/TODAY  " keeps both blanks, whereas
  // "/UPLOAD SMITH" matches "/U" and hands over "PLOAD SMITH". In "/ /U SMITH" the first slot is a
  // slash and a blank, which ends the run before the upload; in "//U SMITH" the doubled slash
  // makes no slot of its own.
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
      {"/U A/U B/U C/U D/U E/U F/U G/U H", eightUploads, 0},
      {"/U A/U B/U C/U D/U E/U F/U G/U H/U I", eightUploads, 2},
  };
  for (const SwitchCase& c : cases) {
    // The recorded calls outlive a case, so each one starts by emptying the list.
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
  // The message repeats the whole command text, not just the ninth switch, and comes after the
  // first eight have run.
  EXPECT_EQ(SwitchRun(session.console, tail, kRecordingBindings), 2);
  EXPECT_EQ(session.Rows()[7], "Error - non-valid switch " + tail);
}

TEST(RunProgram, AFailureEndsTheProgramThroughTheErrorTrap) {
  ScriptedConsole session;  // no keys: the menu's key wait reaches the end of the input
  EXPECT_EQ(RunProgram(session.console, ""), kInputPastEndOfFile);
  // The code is outside 52, 53 and 58 to 60, so FailureMessage gives its general text.
  EXPECT_EQ(session.Rows()[7], "Error - File / Path / Disk Error -");
}

// A screen that cannot be shown (a closed pipe, a full disk) is a failure of its own.
struct UnshownScreenCase {
  const char* name;
  const char* tail;
  bool failAtWait;  // else only the last screen cannot be shown
  int status;
};

// In the first case RunProgram returns 0 and the final show in EndProgram supplies the code. In
// the second the menu's wait has already failed, so the final show's error is dropped. In the
// third the wait's own show raises the disk error inside RunProgram, and that code stands when the
// final show fails again.
TEST(RunProgram, AScreenThatCannotBeShownEndsWithItsCodeOrTheFirstOne) {
  const UnshownScreenCase cases[] = {
      {"the last screen after a good run", "/X", false, kDiskFull},
      {"the last screen after a failure", "", false, kInputPastEndOfFile},
      {"the wait and the trap's own screen", "", true, kDiskFull},
  };
  for (const UnshownScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole session;
    bool failAtWait = c.failAtWait;
    session.console.show = [failAtWait](const Screen&, ShowReason reason) {
      if (reason == ShowReason::kFinal || failAtWait) RaiseFailure(kDiskFull);
    };
    int status = RunProgram(session.console, c.tail);
    EXPECT_EQ(EndProgram(session.console, status), c.status);
    // The hook is gone after EndProgram even though the final show raised.
    EXPECT_EQ(session.console.show, nullptr);
  }
}

TEST(RunProgram, ASignalWhileTheTrapDrawsIsDropped) {
  ScriptedConsole session;
  // A show during the trap's drawing raises again; the first code stands.
  session.console.show = [](const Screen&, ShowReason reason) {
    if (reason == ShowReason::kProgress) RaiseFailure(kSignalBase + 3);
  };
  session.console.printsSinceShow = 1u << 30;  // the next screen write offers a repaint
  EXPECT_EQ(ErrorHandler(session.console, kDeviceIoError), kDeviceIoError);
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

// The first import uses up the log, so the second ends with file not found while the database and
// the archive still hold one copy of the lines.
TEST_F(ImportSwitchTest, FilesAreClosedBetweenSwitches) {
  WriteWholeFile(board.log, ArchiveFor(lines));
  // The second import opens the archive and the database again; then the log is missing.
  EXPECT_EQ(RunProgram(session.console, "/I BBS\\BOARD /IBBS\\BOARD"), kFileNotFound);
  EXPECT_EQ(session.Rows()[7], "Error - File not found -");
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(lines));
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(lines));
}

TEST_F(ImportSwitchTest, FailuresEndTheRunWithTheirMessageAndCode) {
  // The failure leaves SwitchRun as an exception, so the upload after it does not run.
  EXPECT_EQ(RunProgram(session.console, "/I NO\\SUCH\\DIR /U SMITH"), kPathNotFound);
  EXPECT_EQ(session.Rows()[7], "Error - File / Path / Disk Error -");
  EXPECT_FALSE(fs::exists(kDatabaseName));

  WriteWholeFile(board.log, "");
  ScriptedConsole again;
  EXPECT_EQ(RunProgram(again.console, "/I BBS\\BOARD"), kInputPastEndOfFile);
  EXPECT_EQ(again.Rows()[7], "Error - File / Path / Disk Error -");
  // An empty log is a failure, and it stays in place next to DOWNLOAD.OLD instead of being used
  // up.
  EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
}

TEST_F(ImportSwitchTest, WithoutAValueTheImportAsks) {
  WriteWholeFile(board.log, ArchiveFor(lines));
  // The CR ends the typed path; the k answers the wait that closes the import.
  session.Type("bbs\\BOARD\rk");
  EXPECT_EQ(RunProgram(session.console, "/I"), 0);
  ASSERT_FALSE(session.waits.empty());
  EXPECT_EQ(session.waits[0][7], "Please enter the path to Download.TXT (C:\\PCB) ->");
  EXPECT_EQ(session.waits.back()[24], CenterText("Press a key to continue."));
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(lines));
}

}  // namespace
}  // namespace vintrel
