#include "platform/text_reader.h"

#include <time.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"

namespace vintrel {

namespace {

// A log of a million lines is read in about sixty calls.
constexpr std::size_t kReadSize = 1 << 20;
constexpr char kEndMark = 26;
// A file that has not grown for this long has stopped growing: a writer that is still writing a
// line adds its end well within it.
constexpr long kSettleMilliseconds = 250;
constexpr long kPollMilliseconds = 10;

// Makes sure an unread byte is in the buffer, reading on when the buffer is used up; false at the
// end of what the file holds now (it may grow later: the next call reads again).
bool HaveByte(TextReader& reader) {
  if (reader.position < reader.buffer.size()) return true;
  // A log may hold gigabytes of NUL bytes (a sparse hole) or never end (a device): a signal
  // is looked at before every read.
  CheckInterrupt();
  if (reader.beforeRefill) reader.beforeRefill();
  reader.offset += static_cast<std::int64_t>(reader.buffer.size());
  reader.buffer.resize(kReadSize);
  reader.position = 0;
  std::size_t got = ReadFileAt(reader.file, reader.offset, reader.buffer.data(), kReadSize);
  reader.buffer.resize(got);
  return got > 0;
}

// At the end of what the file holds, in the middle of a line: true when more bytes arrive before
// the file has stood still for the settle time.
bool MoreArrives(TextReader& reader) {
  if (!reader.wholeLines) return false;
  std::int64_t end = TextConsumed(reader);
  for (long waited = 0; waited < kSettleMilliseconds; waited += kPollMilliseconds) {
    timespec pause{0, kPollMilliseconds * 1000 * 1000};
    nanosleep(&pause, nullptr);
    CheckInterrupt();
    if (FileLength(reader.file) > end) return HaveByte(reader);
  }
  return false;
}

bool HaveByteOfLine(TextReader& reader) {
  return HaveByte(reader) || MoreArrives(reader);
}

bool IsPadding(char byte) {
  return byte == kEndMark || byte == '\0';
}

// Skips a run of end marks and NUL bytes; true when a byte follows it.
bool SkipPadding(TextReader& reader) {
  while (HaveByte(reader)) {
    if (!IsPadding(reader.buffer[reader.position])) return true;
    ++reader.position;
  }
  return false;
}

// The end of a line at a carriage return: an LF right after it is skipped.
void SkipLineEnd(TextReader& reader) {
  ++reader.position;
  if (HaveByteOfLine(reader) && reader.buffer[reader.position] == '\n') ++reader.position;
}

// The position of the first `byte` in bytes[from, to), or `to`.
std::size_t Find(const char* bytes, std::size_t from, std::size_t to, char byte) {
  const void* found = std::memchr(bytes + from, byte, to - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) : to;
}

bool IsLineStop(char byte) {
  return byte == '\r' || IsPadding(byte);
}

// The position of the first CR, NUL or end mark in bytes[from, to), or `to`. Eight bytes at a
// time, a word is looked into only when it holds a byte below 27: the word's test marks the high
// bit of every such byte (and may mark an ESC beside one), so the first mark is looked at, and
// the search goes on after it when it ends nothing, as a tab or a lone LF does not.
std::size_t FindLineStop(const char* bytes, std::size_t from, std::size_t to) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::size_t at = from;
  while (at + 8 <= to) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    const std::uint64_t below = (word - kOnes * 27) & ~word & kHighs;
    if (below == 0) {
      at += 8;
      continue;
    }
    const int lowest = std::endian::native == std::endian::little ? std::countr_zero(below)
                                                                  : std::countl_zero(below);
    at += static_cast<std::size_t>(lowest / 8);
    if (IsLineStop(bytes[at])) return at;
    ++at;
  }
  for (; at < to; ++at)
    if (IsLineStop(bytes[at])) return at;
  return to;
}

}  // namespace

TextReader OpenTextReader(FileId file) {
  TextReader reader;
  reader.file = file;
  return reader;
}

bool TextAtEnd(TextReader& reader) {
  return !SkipPadding(reader);
}

std::string ReadTextLine(TextReader& reader) {
  if (TextAtEnd(reader)) RaiseReadPastEnd(reader.file);
  std::string line;
  while (HaveByteOfLine(reader)) {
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
      // The mark ends the line; a line end right behind the run of marks is this line's.
      if (SkipPadding(reader) && reader.buffer[reader.position] == '\r') SkipLineEnd(reader);
      return line;
    }
    SkipLineEnd(reader);
    return line;
  }
  return line;
}

std::string_view ReadTextLineView(TextReader& reader, std::string& scratch) {
  // An unread byte that is no padding in the buffer: the reader is not at its end, as TextAtEnd
  // would find without reading.
  const bool byteAtHand =
      reader.position < reader.buffer.size() && !IsPadding(reader.buffer[reader.position]);
  if (!byteAtHand && TextAtEnd(reader)) RaiseReadPastEnd(reader.file);
  const char* bytes = reader.buffer.data();
  const std::size_t size = reader.buffer.size();
  const std::size_t start = reader.position;
  const std::size_t at = FindLineStop(bytes, start, size);
  // A line ended by a CR with at least one byte after it in the buffer, and no NUL or end mark
  // before: whatever the byte after it is, the line ends without reading on. Every other line
  // takes the general way.
  if (at + 1 < size && bytes[at] == '\r') {
    reader.position = at + 1;
    if (bytes[reader.position] == '\n') ++reader.position;
    return std::string_view(bytes + start, at - start);
  }
  scratch = ReadTextLine(reader);
  return scratch;
}

std::int64_t TextConsumed(const TextReader& reader) {
  return reader.offset + static_cast<std::int64_t>(reader.position);
}

}  // namespace vintrel
