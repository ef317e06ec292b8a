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

}  // namespace
}  // namespace vintrel
