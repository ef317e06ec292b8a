#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/program_runner.h"

// A board writer that opens DOWNLOAD.TXT once and keeps it open, appending a line every 50 ms,
// while imports run: the claimed log is that writer's file, which it goes on writing after each
// import has read it. Every line is stored exactly once across the imports during its run and
// the ones after it.

namespace vintrel {
namespace {

constexpr int kLines = 160;

std::string LineOf(int n) {
  char line[80];
  std::snprintf(line, sizeof line, "(D),WRITER %03d,03-15-2026,09:05,HELD.ZIP,B,1,2", n);
  return line;
}

TEST(HeldLog, AWriterThatKeepsTheLogOpenLosesNoLine) {
  BoardDirectory board;
  WriteWholeFile(kDatabaseName, "");
  WriteWholeFile(board.log, "");
  // One descriptor for the whole run; each line one write, 20 a second.
  std::string script = "exec 3>>bbs/board/DOWNLOAD.TXT; i=0; while [ $i -lt " +
                       std::to_string(kLines) +
                       " ]; do printf '(D),WRITER %03d,03-15-2026,09:05,HELD.ZIP,B,1,2\\r\\n' $i "
                       ">&3; i=$((i+1)); sleep 0.05; done";
  FILE* writer = popen(script.c_str(), "w");
  ASSERT_NE(writer, nullptr);
  std::map<int, int> statuses;
  int imports = 0;
  // Imports during the writer's run, and after it until nothing is left.
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    ++statuses[Reap(StartProgram({"/I", "BBS\\BOARD"}))];
    ++imports;
  }
  EXPECT_EQ(pclose(writer), 0);
  for (int i = 0; i < 2; ++i) {
    ++statuses[Reap(StartProgram({"/I", "BBS\\BOARD"}))];
    ++imports;
  }
  // 62: nothing new in the log yet; 53: no log left.
  for (const auto& [status, count] : statuses)
    EXPECT_TRUE(status == 0 || status == 62 || status == 53) << status << " x" << count;

  std::string expected;
  for (int n = 0; n < kLines; ++n) expected += RecordFor(LineOf(n));
  const std::string database = ReadWholeFile(kDatabaseName);
  int stored = 0;
  for (int n = 0; n < kLines; ++n) {
    const std::string record = RecordFor(LineOf(n));
    int times = 0;
    for (std::size_t at = database.find(record); at != std::string::npos;
         at = database.find(record, at + 1))
      ++times;
    EXPECT_EQ(times, 1) << LineOf(n);
    stored += times;
  }
  EXPECT_EQ(database, expected) << "in the order written";
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor([] {
              std::vector<std::string> lines;
              for (int n = 0; n < kLines; ++n) lines.push_back(LineOf(n));
              return lines;
            }()));
  EXPECT_FALSE(std::filesystem::exists(board.claim));
  std::printf(
      "%d imports while and after a writer held the log open: %d of %d lines stored once, "
      "%d lost (statuses:",
      imports, stored, kLines, kLines - stored);
  for (const auto& [status, count] : statuses) std::printf(" %d x%d", status, count);
  std::printf(")\n");
}

}  // namespace
}  // namespace vintrel
