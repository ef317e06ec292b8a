#include <gtest/gtest.h>

#include "platform/file_faults.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "platform/power_loss.h"
#include "testing/fault_points.h"
#include "testing/import_fixture.h"

// The power fails at one file operation, on the strictest disk: each file as at its last sync
// (overwrites and cuts undone), each directory's entries as at its last sync, and what was
// appended since a file's last sync dropped, kept in part or read back as NUL bytes. Whatever the
// operation and the tail, the imports after it leave the files byte for byte as one clean import
// of every line does, and none of them needs a hand: each later import succeeds. Kills (the crash
// loop) cannot show this: the page cache keeps what a killed process wrote.

namespace vintrel {
namespace {

constexpr PowerLossTail kTails[] = {PowerLossTail::kDropped, PowerLossTail::kKeptInPart,
                                    PowerLossTail::kNulBytes};
const char* const kTailNames[] = {"dropped", "kept in part", "as NUL bytes"};

// The board's second log, written between two imports.
const std::vector<std::string> kLaterLines = {"(U),LATER,03-16-2026,10:00,L.ZIP", "(D),LAST"};

struct PowerLoss : ::testing::Test {
  BoardDirectory board;
  InterruptedImport files;

  int Import() {
    ScriptedConsole session;
    return RunImport(session.console, "BBS\\BOARD");
  }
  // The file operations of one whole import from the files as they are (one that only
  // finishes a committed import finds no log).
  long long OperationsOfAnImport() {
    InjectFileFault(0, 0);
    int status = Import();
    EXPECT_TRUE(status == 0 || status == kFileNotFound) << status;
    return FileOperationCount();
  }
  // An import cut at its nth operation, then the power lost.
  void PowerFailsAt(long long nth, PowerLossTail tail) {
    StartPowerLossRecord();
    InjectCrash(nth);
    Import();
    InjectFileFault(0, 0);
    LoseUnsyncedState(tail);
    StopPowerLossRecord();
  }
  // The board writes a new log (or adds to the one there), and syncs it and its directory: it is
  // on the disk before the next import.
  void BoardStartsANewLog() {
    AppendToFile(board.log, ArchiveFor(kLaterLines));
    FileId log = OpenFile(board.log.string(), OpenMode::kRead);
    SyncFile(log);
    CloseFile(log);
    SyncDirectoryOf(board.log.string());
  }
  void ExpectOneCleanImport(const std::string& context,
                            const std::vector<std::string>& later = {}) {
    for (int run = 0;
         run < 3 && (fs::exists(board.log) || fs::exists(board.claim) || fs::exists(kJournalName));
         ++run) {
      int status = Import();
      // A run that only finishes a committed import finds no log.
      bool finishedOnly =
          status == kFileNotFound && !fs::exists(board.log) && !fs::exists(board.claim);
      EXPECT_TRUE(status == 0 || finishedOnly) << context << ": status " << status;
    }
    EXPECT_EQ(ReadWholeFile(kDatabaseName), files.ImportedDatabase(later)) << context;
    EXPECT_EQ(ReadWholeFile(board.archive), files.ImportedArchive(later)) << context;
    EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"}) << context;
    EXPECT_FALSE(fs::exists(kJournalName)) << context;
  }
  static std::string At(long long nth, int tail) {
    return "operation " + std::to_string(nth) + ", the tail " + kTailNames[tail];
  }
};

// (a) at every operation of an import.
TEST_F(PowerLoss, AtEveryOperationOfAnImport) {
  files.Before(board);
  const long long operations = OperationsOfAnImport();
  ASSERT_GT(operations, 20);
  long long cuts = 0;
  for (int tail = 0; tail < 3; ++tail) {
    for (long long nth : FaultPoints(1, operations + 1)) {
      ++cuts;
      files.Before(board);
      PowerFailsAt(nth, kTails[tail]);
      ExpectOneCleanImport("power lost at " + At(nth, tail));
    }
  }
  std::printf("power lost at %lld points (of %lld operations of an import, 3 tails each)\n", cuts,
              operations + 1);
}

// (b) while an import puts right what an earlier power cut left: at each of its operations,
// after a first cut at points spread over the first import, close enough that several fall while
// its journal is on disk (its last quarter or so: most operations before it look up names).
TEST_F(PowerLoss, AtEveryOperationOfARecovery) {
  files.Before(board);
  const long long operations = OperationsOfAnImport();
  int recoveries = 0;
  int byTail[3] = {};
  long long cuts = 0;
  // The tails take turns over the first cuts.
  int turn = 0;
  for (long long first = operations / 12; first <= operations; first += operations / 12) {
    for (int tail = turn++ % 3, once = 0; once < 1; ++once) {
      files.Before(board);
      PowerFailsAt(first, kTails[tail]);
      if (!fs::exists(kJournalName)) continue;  // nothing to recover from this one
      ++recoveries;
      ++byTail[tail];
      const long long recovery = OperationsOfAnImport();
      for (long long nth : FaultPoints(1, recovery)) {
        ++cuts;
        files.Before(board);
        PowerFailsAt(first, kTails[tail]);
        PowerFailsAt(nth, kTails[tail]);
        ExpectOneCleanImport("power lost at " + At(first, tail) + ", then at operation " +
                             std::to_string(nth) + " of the recovery");
      }
    }
  }
  EXPECT_GE(recoveries, 3);
  std::printf("power lost at %lld operations of %d recoveries (tails %s %d, %s %d, %s %d)\n", cuts,
              recoveries, kTailNames[0], byTail[0], kTailNames[1], byTail[1], kTailNames[2],
              byTail[2]);
}

// (c) an import that ends normally, the board's new log, and a second import: the power fails at
// every operation of either import. A cut in the second one must not bring back the first one's
// journal beside the second one's claim.
TEST_F(PowerLoss, AtEveryOperationOfTwoImportsWithANewLogBetween) {
  files.Before(board);
  const long long first = OperationsOfAnImport();
  BoardStartsANewLog();
  const long long second = OperationsOfAnImport();
  ASSERT_GT(second, 20);
  long long cuts = 0;
  for (int tail = 0; tail < 3; ++tail) {
    for (long long nth : FaultPoints(1, first + second + 1)) {
      ++cuts;
      files.Before(board);
      if (nth <= first) {
        PowerFailsAt(nth, kTails[tail]);
        BoardStartsANewLog();
      } else {
        StartPowerLossRecord();
        EXPECT_EQ(Import(), 0);
        BoardStartsANewLog();
        InjectCrash(nth - first);
        Import();
        InjectFileFault(0, 0);
        LoseUnsyncedState(kTails[tail]);
        StopPowerLossRecord();
      }
      ExpectOneCleanImport("power lost at " + At(nth, tail) + " of the two", kLaterLines);
    }
  }
  std::printf("power lost at %lld points (of %lld operations of two imports, 3 tails each)\n", cuts,
              first + second + 1);
}

}  // namespace
}  // namespace vintrel
