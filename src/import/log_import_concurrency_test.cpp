#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <map>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/program_runner.h"

// The board goes on writing transfers while large imports run, pausing in the middle of each
// line: every line it writes ends up in the database exactly once, whole, or is still in the log
// for the next import.

namespace vintrel {
namespace {

constexpr int kLogLines = 50000;

std::string WriterLine(int n) {
  return "(U),WRITER " + std::to_string(n) + ",03-15-2026,12:00,W" + std::to_string(n) + ".ZIP";
}

// A process that writes one line after another, each in two writes up to 7 ms apart, until
// `stop` is closed, then sends how many.
struct Writer {
  pid_t pid = -1;
  int stop = -1;
  int count = -1;

  explicit Writer(const fs::path& log) {
    int stopPipe[2], countPipe[2];
    if (pipe(stopPipe) != 0 || pipe(countPipe) != 0) std::abort();
    pid = fork();
    if (pid == 0) {
      close(stopPipe[1]);
      close(countPipe[0]);
      int n = 0;
      for (pollfd waiting{stopPipe[0], POLLIN, 0}; poll(&waiting, 1, 0) == 0; ++n) {
        if (!BoardWrites(log.c_str(), WriterLine(n), n % 8 * 1000)) _exit(1);
        usleep(20);
      }
      _exit(write(countPipe[1], &n, sizeof n) == sizeof n ? 0 : 1);
    }
    close(stopPipe[0]);
    close(countPipe[1]);
    stop = stopPipe[1];
    count = countPipe[0];
  }
  // The number of lines written.
  int Stop() {
    close(stop);
    int n = -1;
    if (read(count, &n, sizeof n) != sizeof n) n = -1;
    close(count);
    return Reap(pid) == 0 ? n : -1;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(ConcurrentWriter, EveryLineOnceInTheDatabaseOrStillInTheLog) {
  BoardDirectory board;
  std::vector<std::string> before;
  std::string log;
  for (int n = 0; n < kLogLines; ++n) {
    before.push_back("(D),USER " + std::to_string(n) + ",03-15-2026,09:05,F.ZIP,B,1,2");
    log += before.back() + "\r\n";
  }
  WriteWholeFile(board.log, log);

  Writer writer(board.log);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The first import takes the big log and what the writer added to it; the second the log the
  // writer started meanwhile, while it goes on writing.
  ASSERT_EQ(Reap(StartProgram({"/I", "BBS\\BOARD"})), 0);
  ASSERT_EQ(Reap(StartProgram({"/I", "BBS\\BOARD"})), 0);
  int written = writer.Stop();
  ASSERT_GT(written, 0);

  std::vector<std::string> archived = Lines(ReadWholeFile(board.archive));
  std::vector<std::string> waiting = Lines(ReadWholeFile(board.log));
  EXPECT_FALSE(fs::exists(board.claim));
  ASSERT_GE(archived.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), archived.begin()));
  // The database holds one record for each archived line, in the same order.
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(archived));

  std::map<std::string, int> seen;
  for (std::size_t i = before.size(); i < archived.size(); ++i) ++seen[archived[i]];
  for (const std::string& line : waiting) ++seen[line];
  int imported = static_cast<int>(archived.size() - before.size());
  for (int n = 0; n < written; ++n) EXPECT_EQ(seen[WriterLine(n)], 1) << "line " << n;
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(written)) << "lines nobody wrote";
  std::printf("the writer wrote %d lines: %d imported, %zu still in the log\n", written, imported,
              waiting.size());
  // The imports took some of the writer's lines while it wrote.
  EXPECT_GT(imported, 0);

  ASSERT_EQ(Reap(StartProgram({"/I", "BBS\\BOARD"})), 0);
  std::vector<std::string> all = before;
  for (int n = 0; n < written; ++n) all.push_back(WriterLine(n));
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(all));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

}  // namespace
}  // namespace vintrel
