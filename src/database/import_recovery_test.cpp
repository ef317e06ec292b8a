#include <gtest/gtest.h>

#include "database/import_fixture.h"

// The next import after a kill: what the journal tells it to do.

namespace vintrel {
namespace {

struct RecoveryTest : ::testing::Test {
  BoardDirectory board;
  ScriptedConsole session;
  InterruptedImport killed;
};

TEST_F(RecoveryTest, AnImportKilledBeforeItsCommitIsUndoneAndDoneAgain) {
  killed.Killed(board);
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase());
  EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive());
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
  EXPECT_FALSE(fs::exists(kJournalName));
}

// The board started a new log after the kill: the claimed log's lines come first, the new log's
// with the import after.
TEST_F(RecoveryTest, ANewLogWaitsForTheClaimedOne) {
  killed.Killed(board);
  WriteWholeFile(board.log, "(U),NEW\r\n");
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase());
  EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase({"(U),NEW"}));
  EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive({"(U),NEW"}));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

// Killed after the log was deleted and before the journal went: the import had committed, and
// what it stored stays. Only the new log is imported.
TEST_F(RecoveryTest, AJournalWithoutItsClaimedLogIsDropped) {
  killed.Killed(board);
  WriteWholeFile(kDatabaseName, killed.ImportedDatabase());
  WriteWholeFile(board.archive, killed.ImportedArchive());
  fs::remove(board.claim);
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kFileNotFound);
  EXPECT_FALSE(fs::exists(kJournalName));
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase());
  EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive());

  killed.Killed(board);
  WriteWholeFile(kDatabaseName, killed.ImportedDatabase());
  WriteWholeFile(board.archive, killed.ImportedArchive());
  fs::remove(board.claim);
  WriteWholeFile(board.log, "(U),NEW\r\n");
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase({"(U),NEW"}));
  EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive({"(U),NEW"}));
}

// Killed while the journal was written: nothing else had been written yet, so a journal cut
// short is dropped and the log imported once.
TEST_F(RecoveryTest, AJournalCutShortIsDropped) {
  killed.Killed(board);
  const std::string journal = ReadWholeFile(kJournalName);
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, journal.size() / 2, journal.size() - 1}) {
    killed.Before(board);
    WriteWholeFile(kJournalName, journal.substr(0, size));
    ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0) << size;
    EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase()) << size;
    EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive()) << size;
    EXPECT_FALSE(fs::exists(kJournalName)) << size;
  }
}

// A kill in the middle of putting the files back leaves the journal, and doing it again gives
// the same bytes: here the database was already put back and the archive not yet.
TEST_F(RecoveryTest, PuttingBackTwiceIsPuttingBackOnce) {
  killed.Killed(board);
  WriteWholeFile(kDatabaseName, killed.database);
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase());
  EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive());
}

}  // namespace
}  // namespace vintrel
