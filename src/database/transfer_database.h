#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "database/transfer_record.h"
#include "platform/file_layer.h"

// TALVEX.DAT in the current directory: a plain sequence of 62-byte records, no header. Reads go
// a block of records at a time, mapped from the file where it can be (read into a buffer
// otherwise), so that a scan costs about what touching the file once does; record numbers are
// exact 64-bit integers.

namespace vintrel {

inline constexpr const char* kDatabaseName = "TALVEX.DAT";

struct TransferDatabase {
  FileId file = kNoFile;
  TransferRecord buffer;
  bool atEnd = false;
  // Read-ahead: a block of whole records starting at record blockFirst, at blockBytes: in the
  // mapped window, or in the buffer when the file cannot be mapped. The buffer is page-aligned:
  // the kernel copies into an aligned buffer several times faster than into a malloc'd one.
  struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
  };
  std::unique_ptr<char, FreeBlock> block;
  FileWindow window;
  bool readOnly = false;  // the file could not be mapped: blocks are read into the buffer
  const char* blockBytes = nullptr;
  std::int64_t blockFirst = 0;
  std::size_t blockRecords = 0;
};

// Opens TALVEX.DAT for reading and writing, creating it empty when missing.
void OpenDatabase(TransferDatabase& database);
// ReadRecord when record n is not in the block: reads the block it starts.
void LoadRecord(TransferDatabase& database, std::int64_t n);
// Reads record n (n >= 1) into the buffer; a short read zero-fills the rest and sets atEnd.
// Inline: a scan reads a million records, nearly all of them from the block in memory.
inline void ReadRecord(TransferDatabase& database, std::int64_t n) {
  const std::int64_t at = n - database.blockFirst;
  if (database.blockRecords > 0 && at >= 0 &&
      at < static_cast<std::int64_t>(database.blockRecords)) {
    std::memcpy(database.buffer.bytes.data(),
                database.blockBytes + static_cast<std::size_t>(at) * kRecordSize, kRecordSize);
    database.atEnd = false;
    return;
  }
  LoadRecord(database, n);
}
// Whole records in memory from record n on, as the block holds them.
struct RecordRun {
  const char* bytes = nullptr;  // count x 62 bytes
  std::size_t count = 0;
};
// The records of the block from record n on, reading the block when n is not in it, so that a
// scan tests records where they lie and copies only those it needs into the buffer (which this
// leaves as it is, unless the file had to be read). A read that came up short gives no records:
// the buffer then holds what ReadRecord(n) leaves there and AtEnd is true.
RecordRun ReadRecords(TransferDatabase& database, std::int64_t n);
// Writes the buffer as record n, extending the file when n lies past its end.
void WriteRecord(TransferDatabase& database, std::int64_t n);
inline bool AtEnd(const TransferDatabase& database) {
  return database.atEnd;
}
// Reads from record 1 until a read comes up short, calling onRead after every read; returns the
// number of the record the next append goes to.
std::int64_t NextFreeRecord(TransferDatabase& database, const std::function<void()>& onRead);
// The same, calling onReads(count) once for each run of reads from one block instead.
std::int64_t NextFreeRecordByBlocks(TransferDatabase& database,
                                    const std::function<void(std::uint64_t count)>& onReads);
void CloseDatabase(TransferDatabase& database);

}  // namespace vintrel
