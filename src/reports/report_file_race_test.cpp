#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/import_fixture.h"
#include "testing/program_runner.h"

// Two or three BatchMode reports started at once into one Talvex.txt, as two nightly jobs or a
// job and the operator meet: each report holds the file from its first byte to its last, so they
// arrive whole, one after the other, and the end mark of the old content is cut once, by the
// report that finds it. Each report is far larger than the 64 KiB that a report writes at a time.

namespace vintrel {
namespace {

constexpr int kRecords = 20000;
const std::string kOldContent = "an old report\r\n";

std::string Database() {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(kRecords) * kRecordSize);
  for (int n = 0; n < kRecords; ++n)
    bytes +=
        RecordFor("(D),CALLER " + std::to_string(n % 97) + ",12-0" + std::to_string(1 + n % 9) +
                  "-2025,09:05,FILE" + std::to_string(n) + ".ZIP,B,1,2");
  return bytes;
}

TEST(ReportFileRace, ReportsIntoOneFileArriveWhole) {
  const char* wanted = std::getenv("VINTREL_REPORT_RACES");
  const int runs = wanted ? std::atoi(wanted) : 5;
  TempDirectory directory;
  WriteWholeFile(kDatabaseName, Database());
  // One report alone: what each of the racing ones must add.
  ASSERT_EQ(Reap(StartProgram({"/M", "12"})), 0);
  const std::string report = ReadWholeFile("Talvex.txt");
  ASSERT_GT(report.size(), 16u * 64 * 1024);
  for (int reports : {2, 3}) {
    int whole = 0;
    for (int run = 0; run < runs; ++run) {
      const std::string context = std::to_string(reports) + " reports, run " + std::to_string(run);
      WriteWholeFile("Talvex.txt", kOldContent + "\x1a" + "left behind the mark");
      std::vector<pid_t> started;
      for (int i = 0; i < reports; ++i) started.push_back(StartProgram({"/M", "12"}));
      for (pid_t pid : started) EXPECT_EQ(Reap(pid), 0) << context;
      std::string expected = kOldContent;
      for (int i = 0; i < reports; ++i) expected += report;
      const std::string written = ReadWholeFile("Talvex.txt");
      const bool same = written == expected;
      EXPECT_TRUE(same) << context << ": " << written.size() << " bytes, not " << expected.size();
      whole += same;
    }
    std::printf("%d of %d runs of %d reports into one file: all whole, one after the other\n",
                whole, runs, reports);
  }
}

}  // namespace
}  // namespace vintrel
