#include "database/file_mark.h"

namespace vintrel {

FileMark MarkFile(FileId file, std::int64_t from) {
  FileMark mark;
  mark.file = file;
  mark.identity = IdentityOf(file);
  mark.from = from;
  mark.length = FileLength(file);
  if (mark.from > mark.length) mark.from = mark.length;
  mark.tail.resize(static_cast<std::size_t>(mark.length - mark.from));
  mark.tail.resize(ReadFileAt(file, mark.from, mark.tail.data(), mark.tail.size()));
  return mark;
}

void RestoreFile(const FileMark& mark) {
  if (mark.file == kNoFile) return;
  DiscardBufferedWrites(mark.file);
  // The saved bytes first, then the cut: the file is never shorter than its mark meanwhile, so a
  // restore broken off half-way still passes the journal's checks and is done again. A device
  // (the archive may be one) has no length to cut back to.
  if (!mark.tail.empty()) WriteFileAt(mark.file, mark.from, mark.tail);
  if (FileLength(mark.file) != mark.length) TruncateFile(mark.file, mark.length);
}

}  // namespace vintrel
