#include <gtest/gtest.h>

#include "platform/power_loss.h"
#include "testing/fault_points.h"
#include "testing/import_fixture.h"

// The power fails at one file operation of an import, and everything that was not synced by then
// is lost: files are cut back to their synced lengths, creates, renames and removes that their
// directory's sync did not cover are undone. Whatever the operation, the imports after it leave
// the files byte for byte as one clean import does. Kills (the crash loop) cannot show this: the
// page cache keeps what a killed process wrote.

namespace vintrel {
namespace {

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
  void PowerFailsAt(long long nth) {
    StartPowerLossRecord();
    InjectCrash(nth);
    Import();
    InjectFileFault(0, 0);
    LoseUnsyncedState();
    StopPowerLossRecord();
  }
  void ExpectOneCleanImport(const std::string& context) {
    for (int run = 0;
         run < 3 && (fs::exists(board.log) || fs::exists(board.claim) || fs::exists(kJournalName));
         ++run) {
      int status = Import();
      // A run that only finishes a committed import finds no log.
      bool finishedOnly =
          status == kFileNotFound && !fs::exists(board.log) && !fs::exists(board.claim);
      EXPECT_TRUE(status == 0 || finishedOnly) << context << ": status " << status;
    }
    EXPECT_EQ(ReadWholeFile(kDatabaseName), files.ImportedDatabase()) << context;
    EXPECT_EQ(ReadWholeFile(board.archive), files.ImportedArchive()) << context;
    EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"}) << context;
    EXPECT_FALSE(fs::exists(kJournalName)) << context;
  }
};

TEST_F(PowerLoss, AtEveryOperationOfAnImport) {
  files.Before(board);
  const long long operations = OperationsOfAnImport();
  ASSERT_GT(operations, 20);
  const std::vector<long long> points = FaultPoints(1, operations + 1);
  for (long long nth : points) {
    files.Before(board);
    PowerFailsAt(nth);
    ExpectOneCleanImport("power lost at operation " + std::to_string(nth));
  }
  std::printf("power lost at %zu of the %lld operations of an import\n", points.size(),
              operations + 1);
}

// The power fails while an import puts right what an earlier power cut left: at each of its
// operations, after a first cut at points spread over the first import.
TEST_F(PowerLoss, AtEveryOperationOfARecovery) {
  files.Before(board);
  const long long operations = OperationsOfAnImport();
  int recoveries = 0;
  long long cuts = 0;
  for (long long first = operations / 8; first <= operations; first += operations / 8) {
    files.Before(board);
    PowerFailsAt(first);
    if (!fs::exists(kJournalName)) continue;  // nothing to recover from this one
    ++recoveries;
    const long long recovery = OperationsOfAnImport();
    for (long long nth : FaultPoints(1, recovery)) {
      ++cuts;
      files.Before(board);
      PowerFailsAt(first);
      PowerFailsAt(nth);
      ExpectOneCleanImport("power lost at operation " + std::to_string(first) +
                           ", then at operation " + std::to_string(nth) + " of the recovery");
    }
  }
  EXPECT_GE(recoveries, 2);
  std::printf("power lost at %lld operations of %d recoveries\n", cuts, recoveries);
}

}  // namespace
}  // namespace vintrel
