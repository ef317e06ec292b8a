#include "database/file_mark.h"

namespace vintrel {

FileMark MarkFile(FileId file, std::int64_t from) {
  FileMark mark;
  mark.file = file;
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
  if (!mark.tail.empty()) WriteFileAt(mark.file, mark.from, mark.tail);
  // A device (the archive may be one) has no length to cut back to.
  if (FileLength(mark.file) != mark.length) TruncateFile(mark.file, mark.length);
}

}  // namespace vintrel
