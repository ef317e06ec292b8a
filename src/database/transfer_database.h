#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "console/file_layer.h"
#include "database/transfer_record.h"

// TALVEX.DAT in the current directory: a plain sequence of 62-byte records, no header. Reads go
// through a large block so that a scan costs about one read of the file; record numbers are
// exact 64-bit integers.

namespace vintrel {

inline constexpr const char* kDatabaseName = "TALVEX.DAT";

struct TransferDatabase {
  FileId file = kNoFile;
  TransferRecord buffer;
  bool atEnd = false;
  // Read-ahead: a block of whole records starting at record blockFirst. Page-aligned: the
  // kernel copies into an aligned buffer several times faster than into a malloc'd one.
  struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
  };
  std::unique_ptr<char, FreeBlock> block;
  std::int64_t blockFirst = 0;
  std::size_t blockRecords = 0;
};

// Opens TALVEX.DAT for reading and writing, creating it empty when missing.
void OpenDatabase(TransferDatabase& database);
// Reads record n (n >= 1) into the buffer; a short read zero-fills the rest and sets atEnd.
void ReadRecord(TransferDatabase& database, std::int64_t n);
// Writes the buffer as record n, extending the file when n lies past its end.
void WriteRecord(TransferDatabase& database, std::int64_t n);
inline bool AtEnd(const TransferDatabase& database) {
  return database.atEnd;
}
// Reads from record 1 until a read comes up short, calling onRead after every read; returns the
// number of the record the next append goes to.
std::int64_t NextFreeRecord(TransferDatabase& database, const std::function<void()>& onRead);
void CloseDatabase(TransferDatabase& database);

}  // namespace vintrel
