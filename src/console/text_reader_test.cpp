/*
 * Checks how a file's bytes split into lines, how far reading has consumed them and when the text
 * counts as ended. The tests put exact bytes into a file in a fresh directory and read them back
 * through a TextReader. A table drives the line rules; the tests after it cover the consumed
 * offset and text added while the reader is open.
 */
#include "console/text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/test_temp_dir.h"

namespace vintrel {
namespace {

using namespace std::string_literals;

class TextReading : public TempDirTest {
 public:
  FileId OpenWith(const std::string& bytes) {
    WriteBytes(Path("download.txt"), bytes);
    // Opened in another letter case than it was written, so these tests also need the file layer
    // to match names regardless of case.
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

// The s suffix keeps NUL bytes that a plain literal would end at. With kChunk - 1 letters the CR
// is the last byte of the first read, so looking for its LF takes a second read.
const LineCase kLineCases[] = {
    {"empty file", "", {}},
    {"carriage returns", "one\rtwo\r", {"one", "two"}},
    {"carriage return, line feed", "one\r\ntwo\r\n", {"one", "two"}},
    {"last line without an end", "one\r\n\r\ntwo", {"one", "", "two"}},
    {"lone line feed stays", "a\nb\rc\n", {"a\nb", "c\n"}},
    {"line feed before a carriage return", "a\n\r\nb", {"a\n", "b"}},
    {"doubled carriage return", "one\r\r\n", {"one", ""}},
    {"NUL dropped", "a\0b\r\0\0\r"s, {"ab", ""}},
    {"end mark after a line", "one\r\n\x1atwo\r\n", {"one"}},
    {"end mark inside a line", "one\x1atwo\r\n", {"one"}},
    {"end mark first", "\x1aone\r\n", {}},
    {"end mark after NUL", "\0\x1a"s, {""}},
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
    // Stops at one line more than expected, so a reader that never reports the end fails the
    // comparison instead of looping forever.
    while (!TextAtEnd(reader) && lines.size() <= c.lines.size())
      lines.push_back(ReadTextLine(reader));
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_TRUE(TextAtEnd(reader)) << c.name;
    EXPECT_EQ(FailureOf([&] { ReadTextLine(reader); }), kInputPastEndOfFile) << c.name;
    CloseFile(file);
  }
}

TEST_F(TextReading, ConsumedStopsBeforeTheEndMark) {
  TextReader reader = OpenTextReader(OpenWith("one\r\ntwo\x1a\r\nrest"));
  EXPECT_EQ(TextConsumed(reader), 0);
  ReadTextLine(reader);
  EXPECT_EQ(TextConsumed(reader), 5);
  ReadTextLine(reader);
  // 5 bytes for the first line and its CR LF, plus 3 for "two"; the mark is not counted.
  EXPECT_EQ(TextConsumed(reader), 8);
}

TEST_F(TextReading, BytesAppendedAfterTheEndAreRead) {
  TextReader reader = OpenTextReader(OpenWith("one\r\n"));
  EXPECT_EQ(ReadTextLine(reader), "one");
  EXPECT_TRUE(TextAtEnd(reader));
  AppendBytes(Path("download.txt"), "two\r\n");
  // Reaching the end is not remembered, so this call reads again from offset 5.
  EXPECT_FALSE(TextAtEnd(reader));
  EXPECT_EQ(ReadTextLine(reader), "two");
  EXPECT_TRUE(TextAtEnd(reader));
}

TEST_F(TextReading, NothingIsReadPastAnEndMark) {
  TextReader reader = OpenTextReader(OpenWith("one\r\n\x1a"));
  EXPECT_EQ(ReadTextLine(reader), "one");
  EXPECT_TRUE(TextAtEnd(reader));
  AppendBytes(Path("download.txt"), "two\r\n");
  EXPECT_TRUE(TextAtEnd(reader));
}

TEST_F(TextReading, BytesStillBufferedByAWriterAreRead) {
  FileId file = OpenFile(Path("report.txt"), OpenMode::kReadWrite);
  WriteFile(file, "written\r\n");
  TextReader reader = OpenTextReader(file);
  EXPECT_EQ(ReadTextLine(reader), "written");
}

}  // namespace
}  // namespace vintrel
