#pragma once

#include <cstdint>
#include <string>

#include "platform/file_layer.h"

// What an open file held before an import began to write into it, so that a failed import can
// put the file back byte for byte: its length, and the bytes from the point where writing starts
// to the end (a Ctrl-Z mark that the archive's first line overwrites, a partial last record of
// the database that the first new record overwrites).

namespace vintrel {

struct FileMark {
  FileId file = kNoFile;
  std::int64_t from = 0;
  std::int64_t length = 0;
  std::string tail;       // the bytes from `from` to `length`
  FileIdentity identity;  // which file it is, so that a journal can only put back the same one
};

FileMark MarkFile(FileId file, std::int64_t from);
// Forgets what is still buffered, writes the tail back and cuts the file to its old length.
void RestoreFile(const FileMark& mark);

}  // namespace vintrel
