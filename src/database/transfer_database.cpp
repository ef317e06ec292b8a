#include "database/transfer_database.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/failure.h"

namespace vintrel {

namespace {

// 1 MiB of whole records and a little more per block: a scan of the file costs one mapping (or
// read) per block, and no more memory than a block whatever the size of the file.
constexpr std::size_t kBlockRecords = 16913;
constexpr std::size_t kBlockBytes = kBlockRecords * kRecordSize;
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
  database.blockBytes = nullptr;
}

bool InBlock(const TransferDatabase& database, std::int64_t n) {
  return database.blockRecords > 0 && n >= database.blockFirst &&
         n - database.blockFirst < static_cast<std::int64_t>(database.blockRecords);
}

// The bytes of the block from `offset`: mapped, or read into the buffer. Returns how many there
// are.
std::size_t ReadBlockBytes(TransferDatabase& database, std::int64_t offset, const char*& bytes) {
  if (!database.readOnly) {
    if (MapFileWindow(database.file, offset, kBlockBytes, database.window)) {
      bytes = database.window.bytes;
      return database.window.size;
    }
    database.readOnly = true;
  }
  if (!database.block) {
    constexpr std::size_t kRounded =
        (kBlockBytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    database.block.reset(static_cast<char*>(std::aligned_alloc(kBlockAlignment, kRounded)));
    if (!database.block) RaiseFailure(kOutOfMemory);
  }
  bytes = database.block.get();
  return ReadFileAt(database.file, offset, database.block.get(), kBlockBytes);
}

// Reads the block that starts at record n; a short read keeps what it found in shortRecord instead.
void LoadBlock(TransferDatabase& database, std::int64_t n) {
  std::int64_t offset = RecordOffset(n);
  ForgetBlock(database);
  const char* bytes = nullptr;
  std::size_t got = ReadBlockBytes(database, offset, bytes);
  if (got < kRecordSize) {
    // A short read: what there was goes to the front, the rest of the record is zero. The block
    // is not kept, so a later read looks at the file again.
    if (got > 0) std::memcpy(database.shortRecord.bytes.data(), bytes, got);
    std::fill(database.shortRecord.bytes.begin() + static_cast<std::ptrdiff_t>(got),
              database.shortRecord.bytes.end(), '\0');
    database.atEnd = true;
    return;
  }
  database.blockFirst = n;
  database.blockRecords = got / kRecordSize;
  database.blockBytes = bytes;
  database.atEnd = false;
}

}  // namespace

void OpenDatabase(TransferDatabase& database) {
  database.file = OpenFile(kDatabaseName, OpenMode::kReadWrite, kDataFile);
  database.atEnd = false;
  database.readOnly = false;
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
  // The block may hold the old bytes of this record.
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
  return {database.blockBytes + at * kRecordSize, database.blockRecords - at};
}

// Every read up to the short one, a block at a time.
std::int64_t NextFreeRecordByBlocks(TransferDatabase& database,
                                    const std::function<void(std::uint64_t count)>& onReads) {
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
  UnmapFileWindow(database.window);
  database.readOnly = false;
  CloseFile(file);
}

}  // namespace vintrel
