#include <gtest/gtest.h>

#include "testing/import_fixture.h"
#include "testing/locale_scope.h"

// A board whose directory name is not ASCII: the name typed in code page 437 reaches the system
// in the locale's character set once, and every name the import works out from it (the log, its
// claim, the archive, the journal's names) is used as it was resolved.

namespace vintrel {
namespace {

struct BoardName {
  const char* locale;
  const char* onDisk;  // in the locale's character set
  const char* typed;   // code page 437, as the menu or the command tail delivers it
};

const BoardName kBoardNames[] = {
    {kUtf8Locale, "j\xC3\xB6rg/pcb", "J\x94RG\\PCB"},
    {kUtf8Locale, "\xC3\x89t\xC3\xA9 board", "\x90T\x82 BOARD"},
    {kUtf8Locale, "\xCF\x80\xE2\x96\x91 board", "\xE3\xB0 BOARD"},  // two glyphs of the code page
    {kLatin1Locale, "j\xF6rg/pcb", "J\x94RG\\PCB"},
    {kLatin1Locale, "\xC9t\xE9 board", "\x90T\x82 BOARD"},
    {kLatin1Locale, "\xBD board", "\xAB BOARD"},  // one half
};

const std::vector<std::string> kLines = {"(U),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,1,1",
                                         "(D),JANE DOE,03-15-2026,10:30,UTIL.ARC,A,1,2"};

// Runs `check` once for every board name.
template <typename Check>
void ForEachBoardName(Check check) {
  for (const char* needed : {kUtf8Locale, kLatin1Locale}) {
    LocaleScope locale(needed);
    SKIP_WITHOUT_LOCALE(locale, needed);
  }
  for (const BoardName& name : kBoardNames) {
    LocaleScope locale(name.locale);
    SCOPED_TRACE(std::string(name.locale) + " " + name.onDisk);
    BoardDirectory board(name.onDisk);
    ScriptedConsole session;
    check(name, board, session);
  }
}

TEST(NonAsciiBoard, ImportsItsLog) {
  ForEachBoardName([](const BoardName& name, BoardDirectory& board, ScriptedConsole& session) {
    WriteWholeFile(board.log, ArchiveFor(kLines));
    ASSERT_EQ(RunImport(session.console, name.typed), 0);
    EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kLines));
    EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(kLines));
    EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
  });
}

// A failed import gives the log back its resolved name (an empty log fails after its claim).
TEST(NonAsciiBoard, AFailedImportGivesTheLogBack) {
  ForEachBoardName([](const BoardName& name, BoardDirectory& board, ScriptedConsole& session) {
    WriteWholeFile(board.log, "");
    EXPECT_EQ(RunImport(session.console, name.typed), kInputPastEndOfFile);
    EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
    EXPECT_FALSE(fs::exists(kJournalName));
  });
}

// The journal keeps resolved names; the next import from the board acts on them as they stand.
TEST(NonAsciiBoard, AKilledImportIsPutRight) {
  ForEachBoardName([](const BoardName& name, BoardDirectory& board, ScriptedConsole& session) {
    InterruptedImport killed;
    killed.Killed(board);
    ASSERT_EQ(RunImport(session.console, name.typed), 0);
    EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase());
    EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive());
    EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
  });
}

}  // namespace
}  // namespace vintrel
