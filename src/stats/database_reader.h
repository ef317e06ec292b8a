#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/transfer_record.h"
#include "platform/file_layer.h"
#include "stats/length_change.h"

// TALVEX.DAT opened for reading only and read in large blocks of whole records, so the program can
// run while an import appends: bytes past the last whole record are left out and counted.

namespace vintrel {

// The database to read as it was named (empty: TALVEX.DAT of the current directory), for the
// file layer to find in any letter case.
std::string DatabaseName(std::string_view given);

// Reads one open database, from the start or from a whole record on.
struct DatabaseReader {
  FileId file = kNoFile;
  bool owner = false;     // the reader that opened the file, and closes it
  bool fromStart = true;  // read on from where the file stands (a pipe), else at `position`
  std::uint64_t position = 0;
  std::vector<TransferRecord> block;
  TransferRecord carried;   // the start of a record cut by the end of the last block
  std::size_t pending = 0;  // how many bytes of it
  std::uint64_t partialBytes = 0;
  std::uint64_t left = UINT64_MAX;  // bytes still to read; a part of the file ends early
  std::uint64_t openedLength = 0;
};

// About 250 KB: a block stays in the second-level cache while it is counted.
inline constexpr std::size_t kBlockRecords = 4096;

// Not the database floor's OpenDatabase: that one opens TALVEX.DAT of the current directory for
// writing and creates it when missing; this one opens any named database for reading only, and a
// missing one is a failure. It must be a regular file, opened without waiting: a FIFO would keep
// the program waiting for a writer, a device may never end (75 for either, and for a directory).
void OpenDatabaseReader(DatabaseReader& reader, const std::string& path);
// Reading starts again at `offset` (a whole number of records), read by position (a pipe
// cannot), and stops after `bytes`.
void ReadDatabasePart(DatabaseReader& reader, std::uint64_t offset, std::uint64_t bytes);
// The file's length now; an import may make it longer while it is read.
std::uint64_t DatabaseLength(const DatabaseReader& reader);
// The length at the opening and now, beside the `bytesRead` in all.
LengthChange LengthWhileRead(const DatabaseReader& reader, std::uint64_t bytesRead);
// The next whole records, none at the end of the file.
std::size_t ReadRecordBlock(DatabaseReader& reader);
// Closes the file when this reader opened it.
void CloseDatabaseReader(DatabaseReader& reader);

// Every whole record, a block at a time, to `handle(const TransferRecord* records, count)`;
// returns the bytes of a partial last record, and the file's length before and after in `change`.
template <typename Handle>
std::uint64_t ScanDatabaseBlocks(const std::string& path, std::uint64_t& records, Handle handle,
                                 LengthChange* change = nullptr) {
  DatabaseReader reader;
  OpenDatabaseReader(reader, path);
  records = 0;
  while (std::size_t count = ReadRecordBlock(reader)) {
    handle(static_cast<const TransferRecord*>(reader.block.data()), count);
    records += count;
  }
  if (change != nullptr)
    *change = LengthWhileRead(reader, records * kRecordSize + reader.partialBytes);
  CloseDatabaseReader(reader);
  return reader.partialBytes;
}

}  // namespace vintrel
