#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/program_runner.h"
#include "testing/traced_program.h"

// The real program, killed (SIGKILL) again and again at points spread over the whole of an
// import, and sometimes again while it puts right what the kill before left; between kills the
// board sometimes writes new lines. Once it is let finish, the archive and the database hold
// every line exactly once, in the order the board wrote them, byte for byte as one clean import
// of them all.
//
// A kill point is a system call: the program is traced and killed as it is about to make its nth
// one, so the point is the same however busy the machine is, and a seed gives the same kills
// again. Where this process may not trace, a kill comes after a delay instead, spread over the
// time an import takes.

namespace vintrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kSeed = 20260315;
constexpr int kLogLines = 1200;
constexpr int kWantedKills = 250;
constexpr auto kTimeBudget = std::chrono::seconds(90);

pid_t StartImport() {
  return StartProgram({"/I", "BBS\\BOARD"});
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `vintrel /I directory` traced, and kills it on entry to its killAt-th system call after it
// started (0: never). The exit status, -1 when it was killed, 126 when it could not be traced;
// `calls` counts the system calls it made.
int TracedImport(const std::string& directory, long killAt, long& calls) {
  return TracedRun(
      {"/I", directory}, killAt,
      [](pid_t pid) {
        kill(pid, SIGKILL);
        Reap(pid);
        return true;
      },
      calls);
}

// Where the runs of a round are killed: at a system call from a little before the program's
// first file operation to the end of an import, or after a delay that spans the same stretch.
struct KillPoints {
  bool traced = false;
  long firstFileCall = 0;  // the system calls of a run that ends at its first file operation
  long wholeCalls = 0;     // those of a run that imports the whole log
  // The time the same runs take. The machine may be busier at one time than at another: a run
  // that gets through shortens the span of delays, one that is killed lengthens it a little, so
  // that about one run in nine gets through whatever the load.
  double startup = 0;
  double whole = 0;

  // -1 when the run was killed, else its exit status.
  int KillOneRun(std::mt19937& random) {
    if (traced) {
      long calls = 0;
      long at = std::uniform_int_distribution<long>(firstFileCall * 9 / 10, wholeCalls)(random);
      return TracedImport("BBS\\BOARD", at, calls);
    }
    double delay = std::uniform_real_distribution<double>(startup * 0.6, whole)(random);
    pid_t pid = StartImport();
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    kill(pid, SIGKILL);
    int status = Reap(pid);
    whole *= status == -1 ? 1.02 : 0.85;
    return status;
  }
};

std::string LineNumber(int n) {
  static const char* const kKinds[] = {"(D)", "(U)", "(d)", "XX"};
  return std::string(kKinds[n % 4]) + ",USER " + std::to_string(n) + ",03-" +
         std::to_string(10 + n % 19) + "-2026,1" + std::to_string(n % 10) + ":0" +
         std::to_string(n % 6) + ",F" + std::to_string(n) + ".ZIP,B," + std::to_string(n) + ".5," +
         std::to_string(n % 7);
}

// Where a kill left the import, told by the files it leaves.
std::string StateAfterKill(const BoardDirectory& board) {
  bool log = fs::exists(board.log);
  bool claim = fs::exists(board.claim);
  bool journal = fs::exists(kJournalName);
  if (claim && journal) return "claimed, journal written";
  if (claim) return "claimed, no journal";
  if (journal) return "log deleted, journal left";
  return log ? "log not claimed" : "finished";
}

TEST(CrashLoop, KillsAnywhereLoseAndDoubleNothing) {
  NoLeakSearch noLeakSearch;
  std::mt19937 random(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  const std::string database = std::string(40 * kRecordSize, 'R') + std::string(20, 'p');
  const std::string archiveKept = "old line\r\n";
  const std::string archive = archiveKept + "\x1a";
  std::vector<std::string> logLines;
  std::string log;
  for (int n = 0; n < kLogLines; ++n) {
    logLines.push_back(LineNumber(n));
    log += logLines.back() + "\r\n";
  }

  // A run that ends at its first file operation, and one that imports the whole log.
  KillPoints points;
  {
    BoardDirectory board;
    int status = TracedImport("NOPE", 0, points.firstFileCall);
    points.traced = status == kPathNotFound;
    if (!points.traced) std::printf("no tracing here (status %d): kills after delays\n", status);
    Clock::time_point started = Clock::now();
    ASSERT_EQ(Reap(StartProgram({"/I", "NOPE"})), kPathNotFound);
    points.startup = SecondsSince(started);
    auto firstRunOfARound = [&] {
      WriteWholeFile(kDatabaseName, database);
      WriteWholeFile(board.archive, archive);
      WriteWholeFile(board.log, log);
    };
    firstRunOfARound();
    started = Clock::now();
    ASSERT_EQ(Reap(StartImport()), 0);
    points.whole = SecondsSince(started);
    if (points.traced) {
      firstRunOfARound();
      ASSERT_EQ(TracedImport("BBS\\BOARD", 0, points.wholeCalls), 0);
    }
  }

  int kills = 0;
  int rounds = 0;
  std::map<std::string, int> states;
  const Clock::time_point start = Clock::now();
  while (kills < kWantedKills && Clock::now() - start < kTimeBudget) {
    ++rounds;
    std::string context = "round " + std::to_string(rounds);
    BoardDirectory board;
    WriteWholeFile(kDatabaseName, database);
    WriteWholeFile(board.archive, archive);
    WriteWholeFile(board.log, log);
    std::vector<std::string> written = logLines;
    int next = kLogLines;

    // Until a run gets through, but at most a dozen times in a round.
    for (int attempt = 0; attempt < 12; ++attempt) {
      if (points.KillOneRun(random) != -1) break;
      ++kills;
      ++states[StateAfterKill(board)];
      if (std::uniform_int_distribution<int>(0, 9)(random) < 3) {
        int count = std::uniform_int_distribution<int>(1, 5)(random);
        for (int i = 0; i < count; ++i, ++next) {
          written.push_back(LineNumber(next));
          ASSERT_TRUE(BoardWrites(board.log.c_str(), written.back()));
        }
      }
    }
    // Then let it run: a claimed log and a new log take an import each.
    // A run that only finishes a committed import finds no log left: 53.
    for (int run = 0; run < 4 && (fs::exists(board.log) || fs::exists(board.claim)); ++run) {
      int status = Reap(StartImport());
      bool finishedOnly =
          status == kFileNotFound && !fs::exists(board.log) && !fs::exists(board.claim);
      ASSERT_TRUE(status == 0 || finishedOnly) << context << ": status " << status;
    }

    ASSERT_EQ(ReadWholeFile(kDatabaseName),
              database.substr(0, 40 * kRecordSize) + RecordsFor(written))
        << context;
    ASSERT_EQ(ReadWholeFile(board.archive), archiveKept + ArchiveFor(written)) << context;
    ASSERT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"}) << context;
    // A kill after the log's delete and before the journal's leaves the journal alone, with no
    // log to take another import; the next import of that board removes it first.
    ASSERT_EQ(Reap(StartImport()), kFileNotFound) << context;
    ASSERT_FALSE(fs::exists(kJournalName)) << context;
  }

  std::string spread;
  for (const auto& [state, count] : states) spread += "  " + state + ": " + std::to_string(count);
  if (points.traced) {
    std::printf("%d kills in %d rounds at system calls %ld to %ld;%s\n", kills, rounds,
                points.firstFileCall * 9 / 10, points.wholeCalls, spread.c_str());
  } else {
    std::printf("%d kills in %d rounds after %.0f to %.0f ms;%s\n", kills, rounds,
                points.startup * 600, points.whole * 1000, spread.c_str());
  }
  EXPECT_GE(kills, 200);
  // The kills are spread over the import: some before the log is claimed, some while it is read.
  EXPECT_GT(states["log not claimed"], 0);
  EXPECT_GT(states["claimed, journal written"], 0);
}

}  // namespace
}  // namespace vintrel
