#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/import_fixture.h"
#include "testing/locale_scope.h"
#include "testing/program_runner.h"
#include "testing/temp_directory.h"

// The command tail comes in the locale's character set and is taken as code page 437, as typed
// keys are: a nightly batch finds what the menu finds.

namespace vintrel {
namespace {

// The program's environment for one test.
struct EnvironmentScope {
  std::string name;
  std::string previous;
  bool had = false;
  EnvironmentScope(const char* variable, const char* value) : name(variable) {
    if (const char* old = std::getenv(variable)) {
      had = true;
      previous = old;
    }
    setenv(variable, value, 1);
  }
  ~EnvironmentScope() {
    if (had) {
      setenv(name.c_str(), previous.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

struct TailCase {
  const char* what;
  std::string switchName;
  std::string value;   // UTF-8, as a shell passes it
  std::string listed;  // code page 437, as the report file holds it
};

TEST(CommandTail, IsConvertedFromTheLocalesCharacterSet) {
  LocaleScope available(kUtf8Locale);
  SKIP_WITHOUT_LOCALE(available, kUtf8Locale);
  const TailCase cases[] = {
      {"file name", "/A", "\xC3\xA9t\xC3\xA9.zip", "\x82T\x82.ZIP"},
      {"user name", "/U", "Ren\xC3\xA9 Dupont", "REN\x82 DUPONT"},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory directory;
    WriteWholeFile(kDatabaseName,
                   RecordsFor({"(U),REN\x82 DUPONT,03-15-2026,09:05,\x82T\x82.ZIP,B,1,1"}));
    for (const char* locale : {kUtf8Locale, "C"}) {
      EnvironmentScope environment("LC_ALL", locale);
      std::filesystem::remove("Talvex.txt");
      ASSERT_EQ(Reap(StartProgram({c.switchName, c.value})), 0);
      bool found = ReadWholeFile("Talvex.txt").find(c.listed) != std::string::npos;
      // Under C the bytes stay UTF-8 and name nothing in the database.
      EXPECT_EQ(found, std::string(locale) == kUtf8Locale) << locale << "\n"
                                                           << ReadWholeFile("Talvex.txt");
    }
  }
}

// A board directory whose name is not ASCII, given as the shell passes a switch's value and as
// keys piped into the menu, each in the locale's character set.
TEST(NonAsciiBoard, ImportsFromTheCommandTailAndTheMenu) {
  struct Board {
    const char* locale;
    std::string onDisk;
    std::string given;  // the command tail's value, "\\" between its parts
  };
  const Board boards[] = {
      {kUtf8Locale, "j\xC3\xB6rg/pcb", "j\xC3\xB6rg\\pcb"},
      {kUtf8Locale, "\xC3\x89t\xC3\xA9 board", "\xC3\x89t\xC3\xA9 board"},
      {kUtf8Locale, "\xCF\x80\xE2\x96\x91 board", "\xCF\x80\xE2\x96\x91 board"},
      {kLatin1Locale, "j\xF6rg/pcb", "j\xF6rg\\pcb"},
      {kLatin1Locale, "\xC9t\xE9 board", "\xC9t\xE9 board"},
      {kLatin1Locale, "\xBD board", "\xBD board"},
  };
  for (const char* needed : {kUtf8Locale, kLatin1Locale}) {
    LocaleScope locale(needed);
    SKIP_WITHOUT_LOCALE(locale, needed);
  }
  const std::string line = "(U),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,1,1";
  for (const Board& board : boards) {
    for (bool menu : {false, true}) {
      SCOPED_TRACE(std::string(board.locale) + " " + board.onDisk + (menu ? " menu" : " /I"));
      TempDirectory directory;
      EnvironmentScope environment("LC_ALL", board.locale);
      std::filesystem::create_directories(board.onDisk);
      WriteWholeFile(board.onDisk + "/DOWNLOAD.TXT", line + "\r\n");
      int status = -1;
      if (menu) {
        WriteWholeFile("keys", "1\n" + board.given + "\n\n9\n");
        status = Reap(StartProgram({}, "screens", "errors", "keys"));
      } else {
        status = Reap(StartProgram({"/I", board.given}, "screens", "errors"));
      }
      EXPECT_EQ(status, 0) << ReadWholeFile("errors");
      EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor({line}));
      EXPECT_EQ(ReadWholeFile(board.onDisk + "/DOWNLOAD.OLD"), line + "\r\n");
    }
  }
}

}  // namespace
}  // namespace vintrel
