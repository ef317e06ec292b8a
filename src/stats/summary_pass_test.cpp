#include "stats/summary_pass.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "stats/database_file.h"
#include "stats/ledger_output.h"
#include "stats/stats_report.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

TEST(PassThreads, OnePerPartUpToTheProcessorsAndTheMost) {
  constexpr std::uint64_t kPart = kLeastPartBytes;
  struct Case {
    std::uint64_t bytes;
    unsigned processors;
    unsigned wanted;
    unsigned threads;
  } cases[] = {
      {0, 8, 0, 1},
      {kPart - 1, 8, 0, 1},
      {3 * kPart, 8, 0, 3},
      {100 * kPart, 8, 0, kMostPassThreads},
      {100 * kPart, 2, 0, 2},  // a two-processor machine
      {100 * kPart, 1, 0, 1},
      {100 * kPart, 0, 0, kMostPassThreads},  // processors unknown
      {100 * kPart, 2, 6, 6},                 // set by hand
      {3 * kRecordSize, 8, 6, 3},             // no part without a record
      {0, 8, 6, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PassThreads(c.bytes, c.processors, c.wanted), c.threads)
        << c.bytes << " bytes, " << c.processors << " processors, " << c.wanted << " wanted";
}

// A database of varied records: users and files that recur in every part, dates out of order,
// invalid dates and times, records of neither kind, and a partial record at the end.
std::string VariedRecords(int count) {
  static const char* const kDates[] = {"02292024", "01012020", "12312025", "13012021", "07041999"};
  static const char* const kTimes[] = {"0000", "2359", "2400", "1a30"};
  static const char* const kKinds[] = {"D", "U", "D", "x"};
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    TransferRecord record;
    SetTextField(record, kKindField, kKinds[i % 4]);
    SetTextField(record, kUserNameField, (i % 2 ? "user " : "USER ") + std::to_string(i % 37));
    SetTextField(record, kDateField, kDates[i * 7 % 5]);
    SetTextField(record, kTimeField, kTimes[i * 3 % 4]);
    SetTextField(record, kFileNameField, (i % 3 ? "F" : "  F") + std::to_string(i % 53));
    bytes.append(record.bytes.data(), kRecordSize);
  }
  return bytes + "PART";
}

std::string OutputsAfterPass(const RecordFilter& filter, const char* threads) {
  setenv("VINTREL_STATS_THREADS", threads, 1);
  StatsSummary summary;
  CountSummary("TALVEX.DAT", filter, summary);
  unsetenv("VINTREL_STATS_THREADS");
  StatsReport report{"TALVEX.DAT", {}, &summary, FiguresOf(summary, kPageTopCount)};
  LedgerReport ledger{"TALVEX.DAT", {}, &summary, LedgerSort::kName, 0, false};
  std::string ledgers = UserLedgerJson(ledger) + FileLedgerJson(ledger);
  ledger.neverDownloaded = true;
  ledger.sort = LedgerSort::kOldest;
  return JsonSummary(report) + HtmlPage(report) + ledgers + FileLedgerJson(ledger);
}

// Counted in parts by threads and added up, the figures are those of one thread, with and
// without a filter, and across the ends of read blocks.
TEST(SummaryPass, PartsAddUpToOnePass) {
  TempDirectory directory;
  WriteWholeFile("TALVEX.DAT", VariedRecords(static_cast<int>(kBlockRecords) + 1001));
  RecordFilter all;
  RecordFilter uploads;
  uploads.kind = 'U';
  RecordFilter fromDate;
  fromDate.byDate = true;
  fromDate.fromOrder = 20200101;
  RecordFilter shortSpan;  // shown day by day
  shortSpan.byDate = true;
  shortSpan.fromOrder = 20240101;
  shortSpan.toOrder = 20240331;
  for (const RecordFilter* filter : {&all, &uploads, &fromDate, &shortSpan}) {
    std::string single = OutputsAfterPass(*filter, "1");
    ASSERT_NE(single.find("\"partial_record_bytes\":4"), std::string::npos)
        << single.substr(0, 600);
    for (const char* threads : {"2", "3", "7"})
      EXPECT_EQ(OutputsAfterPass(*filter, threads), single) << threads << " threads";
  }
}

// A pipe has no length to cut into parts and cannot seek: it is read as one stream, however many
// threads are asked for, and counts as the file does.
TEST(SummaryPass, APipeIsReadAsOneStream) {
  TempDirectory directory;
  const std::string bytes = VariedRecords(3000);
  WriteWholeFile("TALVEX.DAT", bytes);
  ASSERT_EQ(mkfifo("PIPE.DAT", 0600), 0);
  // A reader of our own from the start, so that the writer never waits for one, and drained at
  // the end, so that it never waits to write when the pass has failed.
  int keeper = open("PIPE.DAT", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(keeper, 0);
  std::thread writer([&] {
    std::ofstream out("PIPE.DAT", std::ios::binary);
    for (std::size_t at = 0; at < bytes.size(); at += 1000) {
      out.write(bytes.data() + at,
                static_cast<std::streamsize>(std::min<std::size_t>(1000, bytes.size() - at)));
      out.flush();
    }
  });
  std::string figures[2];
  const char* paths[2] = {"TALVEX.DAT", "PIPE.DAT"};
  setenv("VINTREL_STATS_THREADS", "4", 1);
  for (int i = 0; i < 2; ++i) {
    StatsSummary summary;
    try {
      CountSummary(paths[i], RecordFilter{}, summary);
    } catch (const Failure& failure) {
      ADD_FAILURE() << paths[i] << ": failure " << failure.code;
    }
    StatsReport report{"", {}, &summary, FiguresOf(summary, kPageTopCount)};
    figures[i] = JsonSummary(report);
  }
  unsetenv("VINTREL_STATS_THREADS");
  fcntl(keeper, F_SETFL, 0);
  char rest[4096];
  while (read(keeper, rest, sizeof rest) > 0) {
  }
  close(keeper);
  writer.join();
  EXPECT_NE(figures[0].find("\"records_read\":3000"), std::string::npos)
      << figures[0].substr(0, 600);
  EXPECT_EQ(figures[1], figures[0]);
}

}  // namespace
}  // namespace vintrel
