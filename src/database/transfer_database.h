#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "database/transfer_record.h"
#include "platform/file_layer.h"
#include "platform/read_ahead.h"

// TALVEX.DAT in the current directory: a plain sequence of 62-byte records, no header. Reads go
// through large blocks, the next one read while the last is tested, so that a scan costs about
// one read of the file; record numbers are exact 64-bit integers.

namespace vintrel {

inline constexpr const char* kDatabaseName = "TALVEX.DAT";
// The board's files that an import reads, renames and extends, in the directory it is given.
inline constexpr const char* kLogFileNames[] = {"DOWNLOAD.TXT", "DOWNLOAD.$$$", "DOWNLOAD.OLD"};

// Whole records per block a scan reads: a fifth of a megabyte. A scan holds up to five blocks at a
// time: the one it tests and the next four, which helper threads read meanwhile (one each).
inline constexpr std::size_t kScanBlockRecords = 3360;
// Whole records per read where no helper reads ahead (the import's look for the next free
// record): a megabyte.
inline constexpr std::size_t kLargeBlockRecords = 16913;

// A test of records that the helper threads apply to each block they read ahead, so that a scan
// meets the block's records that pass it already listed. sift(records, count, context, hits)
// writes the indexes of the records that pass, in order, and returns how many. It runs in a
// helper thread while the scan goes on, so it must not throw and may read only `context`, which
// stays unchanged while it is set.
struct RecordSift {
  std::size_t (*sift)(const char* records, std::size_t count, const void* context,
                      std::uint16_t* hits) = nullptr;
  const void* context = nullptr;
};
static_assert(kScanBlockRecords <= 65536, "a block's record indexes fit 16 bits");

struct TransferDatabase {
  FileId file = kNoFile;
  // What the last read that came up short found, zero-filled: a scan makes its last pass over it.
  TransferRecord shortRecord;
  bool atEnd = false;
  // Blocks of whole records: the one a scan tests, from record blockFirst at blockBytes, and the
  // next ones, read by helper threads meanwhile (one copy at a time is slower than the scan, and
  // each copy waits for the memory: several in flight keep up with it). As many helpers as the
  // processors allow beside the scan, up to four. The buffers are page-aligned: the kernel copies
  // into an aligned buffer several times faster than into a malloc'd one.
  struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
  };
  static constexpr int kBlocks = 5;
  std::unique_ptr<char, FreeBlock> blocks[kBlocks];
  char* current = nullptr;  // the block blockBytes lies in
  ReadAhead ahead[kBlocks - 1];
  int helpers = 0;         // of `ahead`, set when the database opens
  bool readsAhead = true;  // false: whole reads of kLargeBlockRecords, by this thread alone
  // The sift of the blocks read ahead, and what it found in each buffer: `done` once the helper
  // sifted the block it read into that buffer.
  RecordSift sift;
  struct SiftedBlock {
    RecordSift sift;
    std::unique_ptr<std::uint16_t[]> hits;
    std::size_t count = 0;
    bool done = false;
  };
  SiftedBlock sifted[kBlocks];
  const SiftedBlock* currentSifted = nullptr;  // of the current block, when it was sifted
  const char* blockBytes = nullptr;
  std::int64_t blockFirst = 0;
  std::size_t blockRecords = 0;
  // The record after a block that came up short, where the next scan's read would come up short
  // too (shortRecord holds what lay past the block's whole records); 0 when not known.
  std::int64_t endsBefore = 0;
  // Where reads end: the file's length when a report started (LengthBetweenImports), so that it
  // never reads into what an import writes meanwhile; -1: wherever the file ends.
  std::int64_t readEnd = -1;
};

// Opens TALVEX.DAT for reading and writing, creating it empty when missing.
void OpenDatabase(TransferDatabase& database);
// Whole records in memory from record n on, as the block holds them.
struct RecordRun {
  const char* bytes = nullptr;  // count x 62 bytes
  std::size_t count = 0;
  // The indexes of the records from `bytes` that passed the sift, when a helper sifted the block
  // and the run starts at its first record; null otherwise.
  const std::uint16_t* hits = nullptr;
  std::size_t hitCount = 0;
};
// The records of the block from record n on (n >= 1), reading the block when n is not in it, so
// that a scan tests records where they lie. A read that came up short gives no records: AtEnd is
// then true and shortRecord holds what it found.
RecordRun ReadRecords(TransferDatabase& database, std::int64_t n);
// Sets the sift of the blocks read from now on, or clears it with an empty one; the reads in
// flight are waited for and dropped first, so none still uses the last one.
void SiftBlocks(TransferDatabase& database, RecordSift sift);
// Writes `record` as record n, extending the file when n lies past its end.
void WriteRecord(TransferDatabase& database, std::int64_t n, const TransferRecord& record);
inline bool AtEnd(const TransferDatabase& database) {
  return database.atEnd;
}
// Reads from record 1 until a read comes up short, calling onReads(count) once for each run of
// record reads from one block (the short read counts as one); returns the number of the record
// the next append goes to.
std::int64_t NextFreeRecordByBlocks(TransferDatabase& database,
                                    const std::function<void(std::uint64_t count)>& onReads);
void CloseDatabase(TransferDatabase& database);

}  // namespace vintrel
