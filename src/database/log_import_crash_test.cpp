#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <thread>

#include "database/import_fixture.h"
#include "database/program_runner.h"

// The real program, killed (SIGKILL) again and again at points spread over the whole of an
// import, and sometimes again while it puts right what the kill before left; between kills the
// board sometimes writes new lines. Once it is let finish, the archive and the database hold
// every line exactly once, in the order the board wrote them, byte for byte as one clean import.

namespace vintrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kSeed = 20260315;
constexpr int kLogLines = 1200;
constexpr int kWantedKills = 250;
constexpr auto kTimeBudget = std::chrono::seconds(60);

pid_t StartImport() {
  return StartProgram({"/I", "BBS\\BOARD"});
}

double SecondsOfOneRun() {
  Clock::time_point start = Clock::now();
  Reap(StartImport());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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
  std::mt19937 random(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  const std::string database = std::string(40 * kRecordSize, 'R') + std::string(20, 'p');
  const std::string archiveKept = "old line\r\n";
  const std::string archive = archiveKept + "\x1a";

  // How long the program takes to start and end at once, and to import the whole log: the kills
  // are spread from a little before the first to a little after the second.
  double startup, whole;
  {
    BoardDirectory board;
    fs::remove_all(board.board);
    startup = SecondsOfOneRun();
    fs::create_directories(board.board);
    std::string log;
    for (int n = 0; n < kLogLines; ++n) log += LineNumber(n) + "\r\n";
    WriteWholeFile(board.log, log);
    whole = SecondsOfOneRun();
    ASSERT_FALSE(fs::exists(board.log));
  }
  std::uniform_real_distribution<double> delay(startup * 0.7, whole * 1.1);

  int kills = 0;
  int rounds = 0;
  std::map<std::string, int> states;
  const Clock::time_point start = Clock::now();
  while (kills < kWantedKills && Clock::now() - start < kTimeBudget) {
    ++rounds;
    BoardDirectory board;
    WriteWholeFile(kDatabaseName, database);
    WriteWholeFile(board.archive, archive);
    std::vector<std::string> written;
    int next = 0;
    std::string log;
    for (; next < kLogLines; ++next) {
      written.push_back(LineNumber(next));
      log += written.back() + "\r\n";
    }
    WriteWholeFile(board.log, log);

    // Kill until a run gets through, but at most a dozen times in a round.
    for (int attempt = 0; attempt < 12; ++attempt) {
      pid_t pid = StartImport();
      std::this_thread::sleep_for(std::chrono::duration<double>(delay(random)));
      kill(pid, SIGKILL);
      if (Reap(pid) != -1) break;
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
    for (int run = 0; run < 4 && (fs::exists(board.log) || fs::exists(board.claim)); ++run)
      ASSERT_EQ(Reap(StartImport()), 0) << "round " << rounds;

    std::string context = "round " + std::to_string(rounds);
    ASSERT_EQ(ReadWholeFile(kDatabaseName),
              database.substr(0, 40 * kRecordSize) + RecordsFor(written))
        << context;
    ASSERT_EQ(ReadWholeFile(board.archive), archiveKept + ArchiveFor(written)) << context;
    ASSERT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"}) << context;
    ASSERT_FALSE(fs::exists(kJournalName)) << context;
  }

  std::string spread;
  for (const auto& [state, count] : states) spread += "  " + state + ": " + std::to_string(count);
  std::printf("%d kills in %d rounds; one import %.0f ms, start-up %.0f ms;%s\n", kills, rounds,
              whole * 1000, startup * 1000, spread.c_str());
  EXPECT_GE(kills, 200);
  // The kills are spread over the import: some before the log is claimed, some while it is read.
  EXPECT_GT(states["log not claimed"], 0);
  EXPECT_GT(states["claimed, journal written"], 0);
}

}  // namespace
}  // namespace vintrel
