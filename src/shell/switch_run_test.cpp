#include "shell/switch_run.h"

#include <gtest/gtest.h>

#include "console/scripted_console.h"
#include "shell/program.h"
#include "shell/recording_bindings.h"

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

}  // namespace
}  // namespace vintrel
