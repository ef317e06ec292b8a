/*
 * Describes the per-user upload and download listings as two constant styles and hands them to
 * RunReport, which does the work. A style supplies the hooks for getting the name and printing a
 * hit, and the ordered steps for screen, printer and file output. Either name hook fills
 * searchName and matchKey in the ReportRun, the latter in the form NormalisedName gives, before
 * records are tested. The two styles share the hooks, headings and file prompt, so a change to one
 * of those alters both reports.
 */
#include "reports/users/user_reports.h"

#include <cstring>

#include "console/screen_helpers.h"
#include "database/name_rule.h"
#include "reports/hit_line.h"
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
// Counts characters as typed, so two blanks are long enough.
constexpr std::size_t kShortestName = 2;

// Asks until the answer has at least two characters. The length is tested before normalising: two
// blanks pass, then become an empty matchKey, which finds the records whose name field is blank.
// searchName keeps the answer as typed.
void AskUserName(Console& console, ReportRun& run) {
  Banner(console);
  do {
    // Set on every round, because Banner has redrawn the screen since the last question and the
    // prompt must start in row 12 again.
    SetCursor(console, kNameRow, 1);
    run.searchName = ReadLine(console, "Enter User Name -> ", false);
    // Runs after an accepted answer too, so the question is gone from the screen when the report
    // goes on.
    Banner(console);
  } while (run.searchName.size() < kShortestName);
  run.matchKey = NormalisedName(run.searchName);
}

// The switch run has already trimmed the value; a one-character name is searched too.
void TakeUserName(const std::string& argument, ReportRun& run) {
  // Here searchName is normalised as well, so both members hold the same text: "john smith" gives
  // "JOHN SMITH" in each.
  run.searchName = NormalisedName(argument);
  run.matchKey = run.searchName;
}

// Fields as stored, trailing blanks included, so the columns start at 1, 29 and 43.
void UserHitLine(Console& console, OutputChannel& out, const char* bytes, ReportRun&) {
  // The quick way writes the whole line through the pointer it is given and returns its length.
  // When PrintLaidOutLine gives false, the same three fields are printed one by one below, so both
  // ways must yield the same columns.
  const bool laidOut = PrintLaidOutLine(
      console, out, kUserLineItems,
      [&](char* to) {
        LaidOutLine line{to};
        AddUserFileAndDate(line, bytes);
        return line.size;
      },
      HitLineFields(bytes));
  if (laidOut) return;
  TransferRecord record;
  // Copies a full record, so bytes must point to at least kRecordSize readable bytes.
  std::memcpy(record.bytes.data(), bytes, kRecordSize);
  // The 25-byte name goes out untrimmed: cut to "JOHN", it would end in column 4 and the file name
  // would start in an earlier zone than the one at column 29.
  PrintItem(console, out, Field(record, kUserNameField), Zone);
  PrintItem(console, out, Field(record, kFileNameField), Zone);
  // The stored date has no separators: 03152026 prints as 03-15-2026.
  PrintItem(console, out, RecordDateText(Field(record, kDateField)), NewLine);
}

// The blanks inside the first items belong to the text and widen the column under which the names
// are listed.
constexpr ColumnHeadings kUserHeadings{
    .names = {"User Name               ", "File Name", "Date"},
    .dashes = {"--------------------    ", "------------", "----------"},
};

// The blank at the end keeps the typed path apart from the arrow.
constexpr const char* kRaloPrompt = "Enter the path\\filename to save to (C:\\PCB\\Ralo-P.TXT) -> ";

// The steps run in the order listed, and their places matter: the output is opened before the
// first line for it, the listing window is set before the scan so that hits scroll beneath fixed
// headings, and the whole screen is restored before the key wait. Blanks in titles, hints and
// totals are part of the output that the tests compare byte for byte; the total ends in a blank on
// screen and printer but not in the file. The printer listing has no key wait.
constexpr ReportStyle kUploadStyle{
    .bannerAtOpen = false,
    .bannerBeforeMenu = true,
    .bannerAfterKey = true,
    .offMenuKey = kReturnAfterQuestion,
    .askQuestion = AskUserName,
    .takeArgument = TakeUserName,
    .filePrompt = {.text = kRaloPrompt,
                   .bannerBeforeEachTry = true,
                   .bannerAfterEachTry = true,
                   .rowsClearedAfterEachTry = 0},
    .scrollHint = "Press a Key to stop/start scroll.     Working...",
    .headings = kUserHeadings,
    .test = RecordTest::kUploadOfUser,
    .hitLine = UserHitLine,
    .screen = {.steps = {kBanner, kHeadings, kScrollHint, kListingWindow, kScan, kEmptyLine,
                         kTotalLine, kWholeScreen, kWaitForKey},
               .keys = kScrollPause,
               .total = {.items = {{kText, "This user has uploaded "},
                                   {kHitCount},
                                   {kText, " files to this system. "}},
                         .ending = NewLine}},
    .printer = {.steps = {kOpenOutput, kProgressDots, kRule, kTitle, kHostLine, kCopyright, kRule,
                          kEmptyLine, kEmptyLine, kHeadings, kScan, kEmptyLine, kTotalLine,
                          kWholeScreen},
                .ruleLength = 41,
                .title = "     Vintrel   Ver. 2.0",
                .hostLine = kHostText,
                .keys = kKeysNotRead,
                .dot = kDotAtEndOfPass,
                .total = {.items = {{kText, "This user has uploaded "},
                                    {kHitCount},
                                    {kText, " files to this system. "}},
                          .ending = NewLine}},
    .file = {.steps = {kBanner, kOpenOutput, kRule, kTitle, kHostLine, kCopyright, kRule,
                       kEmptyLine, kEmptyLine, kHeadings, kProgressDots, kScan, kEmptyLine,
                       kTotalLine, kWholeScreen},
             .ruleLength = 41,
             .title = "     Vintrel  Ver. 2.0",
             .hostLine = kHostText,
             .keys = kKeysNotRead,
             .dot = kDotAfterRead,
             .total = {.items = {{kText, "This user has uploaded "},
                                 {kHitCount},
                                 {kText, " files to this system."}},
                       .ending = NewLine}},
};

// Differs from upload in more than wording: a key off the menu leads back to the menu after the
// question, the printer listing ends with an empty line and a key wait, and the file listing
// begins and ends with an empty line and has its own first dash item. Merging the two styles would
// change these bytes.
constexpr ReportStyle kDownloadStyle{
    .bannerAtOpen = true,
    .bannerBeforeMenu = false,
    .bannerAfterKey = true,
    .offMenuKey = kMenuAfterQuestion,
    .askQuestion = AskUserName,
    .takeArgument = TakeUserName,
    .filePrompt = {.text = kRaloPrompt,
                   .bannerBeforeEachTry = false,
                   .bannerAfterEachTry = false,
                   .rowsClearedAfterEachTry = 1},
    .scrollHint = "Press a Key to stop/start scroll.      Working...",
    .headings = kUserHeadings,
    .test = RecordTest::kDownloadOfUser,
    .hitLine = UserHitLine,
    .screen = {.steps = {kBanner, kHeadings, kScrollHint, kListingWindow, kScan, kEmptyLine,
                         kTotalLine, kWholeScreen, kWaitForKey},
               .keys = kScrollPause,
               .total = {.items = {{kText, "This user has downloaded "},
                                   {kHitCount},
                                   {kText, " files from this system. "}},
                         .ending = NewLine}},
    .printer = {.steps = {kOpenOutput, kRule, kTitle, kHostLine, kCopyright, kRule, kEmptyLine,
                          kEmptyLine, kHeadings, kProgressDots, kScan, kEmptyLine, kTotalLine,
                          kEmptyLine, kWholeScreen, kWaitForKey},
                .ruleLength = 41,
                .title = "     Vintrel  Ver. 2.0",
                .hostLine = kHostText,
                .keys = kKeysNotRead,
                .dot = kDotAtEndOfPass,
                .total = {.items = {{kText, "This user has downloaded "},
                                    {kHitCount},
                                    {kText, " files from this system. "}},
                          .ending = NewLine}},
    .file = {.steps = {kBanner, kOpenOutput, kEmptyLine, kRule, kTitle, kHostLine, kCopyright,
                       kRule, kEmptyLine, kEmptyLine, kHeadings, kProgressDots, kScan, kEmptyLine,
                       kTotalLine, kEmptyLine, kWholeScreen},
             .ruleLength = 41,
             .title = "     Vintrel  Ver. 2.0",
             .hostLine = kHostText,
             .firstDashItem = "------------------------",
             .keys = kKeysNotRead,
             .dot = kDotAtEndOfPass,
             .total = {.items = {{kText, "This user has downloaded "},
                                 {kHitCount},
                                 {kText, " files from this system."}},
                       .ending = NewLine}},
};

}  // namespace

// An empty argument leads through the menu and the questions; any other is taken as the user name
// and appended to the BatchMode report file.
void UploadReport(Console& console, const std::string& argument) {
  RunReport(console, kUploadStyle, argument);
}

// Takes the same path as UploadReport; the style alone makes the difference.
void DownloadReport(Console& console, const std::string& argument) {
  RunReport(console, kDownloadStyle, argument);
}

}  // namespace vintrel
