/*
 * Runs both activity reports on small made-up databases with scripted keys and clocks, then
 * compares what they leave on the screen, the printer and in the report file with text built here.
 * The expected text is put together from record lines, a header for each target and a closing with
 * the counts, so one record set serves many cases. Further tests follow the month question and the
 * menu wait by wait, and the last two move the date past midnight during a scan.
 */
#include "reports/summaries/activity_reports.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "database/transfer_database.h"
#include "testing/activity_test_fixture.h"

// The scripted clock says 03-15-2026 unless a case sets another date.

namespace vintrel {
namespace {

// Kept outside any function because ScriptedClock is handed over as a plain function pointer and
// can capture nothing. A test that uses that clock has to set this to 0 first.
int clockReads = 0;

// With the clock at 03-15-2026 the today report lists ABC, DEF, ODD and LOW. March adds GHI and
// JKL, since the month report compares no year. The closing zero bytes are made with a count
// because a string literal would end at its first zero; that record matches neither report.
std::string ActivityDatabase() {
  return RawRecord('U', "JOHN SMITH", "03152026", "ABC.ZIP") +
         RawRecord('D', "MARY JONES", "03152026", "DEF.ZIP") +
         RawRecord('D', "JOHN SMITH", "03152025", "GHI.ZIP") +  // today's day, a year before
         RawRecord(' ', "NO KIND", "03152026", "ODD.ZIP") +     // neither kind, after a download
         RawRecord('U', "JANE DOE", "03142026", "JKL.ZIP") +
         RawRecord('D', "JANE DOE", "04152026", "MNO.ZIP") +  // today's day, next month
         RawRecord('u', "LOW KIND", "03152026", "LOW.ZIP") +  // a lower-case u is neither kind
         RawRecord('D', "BOB", "12312025", "DEC.ZIP") +       //
         std::string(62, '\0');
}
constexpr int kActivityPasses = 10;  // nine records, the last all zero bytes, and the short read

// The expected lines carry the date with dashes, where the raw records hold eight digits in a row.
// ODD and LOW are listed as "Unknown", so a record of neither kind still counts as a hit.
const std::string kAbc = Activity("JOHN SMITH", "ABC.ZIP", "03-15-2026", "Upload");
const std::string kDef = Activity("MARY JONES", "DEF.ZIP", "03-15-2026", "Download");
const std::string kGhi = Activity("JOHN SMITH", "GHI.ZIP", "03-15-2025", "Download");
const std::string kOdd = Activity("NO KIND", "ODD.ZIP", "03-15-2026", "Unknown");
const std::string kJkl = Activity("JANE DOE", "JKL.ZIP", "03-14-2026", "Upload");
const std::string kMno = Activity("JANE DOE", "MNO.ZIP", "04-15-2026", "Download");
const std::string kLow = Activity("LOW KIND", "LOW.ZIP", "03-15-2026", "Unknown");
const std::string kDec = Activity("BOB", "DEC.ZIP", "12-31-2025", "Download");

// The wording is repeated here and not taken from the report's own table, so a changed letter
// there fails the tests. The count stands between blanks of its own: after " total " comes another
// blank, then the number, then one more.
std::string TodayTotal(const std::string& date, int hits) {
  return "Files transfered to/from this system for " + date + " total  " + std::to_string(hits) +
         " ";
}
std::string MonthTotal(int hits) {
  return "Files transfered to/from this system for the selected month. Total =  " +
         std::to_string(hits) + " ";
}

// The two printer headers differ in rule length, title spacing, host line and the number of empty
// lines before the headings, so neither can stand in for the other.
const std::string kTodayPrinterHeader =
    TitleBlock(41, "     Vintrel   Ver. 2.0", kHost7) + EmptyLines(4) + kActivityHeadingLines;
const std::string kMonthPrinterHeader =
    TitleBlock(43, "    Vintrel  Ver. 2.0", kHost6) + EmptyLines(2) + kActivityHeadingLines;
// Both reports' file header.
const std::string kActivityFileHeader = "\r\n" + TitleBlock(42, "     Vintrel  Ver. 2.0", kHost7) +
                                        EmptyLines(2) + kActivityHeadingLines;

// These strings are built at start-up in the order they are written, so each has to stay below the
// ones it is made of: the record lines first, then the closings, then the whole files.
const std::string kTodayLines = Lines({kAbc, kDef, kOdd, kLow});
// Closing takes the downloads first and the uploads second. The total is 4 although the two counts
// add up to 2, because ODD and LOW are hits of neither kind.
const std::string kTodayClosing = Closing(1, 1, TodayTotal("03-15-2026", 4));
const std::string kMarchLines = Lines({kAbc, kDef, kGhi, kOdd, kJkl, kLow});
// Two downloads, DEF and GHI, and two uploads, ABC and JKL; the two unknown records bring the
// total to 6.
const std::string kMarchClosing = Closing(2, 2, MonthTotal(6));
const std::string kTodayFile = kActivityFileHeader + kTodayLines + kTodayClosing;
const std::string kMarchFile = kActivityFileHeader + kMarchLines + kMarchClosing;
// A month without hits still yields a complete file: header, headings, and a closing with zeros.
const std::string kEmptyMonthFile = kActivityFileHeader + Closing(0, 0, MonthTotal(0));

// One table covers each report on each target, and the argument runs that need no keys. Those
// write Talvex.txt, while a typed run writes the file named at the prompt.
TEST(ActivityReports, ListEachTargetByteForByte) {
  const std::string db = ActivityDatabase();
  const std::string march = "03-15-2026";
  // The screen left behind depends on the number of passes, not of hits, so listings of different
  // months share it. A missing database makes a single pass, the short read, and needs
  // WorkingScreen(1).
  const ScreenRows working = WorkingScreen(kActivityPasses);
  // The first key picks the target: 1 screen, 2 printer, 3 file. The month answer comes next, so
  // "13\r" is the screen and March, not month 13, and "203\rZ" is the printer and March with Z
  // left unread. In "33\rout.txt\r" the file name follows the month. Where polls is given, the
  // keyboard is looked at once in each pass.
  const ListingCase cases[] = {
      {.name = "today, screen: the total line is the last text, unscrolled",
       .report = TodayActivityReport,
       .keys = "1",
       .database = db,
       .today = march,
       .screen = ScreenWith({{8, kActivityHeadingText},
                             {9, kActivityDashText},
                             {10, kAbc},
                             {11, kDef},
                             {12, kOdd},
                             {13, kLow},
                             {15, Trimmed(CountsText(1, 1))},
                             {16, Trimmed(TodayTotal(march, 4))},
                             {25, kKeyPrompt}}),
       .waitsAtEnd = true,
       .polls = kActivityPasses},
      {.name = "today, printer: keys typed meanwhile are swallowed",
       .report = TodayActivityReport,
       .keys = "2ab",
       .database = db,
       .today = march,
       .printerBytes = kTodayPrinterHeader + kTodayLines + kTodayClosing,
       .screen = working,
       .polls = kActivityPasses},
      {.name = "today, file: the keyboard is not read",
       .report = TodayActivityReport,
       .keys = "3out.txt\rZ",
       .database = db,
       .today = march,
       .reportFile = "out.txt",
       .fileBytes = kTodayFile,
       .screen = working,
       .keysLeft = 1},
      {.name = "today, BatchMode",
       .report = TodayActivityReport,
       .argument = "/T",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kTodayFile,
       .screen = working},
      {.name = "today, the same day a year earlier is another day",
       .report = TodayActivityReport,
       .argument = "/T",
       .keys = "",
       .database = db,
       .today = "03-15-2025",
       .reportFile = "Talvex.txt",
       .fileBytes =
           kActivityFileHeader + Lines({kGhi}) + Closing(1, 0, TodayTotal("03-15-2025", 1)),
       .screen = working},
      {.name = "today, a missing database: one pass, counts 0",
       .report = TodayActivityReport,
       .argument = "/T",
       .keys = "",
       .database = "",
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kActivityFileHeader + Closing(0, 0, TodayTotal(march, 0)),
       .screen = WorkingScreen(1)},
      {.name = "month, screen",
       .report = MonthActivityReport,
       .keys = "13\r",
       .database = db,
       .today = march,
       .screen = ScreenWith({{8, kActivityHeadingText},
                             {9, kActivityDashText},
                             {10, kAbc},
                             {11, kDef},
                             {12, kGhi},
                             {13, kOdd},
                             {14, kJkl},
                             {15, kLow},
                             {17, Trimmed(CountsText(2, 2))},
                             {18, Trimmed(MonthTotal(6))},
                             {25, kKeyPrompt}}),
       .waitsAtEnd = true,
       .polls = kActivityPasses},
      {.name = "month, printer: keys typed meanwhile stay for the next question",
       .report = MonthActivityReport,
       .keys = "203\rZ",
       .database = db,
       .today = march,
       .printerBytes = kMonthPrinterHeader + kMarchLines + kMarchClosing,
       .screen = working,
       .keysLeft = 1},
      {.name = "month, file",
       .report = MonthActivityReport,
       .keys = "33\rout.txt\r",
       .database = db,
       .today = march,
       .reportFile = "out.txt",
       .fileBytes = kMarchFile,
       .screen = working},
      {.name = "month, BatchMode 3 is March",
       .report = MonthActivityReport,
       .argument = "3",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kMarchFile,
       .screen = working},
      {.name = "month, BatchMode 03",
       .report = MonthActivityReport,
       .argument = "03",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kMarchFile,
       .screen = working},
      {.name = "month, BatchMode 12 across the year",
       .report = MonthActivityReport,
       .argument = "12",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kActivityFileHeader + Lines({kDec}) + Closing(1, 0, MonthTotal(1)),
       .screen = working},
      {.name = "month, BatchMode 4",
       .report = MonthActivityReport,
       .argument = "4",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kActivityFileHeader + Lines({kMno}) + Closing(1, 0, MonthTotal(1)),
       .screen = working},
      {.name = "month, BatchMode 13 selects nothing",
       .report = MonthActivityReport,
       .argument = "13",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kEmptyMonthFile,
       .screen = working},
      {.name = "month, BatchMode A selects nothing",
       .report = MonthActivityReport,
       .argument = "A",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kEmptyMonthFile,
       .screen = working},
      {.name = "month, BatchMode \" 3\" selects nothing",
       .report = MonthActivityReport,
       .argument = " 3",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kEmptyMonthFile,
       .screen = working},
      {.name = "month, BatchMode 3.0 selects nothing",
       .report = MonthActivityReport,
       .argument = "3.0",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kEmptyMonthFile,
       .screen = working},
      {.name = "month, a missing database",
       .report = MonthActivityReport,
       .argument = "03",
       .keys = "",
       .database = "",
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = kEmptyMonthFile,
       .screen = WorkingScreen(1)},
  };
  for (const ListingCase& c : cases) RunListingCase(c);
}

const std::string kMonthPrompt = "Please enter Month (1-12) ->";

// The waits at which row 12 shows the month prompt and nothing after it: one per asking, and one
// more after a typed leading blank, which the row does not show.
int BareMonthPrompts(const std::vector<ScreenRows>& waits) {
  int askings = 0;
  // The rows are counted from 0 here, so index 11 is screen row 12, the row that ScreenWith calls
  // 12.
  for (const ScreenRows& rows : waits) askings += rows[11] == kMonthPrompt ? 1 : 0;
  return askings;
}

// The question accepts an answer by its numeric value, but the record test uses the text as typed.
// So "1e1" and "3.0" pass at the first asking and then select nothing, while 12.5 and 0.5 lie
// outside 1 to 12 and are asked again. In "13\rA\r\r0\r12\r" four answers are refused and the
// fifth, 12, finds DEC.
TEST(ActivityReports, MonthAnswersPassByTheirValueAndSelectAsTyped) {
  struct {
    const char* answers;
    int barePrompts;
    std::string lines;
    std::string closing;
  } cases[] = {
      {"3\r", 1, kMarchLines, kMarchClosing},
      {"03\r", 1, kMarchLines, kMarchClosing},
      {"13\rA\r\r0\r12\r", 5, Lines({kDec}), Closing(1, 0, MonthTotal(1))},
      {"12.5\r0.5\r4\r", 3, Lines({kMno}), Closing(1, 0, MonthTotal(1))},
      {" 3\r", 2, "", Closing(0, 0, MonthTotal(0))},
      {"3 \r", 1, "", Closing(0, 0, MonthTotal(0))},
      {"3.0\r", 1, "", Closing(0, 0, MonthTotal(0))},
      {"1e1\r", 1, "", Closing(0, 0, MonthTotal(0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    ReportBench bench;
    bench.WriteDatabase(ActivityDatabase());
    // The leading 3 chooses the file target, so the answers that follow go to the month question
    // and out.txt to the file prompt. The first piece has to be a std::string, because two
    // character pointers cannot be added.
    bench.session.Type(std::string("3") + c.answers + "out.txt\r");
    MonthActivityReport(bench.session.console, "");
    EXPECT_EQ(bench.Contents("out.txt"), kActivityFileHeader + c.lines + c.closing);
    EXPECT_EQ(BareMonthPrompts(bench.session.waits), c.barePrompts);
    // Zero means the report never waited after the typed keys had run out, so the script held as
    // many answers as it asked for.
    EXPECT_EQ(bench.unscriptedWaits, 0);
  }
}

// Each key typed answers one wait, and the waits are numbered from 0. In "y33\rC\rab\r" the y
// brings the menu back at wait 1, the first 3 picks the file, the second 3 and Enter give March,
// and the file prompt stands at wait 4. The single letter C is too short, so wait 6 shows the bare
// prompt again; "ab" is accepted, which makes nine keys and nine waits.
TEST(ActivityReports, AnOffMenuKeyBringsTheMenuBackWithoutAQuestion) {
  const std::string filePrompt = "Enter the path\\filename to save to (C:\\PCB\\TALVEX.TXT) ->";
  struct {
    const char* name;
    Report report;
    std::string keys;
    WaitScreens waits;
    std::size_t waitCount;
    const char* reportFile;
  } cases[] = {
      {"today, then key 4",
       TodayActivityReport,
       "x4",
       {{0, MenuScreen()}, {1, MenuScreen()}},
       2,
       nullptr},
      {"month, then key 4",
       MonthActivityReport,
       "x4",
       {{0, MenuScreen()}, {1, MenuScreen()}},
       2,
       nullptr},
      {"month: destination, month, then the file name asked again while too short",
       MonthActivityReport,
       "y33\rC\rab\r",
       {{0, MenuScreen()},
        {1, MenuScreen()},
        {2, ScreenWith({{12, kMonthPrompt}})},
        {4, ScreenWith({{8, filePrompt}})},
        {5, ScreenWith({{8, filePrompt + " C"}})},
        {6, ScreenWith({{8, filePrompt}})},
        {8, ScreenWith({{8, filePrompt + " ab"}})}},
       9,
       "ab"},
      {"today: the file name asked again while too short, no question before it",
       TodayActivityReport,
       "3\rC\rab\r",
       {{1, ScreenWith({{8, filePrompt}})},
        {2, ScreenWith({{8, filePrompt}})},
        {3, ScreenWith({{8, filePrompt + " C"}})},
        {4, ScreenWith({{8, filePrompt}})},
        {6, ScreenWith({{8, filePrompt + " ab"}})}},
       7,
       "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBench bench;
    bench.WriteDatabase(ActivityDatabase());
    bench.session.Type(c.keys);
    c.report(bench.session.console, "");
    ExpectWaits(bench, c.waitCount, c.waits);
    EXPECT_EQ(bench.unscriptedWaits, 0);
    // The database is itself a file on the bench, so it belongs to the expected set. Comparing
    // whole sets also catches a stray file, such as one created for the refused name "C".
    std::set<std::string> files = {"TALVEX.DAT"};
    if (c.reportFile != nullptr) files.insert(c.reportFile);
    EXPECT_EQ(bench.Files(), files);
    // Key 4 leaves the program's screen empty, so the menu must be gone as well.
    if (c.reportFile == nullptr) ExpectRows(bench.session.Rows(), ScreenRows{}, "after key 4");
  }
}

// The clock passes midnight while the scan runs: the rest of the records are tested against the
// new date, and the total line names it.
TEST(ActivityReports, ARunThatCrossesMidnightGoesOnWithTheNewDate) {
  // Each date has one record before the change and one after it. A matches the old date and D the
  // new one; B comes too early and C too late, so a date fixed at the start, or read only at the
  // end, would list the wrong pair.
  ReportBench bench;
  bench.WriteDatabase(
      RawRecord('U', "EARLY", "03152026", "A.ZIP") + RawRecord('D', "EARLY", "03162026", "B.ZIP") +
      RawRecord('D', "LATE", "03152026", "C.ZIP") + RawRecord('U', "LATE", "03162026", "D.ZIP"));
  int asked = 0;
  // This replaces the date source itself, so it is asked in each pass. The first two passes get
  // the 15th, and all later calls get the 16th. The counter is captured by reference so that the
  // test can read it after the run.
  bench.session.console.today = [&asked] {
    return ++asked <= 2 ? std::string("03-15-2026") : std::string("03-16-2026");
  };
  TodayActivityReport(bench.session.console, "/T");
  EXPECT_EQ(bench.Contents("Talvex.txt"),
            kActivityFileHeader +
                Lines({Activity("EARLY", "A.ZIP", "03-15-2026", "Upload"),
                       Activity("LATE", "D.ZIP", "03-16-2026", "Upload")}) +
                Closing(0, 2, TodayTotal("03-16-2026", 2)));
  // Four records and the short read make five passes, and the total line asks once more.
  EXPECT_EQ(asked, 6);  // once per pass, once for the total line
}

// The system's date is read once per block of records, not per record, and still a run that
// crosses midnight tests the blocks after it against the new date. The clock says 23:59:59 on
// 03-15-2026 for the first read and midnight after it.
std::time_t ScriptedClock() {
  // The fields are local time, with years counted from 1900 and months from 0, so 2 is March. The
  // -1 leaves it to mktime to find out whether summer time applies, which keeps this at local
  // midnight in any time zone. One second less is still the 15th.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 16;
  local.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&local);
  return ++clockReads == 1 ? midnight - 1 : midnight;
}

TEST(ActivityReports, TheSystemDateIsReadOncePerBlockAndCrossesMidnight) {
  constexpr int kFirstBlock = static_cast<int>(kScanBlockRecords);
  // This has to exceed one block, or no record would be tested against the new date.
  constexpr int kRecords = 40000;
  std::string database;
  std::string lines;
  int hits = 0;
  for (int n = 1; n <= kRecords; ++n) {
    const bool early = n % 2 == 1;
    const std::string user = n <= kFirstBlock ? "FIRST" : "SECOND";
    database += RawRecord('U', user, early ? "03152026" : "03162026", "A.ZIP");
    // Odd records carry the 15th and even ones the 16th. In the first block the odd ones are hits,
    // and after it the even ones: record 1 is listed and record 2 is not, while beyond the block
    // it is the other way round. The user name shows in a failure which side of the change a line
    // came from.
    if (early == (n <= kFirstBlock)) {
      lines += Activity(user, "A.ZIP", early ? "03-15-2026" : "03-16-2026", "Upload") + "\r\n";
      ++hits;
    }
  }
  ReportBench bench;
  bench.WriteDatabase(database);
  // The clock gives the 15th only when its count goes from 0 to 1, so a count left from an earlier
  // run would start this one after midnight.
  clockReads = 0;
  bench.session.console.today = SystemDate{"", &ScriptedClock};
  TodayActivityReport(bench.session.console, "/T");
  // All records are uploads, so the download count is 0 and the upload count equals the hits. The
  // bound below rounds the number of blocks up: if a block held 1000 records, 40000 would make 40
  // blocks and allow 42 reads.
  EXPECT_EQ(bench.Contents("Talvex.txt"),
            kActivityFileHeader + lines + Closing(0, hits, TodayTotal("03-16-2026", hits)));
  // Once per block, for the short read's pass and for the total line.
  EXPECT_LE(clockReads, (kRecords + kFirstBlock - 1) / kFirstBlock + 2);
}

}  // namespace
}  // namespace vintrel
