#pragma once

#include <cstdint>
#include <string>

#include "database/transfer_record.h"
#include "platform/file_layer.h"
#include "platform/text_reader.h"

// A board's archive (DOWNLOAD.OLD) read back as the records the imports made of it. The import
// archives every line of the log as it read it (end marks and NUL bytes gone, a lone LF kept),
// ended by CR LF, and stores the record the line rule makes of that same line; read by the log's
// own rules, the archive gives back those lines, one record each.

namespace vintrel {

struct ArchiveRecords {
  FileId file = kNoFile;
  TextReader reader;
  std::string scratch;
  std::uint64_t line = 0;  // the number of the last line read, from 1
};

// Opens the archive for reading only.
void OpenArchiveRecords(ArchiveRecords& archive, const std::string& path);
// The record of the next line; false at the archive's end.
bool NextArchiveRecord(ArchiveRecords& archive, TransferRecord& record);
void CloseArchiveRecords(ArchiveRecords& archive);

}  // namespace vintrel
