#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/process_state.h"
#include "testing/program_runner.h"
#include "testing/tmux_driver.h"
#include "testing/traced_program.h"
#include "testing/wait_until.h"

// The real program against what a batch, a crontab or a careless operator gives it: closed
// descriptors, a full or vanished output, a file-size limit, a CR at the end of the command line,
// data files as report targets, and names whose bytes would steer a printer or end a text file.
// Each case runs a shell script in a fresh directory and checks the exit status, the message and
// every data file byte for byte.

namespace vintrel {
namespace {

const std::vector<std::string> kOldLines = [] {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i)
    lines.push_back("(U),OLD CALLER,01-0" + std::to_string(1 + i % 9) + "-2025,08:00,OLD" +
                    std::to_string(i) + ".ZIP,A,1,2");
  return lines;
}();
const std::vector<std::string> kNewLines = {"(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3",
                                            "(U),JOHN SMITH,03-15-2026,10:30,UTIL.ARC,A,1,2"};
// A user name that would eject a page, switch the printer's font and break the line, and a file
// name holding the end mark of a text file (another tool may write such a database).
const std::string kHostileLine =
    "(D),EVIL\x0c\x1b(s3B\nNAME\x7f,03-15-2026,11:00,A\x1a"
    "B.ZIP,B,1,2";

const char kFileError[] = "Error - File / Path / Disk Error -";

enum class DataFiles {
  kUnchanged,  // as before the run, no claimed log, no journal
  kImported,   // one clean import of kNewLines on top of what was there
};

struct BoundaryCase {
  const char* name;
  std::string script;   // run by sh in the current directory; $V is the program
  int status;           // what the script writes to status.txt
  const char* message;  // row 8 of the last screen in screens.txt; nullptr: not checked
  DataFiles files;
  std::function<void()> prepare = nullptr;  // more files before the run
  std::function<void()> check = nullptr;    // more checks after it
};

std::string Quoted(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte >= 32 && byte < 127) {
      text += static_cast<char>(byte);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    }
  }
  return text;
}

void AddHostileRecord() {
  WriteWholeFile(kDatabaseName, ReadWholeFile(kDatabaseName) + RecordFor(kHostileLine));
}

const std::vector<BoundaryCase> kCases = {
    {"closed standard output, a switch that asks", "echo 4 | $V /U >&-; echo $? > status.txt", 0,
     nullptr, DataFiles::kUnchanged},
    {"closed standard output, import and report",
     "echo 4 | $V /I 'bbs\\board' /D >&-; echo $? > status.txt", 0, nullptr, DataFiles::kImported},
    {"closed standard input", "$V /U <&- > screens.txt; echo $? > status.txt", kInputPastEndOfFile,
     kFileError, DataFiles::kUnchanged},
    {"all three closed", "$V /I 'bbs\\board' <&- >&- 2>&-; echo $? > status.txt", 0, nullptr,
     DataFiles::kImported},
    {"full standard output, report", "$V /T </dev/null >/dev/full; echo $? > status.txt", kDiskFull,
     nullptr, DataFiles::kUnchanged, nullptr,
     [] { EXPECT_NE(ReadWholeFile("Talvex.txt").find("====="), std::string::npos); }},
    {"full standard output, import",
     "$V /I 'bbs\\board' </dev/null >/dev/full; echo $? > status.txt", kDiskFull, nullptr,
     DataFiles::kImported},
    // The reader of the pipe has gone before the program starts, so every write fails.
    {"closed pipe, import",
     "mkfifo fifo; (exec 3<fifo) & exec 4>fifo; wait; "
     "$V /I 'bbs\\board' </dev/null >&4; echo $? > status.txt",
     kDeviceIoError, nullptr, DataFiles::kImported},
    {"closed pipe, before the first question",
     "mkfifo fifo; (exec 3<fifo) & exec 4>fifo; wait; "
     "echo 'bbs\\board' | $V /I >&4; echo $? > status.txt",
     kDeviceIoError, nullptr, DataFiles::kUnchanged},
    // 1024 bytes: the database of 20 records already holds more.
    {"file-size limit",
     "{ (ulimit -f 1; exec $V /I 'bbs\\board' </dev/null); echo $? > status.txt; } "
     "| cat > screens.txt",
     kDiskFull, kFileError, DataFiles::kUnchanged},
    {"CR at the end of the import's directory",
     "$V /I \"$(printf 'bbs\\\\board\\r')\" </dev/null > screens.txt; echo $? > status.txt", 0,
     nullptr, DataFiles::kImported},
    {"CR at the end of a search name",
     "$V /I 'bbs\\board' /A GAME.ZIP </dev/null >/dev/null; mv Talvex.txt plain.txt; "
     "$V /A \"$(printf 'GAME.ZIP\\r')\" </dev/null > screens.txt; echo $? > status.txt",
     0, nullptr, DataFiles::kImported, nullptr,
     [] {
       EXPECT_NE(ReadWholeFile("plain.txt").find("GAME.ZIP"), std::string::npos);
       EXPECT_EQ(ReadWholeFile("Talvex.txt"), ReadWholeFile("plain.txt"));
     }},
    // Every data file, by other letter cases, paths and links, is asked again; then a report file.
    {"data files as report targets",
     "ln -s TALVEX.DAT link.txt; ln TALVEX.DAT hard.txt; mkdir sub; "
     "printf '3JOHN SMITH\\rtalvex.dat\\rsub/../Talvex.Jnl\\rbbs\\\\BOARD\\\\download.old\\r"
     "bbs/board/download.txt\\rbbs\\\\board\\\\DOWNLOAD.$$$\\rlink.txt\\rhard.txt\\r"
     "download.old\\rreport.txt\\r' | $V /I 'bbs\\board' /U > screens.txt; "
     "echo $? > status.txt",
     0, nullptr, DataFiles::kImported, nullptr,
     [] {
       EXPECT_NE(ReadWholeFile("report.txt").find("JOHN SMITH"), std::string::npos);
       EXPECT_EQ(ReadWholeFile("link.txt"), ReadWholeFile(kDatabaseName));
       EXPECT_FALSE(std::filesystem::exists("Talvex.Jnl"));
       EXPECT_FALSE(std::filesystem::exists("download.old"));
     }},
    // Month 3 to the printer, then the closing key.
    {"hostile names to the printer",
     "printf '23\\r ' | VINTREL_PRINTER=printer.txt $V /M > screens.txt; echo $? > status.txt", 0,
     nullptr, DataFiles::kUnchanged, AddHostileRecord,
     [] {
       std::string printed = ReadWholeFile("printer.txt");
       EXPECT_NE(printed.find("EVIL..(s3B.NAME."), std::string::npos) << Quoted(printed);
       std::string lines = printed;  // without their line ends
       for (std::size_t end; (end = lines.find("\r\n")) != std::string::npos;) lines.erase(end, 2);
       EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                               [](unsigned char byte) { return byte < 32 || byte == 127; }),
                 0)
           << Quoted(printed);
     }},
    // The second report must start after the whole first one.
    {"byte 26 in a field, twice to the report file",
     "$V /M 3 </dev/null >/dev/null; $V /M 3 </dev/null > screens.txt; echo $? > status.txt", 0,
     nullptr, DataFiles::kUnchanged, AddHostileRecord,
     [] {
       std::string reports = ReadWholeFile("Talvex.txt");
       EXPECT_EQ(reports.find('\x1a'), std::string::npos) << Quoted(reports);
       EXPECT_NE(reports.find("A.B.ZIP"), std::string::npos) << Quoted(reports);
       std::string first = reports.substr(0, reports.size() / 2);
       EXPECT_EQ(reports, first + first) << Quoted(reports);
     }},
};

TEST(ProcessBoundary, EachCaseLeavesTheDataFilesSoundAndSaysWhy) {
  for (const BoundaryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardDirectory board;
    WriteWholeFile(kDatabaseName, RecordsFor(kOldLines));
    WriteWholeFile(board.archive, ArchiveFor(kOldLines));
    WriteWholeFile(board.log, ArchiveFor(kNewLines));
    if (c.prepare) c.prepare();
    const std::string database = ReadWholeFile(kDatabaseName);
    const std::string archive = ReadWholeFile(board.archive);
    const std::string log = ReadWholeFile(board.log);

    WriteWholeFile("run.sh", std::string("V=") + VINTREL_BINARY + "\n" + c.script + "\n");
    ASSERT_EQ(std::system("sh run.sh 2> errors.txt"), 0);
    std::string screens = ReadWholeFile("screens.txt");
    EXPECT_EQ(ReadWholeFile("status.txt"), std::to_string(c.status) + "\n") << screens;
    // A failure says what failed in one line on standard error; a good run says nothing there.
    const std::string errors = ReadWholeFile("errors.txt");
    if (c.status == 0) {
      EXPECT_EQ(errors, "");
    } else {
      const std::string end = " (failure " + std::to_string(c.status) + ")\n";
      EXPECT_EQ(errors.rfind("vintrel: ", 0), 0u) << errors;
      EXPECT_TRUE(errors.size() > end.size() && errors.ends_with(end)) << errors;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
      std::printf("%-44s %s", c.name, errors.c_str());
    }
    if (c.message != nullptr) {
      EXPECT_EQ(LastScreenRow(screens, 8), c.message) << screens;
    }
    if (c.status == 0) {
      EXPECT_EQ(screens.find("Error -"), std::string::npos) << screens;
    }

    if (c.files == DataFiles::kUnchanged) {
      EXPECT_EQ(ReadWholeFile(kDatabaseName), database);
      EXPECT_EQ(ReadWholeFile(board.archive), archive);
      EXPECT_EQ(ReadWholeFile(board.log), log);
      EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
    } else {
      EXPECT_EQ(ReadWholeFile(kDatabaseName), database + RecordsFor(kNewLines));
      EXPECT_EQ(ReadWholeFile(board.archive), archive + ArchiveFor(kNewLines));
      EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
    }
    EXPECT_FALSE(std::filesystem::exists(kJournalName));
    if (c.check) c.check();
  }
}

// A printer that takes nothing (out of paper, a spooler that hangs) and each signal: the program
// ends through the trap with 128 + the signal and says so, and what the printer command started
// goes with it. The report is month 1 to the printer from the menu.
TEST(ProcessBoundary, ASignalEndsTheWaitForABlockedPrinter) {
  for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signo);
    BoardDirectory board;
    WriteWholeFile(kDatabaseName, RecordsFor(kOldLines));
    WriteWholeFile("keys", "21\r ");
    setenv("VINTREL_PRINTER", "|sleep 20 & echo $! > started; wait", 1);
    pid_t program = StartProgram({"/M"}, "screens.txt", "errors.txt", "keys");
    unsetenv("VINTREL_PRINTER");
    ASSERT_GT(program, 0);
    WaitForFile("started", std::chrono::milliseconds(5000));
    const pid_t sleep = static_cast<pid_t>(std::atol(ReadWholeFile("started").c_str()));
    ASSERT_GT(sleep, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the wait for the printer
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(program, signo), 0);
    EXPECT_EQ(Reap(program), kSignalBase + signo);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Not a timing figure: a wait for the printer would take its 20 seconds.
    EXPECT_LT(seconds, 10.0);
    std::printf("signal %d: ended after %.3f s\n", signo, seconds);
    const std::string errors = ReadWholeFile("errors.txt");
    EXPECT_EQ(errors.rfind("vintrel: interrupted by SIG", 0), 0u) << errors;
    EXPECT_FALSE(ProcessOutlives(sleep)) << "the printer command's sleep outlived the program";
    EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kOldLines));
  }
}

// A log with a hole of 20 GB of NUL bytes (a sparse file) after its first line: the import
// skips the run, and a signal ends it within a second, through the trap and its roll-back.
TEST(ProcessBoundary, ASignalEndsARunOfNulBytes) {
  BoardDirectory board;
  WriteWholeFile(kDatabaseName, RecordsFor(kOldLines));
  const std::string log = ArchiveFor({kNewLines[0]});
  WriteWholeFile(board.log, log);
  fs::resize_file(board.log, 20ll << 30);
  pid_t program = StartProgram({"/I", "BBS\\BOARD"}, "screens.txt", "errors.txt");
  ASSERT_GT(program, 0);
  for (int i = 0; i < 500 && !fs::exists(board.claim); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the run
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(program, SIGTERM), 0);
  if (ProcessOutlives(program)) {
    ADD_FAILURE() << "the signal did not end the program";
    kill(program, SIGKILL);
  }
  EXPECT_EQ(Reap(program), kSignalBase + SIGTERM);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Not a timing figure: reading on through the hole takes many seconds.
  EXPECT_LT(seconds, 5.0);
  std::printf("ended %.3f s after the signal\n", seconds);
  EXPECT_EQ(ReadWholeFile("errors.txt").rfind("vintrel: interrupted by SIGTERM", 0), 0u);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kOldLines));
  EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
  EXPECT_EQ(fs::file_size(board.archive), 0u);
  EXPECT_FALSE(fs::exists(kJournalName));
}

// A signal once the commit record is on disk, at each of the import's last system calls (the
// delete of the claimed log, the syncs, the journal's removal): every line is stored once, and the
// run still ends with 128 + the signal, saying the import was complete.
TEST(ProcessBoundary, ASignalAfterTheCommitEndsTheRunAfterAWholeImport) {
  NoLeakSearch noLeakSearch;
  BoardDirectory board;
  auto fresh = [&] {
    WriteWholeFile(kDatabaseName, RecordsFor(kOldLines));
    WriteWholeFile(board.archive, "");
    WriteWholeFile(board.log, ArchiveFor(kNewLines));
  };
  fresh();
  long calls = 0;
  int status = TracedRun({"/I", "BBS\\BOARD"}, 0, nullptr, calls);
  if (status == 126) GTEST_SKIP() << "no tracing here";
  ASSERT_EQ(status, 0);
  int signalled = 0;
  for (long at = calls; at > calls - 60 && at > 0; --at) {
    fresh();
    bool committed = false;
    long made = 0;
    status = TracedRun(
        {"/I", "BBS\\BOARD"}, at,
        [&](pid_t pid) {
          const std::string journal = ReadWholeFile(kJournalName);
          committed = journal.find("\nCOMMITTED ") != std::string::npos;
          if (committed) kill(pid, SIGTERM);
          return false;
        },
        made);
    if (!committed) {
      // Before the commit record, or after the journal went: an import like any other.
      if (signalled > 0) break;
      continue;
    }
    ++signalled;
    SCOPED_TRACE("system call " + std::to_string(at) + " of " + std::to_string(calls));
    EXPECT_EQ(status, kSignalBase + SIGTERM);
    EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kOldLines) + RecordsFor(kNewLines));
    EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(kNewLines));
    // A delete the signal came before is finished by the next import, which finds no log.
    if (fs::exists(board.claim) || fs::exists(kJournalName)) {
      EXPECT_EQ(Reap(StartProgram({"/I", "BBS\\BOARD"})), kFileNotFound);
      EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kOldLines) + RecordsFor(kNewLines));
    }
    EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
  }
  EXPECT_GT(signalled, 0);
  std::printf("a signal at each of %d system calls after the commit\n", signalled);
}

// In plain mode, standard output a pipe that nobody reads: the screens fill it and the next
// write blocks. Each signal ends the program all the same, with 128 + the signal.
TEST(ProcessBoundary, ASignalEndsABlockedPlainWrite) {
  for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signo);
    BoardDirectory board;
    // Keys that are on no menu: each draws the main menu again, a screen each time.
    WriteWholeFile("keys", std::string(2000, 'x'));
    ASSERT_EQ(mkfifo("screens", 0600), 0);
    const int reader = open("screens", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    pid_t program = StartProgram({}, "screens", "errors.txt", "keys");
    ASSERT_GT(program, 0);
    // Full: less room left than one screen takes.
    constexpr int kFull = 65536 - 4096;
    int held = 0;
    for (int i = 0; i < 500 && held < kFull; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ioctl(reader, FIONREAD, &held);
    }
    ASSERT_GE(held, kFull) << "the pipe never filled";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into the blocked write
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(program, signo), 0);
    if (ProcessOutlives(program)) {
      ADD_FAILURE() << "the signal did not end the program";
      kill(program, SIGKILL);
    }
    EXPECT_EQ(Reap(program), kSignalBase + signo);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);  // not a timing figure: a blocked write would never end
    std::printf("signal %d: ended after %.3f s\n", signo, seconds);
    const std::string errors = ReadWholeFile("errors.txt");
    EXPECT_EQ(errors.rfind("vintrel: interrupted by SIG", 0), 0u) << errors;
    close(reader);
  }
}

// Ctrl-\ at the menu: the terminal gets its settings back, the status is 128 + 3.
TEST(ProcessBoundary, QuitKeyRestoresTheTerminal) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  BoardDirectory board;
  WriteWholeFile(kDatabaseName, RecordsFor(kOldLines));
  TmuxDriver tmux;
  // The key signals the whole foreground group: the shell around the program must live on.
  tmux.Start(board.directory.path.string(),
             std::string("trap : QUIT; stty -a > before.txt; TERM=xterm ") + VINTREL_BINARY +
                 "; echo $? > status.txt; stty -a > after.txt");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("1");
  ASSERT_TRUE(tmux.WaitFor("Please enter the path to Download.TXT (C:\\PCB) ->")) << tmux.Screen();
  tmux.Keys("'C-\\'");
  WaitForFile("after.txt");
  EXPECT_EQ(ReadWholeFile("status.txt"), "131\n") << tmux.Screen();
  EXPECT_NE(tmux.Screen().find(kFileError), std::string::npos) << tmux.Screen();
  EXPECT_EQ(ReadWholeFile("after.txt"), ReadWholeFile("before.txt"));
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kOldLines));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vintrel
