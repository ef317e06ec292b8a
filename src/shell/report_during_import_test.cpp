#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "testing/foreign_account.h"
#include "testing/import_fixture.h"
#include "testing/program_runner.h"

// Reports run one after another while real imports append to the database: each lists the
// database as it stood between two imports, never a record an import was still writing (the
// database grows in pieces that end inside a record). The operator's reports wait for the
// import's writes; another account's, which may not open the lock file, list whole records only.

namespace vintrel {
namespace {

const std::string kLine = "(D),JOHN SMITH,03-15-2026,09:05,SAME.ZIP,B,12.5,3";

const std::string kHitLine = "JOHN SMITH                  SAME.ZIP      03-15-2026    Download";

// The hit counts of every report in a file of appended reports.
std::vector<long> Totals(const std::string& reports) {
  std::vector<long> totals;
  const std::string mark = "Total = ";
  for (std::size_t at = reports.find(mark); at != std::string::npos;
       at = reports.find(mark, at + 1)) {
    std::size_t digits = at + mark.size();
    while (digits < reports.size() && reports[digits] == ' ') ++digits;
    totals.push_back(std::stol(reports.substr(digits)));
  }
  return totals;
}

bool Ended(pid_t pid, int& status) {
  return waitpid(pid, &status, WNOHANG) == pid;
}

struct Outcome {
  int reports = 0;
  int duringAnImport = 0;
  double longestReport = 0;
  double longestImport = 0;
};

// `imports` imports of `lines` lines each, and reports (by `report`, which starts one and returns
// its pid) run one after another while each import runs.
template <typename Report>
Outcome ImportsUnderReports(BoardDirectory& board, int imports, int lines, Report report) {
  std::string log;
  for (int i = 0; i < lines; ++i) log += kLine + "\r\n";
  Outcome outcome;
  for (int i = 0; i < imports; ++i) {
    WriteWholeFile(board.log, log);
    const auto importStart = std::chrono::steady_clock::now();
    const pid_t import = StartProgram({"/I", "BBS\\BOARD"});
    int status = -1;
    while (!Ended(import, status)) {
      const auto start = std::chrono::steady_clock::now();
      const bool running = !Ended(import, status);
      EXPECT_EQ(Reap(report()), 0);
      const double took =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (took > outcome.longestReport) outcome.longestReport = took;
      ++outcome.reports;
      if (running) ++outcome.duringAnImport;
      if (!running) break;
    }
    const double importTook =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - importStart).count();
    if (importTook > outcome.longestImport) outcome.longestImport = importTook;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  return outcome;
}

constexpr int kImports = 4;
constexpr int kLines = 120000;

// What the reports in Talvex.txt listed: every hit line a whole record's (a record cut inside its
// file name shows the name cut short and its NUL bytes as full stops), and, where `between`, every
// total a count of records between two imports.
void ExpectWholeRecords(int reports, bool between) {
  const std::string all = ReadWholeFile("Talvex.txt");
  const std::vector<long> totals = Totals(all);
  EXPECT_EQ(static_cast<int>(totals.size()), reports);
  int torn = 0;
  for (std::size_t at = all.find("JOHN SMITH"); at != std::string::npos;
       at = all.find("JOHN SMITH", at + 1)) {
    if (all.compare(at, kHitLine.size() + 2, kHitLine + "\r\n") != 0) ++torn;
  }
  EXPECT_EQ(torn, 0) << "hit lines of records an import had not finished";
  int betweenImports = 0;
  for (long total : totals) {
    EXPECT_LE(total, static_cast<long>(kImports) * kLines);
    if (total % kLines == 0) ++betweenImports;
  }
  if (between) EXPECT_EQ(betweenImports, reports) << "reports that listed records of an import";
  std::printf("%zu reports listed %d torn records; %d listed the database between two imports\n",
              totals.size(), torn, betweenImports);
}

void Print(const char* who, const Outcome& outcome) {
  std::printf("%s: %d reports, %d started during an import; longest report %.2f s, import %.2f s\n",
              who, outcome.reports, outcome.duringAnImport, outcome.longestReport,
              outcome.longestImport);
}

TEST(ReportDuringImport, TheOperatorsReportsListTheDatabaseBetweenImports) {
  BoardDirectory board;
  WriteWholeFile(kDatabaseName, "");
  const Outcome outcome = ImportsUnderReports(board, kImports, kLines, [] {
    return StartProgram({"/M", "3"});
  });
  EXPECT_GT(outcome.duringAnImport, 0);
  // A report that started during an import waited for it, but no longer than it ran.
  EXPECT_LE(outcome.longestReport, outcome.longestImport + 5);
  Print("the operator's", outcome);
  ExpectWholeRecords(outcome.reports, true);
}

// An account that may read the database but not open the lock file: its reports wait for
// nothing, and list whole records only.
TEST(ReportDuringImport, AReadersReportsListWholeRecordsOnly) {
  if (!CanRunAsAnotherAccount()) GTEST_SKIP() << "needs root and setpriv";
  BoardDirectory board;
  chmod(".", 0755);
  WriteWholeFile(kDatabaseName, "");
  WriteWholeFile("Talvex.txt", "");
  ASSERT_EQ(chown("Talvex.txt", UnprivilegedScope::kNobody, UnprivilegedScope::kNobody), 0);
  const std::string report = std::string("exec ") + VINTREL_BINARY + " /M 3 </dev/null";
  const Outcome outcome = ImportsUnderReports(board, kImports, kLines, [&] {
    ForeignCommand reader(report, "/dev/null");
    const pid_t pid = reader.pid;
    reader.pid = -1;  // reaped by the caller
    return pid;
  });
  EXPECT_GT(outcome.duringAnImport, 0);
  Print("a reader's", outcome);
  ExpectWholeRecords(outcome.reports, false);
}

}  // namespace
}  // namespace vintrel
