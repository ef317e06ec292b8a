/*
 * Describes two transfer reports, one for today's records and one for the records of a chosen
 * month, as constant tables of settings that RunReport carries out. Each table holds the menu
 * behaviour, the record test, the hit line and one listing for each target: screen, printer and
 * file. The month travels in the run's selectedMonth, filled by the typed answer or from the
 * argument, so the record test need not know which of the two it came from.
 */
#include "reports/summaries/activity_reports.h"

#include "reports/activity_line.h"
#include "reports/activity_listings.h"
#include "reports/month_question.h"
#include "reports/report_frame.h"
#include "reports/report_style.h"

namespace vintrel {

namespace {

using enum Step;
using enum ScanKeys;
using enum DotPlace;
using enum TotalPart;
using enum OffMenuKey;

void AskReportMonth(Console& console, ReportRun& run) {
  run.selectedMonth = AskMonth(console);
}

// Nothing is tested: a value that is no month selects no record.
void TakeMonth(const std::string& argument, ReportRun& run) {
  run.selectedMonth = MonthText(argument);
}

// kToday is an item and not fixed text, so the line names the date at the time it is written: a
// run that crosses midnight closes with the new one. The hit count brings its own blanks, so four
// hits read " total  4 ".
constexpr TotalLineStyle TodayTotal(Ending ending) {
  return {.items = {{kText, "Files transfered to/from this system for "},
                    {kToday},
                    {kText, " total "},
                    {kHitCount}},
          .ending = ending};
}

constexpr TotalLineStyle MonthTotal(Ending ending) {
  return {
      .items = {{kText, "Files transfered to/from this system for the selected month. Total = "},
                {kHitCount}},
      .ending = ending};
}

// Both reports write 42-sign rules in their files.
constexpr ListingStyle FileListing(TotalLineStyle total) {
  return ActivityFileListing(42, kDotAtEndOfPass, total);
}

// With askQuestion and takeArgument null, the clock alone decides which records are listed. The
// initializers must keep the order in which ReportStyle declares its members, or the table does
// not compile.
constexpr ReportStyle kTodayStyle{
    .bannerAtOpen = false,
    .bannerBeforeMenu = true,
    .clearMenuRowsBeforeMenu = false,
    .bannerAfterKey = true,
    .clearMenuRowsAfterKey = false,
    .offMenuKey = kMenuAtOnce,
    .askQuestion = nullptr,
    .takeArgument = nullptr,
    .filePrompt = {.text = kTalvexFilePrompt,
                   .bannerFirst = false,
                   .bannerBeforeEachTry = true,
                   .bannerAfterEachTry = true,
                   .rowsClearedAfterEachTry = 0},
    .scrollHint = "Press a Key to stop/start scroll.     Working...",
    .headings = kActivityHeadings,
    .test = RecordTest::kOfToday,
    .hitLine = ActivityLine,
    .screen = ActivityScreenListing(TodayTotal(Join)),
    .printer = TodayPrinterListing(TodayTotal(NewLine)),
    .file = FileListing(TodayTotal(NewLine)),
};

// The printer's steps are spelled out in their order, and the empty lines among them are part of
// the printed bytes. The scroll hint has one blank more before "Working..." than the today
// report's.
constexpr ReportStyle kMonthStyle{
    .bannerAtOpen = false,
    .bannerBeforeMenu = true,
    .clearMenuRowsBeforeMenu = true,
    .bannerAfterKey = false,
    .clearMenuRowsAfterKey = true,
    .offMenuKey = kMenuAtOnce,
    .askQuestion = AskReportMonth,
    .takeArgument = TakeMonth,
    .filePrompt = {.text = kTalvexFilePrompt,
                   .bannerFirst = true,
                   .bannerBeforeEachTry = false,
                   .bannerAfterEachTry = false,
                   .rowsClearedAfterEachTry = 2},
    .scrollHint = "Press a Key to stop/start scroll.      Working...",
    .headings = kActivityHeadings,
    .test = RecordTest::kOfMonth,
    .hitLine = ActivityLine,
    .screen = ActivityScreenListing(MonthTotal(Join)),
    // The dots start only after the header; the keyboard is not read, so keys typed while
    // printing wait for the next question.
    .printer = {.steps = {kBanner, kOpenOutput, kRule, kTitle, kHostLine, kCopyright, kRule,
                          kEmptyLine, kEmptyLine, kHeadings, kProgressDots, kScan, kEmptyLine,
                          kCountsLine, kTotalLine, kEmptyLine},
                .ruleLength = 43,
                .title = "    Vintrel  Ver. 2.0",
                .hostLine = "      (A PCBoard 14.5x Utility)",
                .keys = kKeysNotRead,
                .dot = kDotAtEndOfPass,
                .total = MonthTotal(NewLine)},
    .file = FileListing(MonthTotal(NewLine)),
};

}  // namespace

void TodayActivityReport(Console& console, const std::string& argument) {
  RunReport(console, kTodayStyle, argument);
}

void MonthActivityReport(Console& console, const std::string& argument) {
  RunReport(console, kMonthStyle, argument);
}

}  // namespace vintrel
