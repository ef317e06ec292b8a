#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_layer.h"

// Lines of a text file: a line ends at CR (an LF right after it is skipped); NUL bytes are dropped;
// a lone LF stays in the line; the end of the file ends the last line. A Ctrl-Z (26) is an end
// mark left by some writer, not the end of what may follow it: it ends the line it stands in, a
// run of marks and NUL bytes is skipped (with a line end right behind it, which belongs to the
// line the mark ended), and reading goes on after it. Reading streams through a large buffer.
// Bytes appended to the file while it is read are seen.

namespace vintrel {

struct TextReader {
  FileId file = kNoFile;
  std::int64_t offset = 0;  // file offset of buffer[0]
  std::string buffer;
  std::size_t position = 0;  // next unread byte in buffer
  // For a file that another program may still be writing: a last line without its end is only
  // taken once the file has stopped growing, so that a line is never cut in two.
  bool wholeLines = false;
  // Called before the buffer's bytes are replaced by the next read, for a caller that uses views
  // into the buffer beyond the next line (the import writes its archive straight from them).
  std::function<void()> beforeRefill;
};

TextReader OpenTextReader(FileId file);
// True when no byte is left but end marks and NUL bytes.
bool TextAtEnd(TextReader& reader);
// The next line; at the end this is "Input past end of file" (62).
std::string ReadTextLine(TextReader& reader);
// The same line as ReadTextLine, as a view: into the read buffer when the line lies whole in it,
// else into `scratch`. Valid until the next read from the reader or change of `scratch`.
std::string_view ReadTextLineView(TextReader& reader, std::string& scratch);
// File offset just past what has been consumed.
std::int64_t TextConsumed(const TextReader& reader);

}  // namespace vintrel
