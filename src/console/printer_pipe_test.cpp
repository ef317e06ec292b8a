/*
 * Drives the printer with real shell commands that write into the test's temporary directory, then
 * checks the bytes that arrived and the failure codes. The files are read right after CloseFile,
 * so the tests depend on it waiting for the command to finish.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "console/file_internal.h"
#include "console/test_temp_dir.h"

namespace vintrel {
namespace {

class PrinterPipe : public TempDirTest {
 public:
  // The setting belongs to the whole process, so it is removed even after a failed test, before
  // the next one could pick it up.
  void TearDown() override {
    unsetenv("VINTREL_PRINTER");
    TempDirTest::TearDown();
  }
};

TEST_F(PrinterPipe, TheCommandReceivesTheBytes) {
  FileId printer = OpenPipe("cat > " + Path("printed"));
  WriteFile(printer, "line one\r\n");
  // More than a Linux pipe holds by default (65536 bytes), so the write has to go on while the
  // command drains it.
  WriteFile(printer, std::string(100000, 'p'));
  SyncFile(printer);
  CloseFile(printer);
  EXPECT_EQ(ReadBytes(Path("printed")), "line one\r\n" + std::string(100000, 'p'));
}

TEST_F(PrinterPipe, ClosingOnePipeDoesNotWaitForAnother) {
  FileId first = OpenPipe("cat > " + Path("first"));
  FileId second = OpenPipe("cat > " + Path("second"));
  WriteFile(first, "1");
  WriteFile(second, "2");
  CloseFile(first);  // hangs if the second command holds the first pipe open
  CloseFile(second);
  EXPECT_EQ(ReadBytes(Path("first")), "1");
  EXPECT_EQ(ReadBytes(Path("second")), "2");
}

TEST_F(PrinterPipe, FailingCommandIsADeviceFault) {
  FileId printer = OpenPipe("exit 3");
  WriteFile(printer, "x");
  // The exit status is known only once the command has ended, so closing reports it. The failed
  // close still frees the slot, hence the different code the second time.
  EXPECT_EQ(FailureOf([&] { CloseFile(printer); }), kDeviceFault);
  EXPECT_EQ(FailureOf([&] { CloseFile(printer); }), kBadFileNameOrNumber);
}

TEST_F(PrinterPipe, CommandThatStopsReadingIsADeviceFault) {
  FileId printer = OpenPipe("true");
  int code = FailureOf([&] {
    // 4 MiB in all: the first blocks may fit in the pipe before the command exits, but later ones
    // must meet the closed end.
    for (int i = 0; i < 64; ++i) WriteFile(printer, std::string(64 * 1024, 'x'));
  });
  EXPECT_EQ(code, kDeviceFault);
  EXPECT_EQ(FailureOf([&] { CloseFile(printer); }), kDeviceFault);  // its bytes never went out
}

TEST_F(PrinterPipe, ShellThatCannotStartIsUnavailable) {
  // The child sends the error of its failed exec back to the parent, so opening fails, not the
  // first write.
  EXPECT_EQ(FailureOf([&] { OpenPipeWithShell((dir + "/no-shell").c_str(), "true"); }),
            kDeviceUnavailable);
}

TEST_F(PrinterPipe, PrinterChosenByTheEnvironment) {
  struct {
    const char* name;
    std::string setting;
    int code;
    std::string printed;  // what "printed" holds afterwards
  } cases[] = {
      {"command", "|cat >> " + Path("printed"), 0, "before\r\nreport\r\n"},
      {"file", Path("printed"), 0, "before\r\nreport\r\n"},
      {"file in a missing directory", Path("nodir/printed"), kDeviceUnavailable, "before\r\n"},
  };
  for (const auto& c : cases) {
    // The old content shows that both kinds of printer append, and that a failed open leaves the
    // file alone.
    WriteBytes(Path("printed"), "before\r\n");
    setenv("VINTREL_PRINTER", c.setting.c_str(), 1);
    int code = FailureOf([] {
      FileId printer = OpenPrinter();
      WriteFile(printer, "report\r\n");
      CloseFile(printer);
    });
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(ReadBytes(Path("printed")), c.printed) << c.name;
  }
}

TEST_F(PrinterPipe, MissingPrinterDeviceIsUnavailable) {
  // With a device attached the open could succeed and the test would print to it.
  if (std::filesystem::exists("/dev/lp0")) GTEST_SKIP() << "a printer device is attached";
  unsetenv("VINTREL_PRINTER");
  EXPECT_EQ(FailureOf([] { OpenPrinter(); }), kDeviceUnavailable);
}

}  // namespace
}  // namespace vintrel
