#include "testing/foreign_account.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "testing/import_fixture.h"
#include "testing/program_runner.h"
#include "testing/wait_until.h"

// Another account on the machine, with read access to the database's and the board's
// directories and to the report file, takes every lock it can while root imports and reports:
// none of it holds an import off, and a report waits a bounded time, saying for what.

namespace vintrel {
namespace {

const std::vector<std::string> kFirstLines = {"(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3"};
const std::vector<std::string> kLaterLines = {"(U),MARY JONES,03-16-2026,10:00,L.ZIP,B,1,2",
                                              "(D),MARY JONES,03-16-2026,10:01,M.ZIP,B,1,2"};

// The exit status of a run that ends within `deadline`; -2 (and the run killed) otherwise.
int ReapWithin(pid_t pid, std::chrono::seconds deadline) {
  int status = 0;
  bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                         std::chrono::duration_cast<std::chrono::milliseconds>(deadline));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ForeignAccount, HoldsNoImportOffAndAReportWaitsABoundedTime) {
  if (!CanRunAsAnotherAccount()) GTEST_SKIP() << "needs root, setpriv and flock";
  BoardDirectory board;
  chmod(".", 0755);
  WriteWholeFile(kDatabaseName, "");
  WriteWholeFile(board.log, ArchiveFor(kFirstLines));
  // The first import makes the lock files, which the other account then finds and cannot open.
  ASSERT_EQ(Reap(StartProgram({"/I", "BBS\\BOARD"})), 0);
  ASSERT_EQ(Reap(StartProgram({"/T"})), 0);
  chmod("Talvex.txt", 0644);
  const std::string report = ReadWholeFile("Talvex.txt");
  WriteWholeFile(board.log, ArchiveFor(kLaterLines));

  ForeignCommand holder(
      "flock -n bbs/board flock -n . flock -s -n Talvex.txt sh -c '"
      "for f in TALVEX.LCK bbs/board/TALVEX.LCK; do flock -n $f true 2>/dev/null; "
      "echo \"$f $?\"; done; echo held; exec sleep 300'",
      "held.txt");
  ASSERT_TRUE(WaitUntil([] { return ReadWholeFile("held.txt").find("held") != std::string::npos; }))
      << ReadWholeFile("held.txt");
  // 66: flock could not open the file.
  EXPECT_EQ(ReadWholeFile("held.txt"), "TALVEX.LCK 66\nbbs/board/TALVEX.LCK 66\nheld\n");

  EXPECT_EQ(
      ReapWithin(StartProgram({"/I", "BBS\\BOARD"}, "", "errors.txt"), std::chrono::seconds(30)), 0)
      << ReadWholeFile("errors.txt");
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kFirstLines) + RecordsFor(kLaterLines));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReapWithin(StartProgram({"/T"}, "", "errors.txt"), std::chrono::seconds(45)),
            kPathFileAccessError);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::seconds(29));
  EXPECT_LT(waited, std::chrono::seconds(40));
  EXPECT_EQ(ReadWholeFile("errors.txt"),
            "vintrel: waiting for Talvex.txt, which another program holds locked (at most 30 "
            "seconds)\nvintrel: Talvex.txt stayed locked by another program: the report was not "
            "written (failure 75)\n");
  EXPECT_EQ(ReadWholeFile("Talvex.txt"), report);
  std::printf("a report waited %.1f s for the other account's lock\n",
              std::chrono::duration<double>(waited).count());
}

}  // namespace
}  // namespace vintrel
