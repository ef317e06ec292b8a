#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/import_fixture.h"
#include "testing/program_runner.h"
#include "testing/terminal_table.h"

// A line that drops (a modem, an SSH connection, a closed pane): the program's terminal goes away
// under it while it waits for a key. It ends as a hang-up signal ends it, whatever the view, and
// without the signal: the terminal here is not the program's controlling one, so closing it sends
// none and only the reads see the line gone.

namespace vintrel {
namespace {

struct DroppedLine {
  int master = -1;
  pid_t pid = -1;
  std::string seen;  // what the program wrote to the terminal so far

  // The real program on a fresh pseudo-terminal of 80 x 25, in a session of its own.
  explicit DroppedLine(const std::string& term) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // The program must not hold this end open too, or the line never drops.
    if (master < 0 || fcntl(master, F_SETFD, FD_CLOEXEC) != 0 || grantpt(master) != 0 ||
        unlockpt(master) != 0)
      return;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    const std::string terminal = ptsname(master);
    std::vector<std::string> words = {"TERM=" + term, "LC_ALL=C.UTF-8", "VINTREL_TODAY=03-15-2026"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string word = *variable;
      if (word.rfind("TERM=", 0) != 0 && word.rfind("LC_", 0) != 0 && word.rfind("LANG=", 0) != 0)
        words.push_back(word);
    }
    std::vector<char*> environment;
    for (std::string& word : words) environment.push_back(word.data());
    environment.push_back(nullptr);
    ProgramArguments program({});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "errors", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    if (posix_spawn(&pid, VINTREL_BINARY, &actions, &attributes, program.argv.data(),
                    environment.data()) != 0)
      pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~DroppedLine() {
    if (master >= 0) close(master);
    if (pid > 0) {
      kill(pid, SIGKILL);
      Reap(pid);
    }
  }
  // Reads what the program writes until `text` was among it; false after 10 seconds.
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd ready{master, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void Type(const std::string& keys) const {
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Closes the terminal's other end: the line is gone. The program's exit status.
  int HangUp() {
    close(master);
    master = -1;
    const int status = Reap(pid);
    pid = -1;
    return status;
  }
};

const std::string kLogLine = "(D),BOB,03-15-2026,12:00,GHI.ZIP,A,1,2";

TEST(DroppedLine, EndsAsAHangUpAtEveryWait) {
  struct Step {
    std::string keys;
    std::string shown;  // what the screen shows once the keys are taken
  };
  struct Case {
    const char* where;
    std::vector<Step> steps;
    bool imports;  // the import ran before the line dropped, and stands
  };
  const Case cases[] = {
      {"the menu", {{"", "Please Enter your selection:"}}, false},
      {"the directory prompt",
       {{"", "Please Enter your selection:"}, {"1", "Please enter the path"}, {"bb", "bb"}},
       false},
      {"a listing's closing key",
       {{"", "Please Enter your selection:"},
        {"3", "4) Exit this menu"},
        {"1", "Enter User Name"},
        {"JOHN SMITH\r", "Press a key to continue."}},
       false},
      {"the import's closing key",
       {{"", "Please Enter your selection:"},
        {"1", "Please enter the path"},
        {"bbs\\board\r", "Press a key to continue."}},
       true},
  };
  for (const char* term : {"xterm", "dumb"}) {
    if (!TerminfoInstalled(term)) GTEST_SKIP() << "no terminfo for " << term;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(term) + " at " + c.where);
      BoardDirectory board;
      const std::vector<std::string> stored = {"(D),JOHN SMITH,03-15-2026,09:05,ABC.ZIP,B,1,1",
                                               "(U),JANE DOE,03-15-2026,10:30,DEF.ZIP,A,1,2"};
      WriteWholeFile(kDatabaseName, RecordsFor(stored));
      WriteWholeFile(board.log, ArchiveFor({kLogLine}));
      DroppedLine line(term);
      ASSERT_GT(line.pid, 0);
      for (const Step& step : c.steps) {
        line.seen.clear();
        line.Type(step.keys);
        ASSERT_TRUE(line.WaitFor(step.shown)) << step.keys << ":\n" << line.seen;
      }
      EXPECT_EQ(line.HangUp(), 129);
      EXPECT_EQ(ReadWholeFile("errors"), "vintrel: terminal hung up (failure 129)\n");
      if (c.imports) {
        EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(stored) + RecordFor(kLogLine));
        EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
      } else {
        EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(stored));
        EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.TXT"});
      }
    }
  }
}

}  // namespace
}  // namespace vintrel
