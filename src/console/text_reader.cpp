#include "console/text_reader.h"

#include <cstring>

#include "console/failure.h"

namespace vintrel {

namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr char kEndMark = 26;

// Makes sure an unread byte is in the buffer, reading on when the buffer is used up; false at the
// end of what the file holds now (it may grow later: the next call reads again).
bool HaveByte(TextReader& reader) {
  if (reader.position < reader.buffer.size()) return true;
  reader.offset += static_cast<std::int64_t>(reader.buffer.size());
  reader.buffer.resize(kReadSize);
  reader.position = 0;
  std::size_t got = ReadFileAt(reader.file, reader.offset, reader.buffer.data(), kReadSize);
  reader.buffer.resize(got);
  return got > 0;
}

// The position of the first `byte` in bytes[from, to), or `to`.
std::size_t Find(const char* bytes, std::size_t from, std::size_t to, char byte) {
  const void* found = std::memchr(bytes + from, byte, to - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) : to;
}

}  // namespace

TextReader OpenTextReader(FileId file) {
  TextReader reader;
  reader.file = file;
  return reader;
}

bool TextAtEnd(TextReader& reader) {
  if (reader.sawEndMark) return true;
  if (!HaveByte(reader)) return true;
  if (reader.buffer[reader.position] != kEndMark) return false;
  reader.sawEndMark = true;
  return true;
}

std::string ReadTextLine(TextReader& reader) {
  if (TextAtEnd(reader)) RaiseFailure(kInputPastEndOfFile);
  std::string line;
  while (HaveByte(reader)) {
    const char* bytes = reader.buffer.data();
    std::size_t size = reader.buffer.size();
    std::size_t start = reader.position;
    // The first CR, NUL or end mark: three memchr passes beat one loop testing every byte.
    std::size_t at = Find(bytes, start, size, '\r');
    at = Find(bytes, start, at, '\0');
    at = Find(bytes, start, at, kEndMark);
    line.append(bytes + start, at - start);
    reader.position = at;
    if (at == size) continue;
    if (bytes[at] == '\0') {
      ++reader.position;
      continue;
    }
    if (bytes[at] == kEndMark) {
      reader.sawEndMark = true;  // the mark is not consumed: the file ends before it
      return line;
    }
    ++reader.position;  // the carriage return
    if (HaveByte(reader) && reader.buffer[reader.position] == '\n') ++reader.position;
    return line;
  }
  return line;
}

std::int64_t TextConsumed(const TextReader& reader) {
  return reader.offset + static_cast<std::int64_t>(reader.position);
}

}  // namespace vintrel
