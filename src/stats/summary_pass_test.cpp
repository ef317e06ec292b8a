#include "stats/summary_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/failure.h"
#include "platform/file_faults.h"
#include "stats/database_reader.h"
#include "stats/ledger_output.h"
#include "stats/stats_report.h"
#include "testing/failure_capture.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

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

std::string OutputsAfterPass(const RecordFilter& filter) {
  StatsSummary summary;
  CountSummary("TALVEX.DAT", filter, summary);
  StatsReport report{"TALVEX.DAT", {}, &summary, FiguresOf(summary, kPageTopCount)};
  LedgerReport ledger{"TALVEX.DAT", {}, &summary, LedgerSort::kName, 0, false};
  std::string ledgers = UserLedgerJson(ledger) + FileLedgerJson(ledger);
  ledger.neverDownloaded = true;
  ledger.sort = LedgerSort::kOldest;
  return JsonSummary(report) + HtmlPage(report) + ledgers + FileLedgerJson(ledger);
}

// Records in the order of their moments, each upload at a moment of its own (so that no tie is
// left for the order of the file to break); downloads now and then without a valid date or time.
std::string RecordsInTimeOrder(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    TransferRecord record;
    bool upload = i % 5 == 0;
    int day = i / 200;  // months of 28 days keep the dates valid
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%02d%02d%04d", day / 28 % 12 + 1, day % 28 + 1,
                  2020 + day / 336);
    std::snprintf(time, sizeof time, "%02d%02d", i % 200 / 60 * 7, i % 60);
    SetTextField(record, kKindField, upload ? "U" : i % 7 ? "D" : "x");
    SetTextField(record, kUserNameField, (i % 2 ? "user " : "USER ") + std::to_string(i % 37));
    SetTextField(record, kDateField, !upload && i % 13 == 1 ? "13012021" : date);
    SetTextField(record, kTimeField, !upload && i % 11 == 2 ? "2400" : time);
    SetTextField(record, kFileNameField, (i % 3 ? "F" : "  f") + std::to_string(i * 7 % 53));
    bytes.append(record.bytes.data(), kRecordSize);
  }
  return bytes;
}

// The records in reverse order and shuffled: every figure is the same, with and without a filter,
// across the ends of read blocks, where first uploads come after the downloads that follow them.
TEST(SummaryPass, AnyOrderOfTheRecordsGivesTheSameFigures) {
  TempDirectory directory;
  const int count = static_cast<int>(kBlockRecords) + 1001;
  const std::string forward = RecordsInTimeOrder(count);
  std::string reversed, shuffled;
  for (int i = count - 1; i >= 0; --i)
    reversed.append(forward, static_cast<std::size_t>(i) * kRecordSize, kRecordSize);
  for (int i = 0; i < count; ++i)  // 7919 is a prime, so every record comes once
    shuffled.append(forward, static_cast<std::size_t>(i) * 7919 % count * kRecordSize, kRecordSize);
  RecordFilter all;
  RecordFilter uploads;
  uploads.kind = 'U';
  RecordFilter fromDate;
  fromDate.byDate = true;
  fromDate.fromOrder = 20200110;
  RecordFilter shortSpan;  // shown day by day
  shortSpan.byDate = true;
  shortSpan.fromOrder = 20200105;
  shortSpan.toOrder = 20200120;
  for (const RecordFilter* filter : {&all, &uploads, &fromDate, &shortSpan}) {
    WriteWholeFile("TALVEX.DAT", forward);
    std::string logged = OutputsAfterPass(*filter);
    ASSERT_EQ(logged.find("\"records\":0,"), std::string::npos) << logged.substr(0, 600);
    WriteWholeFile("TALVEX.DAT", reversed);
    EXPECT_EQ(OutputsAfterPass(*filter), logged) << "reversed";
    WriteWholeFile("TALVEX.DAT", shuffled);
    EXPECT_EQ(OutputsAfterPass(*filter), logged) << "shuffled";
  }
}

// One file operation of the pass made to fail: the open, a read of the first pass or one of the
// second. The Failure comes out of CountSummary with its code and the database's name as its
// subject, and the file is closed, so the same pass then runs whole.
TEST(SummaryPass, AFailureCarriesItsSubject) {
  TempDirectory directory;
  WriteWholeFile("TALVEX.DAT", VariedRecords(static_cast<int>(kBlockRecords) * 3 + 77));
  const std::string whole = OutputsAfterPass(RecordFilter{});
  struct Case {
    long long nth;  // the file operation that fails: 1 lists the directory for the name in any
                    // letter case, 2 opens, 3 looks whether it is a regular file, 4 asks the
                    // length, then the reads: 5 to 9 of the first pass, 10 on of the second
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
      {11, EIO, kDeviceIoError, "TALVEX.DAT"},  // the records out of order: the second pass
  };
  for (const Case& c : cases) {
    InjectFileFault(c.nth, c.error);
    Failure failure = WholeFailureOf([] {
      StatsSummary summary;
      CountSummary("TALVEX.DAT", RecordFilter{}, summary);
    });
    InjectFileFault(0, 0);
    EXPECT_EQ(failure.code, c.code) << "operation " << c.nth;
    EXPECT_EQ(failure.subject, c.subject) << "operation " << c.nth;
    EXPECT_EQ(OutputsAfterPass(RecordFilter{}), whole) << "after operation " << c.nth;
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
  {
    StatsSummary summary;
    summary.lastBoardYear = 2027;
    CountSummary("TALVEX.DAT", RecordFilter{}, summary);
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
    const std::string output = TextSummary(report) + JsonSummary(report);
    const std::string page = HtmlPage(report);
    EXPECT_NE(page.find("<dt>Outside board&#39;s years</dt><dd>5</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Their first records</dt><dd>3, 500, 700, 800, 900</dd>"),
              std::string::npos);
    std::size_t bars = 0;
    for (std::size_t at = page.find("data-month="); at != std::string::npos;
         at = page.find("data-month=", at + 1))
      ++bars;
    EXPECT_EQ(bars, 48u * 12);
    EXPECT_NE(output.find("Outside board's years              5\n"
                          "  their first records 3, 500, 700, 800, 900\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("\"outside_board_years\":5,\n"
                          "  \"outside_board_years_records\":[3,500,700,800,900],\n"
                          "  \"board_years\":[1980,2027]"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace vintrel
