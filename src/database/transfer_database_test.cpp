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
  EXPECT_LT(FileOperationCount(), 10);
  EXPECT_EQ(RecordAt(database, 12345), Record(static_cast<char>('A' + 12345 % 26)));
}

// Another program may cut the database or add to it while a scan holds blocks of it: the block
// in memory keeps the bytes it was read with, the blocks the helpers read ahead hold the file as
// it was then, and every block read later holds the file as it is now: its whole records only,
// then the short read. A cut in the first blocks may come before, during or after the helpers'
// reads of the next ones, so the scan then ends anywhere from the first block to the last one
// read ahead, and a record read while the cut was made may hold zeros where the file no longer
// had its bytes.
TEST_F(DatabaseTest, AFileCutOrGrownWhileAScanHoldsItsBlocksIsReadAsItWasOrIsNow) {
  constexpr std::int64_t kRecords = 40000;
  constexpr auto kBlock = static_cast<std::int64_t>(kScanBlockRecords);
  constexpr std::int64_t kBlocksHeld = TransferDatabase::kBlocks;
  struct Case {
    const char* what;
    std::int64_t lengthDuringScan;  // bytes
    std::int64_t lastRecordAtLeast;
    std::int64_t lastRecordAtMost;  // the last whole record the scan reads
    std::size_t partialBytes;       // of the short read
  } cases[] = {
      {"cut inside the first page", 100 * kRecordSize + 7, kBlock, kBlocksHeld * kBlock, 0},
      {"cut to nothing", 0, kBlock, kBlocksHeld * kBlock, 0},
      {"cut past the blocks read ahead", 30000 * kRecordSize + 7, 30000, 30000, 7},
      {"grown by a record and a half", (kRecords + 1) * kRecordSize + 31, kRecords + 1,
       kRecords + 1, 31},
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
        const std::string read(run.bytes + i * kRecordSize, kRecordSize);
        const std::string was =
            file.substr(static_cast<std::size_t>(n - 1) * kRecordSize, kRecordSize);
        if (read == was) continue;
        bool bytesOrZeros = cut;
        for (std::size_t b = 0; b < kRecordSize; ++b)
          bytesOrZeros = bytesOrZeros && (read[b] == was[b] || read[b] == '\0');
        ASSERT_TRUE(bytesOrZeros) << n << ": " << read;
      }
    }
    EXPECT_GE(n - 1, c.lastRecordAtLeast);
    EXPECT_LE(n - 1, c.lastRecordAtMost);
    EXPECT_TRUE(AtEnd(database));
    EXPECT_EQ(ShortRecordBytes(database),
              file.substr(static_cast<std::size_t>(n - 1) * kRecordSize, c.partialBytes) +
                  std::string(kRecordSize - c.partialBytes, '\0'));
    CloseDatabase(database);
  }
}

// A database that goes without being closed (a report lets the error trap or the menu close every
// file) while its helpers read ahead: however many come and go, the helpers end with them, and a
// database opened afterwards reads the file as it is then, not what a helper read before.
TEST_F(DatabaseTest, ADatabaseThatGoesUnclosedEndsItsReadsAhead) {
  WriteWholeFile(kDatabaseName, std::string(40000 * kRecordSize, 'r'));
  for (int i = 0; i < 20; ++i) {
    TransferDatabase unclosed;
    OpenDatabase(unclosed);
    ASSERT_EQ(ReadRecords(unclosed, 1).count, kScanBlockRecords);
    CloseAllFiles();
  }
  constexpr std::int64_t kNow = 3 * kScanBlockRecords + 10;
  WriteWholeFile(kDatabaseName, std::string(kNow * kRecordSize, 's'));
  OpenDatabase(database);
  std::int64_t n = 1;
  for (RecordRun run = ReadRecords(database, n); run.count > 0; run = ReadRecords(database, n)) {
    ASSERT_EQ(std::string(run.bytes, run.count * kRecordSize),
              std::string(run.count * kRecordSize, 's'))
        << n;
    n += static_cast<std::int64_t>(run.count);
  }
  EXPECT_EQ(n, kNow + 1);
}

// A helper's failed read is raised in the scan's own thread, as the read it stands for would be:
// the first block's read is the first operation and the scan's own; the helpers make the next two.
TEST_F(DatabaseTest, AFailedReadAheadIsRaisedWhereTheScanReachesIt) {
  WriteWholeFile(kDatabaseName, std::string(4 * kScanBlockRecords * kRecordSize, 'r'));
  int ownCode = 0;
  for (long long nth : {1, 2, 3}) {
    SCOPED_TRACE(nth);
    OpenDatabase(database);
    database.helpers = TransferDatabase::kBlocks - 1;  // whatever the machine's processors
    InjectFileFault(nth, EIO);
    std::int64_t n = 1;
    const int code = FailureOf([&] {
      for (RecordRun run = ReadRecords(database, n); run.count > 0; run = ReadRecords(database, n))
        n += static_cast<std::int64_t>(run.count);
    });
    InjectFileFault(0, 0);
    if (nth == 1) {
      ownCode = code;
      EXPECT_NE(code, 0);
      EXPECT_EQ(n, 1);
    } else {
      EXPECT_EQ(code, ownCode);
      EXPECT_GT(n, static_cast<std::int64_t>(kScanBlockRecords));
    }
    CloseDatabase(database);
  }
}

// A scan with a sift meets the blocks the helpers read ahead with the records that pass it
// listed, in order, partial last block included; a block the scan read for itself (the first)
// has no list, and a run from inside a block none. Named Threaded* for the ThreadSanitizer build.
std::size_t SiftMultiplesOfSeven(const char* records, std::size_t count, const void* context,
                                 std::uint16_t* hits) {
  const char mark = *static_cast<const char*>(context);
  std::size_t found = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (records[i * kRecordSize] == mark) hits[found++] = static_cast<std::uint16_t>(i);
  return found;
}

using ThreadedDatabaseSift = DatabaseTest;

TEST_F(ThreadedDatabaseSift, BlocksReadAheadComeWithTheirHitsListed) {
  constexpr std::int64_t kRecords = 4 * static_cast<std::int64_t>(kScanBlockRecords) + 123;
  std::string file;
  for (std::int64_t n = 1; n <= kRecords; ++n) file += Record(n % 7 == 0 ? '7' : '-');
  WriteWholeFile(kDatabaseName, file + "part");
  const char mark = '7';
  OpenDatabase(database);
  database.helpers = TransferDatabase::kBlocks - 1;  // whatever the machine's processors
  SiftBlocks(database, {&SiftMultiplesOfSeven, &mark});
  std::int64_t n = 1;
  int listed = 0;
  for (RecordRun run = ReadRecords(database, n); run.count > 0; run = ReadRecords(database, n)) {
    std::vector<std::int64_t> expected;
    for (std::size_t i = 0; i < run.count; ++i)
      if ((n + static_cast<std::int64_t>(i)) % 7 == 0) expected.push_back(n + i);
    if (n == 1) {
      EXPECT_EQ(run.hits, nullptr);
    } else {
      ASSERT_NE(run.hits, nullptr) << n;
      std::vector<std::int64_t> got;
      for (std::size_t h = 0; h < run.hitCount; ++h) got.push_back(n + run.hits[h]);
      EXPECT_EQ(got, expected) << n;
      ++listed;
      EXPECT_EQ(ReadRecords(database, n + 1).hits, nullptr);
    }
    n += static_cast<std::int64_t>(run.count);
  }
  EXPECT_EQ(n, kRecords + 1);
  EXPECT_EQ(listed, 4);
  EXPECT_EQ(ShortRecordBytes(database), "part" + std::string(kRecordSize - 4, '\0'));
  SiftBlocks(database, {});
}

}  // namespace
}  // namespace vintrel
