#pragma once

#include <cstdint>
#include <string>

#include "console/file_layer.h"

// Lines of a text file: a line ends at CR (an LF right after it is skipped); NUL bytes are dropped;
// a lone LF stays in the line; the end of the file, or a Ctrl-Z byte (26), ends the last line.
// Reading streams through a large buffer. Bytes appended to the file while it is read are seen.

namespace vintrel {

struct TextReader {
  FileId file = kNoFile;
  std::int64_t offset = 0;  // file offset of buffer[0]
  std::string buffer;
  std::size_t position = 0;  // next unread byte in buffer
  bool sawEndMark = false;   // a Ctrl-Z was reached: the file ends there for good
};

TextReader OpenTextReader(FileId file);
// True when no byte is left or the next one is byte 26.
bool TextAtEnd(TextReader& reader);
// The next line; at the end this is "Input past end of file" (62).
std::string ReadTextLine(TextReader& reader);
// File offset just past what has been consumed.
std::int64_t TextConsumed(const TextReader& reader);

}  // namespace vintrel
