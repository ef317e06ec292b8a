#include "database/transfer_database.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_faults.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "testing/failure_capture.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

std::string Record(char fill) {
  return std::string(kRecordSize, fill);
}

TransferRecord RecordOf(char fill) {
  TransferRecord record;
  record.bytes.fill(fill);
  return record;
}

std::string ShortRecordBytes(const TransferDatabase& database) {
  return std::string(database.shortRecord.bytes.data(), kRecordSize);
}

// Record n as a scan meets it: where it lies in the block, or what the short read found.
std::string RecordAt(TransferDatabase& database, std::int64_t n) {
  RecordRun run = ReadRecords(database, n);
  if (run.count == 0) return ShortRecordBytes(database);
  return std::string(run.bytes, kRecordSize);
}

std::int64_t NextFree(TransferDatabase& database) {
  return NextFreeRecordByBlocks(database, nullptr);
}

struct DatabaseTest : ::testing::Test {
  TempDirectory directory;
  TransferDatabase database;
  void TearDown() override { CloseAllFiles(); }
};

TEST_F(DatabaseTest, NextFreeRecordReadsUntilAShortRead) {
  struct Case {
    std::string file;
    std::int64_t next;
    std::string bufferAfter;
  } cases[] = {
      {"", 1, std::string(kRecordSize, '\0')},
      {Record('a') + Record('b') + Record('c'), 4, std::string(kRecordSize, '\0')},
      {Record('a') + Record('b') + Record('c') + std::string(14, 'p'), 4,
       std::string(14, 'p') + std::string(kRecordSize - 14, '\0')},
  };
  for (const Case& c : cases) {
    WriteWholeFile(kDatabaseName, c.file);
    OpenDatabase(database);
    EXPECT_FALSE(AtEnd(database));
    std::int64_t reads = 0;
    EXPECT_EQ(NextFreeRecordByBlocks(database, [&](std::uint64_t count) { reads += count; }),
              c.next)
        << c.file.size();
    EXPECT_EQ(reads, c.next) << c.file.size();
    EXPECT_TRUE(AtEnd(database));
    EXPECT_EQ(ShortRecordBytes(database), c.bufferAfter) << c.file.size();
    CloseDatabase(database);
  }
}

// Runs of records where they lie in the block are the file's records, one by one, past block ends
// and up to a partial last record; counted by blocks, the reads are one per record and the short.
TEST_F(DatabaseTest, RecordRunsHoldEveryRecordOfTheFile) {
  constexpr std::int64_t kRecords = 40000;  // more than two blocks
  std::string file;
  for (std::int64_t n = 1; n <= kRecords; ++n) {
    std::string record = std::to_string(n);
    record.resize(kRecordSize, '-');
    file += record;
  }
  file += std::string(9, 'p');
  WriteWholeFile(kDatabaseName, file);
  OpenDatabase(database);
  std::int64_t n = 1;
  int runs = 0;
  for (RecordRun run = ReadRecords(database, n); run.count > 0; run = ReadRecords(database, n)) {
    ++runs;
    for (std::size_t i = 0; i < run.count; ++i, ++n) {
      ASSERT_EQ(std::string(run.bytes + i * kRecordSize, kRecordSize),
                file.substr(static_cast<std::size_t>(n - 1) * kRecordSize, kRecordSize))
          << n;
    }
  }
  EXPECT_EQ(n, kRecords + 1);
  EXPECT_GT(runs, 2);
  EXPECT_TRUE(AtEnd(database));
  EXPECT_EQ(ShortRecordBytes(database), std::string(9, 'p') + std::string(kRecordSize - 9, '\0'));
  CloseDatabase(database);

  OpenDatabase(database);
  std::uint64_t reads = 0;
  EXPECT_EQ(NextFreeRecordByBlocks(database, [&](std::uint64_t count) { reads += count; }),
            kRecords + 1);
  EXPECT_EQ(reads, static_cast<std::uint64_t>(kRecords + 1));
  EXPECT_EQ(ShortRecordBytes(database), std::string(9, 'p') + std::string(kRecordSize - 9, '\0'));
}

TEST_F(DatabaseTest, OpenCreatesAnEmptyFile) {
  OpenDatabase(database);
  EXPECT_TRUE(std::filesystem::exists(kDatabaseName));
  EXPECT_EQ(std::filesystem::file_size(kDatabaseName), 0u);
  EXPECT_FALSE(AtEnd(database));
}

TEST_F(DatabaseTest, AppendingOverwritesAPartialLastRecord) {
  std::string whole = Record('a') + Record('b') + Record('c');
  WriteWholeFile(kDatabaseName, whole + std::string(14, 'p'));
  OpenDatabase(database);
  std::int64_t next = NextFree(database);
  WriteRecord(database, next, RecordOf('N'));
  EXPECT_FALSE(AtEnd(database));
  WriteRecord(database, next + 1, RecordOf('N'));
  CloseDatabase(database);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), whole + Record('N') + Record('N'));
}

TEST_F(DatabaseTest, ReadsGiveTheRecordAndOnlyShortReadsSetAtEnd) {
  WriteWholeFile(kDatabaseName, Record('a') + Record('b') + std::string(5, 'p'));
  OpenDatabase(database);
  EXPECT_EQ(RecordAt(database, 2), Record('b'));
  EXPECT_FALSE(AtEnd(database));
  EXPECT_EQ(RecordAt(database, 40), std::string(kRecordSize, '\0'));
  EXPECT_TRUE(AtEnd(database));
  EXPECT_EQ(RecordAt(database, 1), Record('a'));
  EXPECT_FALSE(AtEnd(database));
  EXPECT_EQ(RecordAt(database, 3), std::string(5, 'p') + std::string(kRecordSize - 5, '\0'));
  EXPECT_TRUE(AtEnd(database));
  WriteRecord(database, 3, database.shortRecord);  // the short record, written back whole
  EXPECT_FALSE(AtEnd(database));
  CloseDatabase(database);
  EXPECT_EQ(ReadWholeFile(kDatabaseName),
            Record('a') + Record('b') + std::string(5, 'p') + std::string(kRecordSize - 5, '\0'));
}

TEST_F(DatabaseTest, AReadAfterAWriteSeesTheNewBytes) {
  WriteWholeFile(kDatabaseName, Record('a') + Record('b') + Record('c'));
  OpenDatabase(database);
  EXPECT_EQ(RecordAt(database, 1), Record('a'));  // the block now holds all three records
  WriteRecord(database, 2, RecordOf('X'));
  EXPECT_EQ(RecordAt(database, 2), Record('X'));
  EXPECT_EQ(RecordAt(database, 3), Record('c'));
  WriteRecord(database, 4,
              RecordOf('Y'));  // appended while the last read was served from the block
  EXPECT_EQ(RecordAt(database, 4), Record('Y'));
  EXPECT_FALSE(AtEnd(database));
}

TEST_F(DatabaseTest, WritingPastTheEndExtendsTheFile) {
  OpenDatabase(database);
  WriteRecord(database, 3, RecordOf('Z'));
  CloseDatabase(database);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), std::string(2 * kRecordSize, '\0') + Record('Z'));
}

TEST_F(DatabaseTest, RecordNumbersBelowOneOrBeyondTheFileSizeLimitAreBad) {
  OpenDatabase(database);
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{INT64_MAX}}) {
    EXPECT_EQ(FailureOf([&] { ReadRecords(database, n); }), kBadRecordNumber) << n;
    EXPECT_EQ(FailureOf([&] { WriteRecord(database, n, RecordOf('B')); }), kBadRecordNumber) << n;
  }
}

// A scan or an append of many records costs a handful of system calls, not one per record.
TEST_F(DatabaseTest, ScansAndAppendsGoThroughLargeBlocks) {
  constexpr std::int64_t kRecords = 40000;  // about 2.4 MB
  OpenDatabase(database);
  InjectFileFault(0, 0);
  for (std::int64_t n = 1; n <= kRecords; ++n) {
    WriteRecord(database, n, RecordOf(static_cast<char>('A' + n % 26)));
  }
  FlushFile(database.file);
  EXPECT_LT(FileOperationCount(), kRecords / 100);
  EXPECT_EQ(std::filesystem::file_size(kDatabaseName), kRecords * kRecordSize);

  InjectFileFault(0, 0);
  EXPECT_EQ(NextFree(database), kRecords + 1);
  EXPECT_LT(FileOperationCount(), kRecords / 1000);
  EXPECT_EQ(RecordAt(database, 12345), Record(static_cast<char>('A' + 12345 % 26)));
}

// Another program may cut the database or add to it while a scan holds a block of it: the block
// in memory keeps the bytes it was read with, and every block read later holds the file as it is
// now: its whole records only, then the short read.
TEST_F(DatabaseTest, AFileCutOrGrownWhileAScanHoldsABlockIsReadAsItWasOrIsNow) {
  constexpr std::int64_t kRecords = 40000;
  constexpr auto kBlock = static_cast<std::int64_t>(kScanBlockRecords);
  struct Case {
    const char* what;
    std::int64_t lengthDuringScan;  // bytes
    std::int64_t lastRecord;        // the last whole record the scan reads
    std::size_t partialBytes;       // of the short read
  } cases[] = {
      {"cut inside the first page", 100 * kRecordSize + 7, kBlock, 0},
      {"cut to nothing", 0, kBlock, 0},
      {"cut past the first block", 30000 * kRecordSize + 7, 30000, 7},
      {"grown by a record and a half", (kRecords + 1) * kRecordSize + 31, kRecords + 1, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    for (std::int64_t n = 1; n <= kRecords + 2; ++n)
      file += Record(static_cast<char>('A' + n % 26));
    WriteWholeFile(kDatabaseName, file.substr(0, kRecords * kRecordSize));
    OpenDatabase(database);
    RecordRun first = ReadRecords(database, 1);
    ASSERT_EQ(first.count, kScanBlockRecords);
    const bool cut = c.lengthDuringScan < kRecords * static_cast<std::int64_t>(kRecordSize);
    if (!cut) {
      // Added to, as another program appends: never cut on the way.
      std::ofstream(kDatabaseName, std::ios::binary | std::ios::app)
          << file.substr(kRecords * kRecordSize,
                         static_cast<std::size_t>(c.lengthDuringScan) - kRecords * kRecordSize);
    } else {
      std::filesystem::resize_file(kDatabaseName, static_cast<std::uintmax_t>(c.lengthDuringScan));
    }
    ASSERT_EQ(std::string(first.bytes, first.count * kRecordSize),
              file.substr(0, first.count * kRecordSize));
    std::int64_t n = static_cast<std::int64_t>(first.count) + 1;
    for (RecordRun run = ReadRecords(database, n); run.count > 0; run = ReadRecords(database, n)) {
      for (std::size_t i = 0; i < run.count; ++i, ++n) {
        ASSERT_EQ(std::string(run.bytes + i * kRecordSize, kRecordSize),
                  file.substr(static_cast<std::size_t>(n - 1) * kRecordSize, kRecordSize))
            << n;
      }
    }
    EXPECT_EQ(n - 1, c.lastRecord);
    EXPECT_TRUE(AtEnd(database));
    EXPECT_EQ(ShortRecordBytes(database),
              file.substr(static_cast<std::size_t>(n - 1) * kRecordSize, c.partialBytes) +
                  std::string(kRecordSize - c.partialBytes, '\0'));
    CloseDatabase(database);
  }
}

// A failed read of the database is raised where the scan reaches it: the blocks before it have
// been read whole, and nothing after it.
TEST_F(DatabaseTest, AFailedReadIsRaisedWhereTheScanReachesIt) {
  constexpr auto kBlock = static_cast<std::int64_t>(kScanBlockRecords);
  WriteWholeFile(kDatabaseName, std::string((3 * kBlock + 100) * kRecordSize, 'r'));
  for (std::int64_t failingBlock : {0, 1, 3}) {
    SCOPED_TRACE(failingBlock);
    OpenDatabase(database);
    AimFileFault({kDatabaseName, FileOp::kRead, 1,
                  failingBlock * kBlock * static_cast<std::int64_t>(kRecordSize), EIO});
    std::int64_t n = 1;
    const int code = FailureOf([&] {
      for (RecordRun run = ReadRecords(database, n); run.count > 0; run = ReadRecords(database, n))
        n += static_cast<std::int64_t>(run.count);
    });
    AimFileFault({});
    EXPECT_EQ(code, kDeviceIoError);
    EXPECT_EQ(n, failingBlock * kBlock + 1);
    CloseDatabase(database);
  }
}

}  // namespace
}  // namespace vintrel
