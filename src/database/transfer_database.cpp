#include "database/transfer_database.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/failure.h"

namespace vintrel {

namespace {

// About 1 MiB of whole records per read: a scan of the file costs one system call per block.
constexpr std::size_t kBlockRecords = 16384;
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
}

bool InBlock(const TransferDatabase& database, std::int64_t n) {
  return database.blockRecords > 0 && n >= database.blockFirst &&
         n - database.blockFirst < static_cast<std::int64_t>(database.blockRecords);
}

// Reads the block that starts at record n; a short read keeps what it found in shortRecord instead.
void LoadBlock(TransferDatabase& database, std::int64_t n) {
  std::int64_t offset = RecordOffset(n);
  ForgetBlock(database);
  if (!database.block) {
    constexpr std::size_t kRounded =
        (kBlockBytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    database.block.reset(static_cast<char*>(std::aligned_alloc(kBlockAlignment, kRounded)));
    if (!database.block) RaiseFailure(kOutOfMemory);
  }
  std::size_t got = ReadFileAt(database.file, offset, database.block.get(), kBlockBytes);
  if (got < kRecordSize) {
    // A short read: what there was goes to the front, the rest of the record is zero. The block
    // is not kept, so a later read looks at the file again.
    std::memcpy(database.shortRecord.bytes.data(), database.block.get(), got);
    std::fill(database.shortRecord.bytes.begin() + static_cast<std::ptrdiff_t>(got),
              database.shortRecord.bytes.end(), '\0');
    database.atEnd = true;
    return;
  }
  database.blockFirst = n;
  database.blockRecords = got / kRecordSize;
  database.atEnd = false;
}

}  // namespace

void OpenDatabase(TransferDatabase& database) {
  database.file = OpenFile(kDatabaseName, OpenMode::kReadWrite, kDataFile);
  database.atEnd = false;
  ForgetBlock(database);
}

void WriteRecord(TransferDatabase& database, std::int64_t n, const TransferRecord& record) {
  std::int64_t offset = RecordOffset(n);
  // Appends follow one another at the write position and so collect in the file's write buffer;
  // only a jump elsewhere writes out what is buffered first.
  if (WritePosition(database.file) != offset) SetWritePosition(database.file, offset);
  WriteFile(database.file, std::string_view(record.bytes.data(), kRecordSize));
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
  return {database.block.get() + at * kRecordSize, database.blockRecords - at};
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
  CloseFile(file);
}

}  // namespace vintrel
