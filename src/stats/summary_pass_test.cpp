#include "stats/summary_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "platform/file_faults.h"
#include "stats/database_reader.h"
#include "stats/ledger_output.h"
#include "stats/stats_report.h"
#include "testing/failure_capture.h"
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

// Four threads, and one file operation of the pass made to fail: the open, the length, or a
// read, which lands in whichever thread reads then. The Failure comes out of CountSummary with
// its code and the database's name as its subject, and the file is closed, so the same pass then
// runs whole. Run under ThreadSanitizer (the tsan preset), this is also the check that the
// threads share nothing they write.
TEST(SummaryPass, AFailureInAnyThreadCarriesItsSubject) {
  TempDirectory directory;
  WriteWholeFile("TALVEX.DAT", VariedRecords(static_cast<int>(kBlockRecords) * 3 + 77));
  const std::string whole = OutputsAfterPass(RecordFilter{}, "1");
  struct Case {
    long long nth;  // the file operation that fails: 1 lists the directory for the name in any
                    // letter case, 2 opens, 3 looks whether it is a regular file, 4 asks the
                    // length, then the reads
    int error;
    int code;
    const char* subject;
  } cases[] = {
      {1, EMFILE, kTooManyFiles, "."},
      {2, EMFILE, kTooManyFiles, "TALVEX.DAT"},
      {2, EACCES, kPermissionDenied, "TALVEX.DAT"},
      {3, EIO, kDeviceIoError, "TALVEX.DAT"},
      {4, EIO, kDeviceIoError, "TALVEX.DAT"},
      {5, EIO, kDeviceIoError, "TALVEX.DAT"},
      {7, EIO, kDeviceIoError, "TALVEX.DAT"},
      {9, ENOMEM, kOutOfMemory, "TALVEX.DAT"},
  };
  for (const Case& c : cases) {
    setenv("VINTREL_STATS_THREADS", "4", 1);
    InjectFileFault(c.nth, c.error);
    Failure failure = WholeFailureOf([] {
      StatsSummary summary;
      CountSummary("TALVEX.DAT", RecordFilter{}, summary);
    });
    InjectFileFault(0, 0);
    unsetenv("VINTREL_STATS_THREADS");
    EXPECT_EQ(failure.code, c.code) << "operation " << c.nth;
    EXPECT_EQ(failure.subject, c.subject) << "operation " << c.nth;
    EXPECT_EQ(OutputsAfterPass(RecordFilter{}, "4"), whole) << "after operation " << c.nth;
  }
}

// Valid dates outside the board's years (1980 to the current year + 1, here 2027) are a figure
// of their own, with the numbers of their first records, in whichever part they lie; the charts
// and the years span the board's years only, the boundary years included.
TEST(SummaryPass, DatesOutsideTheBoardsYearsStandApart) {
  TempDirectory directory;
  std::string bytes;
  const std::map<int, const char*> stray = {{3, "01010000"},   {500, "12319999"},
                                            {700, "12311979"}, {800, "01012028"},
                                            {900, "06302100"}, {950, "02292000"}};
  for (int number = 1; number <= 1000; ++number) {
    TransferRecord record;
    SetTextField(record, kKindField, number % 2 ? "D" : "U");
    SetTextField(record, kUserNameField, "USER");
    SetTextField(record, kFileNameField, "F.ZIP");
    SetTextField(record, kTimeField, "1200");
    const char* date = number % 3 ? "03152020" : "11302021";
    if (number == 10) date = "01011980";
    if (number == 20) date = "12312027";
    if (stray.count(number)) date = stray.at(number);
    SetTextField(record, kDateField, date);
    bytes.append(record.bytes.data(), kRecordSize);
  }
  WriteWholeFile("TALVEX.DAT", bytes);
  std::string outputs[2];
  for (int i = 0; i < 2; ++i) {
    setenv("VINTREL_STATS_THREADS", i ? "4" : "1", 1);
    StatsSummary summary;
    summary.lastBoardYear = 2027;
    CountSummary("TALVEX.DAT", RecordFilter{}, summary);
    unsetenv("VINTREL_STATS_THREADS");
    EXPECT_EQ(summary.outsideYears, 5u);  // 02-29-2000 is a board's date
    EXPECT_EQ(summary.firstOutside, (std::vector<std::uint64_t>{3, 500, 700, 800, 900}));
    EXPECT_EQ(summary.firstDate, 19800101);
    EXPECT_EQ(summary.lastDate, 20271231);
    StatsReport report{"TALVEX.DAT", {}, &summary, FiguresOf(summary, kPageTopCount)};
    EXPECT_EQ(report.figures.months.size(), 48u * 12);
    EXPECT_EQ(report.figures.years.front().year, 1980);
    EXPECT_EQ(report.figures.years.back().year, 2027);
    std::uint64_t dated = 0;
    for (const MonthCounts& month : report.figures.months) dated += Transfers(month.kinds);
    EXPECT_EQ(dated + summary.outsideYears, 1000u);
    outputs[i] = TextSummary(report) + JsonSummary(report);
    const std::string page = HtmlPage(report);
    EXPECT_NE(page.find("<dt>Outside board&#39;s years</dt><dd>5</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Their first records</dt><dd>3, 500, 700, 800, 900</dd>"),
              std::string::npos);
    std::size_t bars = 0;
    for (std::size_t at = page.find("data-month="); at != std::string::npos;
         at = page.find("data-month=", at + 1))
      ++bars;
    EXPECT_EQ(bars, 48u * 12);
    EXPECT_NE(outputs[i].find("Outside board's years              5\n"
                              "  their first records 3, 500, 700, 800, 900\n"),
              std::string::npos)
        << outputs[i];
    EXPECT_NE(outputs[i].find("\"outside_board_years\":5,\n"
                              "  \"outside_board_years_records\":[3,500,700,800,900],\n"
                              "  \"board_years\":[1980,2027]"),
              std::string::npos);
  }
  EXPECT_EQ(outputs[1], outputs[0]);
}

}  // namespace
}  // namespace vintrel
