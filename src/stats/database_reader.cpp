/*
 * Hands out a database file as blocks of whole records, keeping all state in the caller's
 * DatabaseReader. Opening sizes the block and must come first; ReadDatabasePart may then narrow
 * the reading to a range, and ReadRecordBlock is called until it returns 0. A record cut by a
 * block's end travels to the next call in carried and pending.
 */
#include "stats/database_reader.h"

#include <cstring>

#include "database/transfer_database.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"

namespace vintrel {

static_assert(sizeof(TransferRecord) == kRecordSize, "records are read straight into the block");

std::string DatabaseName(std::string_view given) {
  return given.empty() ? std::string(kDatabaseName) : std::string(given);
}

void OpenDatabaseReader(DatabaseReader& reader, const std::string& path) {
  reader.file = OpenFile(path, OpenMode::kRead, kRegularFile);
  reader.owner = true;
  // Taken before the first read, so LengthWhileRead can set it beside the length the file has
  // later.
  reader.openedLength = DatabaseLength(reader);
  reader.block.resize(kBlockRecords);
  reader.pending = 0;
  reader.partialBytes = 0;
  reader.left = UINT64_MAX;
  reader.fromStart = true;
}

void ReadDatabasePart(DatabaseReader& reader, std::uint64_t offset, std::uint64_t bytes) {
  reader.fromStart = false;
  reader.position = offset;
  // Drops a cut record of the earlier place, which would otherwise be put in front of the bytes at
  // the new offset.
  reader.pending = 0;
  reader.left = bytes;
}

std::uint64_t DatabaseLength(const DatabaseReader& reader) {
  return static_cast<std::uint64_t>(FileLength(reader.file));
}

LengthChange LengthWhileRead(const DatabaseReader& reader, std::uint64_t bytesRead) {
  return LengthChange{reader.openedLength, DatabaseLength(reader), bytesRead};
}

// Bytes for two and a half records give 2, and the half waits for the next call.
std::size_t ReadRecordBlock(DatabaseReader& reader) {
  char* bytes = reinterpret_cast<char*>(reader.block.data());
  const std::size_t capacity = reader.block.size() * kRecordSize;
  std::memcpy(bytes, reader.carried.bytes.data(), reader.pending);
  std::size_t filled = reader.pending;
  std::size_t wanted = capacity - filled;
  if (reader.left < wanted) wanted = static_cast<std::size_t>(reader.left);
  std::size_t got = 0;
  if (wanted > 0) {
    got = reader.fromStart ? ReadFileOn(reader.file, bytes + filled, wanted)
                           : ReadFileAt(reader.file, static_cast<std::int64_t>(reader.position),
                                        bytes + filled, wanted);
  }
  reader.position += got;
  reader.left -= got;
  filled += got;
  std::size_t count = filled / kRecordSize;
  std::size_t rest = filled % kRecordSize;
  // The partial bytes are settled only on this path, so a caller reads them after the call that
  // returned 0.
  if (count == 0) {
    reader.partialBytes = rest;  // the end of the file: what is left is a partial record
    reader.pending = 0;
    return 0;
  }
  // Bytes of a record cut by the block's end go to the front of the next block.
  reader.pending = rest;
  std::memcpy(reader.carried.bytes.data(), bytes + count * kRecordSize, rest);
  return count;
}

void CloseDatabaseReader(DatabaseReader& reader) {
  FileId file = reader.file;
  reader.file = kNoFile;
  if (reader.owner) CloseFile(file);
}

}  // namespace vintrel
