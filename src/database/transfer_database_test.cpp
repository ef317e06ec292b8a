#include "database/transfer_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/failure.h"
#include "testing/failure_capture.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

std::string Record(char fill) {
  return std::string(kRecordSize, fill);
}

std::string BufferBytes(const TransferDatabase& database) {
  return std::string(database.buffer.bytes.data(), kRecordSize);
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
    int reads = 0;
    EXPECT_EQ(NextFreeRecord(database, [&] { ++reads; }), c.next) << c.file.size();
    EXPECT_EQ(reads, c.next) << c.file.size();
    EXPECT_TRUE(AtEnd(database));
    EXPECT_EQ(BufferBytes(database), c.bufferAfter) << c.file.size();
    CloseDatabase(database);
  }
}

// Runs of records where they lie in the block are the records ReadRecord gives, one by one, past
// block ends and up to a partial last record; counted by blocks, the reads are the same number.
TEST_F(DatabaseTest, RecordRunsHoldTheRecordsReadRecordReads) {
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
  EXPECT_EQ(BufferBytes(database), std::string(9, 'p') + std::string(kRecordSize - 9, '\0'));
  CloseDatabase(database);

  OpenDatabase(database);
  std::uint64_t reads = 0;
  EXPECT_EQ(NextFreeRecordByBlocks(database, [&](std::uint64_t count) { reads += count; }),
            kRecords + 1);
  EXPECT_EQ(reads, static_cast<std::uint64_t>(kRecords + 1));
  EXPECT_EQ(BufferBytes(database), std::string(9, 'p') + std::string(kRecordSize - 9, '\0'));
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
  std::int64_t next = NextFreeRecord(database, nullptr);
  database.buffer.bytes.fill('N');
  WriteRecord(database, next);
  EXPECT_FALSE(AtEnd(database));
  WriteRecord(database, next + 1);
  CloseDatabase(database);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), whole + Record('N') + Record('N'));
}

TEST_F(DatabaseTest, ReadsFillTheBufferAndOnlyShortReadsSetAtEnd) {
  WriteWholeFile(kDatabaseName, Record('a') + Record('b') + std::string(5, 'p'));
  OpenDatabase(database);
  ReadRecord(database, 2);
  EXPECT_EQ(BufferBytes(database), Record('b'));
  EXPECT_FALSE(AtEnd(database));
  ReadRecord(database, 40);
  EXPECT_EQ(BufferBytes(database), std::string(kRecordSize, '\0'));
  EXPECT_TRUE(AtEnd(database));
  ReadRecord(database, 1);
  EXPECT_EQ(BufferBytes(database), Record('a'));
  EXPECT_FALSE(AtEnd(database));
  ReadRecord(database, 3);
  EXPECT_EQ(BufferBytes(database), std::string(5, 'p') + std::string(kRecordSize - 5, '\0'));
  EXPECT_TRUE(AtEnd(database));
  WriteRecord(database, 3);  // writes the buffer as it stands
  EXPECT_FALSE(AtEnd(database));
  CloseDatabase(database);
  EXPECT_EQ(ReadWholeFile(kDatabaseName),
            Record('a') + Record('b') + std::string(5, 'p') + std::string(kRecordSize - 5, '\0'));
}

TEST_F(DatabaseTest, AReadAfterAWriteSeesTheNewBytes) {
  WriteWholeFile(kDatabaseName, Record('a') + Record('b') + Record('c'));
  OpenDatabase(database);
  ReadRecord(database, 1);  // the block now holds all three records
  database.buffer.bytes.fill('X');
  WriteRecord(database, 2);
  ReadRecord(database, 2);
  EXPECT_EQ(BufferBytes(database), Record('X'));
  ReadRecord(database, 3);
  EXPECT_EQ(BufferBytes(database), Record('c'));
  database.buffer.bytes.fill('Y');
  WriteRecord(database, 4);  // appended while the last read was served from the block
  ReadRecord(database, 4);
  EXPECT_EQ(BufferBytes(database), Record('Y'));
  EXPECT_FALSE(AtEnd(database));
}

TEST_F(DatabaseTest, WritingPastTheEndExtendsTheFile) {
  OpenDatabase(database);
  database.buffer.bytes.fill('Z');
  WriteRecord(database, 3);
  CloseDatabase(database);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), std::string(2 * kRecordSize, '\0') + Record('Z'));
}

TEST_F(DatabaseTest, RecordNumbersBelowOneOrBeyondTheFileSizeLimitAreBad) {
  OpenDatabase(database);
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{INT64_MAX}}) {
    EXPECT_EQ(FailureOf([&] { ReadRecord(database, n); }), kBadRecordNumber) << n;
    EXPECT_EQ(FailureOf([&] { WriteRecord(database, n); }), kBadRecordNumber) << n;
  }
}

// A scan or an append of many records costs a handful of system calls, not one per record.
TEST_F(DatabaseTest, ScansAndAppendsGoThroughLargeBlocks) {
  constexpr std::int64_t kRecords = 40000;  // about 2.4 MB
  OpenDatabase(database);
  InjectFileFault(0, 0);
  for (std::int64_t n = 1; n <= kRecords; ++n) {
    database.buffer.bytes.fill(static_cast<char>('A' + n % 26));
    WriteRecord(database, n);
  }
  FlushFile(database.file);
  EXPECT_LT(FileOperationCount(), kRecords / 100);
  EXPECT_EQ(std::filesystem::file_size(kDatabaseName), kRecords * kRecordSize);

  InjectFileFault(0, 0);
  EXPECT_EQ(NextFreeRecord(database, nullptr), kRecords + 1);
  EXPECT_LT(FileOperationCount(), 10);
  ReadRecord(database, 12345);
  EXPECT_EQ(BufferBytes(database), Record(static_cast<char>('A' + 12345 % 26)));
}

// Another program may cut the database or add to it while a block of it is in memory (mapped):
// the records of the block are still read, as zero bytes where the file no longer has them,
// never ending the program with a bus error, and the next block is read from the file as it is
// now: its whole records only, then the short read.
TEST_F(DatabaseTest, AFileCutOrGrownWhileItsBlockIsInMemoryIsReadAsItIsNow) {
  constexpr std::int64_t kRecords = 40000;
  struct Case {
    const char* what;
    std::int64_t lengthDuringScan;  // bytes
    std::int64_t lastRecord;        // the last whole record the scan reads
    std::size_t partialBytes;       // of the short read
  } cases[] = {
      {"cut inside the first page", 100 * kRecordSize + 7, 16913, 0},
      {"cut to nothing", 0, 16913, 0},
      {"cut inside the next block", 30000 * kRecordSize + 7, 30000, 7},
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
    ASSERT_GT(first.count, 0u);
    if (c.lengthDuringScan > kRecords * static_cast<std::int64_t>(kRecordSize)) {
      WriteWholeFile(kDatabaseName, file.substr(0, static_cast<std::size_t>(c.lengthDuringScan)));
    } else {
      std::filesystem::resize_file(kDatabaseName, static_cast<std::uintmax_t>(c.lengthDuringScan));
    }
    // Every byte of the block in memory can still be read: those the file kept are unchanged,
    // the others read as zero bytes.
    for (std::size_t i = 0; i < first.count * kRecordSize; i += 512) {
      const char byte = first.bytes[i];
      const bool kept = static_cast<std::int64_t>(i) < c.lengthDuringScan - 4096;
      if (kept) {
        ASSERT_EQ(byte, file[i]) << i;
      } else if (static_cast<std::int64_t>(i) >= c.lengthDuringScan) {
        ASSERT_EQ(byte, '\0') << i;
      }
    }
    std::int64_t n = static_cast<std::int64_t>(first.count) + 1;
    for (RecordRun run = ReadRecords(database, n); run.count > 0; run = ReadRecords(database, n)) {
      for (std::size_t i = 0; i < run.count; ++i, ++n) {
        ASSERT_EQ(std::string(run.bytes + i * kRecordSize, kRecordSize),
                  file.substr(static_cast<std::size_t>(n - 1) * kRecordSize, kRecordSize))
            << n;
      }
    }
    EXPECT_EQ(n, c.lastRecord + 1);
    EXPECT_TRUE(AtEnd(database));
    EXPECT_EQ(BufferBytes(database),
              file.substr(static_cast<std::size_t>(c.lastRecord) * kRecordSize, c.partialBytes) +
                  std::string(kRecordSize - c.partialBytes, '\0'));
    CloseDatabase(database);
  }
}

}  // namespace
}  // namespace vintrel
