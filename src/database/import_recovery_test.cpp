#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "database/import_locks.h"
#include "platform/file_layer.h"
#include "testing/import_fixture.h"
#include "testing/unprivileged.h"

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

// Killed after the commit record: what it stored stays, and the claimed log goes, whether the
// kill came before its delete or after it. Only the new log is imported.
TEST_F(RecoveryTest, ACommittedJournalFinishesTheImport) {
  for (bool logDeleted : {false, true}) {
    killed.KilledAfterCommit(board);
    if (logDeleted) fs::remove(board.claim);
    EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kFileNotFound) << logDeleted;
    EXPECT_FALSE(fs::exists(kJournalName));
    EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
    EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase());
    EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive());
  }
  killed.KilledAfterCommit(board);
  WriteWholeFile(board.log, "(U),NEW\r\n");
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase({"(U),NEW"}));
  EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive({"(U),NEW"}));
}

// Killed before the commit, and the operator gave the claimed log its name back by hand (or it
// was lost): the import is undone all the same, so its lines are stored once, not twice.
TEST_F(RecoveryTest, AClaimedLogRenamedBackGivesNoDoubles) {
  killed.Killed(board);
  fs::rename(board.claim, board.log);
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase());
  EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive());
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});

  killed.Killed(board);
  fs::remove(board.claim);
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kFileNotFound);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.database);
  EXPECT_EQ(ReadWholeFile(board.archive), killed.archive);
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

// Rewrites the journal the way `change` says, keeping its commit record.
void RewriteJournal(const std::function<void(ImportJournal&)>& change) {
  ImportJournal journal;
  ASSERT_EQ(DecodeJournal(ReadWholeFile(kJournalName), journal), JournalRead::kWhole);
  change(journal);
  std::string bytes = EncodeJournal(journal);
  if (journal.committed) bytes += CommitRecord(journal.claimLength, journal.claimHead);
  WriteWholeFile(kJournalName, bytes);
}

// The commit record as a file system may show an append that a power cut kept from the disk.
void CommitRecordAsNulBytes() {
  ImportJournal journal;
  ASSERT_EQ(DecodeJournal(ReadWholeFile(kJournalName), journal), JournalRead::kWhole);
  const std::string marks = EncodeJournal(journal);
  const std::string record = CommitRecord(journal.claimLength, journal.claimHead);
  WriteWholeFile(kJournalName, marks + std::string(record.size(), '\0'));
}

// Wherever the claimed log went after a kill, and whatever journal the kill left, its lines are
// stored once: a committed import's log goes, also when given back its old name by hand, but
// never a file the journal does not name; an uncommitted one is undone. A journal that cannot
// tell which file is which changes nothing (75, with the reason).
TEST_F(RecoveryTest, WhereverTheClaimedLogWentItsLinesAreStoredOnce) {
  const std::vector<std::string> withNew = {"(U),NEW"};
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int status;
    std::vector<std::string> later;  // lines stored after the claimed log's, by the same run
    std::vector<std::string> boardFiles;
  };
  const std::vector<std::string> archiveOnly = {"DOWNLOAD.OLD"};
  const Case cases[] = {
      {"renamed back after the commit",
       [&] {
         killed.KilledAfterCommit(board);
         fs::rename(board.claim, board.log);
       },
       kFileNotFound,
       {},
       archiveOnly},
      {"renamed back, in lower case, after the commit",
       [&] {
         killed.KilledAfterCommit(board);
         fs::rename(board.claim, board.board / "download.txt");
       },
       kFileNotFound,
       {},
       archiveOnly},
      {"renamed back before the commit",
       [&] {
         killed.Killed(board);
         fs::rename(board.claim, board.log);
       },
       0,
       {},
       archiveOnly},
      {"a new log beside a committed journal",
       [&] {
         killed.KilledAfterCommit(board);
         fs::remove(board.claim);
         WriteWholeFile(board.log, "(U),NEW\r\n");
       },
       0, withNew, archiveOnly},
      {"a new log that got the claimed log's inode",
       [&] {
         killed.KilledAfterCommit(board);
         fs::remove(board.claim);
         WriteWholeFile(board.log, "(U),NEW\r\n");
         RewriteJournal([&](ImportJournal& j) { j.claim = IdentityOfPath(board.log); });
       },
       0, withNew, archiveOnly},
      // Deleting it would lose the new line, importing it double the old ones.
      {"renamed back after the commit, then grown by the board",
       [&] {
         killed.KilledAfterCommit(board);
         fs::rename(board.claim, board.log);
         AppendToFile(board.log, "(U),NEW\r\n");
       },
       kPathFileAccessError,
       {},
       {"DOWNLOAD.OLD", "DOWNLOAD.TXT"}},
      {"a committed journal whose DOWNLOAD.$$$ is another file",
       [&] {
         killed.KilledAfterCommit(board);
         RewriteJournal([](ImportJournal& j) { j.claim.inode += 1; });
       },
       kPathFileAccessError,
       {},
       {"DOWNLOAD.$$$", "DOWNLOAD.OLD"}},
      {"a committed journal naming a DOWNLOAD.$$$ elsewhere",
       [&] {
         killed.KilledAfterCommit(board);
         RewriteJournal([](ImportJournal& j) {
           j.claimName = "victim/DOWNLOAD.$$$";
           j.archiveName = "victim/DOWNLOAD.OLD";
           j.archive = {kNoFile, 5, 5, "", IdentityOfPath("victim/DOWNLOAD.OLD")};
         });
       },
       kPathFileAccessError,
       {},
       {"DOWNLOAD.$$$", "DOWNLOAD.OLD"}},
      // The import had stored every line, but its commit never reached the disk: rolled back
      // and imported again, once.
      {"whole marks, the commit record read as NUL bytes",
       [&] {
         killed.KilledAfterCommit(board);
         CommitRecordAsNulBytes();
       },
       0,
       {},
       archiveOnly},
      {"whole marks, the commit record cut short",
       [&] {
         killed.KilledAfterCommit(board);
         const std::string bytes = ReadWholeFile(kJournalName);
         WriteWholeFile(kJournalName, bytes.substr(0, bytes.size() - 5));
       },
       0,
       {},
       archiveOnly},
      {"a journal of an older format",
       [&] {
         killed.Killed(board);
         std::string bytes = ReadWholeFile(kJournalName);
         bytes[std::string_view("VINTREL IMPORT JOURNAL ").size()] = '2';
         WriteWholeFile(kJournalName, bytes);
       },
       kPathFileAccessError,
       {},
       {"DOWNLOAD.$$$", "DOWNLOAD.OLD"}},
  };
  fs::create_directories("victim");
  WriteWholeFile("victim/DOWNLOAD.$$$", "someone else's file");
  WriteWholeFile("victim/DOWNLOAD.OLD", "someone else's archive");
  for (const Case& c : cases) {
    for (const fs::path& name : {board.log, board.board / "download.txt", board.claim})
      fs::remove(name);
    c.arrange();
    const std::string database = ReadWholeFile(kDatabaseName);
    const std::string archive = ReadWholeFile(board.archive);
    const std::string journal = ReadWholeFile(kJournalName);
    Failure failure = WholeFailureOf([&] {
      LogImport(session.console, "BBS\\BOARD");
      CloseAllFiles();
    });
    CloseAllFilesQuietly();
    EXPECT_EQ(failure.code, c.status) << c.name;
    EXPECT_EQ(board.BoardFiles(), c.boardFiles) << c.name;
    if (c.status == kPathFileAccessError) {
      ASSERT_NE(failure.reason, nullptr) << c.name;
      std::printf("%-56s %s\n", c.name, failure.reason);
      EXPECT_EQ(ReadWholeFile(kDatabaseName), database) << c.name;
      EXPECT_EQ(ReadWholeFile(board.archive), archive) << c.name;
      EXPECT_EQ(ReadWholeFile(kJournalName), journal) << c.name;
      continue;
    }
    EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase(c.later)) << c.name;
    EXPECT_EQ(ReadWholeFile(board.archive), killed.ImportedArchive(c.later)) << c.name;
    EXPECT_FALSE(fs::exists(kJournalName)) << c.name;
  }
  EXPECT_EQ(ReadWholeFile("victim/DOWNLOAD.$$$"), "someone else's file");
  EXPECT_EQ(ReadWholeFile("victim/DOWNLOAD.OLD"), "someone else's archive");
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

// An import that holds the lock may be in the middle of its writes: a second one changes
// nothing, not even the first one's journal.
TEST_F(RecoveryTest, ASecondImportChangesNothingWhileTheFirstHoldsTheLock) {
  killed.Killed(board);
  const std::string journal = ReadWholeFile(kJournalName);
  const std::string database = ReadWholeFile(kDatabaseName);
  const std::string archive = ReadWholeFile(board.archive);
  WriteWholeFile(board.log, "(U),NEW\r\n");
  ImportLocks lock = LockForImport("BBS\\BOARD");
  EXPECT_EQ(FailureOf([&] { LogImport(session.console, "BBS\\BOARD"); }), kFileAlreadyOpen);
  EXPECT_EQ(ReadWholeFile(kJournalName), journal);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), database);
  EXPECT_EQ(ReadWholeFile(board.archive), archive);
  EXPECT_EQ(ReadWholeFile(board.log), "(U),NEW\r\n");
  UnlockImport(lock);
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.ImportedDatabase());
}

// A journal is only acted on when it is what an import of this database can have written.
// Each forgery aims at a file outside the board, or at the right files with wrong marks: the
// import refuses it (75, with the reason) and no byte of any file changes.
TEST_F(RecoveryTest, AForgedJournalChangesNothing) {
  const std::string victimBytes = "3,893 bytes of someone else's file";
  struct Forgery {
    const char* name;
    std::function<void(ImportJournal&)> forge;
    std::function<bool()> planted = [] { return true; };  // on the written journal; false: skip
  };
  // Marks and identities copied from the real files pass every other check: only who wrote the
  // journal tells it from the import's own. A mark of 0 would cut TALVEX.DAT to nothing.
  auto cutEverything = [](ImportJournal& j) {
    j.database.from = j.database.length = 0;
    j.database.tail.clear();
  };
  const Forgery forgeries[] = {
      {"claimed log not DOWNLOAD.$$$", [](ImportJournal& j) { j.claimName = "victim/file"; }},
      {"archive not DOWNLOAD.OLD", [](ImportJournal& j) { j.archiveName = "victim/file"; }},
      {"archive elsewhere", [](ImportJournal& j) { j.archiveName = "victim/DOWNLOAD.OLD"; }},
      {"archive's identity", [](ImportJournal& j) { j.archive.identity.inode += 1; }},
      {"database's identity", [](ImportJournal& j) { j.database.identity.device += 1; }},
      {"database mark past the end",
       [](ImportJournal& j) {
         j.database.from = static_cast<std::int64_t>(kRecordSize) << 14;
         j.database.length = j.database.from;
         j.database.tail.clear();
       }},
      {"archive mark past the end",
       [](ImportJournal& j) {
         j.archive.from = 1 << 20;
         j.archive.length = j.archive.from;
         j.archive.tail.clear();
       }},
      {"archive a link to another file",
       [&](ImportJournal& j) {
         fs::remove(board.archive);
         fs::create_symlink(fs::absolute("victim/file"), board.archive);
         j.archive.identity = IdentityOfPath("victim/file");
         j.archive.from = j.archive.length = 3;
         j.archive.tail.clear();
       }},
      {"written by another user", cutEverything,
       [] { return chown(kJournalName, UnprivilegedScope::kNobody, -1) == 0; }},
      {"writable by everyone", cutEverything, [] { return chmod(kJournalName, 0666) == 0; }},
      {"writable by its group", cutEverything, [] { return chmod(kJournalName, 0660) == 0; }},
      // Right owner, right form, but of an import from another board: its archive would be cut.
      {"of another board",
       [](ImportJournal& j) {
         j.claimName = "victim/DOWNLOAD.$$$";
         j.archiveName = "victim/DOWNLOAD.OLD";
         j.archive = {kNoFile, 5, 5, "", IdentityOfPath("victim/DOWNLOAD.OLD")};
       }},
  };
  fs::create_directories("victim");
  for (const Forgery& forgery : forgeries) {
    killed.Killed(board);
    WriteWholeFile("victim/file", victimBytes);
    WriteWholeFile("victim/DOWNLOAD.OLD", victimBytes);
    ImportJournal journal;
    ASSERT_EQ(DecodeJournal(ReadWholeFile(kJournalName), journal), JournalRead::kWhole);
    forgery.forge(journal);
    WriteWholeFile(kJournalName, EncodeJournal(journal));
    if (!forgery.planted()) {
      std::printf("%-32s not tried: only root can plant it\n", forgery.name);
      fs::remove(board.archive);
      continue;
    }
    const std::string database = ReadWholeFile(kDatabaseName);
    const std::string archive = ReadWholeFile(board.archive);
    Failure failure = WholeFailureOf([&] { LogImport(session.console, "BBS\\BOARD"); });
    CloseAllFilesQuietly();
    EXPECT_EQ(failure.code, kPathFileAccessError) << forgery.name;
    ASSERT_NE(failure.reason, nullptr) << forgery.name;
    std::printf("%-32s %s\n", forgery.name, failure.reason);
    EXPECT_EQ(ReadWholeFile("victim/file"), victimBytes) << forgery.name;
    EXPECT_EQ(ReadWholeFile("victim/DOWNLOAD.OLD"), victimBytes) << forgery.name;
    EXPECT_EQ(ReadWholeFile(kDatabaseName), database) << forgery.name;
    EXPECT_EQ(ReadWholeFile(board.archive), archive) << forgery.name;
    EXPECT_EQ(ReadWholeFile(kJournalName), EncodeJournal(journal)) << forgery.name;
    EXPECT_TRUE(fs::exists(board.claim)) << forgery.name;
    fs::remove(board.archive);
  }
}

// TALVEX.JNL as a symbolic link, dangling or not: refused, and nothing is created or cut where
// it points.
TEST_F(RecoveryTest, AJournalThatIsALinkIsRefused) {
  fs::create_directories("victim");
  for (bool dangling : {true, false}) {
    killed.Before(board);
    fs::remove("victim/target");
    if (!dangling) WriteWholeFile("victim/target", "kept");
    fs::create_symlink(fs::absolute("victim/target"), kJournalName);
    Failure failure = WholeFailureOf([&] { LogImport(session.console, "BBS\\BOARD"); });
    CloseAllFilesQuietly();
    EXPECT_EQ(failure.code, kPathFileAccessError) << dangling;
    EXPECT_NE(failure.reason, nullptr) << dangling;
    EXPECT_EQ(fs::exists("victim/target"), !dangling);
    if (!dangling) {
      EXPECT_EQ(ReadWholeFile("victim/target"), "kept");
    }
    EXPECT_EQ(ReadWholeFile(kDatabaseName), killed.database);
    EXPECT_EQ(ReadWholeFile(board.log), killed.log);
    fs::remove(kJournalName);
  }
}

}  // namespace
}  // namespace vintrel
