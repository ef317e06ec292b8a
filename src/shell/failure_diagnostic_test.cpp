#include "shell/failure_diagnostic.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "database/import_locks.h"
#include "platform/errno_mapping.h"
#include "platform/failure_record.h"
#include "platform/file_faults.h"
#include "platform/file_internal.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"
#include "platform/platform_state.h"
#include "platform/printer_pipe.h"
#include "testing/locale_scope.h"
#include "testing/program_runner.h"
#include "testing/temp_directory.h"
#include "testing/test_temp_dir.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

namespace vintrel {
namespace {

class FailureDiagnosticTest : public TempDirTest {
 public:
  // As at the program's start: a printer command that stops reading must give a write error.
  void SetUp() override {
    InstallSignalHandlers();
    TempDirTest::SetUp();
  }
  void TearDown() override {
    unsetenv("VINTREL_PRINTER");
    TempDirTest::TearDown();
  }
};

TEST_F(FailureDiagnosticTest, NamesTheFileAsGivenAndAsFound) {
  std::filesystem::create_directory(Path("board"));
  int code = FailureOf([&] { OpenFile(Path("BOARD\\DOWNLOAD.TXT"), OpenMode::kRead); });
  EXPECT_EQ(FailureDiagnostic(code), "vintrel: cannot open " + Path("BOARD\\DOWNLOAD.TXT") + " (" +
                                         Path("board/DOWNLOAD.TXT") +
                                         "): No such file or directory (failure 53)");
}

TEST_F(FailureDiagnosticTest, NamesTheOpenFileAnOperationFailedOn) {
  FileId file = OpenFile(Path("report.txt"), OpenMode::kAppendText);
  WriteFile(file, "text");
  InjectFileFault(1, ENOSPC);
  int code = FailureOf([&] { FlushFile(file); });
  EXPECT_EQ(FailureDiagnostic(code), "vintrel: cannot write to " + Path("report.txt") +
                                         ": No space left on device (failure 61)");
}

// A report's few bytes reach the disk only when it is closed: the close raises the flush's code
// again, and the file is still named.
TEST_F(FailureDiagnosticTest, AFailedFlushAtClosingNamesTheFile) {
  FileId file = OpenFile(Path("Talvex.txt"), OpenMode::kAppendText);
  WriteFile(file, "report");
  InjectFileFault(1, ENOSPC);
  int code = FailureOf([&] { CloseFile(file); });
  EXPECT_EQ(FailureDiagnostic(code), "vintrel: cannot write to " + Path("Talvex.txt") +
                                         ": No space left on device (failure 61)");
}

// What the trap reports is not always the last failure raised: a roll-back may fail otherwise,
// and the trap's closing of files may fail the same way.
TEST_F(FailureDiagnosticTest, NamesTheFailureTheTrapReports) {
  int code = FailureOf([&] { OpenFile(Path("first"), OpenMode::kRead); });
  FailureOf([&] { OpenFile(Path("no/second"), OpenMode::kRead); });  // another code, caught
  EXPECT_EQ(FailureDiagnostic(code),
            "vintrel: cannot open " + Path("first") + ": No such file or directory (failure 53)");
  HoldFailureNote(code);
  FailureOf([&] { OpenFile(Path("third"), OpenMode::kRead); });  // the same code, after the trap
  EXPECT_EQ(FailureDiagnostic(code),
            "vintrel: cannot open " + Path("first") + ": No such file or directory (failure 53)");
}

TEST_F(FailureDiagnosticTest, AFailureWithoutAFileNamesNone) {
  FailureOf([&] { OpenFile(Path("missing"), OpenMode::kRead); });
  int code = FailureOf([] { RaiseFailure(kInputPastEndOfFile); });
  EXPECT_EQ(FailureDiagnostic(code), "vintrel: input past end of file (failure 62)");
}

// A typed name is code page 437 and a found one the locale's: both are shown in the locale's set,
// and neither may send the terminal a control byte (an 8-bit CSI on a Latin-1 terminal included).
TEST_F(FailureDiagnosticTest, NamesAreShownInTheLocalesSetWithoutControlBytes) {
  const struct {
    const char* locale;
    std::string given;     // code page 437
    std::string resolved;  // as on disk
    std::string shown;
  } cases[] = {
      {kUtf8Locale, "\x82T\x82\\\x9B.TXT", "\xC3\xA9t\xC3\xA9/\xC2\xA2.TXT",
       "\xC3\xA9T\xC3\xA9\\\xC2\xA2.TXT (\xC3\xA9t\xC3\xA9/\xC2\xA2.TXT)"},
      {kUtf8Locale, "X\x1b[2J", "x\x1b[2J\x9b", "X?[2J (x?[2J?)"},
      {kLatin1Locale, "\x82T\x82\\\x9B", "\xE9t\xE9/\x9B", "\xE9T\xE9\\\xA2 (\xE9t\xE9/?)"},
      {"C", "\x82T\x82", "\xC3\xA9t\xC3\xA9", "?T? (\?\?t\?\?)"},
  };
  for (const auto& c : cases) {
    LocaleScope locale(c.locale);
    if (!locale.available) continue;
    FreshPlatform();
    int code = FailureOf([&] {
      NoteFileFailure(FileOp::kOpen, ENOENT, c.given, c.resolved, false);
      RaiseFailure(kFileNotFound);
    });
    EXPECT_EQ(FailureDiagnostic(code),
              "vintrel: cannot open " + c.shown + ": No such file or directory (failure 53)")
        << c.locale;
  }
}

TEST_F(FailureDiagnosticTest, CodesWithoutAFile) {
  struct Case {
    int status;
    const char* line;
  } cases[] = {
      {130, "vintrel: interrupted by SIGINT (failure 130)"},
      {143, "vintrel: interrupted by SIGTERM (failure 143)"},
      {129, "vintrel: interrupted by SIGHUP (failure 129)"},
      {2, "vintrel: more than eight switches (failure 2)"},
      {kOverflow, "vintrel: overflow (failure 6)"},
      {kDiskFull, "vintrel: disk full (failure 61)"},
      {99, "vintrel: failure (failure 99)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureDiagnostic(c.status), c.line) << c.status;
}

TEST_F(FailureDiagnosticTest, AMissingPrinterDevice) {
  setenv("VINTREL_PRINTER", Path("no/lp0").c_str(), 1);
  int code = FailureOf([] { OpenPrinter(); });
  EXPECT_EQ(FailureDiagnostic(code), "vintrel: cannot open the printer " + Path("no/lp0") +
                                         ": No such file or directory (failure 68)");
}

TEST_F(FailureDiagnosticTest, APrinterCommandThatFailsTellsItsStatusAndLastErrorLine) {
  // It reads all it is given, so that the write at closing cannot meet a command already gone.
  std::string command = "cat >/dev/null; echo first >&2; echo 'lpr: no such queue' >&2; exit 3";
  FileId printer = OpenPipe(command);
  WriteFile(printer, "line\r\n");
  int code = FailureOf([&] { CloseFile(printer); });
  EXPECT_EQ(FailureDiagnostic(code), "vintrel: the printer command '" + command +
                                         "' exited with status 3: lpr: no such queue (failure 25)");
}

TEST_F(FailureDiagnosticTest, APrinterCommandThatStopsReading) {
  std::string command = "echo 'out of paper' >&2; exit 2";
  FileId printer = OpenPipe(command);
  int code = FailureOf([&] {
    for (int i = 0; i < 64; ++i) WriteFile(printer, std::string(64 * 1024, 'x'));
  });
  CloseAllFilesQuietly();  // as the error trap does: the command is waited for
  EXPECT_EQ(FailureDiagnostic(code), "vintrel: cannot write to the printer command '" + command +
                                         "': Broken pipe; it exited with status 2: out of paper "
                                         "(failure 25)");
}

TEST_F(FailureDiagnosticTest, APrinterCommandThatCannotStart) {
  int code = FailureOf([&] { OpenPipeWithShell(Path("no-shell").c_str(), "lpr"); });
  EXPECT_EQ(FailureDiagnostic(code),
            "vintrel: cannot start the printer command 'lpr': No such file or directory "
            "(failure 68)");
}

// The real program: the line goes to standard error, after the screens, and never onto them.
TEST(FailureDiagnosticProgram, GoesToStandardErrorOnly) {
  TempDirectory board;
  std::filesystem::create_directory("board");
  int status = Reap(StartProgram({"/I", "BOARD"}, "screens", "errors"));
  EXPECT_EQ(status, 53);
  EXPECT_EQ(ReadWholeFile("errors"),
            "vintrel: cannot rename BOARD\\download.txt (board/download.txt): No such file or "
            "directory (failure 53)\n");
  std::string screens = ReadWholeFile("screens");
  EXPECT_NE(screens.find("Error - File not found -"), std::string::npos);
  EXPECT_EQ(screens.find("vintrel:"), std::string::npos);
}

// A screen that cannot be written is named as what it is.
TEST(FailureDiagnosticProgram, NamesStandardOutput) {
  TempDirectory board;
  WriteWholeFile("TALVEX.DAT", "");
  EXPECT_EQ(Reap(StartProgram({"/T"}, "/dev/full", "errors")), 61);
  EXPECT_EQ(ReadWholeFile("errors"),
            "vintrel: cannot write to standard output: No space left on device (failure 61)\n");
}

// A failure that no system call explains says why in words: a second import refused by the
// import lock (held here as a running import would hold it), a journal that cannot be trusted.
TEST(FailureDiagnosticProgram, SaysWhyWhenNoSystemCallFailed) {
  TempDirectory board;
  std::filesystem::create_directory("board");
  WriteWholeFile("board/DOWNLOAD.TXT", "(D),JOHN SMITH,12-22-2026,12:00,A.ZIP,X,1,2\r\n");
  ImportLocks lock = LockForImport("board");
  EXPECT_EQ(Reap(StartProgram({"/I", "BOARD"}, "screens", "errors")), 55);
  UnlockImport(lock);
  EXPECT_EQ(ReadWholeFile("errors"),
            "vintrel: another import is running in this directory (failure 55)\n");
  std::filesystem::create_symlink("nowhere", "TALVEX.JNL");
  EXPECT_EQ(Reap(StartProgram({"/I", "BOARD"}, "screens", "errors")), 75);
  EXPECT_EQ(ReadWholeFile("errors"), "vintrel: TALVEX.JNL is a symbolic link (failure 75)\n");
  EXPECT_TRUE(std::filesystem::exists("board/DOWNLOAD.TXT"));
}

// In a terminal: the error screen stays as the error trap drew it, and the line follows once the
// terminal is restored, below the last screen.
TEST(FailureDiagnosticProgram, InARealTerminalBelowTheMessage) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory directory;
  TmuxDriver tmux;
  tmux.Start(directory.path.string(), ProgramCommand("TERM=xterm"));
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("2");
  ASSERT_TRUE(tmux.WaitFor("3) Output to file")) << tmux.Screen();
  tmux.Keys("3");
  ASSERT_TRUE(tmux.WaitFor("Enter User Name ->")) << tmux.Screen();
  tmux.Keys("SMITH Enter");
  tmux.Keys("'X\\D.TXT' Enter");
  std::string line =
      "vintrel: cannot open X\\D.TXT (X/D.TXT): No such file or directory (failure 76)";
  ASSERT_TRUE(tmux.WaitFor(line)) << tmux.Screen();
  std::string screen = tmux.Screen();
  std::size_t message = screen.find("\n\n\nError - File / Path / Disk Error -\n");
  ASSERT_NE(message, std::string::npos) << screen;
  EXPECT_GT(screen.find(line), message) << screen;
  WaitForFile("status.txt");
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=76\n");
}

// An empty log names the log, as given and as found; it has its name back by then.
TEST(FailureDiagnosticProgram, AnEmptyLogIsNamed) {
  TempDirectory board;
  std::filesystem::create_directory("board");
  WriteWholeFile("board/DOWNLOAD.TXT", "");
  EXPECT_EQ(Reap(StartProgram({"/I", "BOARD"}, "screens", "errors")), 62);
  EXPECT_EQ(ReadWholeFile("errors"),
            "vintrel: cannot read BOARD\\download.txt (board/DOWNLOAD.TXT): input past end of "
            "file (failure 62)\n");
  EXPECT_TRUE(std::filesystem::exists("board/DOWNLOAD.TXT"));
}

TEST(FailureDiagnosticProgram, NoneAfterANormalEnd) {
  TempDirectory board;
  EXPECT_EQ(Reap(StartProgram({"/T"}, "screens", "errors")), 0);
  EXPECT_EQ(ReadWholeFile("errors"), "");
}

}  // namespace
}  // namespace vintrel
