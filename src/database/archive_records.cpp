/*
 * Streams an archive line by line into the caller's record: open, read until false, then close;
 * the line count restarts at each open.
 */
#include "database/archive_records.h"

#include "database/log_line.h"

namespace vintrel {

void OpenArchiveRecords(ArchiveRecords& archive, const std::string& path) {
  archive.file = OpenFile(path, OpenMode::kRead);
  archive.reader = OpenTextReader(archive.file);
  archive.line = 0;
}

bool NextArchiveRecord(ArchiveRecords& archive, TransferRecord& record) {
  if (TextAtEnd(archive.reader)) return false;
  SetRecordFromLogLine(record, ReadTextLineView(archive.reader, archive.scratch));
  ++archive.line;
  return true;
}

void CloseArchiveRecords(ArchiveRecords& archive) {
  // The fields are reset first, so the archive no longer holds this id whatever CloseFile does.
  FileId file = archive.file;
  archive.file = kNoFile;
  archive.reader = TextReader();
  CloseFile(file);
}

}  // namespace vintrel
