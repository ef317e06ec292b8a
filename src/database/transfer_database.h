#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "database/transfer_record.h"
#include "platform/file_layer.h"

// TALVEX.DAT in the current directory: a plain sequence of 62-byte records, no header. Reads go
// through one block of whole records, read with one call while the kernel reads ahead of it, so
// that a scan costs about one read of the file; record numbers are exact 64-bit integers.

namespace vintrel {

inline constexpr const char* kDatabaseName = "TALVEX.DAT";
// The board's files that an import reads, renames and extends, in the directory it is given.
inline constexpr const char* kLogFileNames[] = {"DOWNLOAD.TXT", "DOWNLOAD.$$$", "DOWNLOAD.OLD"};

// Whole records per block: about a quarter of a megabyte, which a scan tests while it is still in
// the processor's cache after the read that copied it there.
inline constexpr std::size_t kScanBlockRecords = 4228;

struct TransferDatabase {
  FileId file = kNoFile;
  // The block: records blockFirst to blockFirst + blockRecords - 1 at `block`, page-aligned (the
  // kernel copies into an aligned buffer several times faster than into a malloc'd one).
  struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
  };
  std::unique_ptr<char, FreeBlock> block;
  std::int64_t blockFirst = 0;
  std::size_t blockRecords = 0;
  // The short-record state. What the last read that came up short found, zero-filled: a scan
  // makes its last pass over it. endsBefore is the record after a block that came up short, where
  // the next read would come up short too (shortRecord holds what lay past the block's whole
  // records); 0 when not known.
  TransferRecord shortRecord;
  bool atEnd = false;
  std::int64_t endsBefore = 0;
  // Where reads end: the file's length when a report started (LengthBetweenImports), so that it
  // never reads into what an import writes meanwhile; -1: wherever the file ends.
  std::int64_t readEnd = -1;
};

// Opens TALVEX.DAT for reading and writing, creating it empty when missing. A report only reads
// it, and takes it read-only where this account may read it but not write it.
enum class DatabaseUse { kImport, kReport };
void OpenDatabase(TransferDatabase& database, DatabaseUse use = DatabaseUse::kImport);
// Whole records in memory from record n on, as the block holds them.
struct RecordRun {
  const char* bytes = nullptr;  // count x 62 bytes
  std::size_t count = 0;
};
// The records of the block from record n on (n >= 1), reading the block when n is not in it, so
// that a scan tests records where they lie. A read that came up short gives no records: AtEnd is
// then true and shortRecord holds what it found.
RecordRun ReadRecords(TransferDatabase& database, std::int64_t n);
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
