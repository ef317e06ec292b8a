/*
 * Defines three searches by file name as three constant ReportStyle rows, which RunReport carries
 * out. In an interactive run the row's askQuestion fills the ReportRun, in BatchMode its
 * takeArgument does; both paths end in SetSearchName, so the name shown and the key compared
 * belong together. The scan then applies the row's RecordTest, and the listing closes with the
 * total line built by SearchTotal. The rows differ mainly in the date test, in how the name is
 * treated and in when the screen is redrawn.
 */
#include "reports/searches/file_name_searches.h"

#include "console/screen_helpers.h"
#include "database/name_rule.h"
#include "platform/ascii_text.h"
#include "reports/activity_line.h"
#include "reports/activity_listings.h"
#include "reports/month_question.h"
#include "reports/record_match.h"
#include "reports/report_frame.h"
#include "reports/report_style.h"

namespace vintrel {

namespace {

using enum Step;
using enum ScanKeys;
using enum DotPlace;
using enum TotalPart;
using enum OffMenuKey;

constexpr int kNameRow = 12;
// The month question stands on row 12, so the name is asked two rows lower and the month stays in
// view.
constexpr int kNameAfterMonthRow = 14;
constexpr std::size_t kShortestName = 2;
constexpr std::size_t kMonthLength = 2;
constexpr std::size_t kLongestArgumentName = 30;
constexpr const char* kNamePrompt = "Enter File Name to Search -> ";

// Banner included, asked again while the answer is shorter than two characters; kept as typed.
std::string AskFileName(Console& console) {
  std::string answer;
  do {
    // Drawing the banner again wipes a refused answer, so the prompt comes back with nothing
    // behind it.
    Banner(console);
    SetCursor(console, kNameRow, 1);
    answer = ReadLine(console, kNamePrompt, false);
  } while (answer.size() < kShortestName);
  return answer;
}

// Sets both forms together: searchName is what the total line prints, matchKey is what the record
// test compares. The key is made from run.searchName because name has already been moved from.
void SetSearchName(ReportRun& run, std::string name) {
  run.searchName = std::move(name);
  run.matchKey = FileNameKey(run.searchName);
}

// Typing abc.zip finds records stored as ABC.ZIP, since matchKey evens out the case, but the total
// line prints abc.zip.
void AskNameAsTyped(Console& console, ReportRun& run) {
  SetSearchName(run, AskFileName(console));
}

void AskNameUpperCased(Console& console, ReportRun& run) {
  SetSearchName(run, UpperCased(AskFileName(console)));
}

// A name too short to use brings back the month question as well.
void AskMonthThenName(Console& console, ReportRun& run) {
  std::string name;
  do {
    // The month is stored before the name is known to be long enough; a further round overwrites
    // it.
    run.selectedMonth = AskMonth(console);
    SetCursor(console, kNameAfterMonthRow, 1);
    name = ReadLine(console, kNamePrompt, false);
  } while (name.size() < kShortestName);
  SetSearchName(run, UpperCased(name));
}

// An argument is not held to kShortestName as a typed answer is, because in BatchMode there is
// nobody to ask again.
void TakeNormalisedName(const std::string& argument, ReportRun& run) {
  SetSearchName(run, NormalisedName(argument));
}

void TakeUpperCasedName(const std::string& argument, ReportRun& run) {
  SetSearchName(run, UpperCased(argument));
}

// The first two characters are the month, as they are; the next 30 the name. Leading blanks of
// the name stay in the total line, and a month of one digit (3ABC.ZIP) selects nothing.
void TakeMonthThenName(const std::string& argument, ReportRun& run) {
  run.selectedMonth = argument.substr(0, kMonthLength);
  // The length is tested first because substr throws when its start lies beyond the end, as it
  // would for the argument 3. From 3ABC.ZIP the name is BC.ZIP; from 03 alone it is empty, and the
  // report still runs.
  std::string name =
      argument.size() > kMonthLength ? argument.substr(kMonthLength, kLongestArgumentName) : "";
  SetSearchName(run, NormalisedName(name));
}

// Fills three of the four items; the fourth keeps its default kNoPart. The ending differs by
// target: the screen rows pass Join, printer and file pass NewLine.
constexpr TotalLineStyle SearchTotal(const char* text, Ending ending) {
  return {.items = {{kSearchName}, {kText, text}, {kHitCount}}, .ending = ending};
}

// The text ends in a blank and the count is printed with one of its own in front, so two blanks
// stand before the number.
constexpr const char* kTodayTotalText = " transfered to/from this system total ";
// Only the month search's screen uses this wording; its printer and file take kTotalText.
constexpr const char* kScreenMonthTotalText = " transfered to/from this system .  Total = ";
constexpr const char* kTotalText = " transfered to/from this system. Total = ";

// Every search's file has 41-sign rules and puts the dot before each read.
constexpr ListingStyle SearchFileListing(TotalLineStyle total) {
  return ActivityFileListing(41, kDotBeforeRead, total);
}

// The file prompt redraws the banner after each answer, which clears the old one, so no rows are
// blanked separately.
constexpr ReportStyle kTodayStyle{
    .bannerAtOpen = true,
    .bannerBeforeMenu = true,
    .clearMenuRowsBeforeMenu = false,
    .bannerAfterKey = true,
    .clearMenuRowsAfterKey = false,
    .offMenuKey = kMenuAtOnce,
    .askQuestion = AskNameAsTyped,
    .takeArgument = TakeNormalisedName,
    .filePrompt = {.text = kTalvexFilePrompt,
                   .bannerFirst = true,
                   .bannerBeforeEachTry = false,
                   .bannerAfterEachTry = true,
                   .rowsClearedAfterEachTry = 0},
    .scrollHint = "Press a Key to stop/start scroll.   Working...",
    .headings = kActivityHeadings,
    .test = RecordTest::kNamedOfToday,
    .hitLine = ActivityLine,
    .screen = ActivityScreenListing(SearchTotal(kTodayTotalText, Join)),
    .printer = TodayPrinterListing(SearchTotal(kTodayTotalText, NewLine)),
    .file = SearchFileListing(SearchTotal(kTodayTotalText, NewLine)),
};

// Here the file prompt blanks row 8 after each answer instead of redrawing the banner. The printer
// listing is the one the today search uses, with another total text.
constexpr ReportStyle kMonthStyle{
    .bannerAtOpen = true,
    .bannerBeforeMenu = true,
    .clearMenuRowsBeforeMenu = false,
    .bannerAfterKey = true,
    .clearMenuRowsAfterKey = false,
    .offMenuKey = kMenuAtOnce,
    .askQuestion = AskMonthThenName,
    .takeArgument = TakeMonthThenName,
    .filePrompt = {.text = kTalvexFilePrompt,
                   .bannerFirst = true,
                   .bannerBeforeEachTry = false,
                   .bannerAfterEachTry = false,
                   .rowsClearedAfterEachTry = 1},
    .scrollHint = "Press a Key to stop/start scroll.     Working...",
    .headings = kActivityHeadings,
    .test = RecordTest::kNamedOfMonth,
    .hitLine = ActivityLine,
    .screen = ActivityScreenListing(SearchTotal(kScreenMonthTotalText, Join)),
    .printer = TodayPrinterListing(SearchTotal(kTotalText, NewLine)),
    .file = SearchFileListing(SearchTotal(kTotalText, NewLine)),
};

// kNamed looks at no date, so records of every month and year can be listed. The printer's 17
// steps leave three places of the array at kEnd, which is zero and ends the list. kProgressDots
// sits between the empty lines but writes to the screen, so the paper gets four empty lines in a
// row.
constexpr ReportStyle kEntireBaseStyle{
    .bannerAtOpen = false,
    .bannerBeforeMenu = true,
    .clearMenuRowsBeforeMenu = true,
    .bannerAfterKey = false,
    .clearMenuRowsAfterKey = false,
    .offMenuKey = kMenuAtOnce,
    .askQuestion = AskNameUpperCased,
    .takeArgument = TakeUpperCasedName,
    .filePrompt = {.text = kTalvexFilePrompt,
                   .bannerFirst = true,
                   .bannerBeforeEachTry = false,
                   .bannerAfterEachTry = false,
                   .rowsClearedAfterEachTry = 1},
    .scrollHint = "Press a Key to stop/start scroll.   Working...",
    .headings = kActivityHeadings,
    .test = RecordTest::kNamed,
    .hitLine = ActivityLine,
    .screen = ActivityScreenListing(SearchTotal(kTotalText, Join)),
    // Its own title and host line, and nothing after the total line.
    .printer = {.steps = {kBanner, kOpenOutput, kRule, kTitle, kHostLine, kCopyright, kRule,
                          kEmptyLine, kEmptyLine, kProgressDots, kEmptyLine, kEmptyLine, kHeadings,
                          kScan, kEmptyLine, kCountsLine, kTotalLine},
                .ruleLength = 41,
                .title = "    Vintrel   Ver. 2.0",
                .hostLine = "      (A PCBoard 14.5x Utility)",
                .keys = kKeysSwallowed,
                .dot = kDotBeforeRead,
                .total = SearchTotal(kTotalText, NewLine)},
    .file = SearchFileListing(SearchTotal(kTotalText, NewLine)),
};

}  // namespace

void FileNameSearchToday(Console& console, const std::string& argument) {
  RunReport(console, kTodayStyle, argument);
}

void FileNameSearchMonth(Console& console, const std::string& argument) {
  RunReport(console, kMonthStyle, argument);
}

void FileNameSearchEntireBase(Console& console, const std::string& argument) {
  RunReport(console, kEntireBaseStyle, argument);
}

}  // namespace vintrel
