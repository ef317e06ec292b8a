#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

using namespace std::string_literals;

class TextReading : public TempDirTest {
 public:
  FileId OpenWith(const std::string& bytes) {
    WriteWholeFile(Path("download.txt"), bytes);
    // The name differs in case from the one just written, so opening also depends on OpenFile
    // matching names without regard to case.
    return OpenFile(Path("DOWNLOAD.TXT"), OpenMode::kRead);
  }
};

// The first read of the reader ends right after this many bytes.
const std::size_t kChunk = 64 * 1024;

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Bytes holding a NUL need the s suffix: a plain literal would stop at the first NUL. A hex digit
// right after \x1a would be taken into the escape.
const LineCase kLineCases[] = {
    {"empty file", "", {}},
    {"carriage returns", "one\rtwo\r", {"one", "two"}},
    {"carriage return, line feed", "one\r\ntwo\r\n", {"one", "two"}},
    {"last line without an end", "one\r\n\r\ntwo", {"one", "", "two"}},
    {"lone line feed stays", "a\nb\rc\n", {"a\nb", "c\n"}},
    {"line feed before a carriage return", "a\n\r\nb", {"a\n", "b"}},
    {"doubled carriage return", "one\r\r\n", {"one", ""}},
    {"NUL dropped", "a\0b\r\0\0\r"s, {"ab", ""}},
    // An end mark is no end of the file: what follows it is read.
    {"end mark after a line", "one\r\n\x1atwo\r\n", {"one", "two"}},
    {"end mark inside a line", "one\x1atwo\r\n", {"one", "two"}},
    {"end mark first", "\x1aone\r\n", {"one"}},
    {"end mark last", "one\r\n\x1a", {"one"}},
    {"end mark ends the last line", "one\x1a", {"one"}},
    {"line end behind a mark", "one\x1a\r\ntwo", {"one", "two"}},
    {"run of marks and NUL", "one\r\n\x1a\0\0\x1a\x1atwo\r\n"s, {"one", "two"}},
    {"only marks and NUL", "\0\x1a\x1a\0"s, {}},
    {"CR LF across two reads",
     std::string(kChunk - 1, 'a') + "\r\nb",
     {std::string(kChunk - 1, 'a'), "b"}},
    {"CR at the end of a read",
     std::string(kChunk - 1, 'a') + "\rb",
     {std::string(kChunk - 1, 'a'), "b"}},
    {"line of a megabyte", std::string(1 << 20, 'x') + "\r\ny", {std::string(1 << 20, 'x'), "y"}},
};

TEST_F(TextReading, LinesOfTheFile) {
  for (const LineCase& c : kLineCases) {
    FileId file = OpenWith(c.bytes);
    TextReader reader = OpenTextReader(file);
    std::vector<std::string> lines;
    // One line beyond the expected count is let in, so a surplus line shows in the comparison
    // while a reader that never reaches its end cannot loop forever.
    while (!TextAtEnd(reader) && lines.size() <= c.lines.size())
      lines.push_back(ReadTextLine(reader));
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_TRUE(TextAtEnd(reader)) << c.name;
    EXPECT_EQ(FailureOf([&] { ReadTextLine(reader); }), kInputPastEndOfFile) << c.name;
    CloseFile(file);
  }
}

// The view of a line is the line ReadTextLine gives, wherever the line lies in the buffer.
TEST_F(TextReading, LineViewsEqualTheLines) {
  for (const LineCase& c : kLineCases) {
    FileId file = OpenWith(c.bytes);
    TextReader reader = OpenTextReader(file);
    // Takes the lines that cannot be viewed in place, such as the megabyte line, whose CR is the
    // first byte of the second read.
    std::string scratch;
    std::vector<std::string> lines;
    while (!TextAtEnd(reader) && lines.size() <= c.lines.size())
      lines.emplace_back(ReadTextLineView(reader, scratch));
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(FailureOf([&] { ReadTextLineView(reader, scratch); }), kInputPastEndOfFile) << c.name;
    CloseFile(file);
  }
}

// The view's quick way looks for a line's end eight bytes at a time and passes over bytes below
// 27 that end nothing: every such byte, and the bytes that do end a line, at every place around
// those eight bytes and beside one another, give the lines ReadTextLine gives.
TEST_F(TextReading, LineViewsEqualTheLinesWhateverBytesTheyHold) {
  const std::string kOdd[] = {"\t",   "\n",   "\x01", "\x19", "\x1b",
                              "\x80", "\xff", "\0",   "\x1a", "\r"};
  std::string bytes;
  std::size_t written = 0;
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const std::string& first : kOdd) {
        for (const std::string& second : {std::string(), std::string("\t"), std::string("\0"),
                                          std::string("\x1a"), std::string("\r")}) {
          std::string line(length, 'a' + static_cast<char>(at % 26));
          line.insert(at, first + second);
          bytes += line + "\r\n";
          ++written;
        }
      }
    }
  }
  FileId file = OpenWith(bytes);
  TextReader expected = OpenTextReader(file);
  FileId sameFile = OpenFile(Path("DOWNLOAD.TXT"), OpenMode::kRead);
  TextReader viewed = OpenTextReader(sameFile);
  std::string scratch;
  std::size_t lines = 0;
  while (!TextAtEnd(expected)) {
    const std::string line = ReadTextLine(expected);
    ASSERT_FALSE(TextAtEnd(viewed)) << "line " << lines;
    ASSERT_EQ(ReadTextLineView(viewed, scratch), line) << "line " << lines;
    ++lines;
  }
  EXPECT_TRUE(TextAtEnd(viewed));
  // An odd byte that ends a line makes one more.
  EXPECT_GE(lines, written);
  CloseFile(sameFile);
  CloseFile(file);
}

TEST_F(TextReading, ConsumedCountsTheLineEndAndThePadding) {
  TextReader reader = OpenTextReader(OpenWith("one\r\ntwo\x1a\x1a\r\nrest"));
  EXPECT_EQ(TextConsumed(reader), 0);
  ReadTextLine(reader);
  EXPECT_EQ(TextConsumed(reader), 5);
  ReadTextLine(reader);
  // From 5: three letters, two marks and the CR LF behind them make 12.
  EXPECT_EQ(TextConsumed(reader), 12);
}

TEST_F(TextReading, BytesAppendedAfterTheEndAreRead) {
  TextReader reader = OpenTextReader(OpenWith("one\r\n\x1a"));
  EXPECT_EQ(ReadTextLine(reader), "one");
  EXPECT_TRUE(TextAtEnd(reader));
  // The reader stands at offset 6 with an empty buffer, so its next look reads the file again from
  // there.
  AppendToFile(Path("download.txt"), "two\r\n");
  EXPECT_FALSE(TextAtEnd(reader));
  EXPECT_EQ(ReadTextLine(reader), "two");
  EXPECT_TRUE(TextAtEnd(reader));
}

// A writer that has written half a line and goes on a moment later: the line is read whole. A
// file that does not grow any more ends its last line where it ends.
TEST_F(TextReading, AGrowingFileGivesWholeLinesOnly) {
  for (bool wholeLines : {true, false}) {
    TextReader reader = OpenTextReader(OpenWith("one\r\n(D),L0104668 SYSOP,12-22"));
    reader.wholeLines = wholeLines;
    EXPECT_EQ(ReadTextLine(reader), "one");
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      AppendToFile(Path("download.txt"), "-2026,12:00\r");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // The LF comes apart from its CR, so the reader must also wait after a CR; otherwise the
      // next line would begin with that LF.
      AppendToFile(Path("download.txt"), "\nlast");
    });
    std::vector<std::string> lines{ReadTextLine(reader)};
    if (wholeLines) lines.push_back(ReadTextLine(reader));
    // Joined before the next round rewrites the file, or a late append would land in it.
    writer.join();
    if (wholeLines) {
      EXPECT_EQ(lines, (std::vector<std::string>{"(D),L0104668 SYSOP,12-22-2026,12:00", "last"}));
    } else {
      EXPECT_EQ(lines[0], "(D),L0104668 SYSOP,12-22");
    }
    CloseAllFiles();
  }
}

TEST_F(TextReading, BytesStillBufferedByAWriterAreRead) {
  FileId file = OpenFile(Path("report.txt"), OpenMode::kReadWrite);
  WriteFile(file, "written\r\n");
  TextReader reader = OpenTextReader(file);
  EXPECT_EQ(ReadTextLine(reader), "written");
}

}  // namespace
}  // namespace vintrel
