#include "database/transfer_database.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/failure.h"
#include "platform/processors.h"

namespace vintrel {

namespace {

constexpr std::size_t kBlockBytes = kScanBlockRecords * kRecordSize;
constexpr std::size_t kLargeBlockBytes = kLargeBlockRecords * kRecordSize;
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
  database.currentSifted = nullptr;
}

bool InBlock(const TransferDatabase& database, std::int64_t n) {
  return database.blockRecords > 0 && n >= database.blockFirst &&
         n - database.blockFirst < static_cast<std::int64_t>(database.blockRecords);
}

char* Block(TransferDatabase& database, int i) {
  std::unique_ptr<char, TransferDatabase::FreeBlock>& block = database.blocks[i];
  if (!block) {
    // Room for a large read; a scan's blocks touch only the first part of it.
    constexpr std::size_t kRounded =
        (kLargeBlockBytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    block.reset(static_cast<char*>(std::aligned_alloc(kBlockAlignment, kRounded)));
    if (!block) RaiseFailure(kOutOfMemory);
  }
  return block.get();
}

void DropReadsAhead(TransferDatabase& database) {
  for (ReadAhead& ahead : database.ahead) DropReadAhead(ahead);
}

ReadAhead* ReadingAt(TransferDatabase& database, std::int64_t offset) {
  for (ReadAhead& ahead : database.ahead) {
    const ReadAheadJob* job = ReadAheadInFlight(ahead);
    if (job != nullptr && job->offset == offset) return &ahead;
  }
  return nullptr;
}

// How many bytes a block read asks for: a scan's block, or a large piece where no helper reads.
std::size_t BlockBytesOf(const TransferDatabase& database) {
  return database.readsAhead ? kBlockBytes : kLargeBlockBytes;
}

// A read of `want` bytes from `offset`, cut where the reads end.
std::size_t ReadableBytes(const TransferDatabase& database, std::int64_t offset, std::size_t want) {
  if (database.readEnd < 0) return want;
  if (offset >= database.readEnd) return 0;
  return static_cast<std::size_t>(
      std::min(static_cast<std::int64_t>(want), database.readEnd - offset));
}

int SlotOfBlock(const TransferDatabase& database, const char* block) {
  for (int i = 0; i < TransferDatabase::kBlocks; ++i)
    if (database.blocks[i].get() == block) return i;
  return 0;
}

// The bytes of the block from `offset`, in `database.current`: the ones read ahead when a helper
// read that block, read now otherwise. Returns how many there are.
std::size_t ReadBlockBytes(TransferDatabase& database, std::int64_t offset) {
  database.currentSifted = nullptr;
  if (ReadAhead* ahead = ReadingAt(database, offset)) {
    database.current = ReadAheadInFlight(*ahead)->buffer;
    const std::size_t got = CollectReadAhead(*ahead);
    const TransferDatabase::SiftedBlock& sifted =
        database.sifted[SlotOfBlock(database, database.current)];
    if (sifted.done) database.currentSifted = &sifted;
    return got;
  }
  DropReadsAhead(database);
  database.current = Block(database, 0);
  const std::size_t size = ReadableBytes(database, offset, BlockBytesOf(database));
  return size == 0 ? 0 : ReadFileAt(database.file, offset, database.current, size);
}

// In the helper thread, once it has read a block.
void SiftRead(const char* bytes, std::size_t got, void* context) {
  auto& sifted = *static_cast<TransferDatabase::SiftedBlock*>(context);
  sifted.count = sifted.sift.sift(bytes, got / kRecordSize, sifted.sift.context, sifted.hits.get());
  sifted.done = true;
}

void StartBlockRead(TransferDatabase& database, ReadAhead& ahead, std::int64_t offset,
                    char* block) {
  ReadAheadThen then;
  TransferDatabase::SiftedBlock& sifted = database.sifted[SlotOfBlock(database, block)];
  sifted.done = false;
  if (database.sift.sift != nullptr) {
    if (!sifted.hits) sifted.hits = std::make_unique<std::uint16_t[]>(kScanBlockRecords);
    sifted.sift = database.sift;
    then = {SiftRead, &sifted};
  }
  StartReadAhead(ahead, database.file, offset, block, ReadableBytes(database, offset, kBlockBytes),
                 then);
}

// A block no helper is reading into, and not the current one.
char* FreeBlockOf(TransferDatabase& database) {
  for (int i = 0; i < TransferDatabase::kBlocks; ++i) {
    char* block = Block(database, i);
    bool busy = block == database.current;
    for (const ReadAhead& ahead : database.ahead) {
      const ReadAheadJob* job = ReadAheadInFlight(ahead);
      busy = busy || (job != nullptr && job->buffer == block);
    }
    if (!busy) return block;
  }
  return nullptr;
}

// A full block is followed by others, which the helpers read while this one is tested; a block
// that came up short ends the file, and a small file never starts a helper.
void ReadNextBlocksAhead(TransferDatabase& database, std::int64_t offset) {
  for (int k = 1; k < TransferDatabase::kBlocks; ++k) {
    const std::int64_t next = offset + static_cast<std::int64_t>(k * kBlockBytes);
    if (ReadingAt(database, next) != nullptr) continue;
    if (ReadableBytes(database, next, kBlockBytes) == 0) break;
    for (int h = 0; h < database.helpers; ++h) {
      ReadAhead& ahead = database.ahead[h];
      if (ReadAheadInFlight(ahead) != nullptr) continue;
      char* block = FreeBlockOf(database);
      if (block != nullptr) StartBlockRead(database, ahead, next, block);
      break;
    }
  }
}

// What a short read found: its bytes at the front, the rest of the record zero.
void KeepShortRecord(TransferDatabase& database, const char* bytes, std::size_t got) {
  if (got > 0) std::memcpy(database.shortRecord.bytes.data(), bytes, got);
  std::fill(database.shortRecord.bytes.begin() + static_cast<std::ptrdiff_t>(got),
            database.shortRecord.bytes.end(), '\0');
}

// Reads the block that starts at record n; a short read keeps what it found in shortRecord instead.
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
  std::size_t got = ReadBlockBytes(database, offset);
  const char* bytes = database.current;
  const std::size_t records = got / kRecordSize;
  const std::size_t blockBytes = BlockBytesOf(database);
  if (got < blockBytes) KeepShortRecord(database, bytes + records * kRecordSize, got % kRecordSize);
  if (records == 0) {
    // The block is not kept, so a later read looks at the file again.
    database.atEnd = true;
    DropReadsAhead(database);
    return;
  }
  database.blockFirst = n;
  database.blockRecords = records;
  database.blockBytes = bytes;
  database.atEnd = false;
  if (got == blockBytes) {
    if (database.readsAhead) ReadNextBlocksAhead(database, offset);
  } else {
    database.endsBefore = n + static_cast<std::int64_t>(records);
    // A read past the end is of no use, and a finished scan leaves no read in flight: the file
    // may be closed under the database next.
    DropReadsAhead(database);
  }
}

}  // namespace

void OpenDatabase(TransferDatabase& database) {
  database.file = OpenFile(kDatabaseName, OpenMode::kReadWrite, kDataFile);
  // A processor for the scan, the others (up to the helpers there are) for reading ahead.
  const unsigned processors = UsableProcessors();
  const int most = TransferDatabase::kBlocks - 1;
  database.helpers = processors == 0 ? most : std::min(most, static_cast<int>(processors) - 1);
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
  // The blocks may hold the old bytes of this record, and the file may now go on past them.
  DropReadsAhead(database);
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
  RecordRun run{database.blockBytes + at * kRecordSize, database.blockRecords - at};
  if (at == 0 && database.currentSifted != nullptr) {
    run.hits = database.currentSifted->hits.get();
    run.hitCount = database.currentSifted->count;
  }
  return run;
}

void SiftBlocks(TransferDatabase& database, RecordSift sift) {
  DropReadsAhead(database);
  database.sift = sift;
}

// Every read up to the short one, a block at a time.
std::int64_t NextFreeRecordByBlocks(TransferDatabase& database,
                                    const std::function<void(std::uint64_t count)>& onReads) {
  // A look that tests no record reads in large pieces by itself: a handful of calls for the whole
  // file, and no helper that an append would have to wait for.
  DropReadsAhead(database);
  ForgetBlock(database);
  database.readsAhead = false;
  struct ScanReadsAheadAgain {
    TransferDatabase& database;
    ~ScanReadsAheadAgain() {
      ForgetBlock(database);
      database.readsAhead = true;
    }
  } again{database};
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
  // The helpers end before the file closes: they must never read a number the file no longer
  // has.
  for (ReadAhead& ahead : database.ahead) ahead = ReadAhead();
  for (auto& block : database.blocks) block.reset();
  database.current = nullptr;
  database.currentSifted = nullptr;
  database.sift = {};
  CloseFile(file);
}

}  // namespace vintrel
