#include "platform/printer_pipe.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/file_internal.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"
#include "testing/process_state.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

class PrinterPipe : public TempDirTest {
 public:
  // As at the program's start: a command that stops reading must give a write error.
  void SetUp() override {
    InstallSignalHandlers();
    TempDirTest::SetUp();
  }
  void TearDown() override {
    unsetenv("VINTREL_PRINTER");
    TempDirTest::TearDown();
  }
};

TEST_F(PrinterPipe, TheCommandReceivesTheBytes) {
  FileId printer = OpenPipe("cat > " + Path("printed"));
  WriteFile(printer, "line one\r\n");
  WriteFile(printer, std::string(100000, 'p'));
  SyncFile(printer);
  CloseFile(printer);
  EXPECT_EQ(ReadWholeFile(Path("printed")), "line one\r\n" + std::string(100000, 'p'));
}

TEST_F(PrinterPipe, ClosingOnePipeDoesNotWaitForAnother) {
  FileId first = OpenPipe("cat > " + Path("first"));
  FileId second = OpenPipe("cat > " + Path("second"));
  WriteFile(first, "1");
  WriteFile(second, "2");
  CloseFile(first);  // hangs if the second command holds the first pipe open
  CloseFile(second);
  EXPECT_EQ(ReadWholeFile(Path("first")), "1");
  EXPECT_EQ(ReadWholeFile(Path("second")), "2");
}

// A printer command that takes nothing and never ends, as a printer out of paper: Ctrl-C,
// SIGTERM, SIGHUP and SIGQUIT end the wait for it at once, whether a write is blocked on the full
// pipe or the close waits for the command, and closing afterwards does not block again. What the
// command's shell started is killed with it.
TEST_F(PrinterPipe, ASignalEndsTheWaitForAPrinterThatTakesNothing) {
  InstallSignalHandlers();
  const pthread_t self = pthread_self();
  for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (bool blockedWrite : {true, false}) {
      std::filesystem::remove(Path("started"));
      FileId printer = OpenPipe("sleep 20 & echo $! > " + Path("started") + "; wait");
      std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pthread_kill(self, signo);
      });
      auto start = std::chrono::steady_clock::now();
      int code = FailureOf([&] {
        WriteFile(printer, std::string(blockedWrite ? 1 << 20 : 10, 'p'));
        CloseFile(printer);
      });
      CloseAllFilesQuietly();
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      sender.join();
      EXPECT_EQ(code, kSignalBase + signo) << signo << " " << blockedWrite;
      // Not a timing figure: a wait for the command would take its 20 seconds.
      EXPECT_LT(seconds, 10.0) << signo << " " << blockedWrite;
      std::printf("signal %d, %s: ended after %.3f s\n", signo,
                  blockedWrite ? "blocked write" : "waiting close", seconds);
      EXPECT_EQ(PendingSignal(), 0);
      const pid_t sleep = static_cast<pid_t>(std::atol(ReadWholeFile(Path("started")).c_str()));
      ASSERT_GT(sleep, 0);
      EXPECT_FALSE(ProcessOutlives(sleep))
          << "the printer command's sleep outlived it, signal " << signo;
    }
  }
}

TEST_F(PrinterPipe, FailingCommandIsADeviceFault) {
  FileId printer = OpenPipe("exit 3");
  WriteFile(printer, "x");
  EXPECT_EQ(FailureOf([&] { CloseFile(printer); }), kDeviceFault);
  EXPECT_EQ(FailureOf([&] { CloseFile(printer); }), kBadFileNameOrNumber);
}

TEST_F(PrinterPipe, CommandThatStopsReadingIsADeviceFault) {
  FileId printer = OpenPipe("true");
  int code = FailureOf([&] {
    for (int i = 0; i < 64; ++i) WriteFile(printer, std::string(64 * 1024, 'x'));
  });
  EXPECT_EQ(code, kDeviceFault);
  EXPECT_EQ(FailureOf([&] { CloseFile(printer); }), kDeviceFault);  // its bytes never went out
}

TEST_F(PrinterPipe, ShellThatCannotStartIsUnavailable) {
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
    WriteWholeFile(Path("printed"), "before\r\n");
    setenv("VINTREL_PRINTER", c.setting.c_str(), 1);
    int code = FailureOf([] {
      FileId printer = OpenPrinter();
      WriteFile(printer, "report\r\n");
      CloseFile(printer);
    });
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(ReadWholeFile(Path("printed")), c.printed) << c.name;
  }
}

TEST_F(PrinterPipe, MissingPrinterDeviceIsUnavailable) {
  if (std::filesystem::exists("/dev/lp0")) GTEST_SKIP() << "a printer device is attached";
  unsetenv("VINTREL_PRINTER");
  EXPECT_EQ(FailureOf([] { OpenPrinter(); }), kDeviceUnavailable);
}

}  // namespace
}  // namespace vintrel
