#include "database/transfer_database.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"

namespace vintrel {

namespace {

constexpr std::size_t kBlockBytes = kScanBlockRecords * kRecordSize;
constexpr std::size_t kBlockAlignment = 4096;
// The highest number whose record still ends at an offset the file system can express.
constexpr std::int64_t kLastRecordNumber =
    std::numeric_limits<std::int64_t>::max() / static_cast<std::int64_t>(kRecordSize);

std::int64_t RecordOffset(std::int64_t n) {
  if (n < 1 || n > kLastRecordNumber) RaiseFailure(kBadRecordNumber);
  return (n - 1) * static_cast<std::int64_t>(kRecordSize);
}

void ForgetBlock(TransferDatabase& database) {
  database.blockFirst = 0;
  database.blockRecords = 0;
}

bool InBlock(const TransferDatabase& database, std::int64_t n) {
  return database.blockRecords > 0 && n >= database.blockFirst &&
         n - database.blockFirst < static_cast<std::int64_t>(database.blockRecords);
}

char* Block(TransferDatabase& database) {
  if (!database.block) {
    constexpr std::size_t kRounded =
        (kBlockBytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    database.block.reset(static_cast<char*>(std::aligned_alloc(kBlockAlignment, kRounded)));
    if (!database.block) RaiseFailure(kOutOfMemory);
  }
  return database.block.get();
}

// What a short read found: its bytes at the front, the rest of the record zero.
void KeepShortRecord(TransferDatabase& database, const char* bytes, std::size_t got) {
  if (got > 0) std::memcpy(database.shortRecord.bytes.data(), bytes, got);
  std::fill(database.shortRecord.bytes.begin() + static_cast<std::ptrdiff_t>(got),
            database.shortRecord.bytes.end(), '\0');
}

// The one place where a read of the database decides where the file ends: the bytes of the block
// from `offset`, as many as the file has up to a whole block, and none past readEnd.
std::size_t ReadBlockAt(TransferDatabase& database, std::int64_t offset) {
  std::size_t size = kBlockBytes;
  if (database.readEnd >= 0)
    size = static_cast<std::size_t>(
        std::clamp<std::int64_t>(database.readEnd - offset, 0, static_cast<std::int64_t>(size)));
  return ReadFileAt(database.file, offset, Block(database), size);
}

// Reads the block that starts at record n; a short read keeps what it found in shortRecord too.
void LoadBlock(TransferDatabase& database, std::int64_t n) {
  const std::int64_t offset = RecordOffset(n);
  const bool endKnown = database.endsBefore > 0 && database.endsBefore == n;
  database.endsBefore = 0;
  ForgetBlock(database);
  if (endKnown) {
    // The block before came up short: the file ended there when it was read, and the short read
    // is what it found past its whole records. Once: a later read looks at the file again.
    database.atEnd = true;
    return;
  }
  const std::size_t got = ReadBlockAt(database, offset);
  const std::size_t records = got / kRecordSize;
  if (got < kBlockBytes) {
    KeepShortRecord(database, database.block.get() + records * kRecordSize, got % kRecordSize);
  }
  // No whole record: the block is not kept, so a later read looks at the file again.
  database.atEnd = records == 0;
  if (records == 0) return;
  database.blockFirst = n;
  database.blockRecords = records;
  if (got < kBlockBytes) database.endsBefore = n + static_cast<std::int64_t>(records);
}

}  // namespace

void OpenDatabase(TransferDatabase& database, DatabaseUse use) {
  database.file = OpenFile(
      kDatabaseName,
      use == DatabaseUse::kReport ? OpenMode::kReadWriteOrRead : OpenMode::kReadWrite, kDataFile);
  // Scans read the file from the front: the kernel then reads well ahead of them.
  ReadSequentially(database.file);
  database.atEnd = false;
  database.endsBefore = 0;
  database.readEnd = -1;
  ForgetBlock(database);
}

void WriteRecord(TransferDatabase& database, std::int64_t n, const TransferRecord& record) {
  std::int64_t offset = RecordOffset(n);
  // Appends follow one another at the write position and so collect in the file's write buffer;
  // only a jump elsewhere writes out what is buffered first.
  if (WritePosition(database.file) != offset) SetWritePosition(database.file, offset);
  // Laid into the write buffer's room, which never outgrows the buffer's size: an append past it
  // would have the buffer reallocated at twice that size.
  std::memcpy(WriteRoom(database.file, kRecordSize), record.bytes.data(), kRecordSize);
  KeepWritten(database.file, kRecordSize);
  // The block may hold the old bytes of this record, and the file may now go on past it.
  database.endsBefore = 0;
  ForgetBlock(database);
  database.atEnd = false;
}

RecordRun ReadRecords(TransferDatabase& database, std::int64_t n) {
  if (!InBlock(database, n)) {
    LoadBlock(database, n);
    if (AtEnd(database)) return {};
  } else {
    database.atEnd = false;
  }
  const std::size_t at = static_cast<std::size_t>(n - database.blockFirst);
  return {database.block.get() + at * kRecordSize, database.blockRecords - at};
}

// Every read up to the short one, a block at a time.
std::int64_t NextFreeRecordByBlocks(TransferDatabase& database,
                                    const std::function<void(std::uint64_t count)>& onReads) {
  ForgetBlock(database);
  std::int64_t r = 1;
  while (!AtEnd(database)) {
    RecordRun run = ReadRecords(database, r);
    const std::uint64_t reads = run.count > 0 ? run.count : 1;
    r += static_cast<std::int64_t>(reads);
    if (onReads) onReads(reads);
  }
  return r - 1;
}

void CloseDatabase(TransferDatabase& database) {
  FileId file = database.file;
  database.file = kNoFile;
  ForgetBlock(database);
  database.block.reset();
  CloseFile(file);
}

}  // namespace vintrel
