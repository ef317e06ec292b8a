#include "console/stand_in.h"

#include <gtest/gtest.h>

#include "platform/file_layer.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

std::string AllBytes() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

// What each channel gets of all 256 bytes: only the named ones change, each to a full stop.
TEST(StandIns, OnlyTheBytesThatWouldActAreReplaced) {
  const std::string bytes = AllBytes();
  for (ChannelKind kind :
       {ChannelKind::kScreen, ChannelKind::kPrinter, ChannelKind::kFile, ChannelKind::kArchive}) {
    std::string written = NeedsStandIns(kind, bytes) ? WithStandIns(kind, bytes) : bytes;
    ASSERT_EQ(written.size(), bytes.size());
    for (int byte = 0; byte < 256; ++byte) {
      bool replaced = (kind == ChannelKind::kPrinter || kind == ChannelKind::kFile) &&
                      (byte < 32 || byte == 127);
      EXPECT_EQ(written[byte], replaced ? '.' : bytes[byte])
          << static_cast<int>(kind) << " byte " << byte;
    }
  }
}

// Each control byte in every place of items up to three words long, among neighbours that are
// none: the bytes just above 31 and beside 127, and their twins with the high bit set.
TEST(StandIns, AControlByteIsFoundWhereverItStands) {
  const char neighbours[] = {' ', '~', '\x80', '\x9a', '\xa0', '\xff', '\x7e'};
  for (std::size_t length = 0; length <= 24; ++length) {
    std::string item(length, ' ');
    for (std::size_t i = 0; i < length; ++i) item[i] = neighbours[i % sizeof neighbours];
    EXPECT_FALSE(HoldsControlByte(item)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (char control : {'\0', '\x1a', '\x1b', '\x1f', '\x7f'}) {
        std::string marked = item;
        marked[at] = control;
        EXPECT_TRUE(HoldsControlByte(marked))
            << length << " at " << at << " byte " << static_cast<int>(control);
      }
    }
  }
}

TEST(StandIns, PrintItemWritesThemToPrinterAndFile) {
  TempDirectory directory;
  Console console;
  AttachChannel(console.printer, OpenFile("printer.txt", OpenMode::kAppendDevice));
  AttachChannel(console.reportFile, OpenFile("report.txt", OpenMode::kAppendText));
  PrintItem(console, console.printer, "A\x0c\x1b(s3B\nZ\x7f", NewLine);
  PrintItem(console, console.reportFile, "A\x1a\x0c\x1b", NewLine);
  CloseAllFiles();
  EXPECT_EQ(ReadWholeFile("printer.txt"), "A..(s3B.Z.\r\n");
  EXPECT_EQ(ReadWholeFile("report.txt"), "A...\r\n");
}

}  // namespace
}  // namespace vintrel
