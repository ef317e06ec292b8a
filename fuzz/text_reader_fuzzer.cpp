// The text-line reader over a real file, read through the file layer: every line is free of CR,
// NUL and byte 26, and the lines, each followed by CR, give back exactly the file up to its first
// byte 26 with each CR LF pair taken as CR, a CR added to a last line that had none, and the NUL
// bytes dropped (a NUL between CR and LF keeps the LF: it is not right after the CR). At the end
// the reader has consumed just that much, and one more read is "input past end of file".
//
// Input: one control byte, then the file. A control byte of 240 or more puts 65536 - (byte - 240)
// filler bytes in front, so the interesting bytes straddle the end of the reader's first 64 KiB
// read. Only one input in 16 pays for the long file.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/failure.h"
#include "console/file_layer.h"
#include "console/text_reader.h"
#include "fuzz_check.h"

namespace {

constexpr char kEndMark = 26;
constexpr std::size_t kFirstRead = 64 * 1024;
constexpr std::uint8_t kLongFile = 240;

// A file in memory, written directly and read through the file layer under its /proc name.
struct MemoryFile {
  int fd = -1;
  vintrel::FileId file = vintrel::kNoFile;
};

MemoryFile& TheFile() {
  static MemoryFile memory = [] {
    MemoryFile opened;
    opened.fd = memfd_create("text_reader_fuzzer", 0);
    FUZZ_CHECK(opened.fd >= 0);
    opened.file =
        vintrel::OpenFile("/proc/self/fd/" + std::to_string(opened.fd), vintrel::OpenMode::kRead);
    return opened;
  }();
  return memory;
}

void Replace(const MemoryFile& memory, std::string_view bytes) {
  FUZZ_CHECK(ftruncate(memory.fd, 0) == 0);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = pwrite(memory.fd, bytes.data() + written, bytes.size() - written,
                       static_cast<off_t>(written));
    FUZZ_CHECK(n > 0);
    written += static_cast<std::size_t>(n);
  }
}

// Where the next `byte` stands at or after `from`, or the end. memchr keeps the 64 KiB of filler
// cheap to walk: a loop of our own would be traced byte by byte by the coverage instrumentation.
std::size_t Next(std::string_view text, std::size_t from, char byte) {
  const void* found = std::memchr(text.data() + from, byte, text.size() - from);
  return found == nullptr ? text.size() : static_cast<const char*>(found) - text.data();
}

bool Holds(std::string_view text, char byte) {
  return std::memchr(text.data(), byte, text.size()) != nullptr;
}

// What the lines must add up to, each followed by CR.
std::string ExpectedLines(std::string_view content) {
  std::string expected;
  std::size_t nextReturn = Next(content, 0, '\r');
  std::size_t nextNul = Next(content, 0, '\0');
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t special = std::min(nextReturn, nextNul);
    expected.append(content.substr(at, special - at));
    if (special == content.size()) break;
    at = special + 1;
    if (special == nextNul) {
      nextNul = Next(content, at, '\0');
      continue;
    }
    expected += '\r';
    if (at < content.size() && content[at] == '\n') ++at;
    nextReturn = Next(content, at, '\r');
  }
  // A last line without its CR gets one; a CR LF at the very end is such a CR (a CR is always
  // folded with the LF right after it).
  const bool endsInReturn = content.ends_with('\r') || content.ends_with("\r\n");
  if (!content.empty() && !endsInReturn) expected += '\r';
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  std::string content;
  if (data[0] >= kLongFile) content.assign(kFirstRead - (data[0] - kLongFile), 'x');
  content.append(reinterpret_cast<const char*>(data) + 1, size - 1);

  const MemoryFile& memory = TheFile();
  Replace(memory, content);
  const std::string_view beforeMark = std::string_view(content).substr(0, content.find(kEndMark));

  vintrel::TextReader reader = vintrel::OpenTextReader(memory.file);
  std::string joined;
  std::size_t lines = 0;
  while (!vintrel::TextAtEnd(reader)) {
    FUZZ_CHECK(lines <= beforeMark.size());
    const std::string line = vintrel::ReadTextLine(reader);
    FUZZ_CHECK(!Holds(line, '\r') && !Holds(line, '\0') && !Holds(line, kEndMark));
    joined += line;
    joined += '\r';
    ++lines;
  }
  FUZZ_CHECK(joined == ExpectedLines(beforeMark));
  FUZZ_CHECK(vintrel::TextConsumed(reader) == static_cast<std::int64_t>(beforeMark.size()));

  int code = 0;
  try {
    vintrel::ReadTextLine(reader);
  } catch (const vintrel::Failure& failure) {
    code = failure.code;
  }
  FUZZ_CHECK(code == vintrel::kInputPastEndOfFile);
  return 0;
}
