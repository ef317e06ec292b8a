#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/program_runner.h"
#include "testing/traced_program.h"

// Two imports of one board at once, as cron's `/I` and the operator's menu import meet: the
// second either does the whole work or finds the first one's lock and changes nothing (55).
// Either way every line ends up in the archive and the database exactly once.

namespace vintrel {
namespace {

constexpr int kLogLines = 1000;

// The data files as they are, a missing one as nothing.
struct Files {
  std::map<std::string, std::optional<std::string>> bytes;
  bool operator==(const Files&) const = default;
};

struct RaceTest : ::testing::Test {
  BoardDirectory board;
  std::vector<std::string> lines;
  const std::string database = Records(10, 'R') + "part";
  const std::string archive = "old line\r\n\x1a";

  RaceTest() {
    for (int n = 0; n < kLogLines; ++n)
      lines.push_back("(D),USER " + std::to_string(n) + ",03-15-2026,09:05,F" + std::to_string(n) +
                      ".ZIP,B,1,2");
    WriteWholeFile("menu-keys", "1BBS\\BOARD\r 9");
  }
  void Fresh() {
    WriteWholeFile(kDatabaseName, database);
    WriteWholeFile(board.archive, archive);
    WriteWholeFile(board.log, ArchiveFor(lines));
  }
  Files Now() {
    Files files;
    for (const fs::path& path :
         {fs::path(kDatabaseName), fs::path(kJournalName), board.archive, board.log, board.claim})
      files.bytes[path.string()] =
          fs::exists(path) ? std::optional(ReadWholeFile(path)) : std::nullopt;
    return files;
  }
  Files Imported() {
    Files files;
    files.bytes[kDatabaseName] = Records(10, 'R') + RecordsFor(lines);
    files.bytes[kJournalName] = std::nullopt;
    files.bytes[board.archive.string()] = "old line\r\n" + ArchiveFor(lines);
    files.bytes[board.log.string()] = std::nullopt;
    files.bytes[board.claim.string()] = std::nullopt;
    return files;
  }
  pid_t StartSecond(bool menu) {
    return menu ? StartProgram({}, "", "", "menu-keys") : StartProgram({"/I", "BBS\\BOARD"});
  }
};

// The second import starts while the first is stopped at one of its system calls, spread over
// the whole import, and runs to its end before the first goes on.
TEST_F(RaceTest, ASecondImportAtAnySystemCallOfTheFirst) {
  NoLeakSearch noLeakSearch;
  Fresh();
  long calls = 0;
  int status = TracedRun({"/I", "BBS\\BOARD"}, 0, nullptr, calls);
  if (status == 126) GTEST_SKIP() << "no tracing here";
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Now(), Imported());
  std::map<std::string, int> outcomes;
  for (bool menu : {false, true}) {
    for (int step = 1; step < 40; ++step) {
      long at = calls * step / 40;
      std::string context = std::string(menu ? "menu" : "/I") + " at system call " +
                            std::to_string(at) + " of " + std::to_string(calls);
      Fresh();
      Files before, after;
      int second = -2;
      long made = 0;
      int first = TracedRun(
          {"/I", "BBS\\BOARD"}, at,
          [&](pid_t) {
            before = Now();
            second = Reap(StartSecond(menu));
            after = Now();
            return false;
          },
          made);
      if (second == kFileAlreadyOpen) {
        EXPECT_EQ(after, before) << context;
        EXPECT_EQ(first, 0) << context;
      } else {
        EXPECT_EQ(second, 0) << context;
        EXPECT_EQ(after, Imported()) << context << ": the second did not do the whole work";
        EXPECT_EQ(first, kFileNotFound) << context;  // nothing was left for it
      }
      EXPECT_EQ(Now(), Imported()) << context;
      ++outcomes[second == kFileAlreadyOpen ? "second refused (55)" : "second did it all"];
    }
  }
  for (const auto& [outcome, count] : outcomes) std::printf("%s: %d\n", outcome.c_str(), count);
  EXPECT_GT(outcomes["second refused (55)"], 0);
}

// Started 0 to 200 ms apart and left to race; VINTREL_RACES sets how many of each kind.
TEST_F(RaceTest, SeededRacesLoseAndDoubleNothing) {
  const char* wanted = std::getenv("VINTREL_RACES");
  const int races = wanted ? std::atoi(wanted) : 10;
  constexpr unsigned kSeed = 20261223;
  std::mt19937 random(kSeed);
  for (bool menu : {false, true}) {
    std::map<std::string, int> outcomes;
    for (int race = 0; race < races; ++race) {
      int delay = std::uniform_int_distribution<int>(0, 200)(random);
      std::string context = std::string(menu ? "menu" : "/I") + " race " + std::to_string(race) +
                            ", " + std::to_string(delay) + " ms apart";
      Fresh();
      pid_t first = StartProgram({"/I", "BBS\\BOARD"});
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      pid_t second = StartSecond(menu);
      int firstStatus = Reap(first);
      int secondStatus = Reap(second);
      // One did the work; the other found the lock (55) or nothing left to import (53).
      int other = firstStatus == 0 ? secondStatus : firstStatus;
      bool one = (firstStatus == 0) != (secondStatus == 0);
      bool otherChangedNothing = other == kFileAlreadyOpen || other == kFileNotFound;
      EXPECT_TRUE(one && otherChangedNothing)
          << context << ": " << firstStatus << " and " << secondStatus;
      EXPECT_EQ(Now(), Imported()) << context;
      ++outcomes[std::to_string(firstStatus) + "/" + std::to_string(secondStatus)];
    }
    std::printf("%d %s races (seed %u), first/second status:", races, menu ? "menu" : "/I", kSeed);
    for (const auto& [outcome, count] : outcomes) std::printf("  %s: %d", outcome.c_str(), count);
    std::printf("\n");
  }
}

// Cron imports the board into the database of its home (`/I` with the board's path) while the
// operator imports it in the board's own directory, into the database there: two databases, one
// board. The board's lock lets one of them take the log; the other ends 55 and changes nothing,
// so every line stands once in the archive and once in one of the databases.
TEST_F(RaceTest, TwoDatabasesImportingOneBoard) {
  const char* wanted = std::getenv("VINTREL_RACES");
  const int races = wanted ? std::atoi(wanted) : 20;
  constexpr unsigned kSeed = 20261225;
  std::mt19937 random(kSeed);
  const fs::path home = fs::current_path();
  const fs::path boardDatabase = board.board / kDatabaseName;
  std::map<std::string, int> outcomes;
  for (int race = 0; race < races; ++race) {
    int delay = std::uniform_int_distribution<int>(0, 40)(random);
    bool cronFirst = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    std::string context = "race " + std::to_string(race) + ", " + std::to_string(delay) +
                          " ms apart, " + (cronFirst ? "cron" : "operator") + " first";
    Fresh();
    WriteWholeFile(boardDatabase, database);
    auto cron = [&] { return StartProgram({"/I", "BBS\\BOARD"}); };
    auto operatorImport = [&] {
      fs::current_path(board.board);
      pid_t pid = StartProgram({"/I", "."});
      fs::current_path(home);
      return pid;
    };
    pid_t first = cronFirst ? cron() : operatorImport();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    pid_t second = cronFirst ? operatorImport() : cron();
    int firstStatus = Reap(first);
    int secondStatus = Reap(second);
    int cronStatus = cronFirst ? firstStatus : secondStatus;
    int other = firstStatus == 0 ? secondStatus : firstStatus;
    EXPECT_TRUE((firstStatus == 0) != (secondStatus == 0) &&
                (other == kFileAlreadyOpen || other == kFileNotFound))
        << context << ": " << firstStatus << " and " << secondStatus;
    const std::string archived = ReadWholeFile(board.archive);
    EXPECT_TRUE(archived == "old line\r\n" + ArchiveFor(lines))
        << context << ": the archive holds " << archived.size() << " bytes";
    const std::string imported = Records(10, 'R') + RecordsFor(lines);
    const std::string home_ = ReadWholeFile(kDatabaseName);
    const std::string boards = ReadWholeFile(boardDatabase);
    EXPECT_TRUE((home_ == imported && boards == database) ||
                (home_ == database && boards == imported))
        << context << ": the databases hold " << home_.size() << " and " << boards.size()
        << " bytes";
    EXPECT_FALSE(fs::exists(board.log) || fs::exists(board.claim)) << context;
    EXPECT_FALSE(fs::exists(kJournalName) || fs::exists(board.board / kJournalName)) << context;
    ++outcomes[std::string(cronStatus == 0 ? "cron" : "the operator") + " imported, the other " +
               std::to_string(other)];
  }
  std::printf("%d races of two databases (seed %u):", races, kSeed);
  for (const auto& [outcome, count] : outcomes) std::printf("  %s: %d", outcome.c_str(), count);
  std::printf("\n");
}

}  // namespace
}  // namespace vintrel
