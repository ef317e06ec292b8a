// The text-line reader over a real file, read through the file layer: every line is free of CR,
// NUL and byte 26, and the lines, each followed by CR, give back exactly the file with each CR LF
// pair taken as CR, a CR added to a last line that had none, the NUL bytes dropped (a NUL between
// CR and LF keeps the LF: it is not right after the CR), and each run of byte 26 and NUL taken as
// the end of the line it stands in (with a CR or CR LF right behind the run), or as nothing at the
// start of a line. At the end the reader has consumed the whole file, and one more read is "input
// past end of file".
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

#include "fuzz_check.h"
#include "platform/failure.h"
#include "platform/file_layer.h"
#include "platform/text_reader.h"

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

bool IsPadding(char byte) {
  return byte == kEndMark || byte == '\0';
}

// What the lines must add up to, each followed by CR.
std::string ExpectedLines(std::string_view content) {
  std::string expected;
  const std::size_t size = content.size();
  std::size_t at = 0;
  auto skipPadding = [&] {
    while (at < size && IsPadding(content[at])) ++at;
  };
  auto skipLineEnd = [&] {
    ++at;
    if (at < size && content[at] == '\n') ++at;
  };
  for (;;) {
    skipPadding();
    if (at == size) break;
    for (;;) {
      const std::size_t special =
          std::min({Next(content, at, '\r'), Next(content, at, '\0'), Next(content, at, kEndMark)});
      expected.append(content.substr(at, special - at));
      at = special;
      if (at == size) break;
      if (content[at] == '\0') {
        ++at;
        continue;
      }
      if (content[at] == '\r') {
        skipLineEnd();
        break;
      }
      skipPadding();
      if (at < size && content[at] == '\r') skipLineEnd();
      break;
    }
    expected += '\r';
  }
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

  vintrel::TextReader reader = vintrel::OpenTextReader(memory.file);
  std::string joined;
  std::size_t lines = 0;
  while (!vintrel::TextAtEnd(reader)) {
    FUZZ_CHECK(lines <= content.size());
    const std::string line = vintrel::ReadTextLine(reader);
    FUZZ_CHECK(!Holds(line, '\r') && !Holds(line, '\0') && !Holds(line, kEndMark));
    joined += line;
    joined += '\r';
    ++lines;
  }
  FUZZ_CHECK(joined == ExpectedLines(content));
  FUZZ_CHECK(vintrel::TextConsumed(reader) == static_cast<std::int64_t>(content.size()));

  int code = 0;
  try {
    vintrel::ReadTextLine(reader);
  } catch (const vintrel::Failure& failure) {
    code = failure.code;
  }
  FUZZ_CHECK(code == vintrel::kInputPastEndOfFile);
  return 0;
}
