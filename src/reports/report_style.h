#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "database/transfer_record.h"

// Everything in which one report differs from another, held as data. RunReport (report_frame.h)
// is the only code of the frame; a report is one ReportStyle row and its few own routines, so two
// reports are compared by comparing their rows.

namespace vintrel {

enum class ReportTarget { kScreen, kPrinter, kFile };

// The values of one run, set afresh by every run.
struct ReportRun {
  std::string searchName;     // as typed, or as normalised from a BatchMode argument
  std::string matchKey;       // the form of searchName that the record test compares
  std::string selectedMonth;  // compared with the first two characters of a stored date
  std::string fileName;       // the report file
  std::int64_t recordNumber = 1;
  std::int64_t hitCount = 0;
  std::int64_t downloadCount = 0;
  std::int64_t uploadCount = 0;
  const char* directionLabel = "";  // the fourth column of the activity line last written
};

// What a key at OutputMenu that is not "1" to "4" does.
enum class OffMenuKey {
  kReturnAfterQuestion,  // the question is asked, then the report returns; the database stays open
  kMenuAfterQuestion,    // the question is asked, then the menu comes again over the current screen
  kMenuAtOnce,           // the menu comes again, without the question
};

// The steps of one listing in their order; a list ends at its first kEnd.
enum class Step {
  kEnd,
  kBanner,
  kOpenOutput,    // the printer, or the report file for appending
  kProgressDots,  // "Working..." on row 19; the dots then run in rows 20 to 24
  kRule,
  kTitle,
  kHostLine,
  kCopyright,
  kEmptyLine,
  kHeadings,       // on the screen at row 8
  kScrollHint,     // on row 25
  kListingWindow,  // rows 10 to 24
  kScan,
  kCountsLine,  // "Downloads = " and "Upload = " with their counts
  kTotalLine,
  kWholeScreen,  // the scroll window back to rows 1 to 25
  kWaitForKey,
};

// What the scan does with the keyboard.
enum class ScanKeys {
  kScrollPause,    // PollKey on every pass; a key pauses until one more key comes
  kKeysSwallowed,  // PollKey on every pass, its key thrown away
  kKeysNotRead,
};

// Where in a pass the progress dot goes to the screen.
enum class DotPlace {
  kNoDot,
  kDotBeforeRead,  // first thing in the pass, before the keyboard is polled
  kDotAfterRead,
  kDotAtEndOfPass,
};

enum class TotalPart {
  kNoPart,
  kText,
  kHitCount,
  kToday,       // TodayText, asked when the line is written
  kSearchName,  // the searched name in the form the run holds it
};

// Which records a report lists (record_tests.h holds each test).
enum class RecordTest {
  kUploadOfUser,    // kind U and the searched user name
  kDownloadOfUser,  // kind D and the searched user name
  kOfToday,         // dated TodayText
  kOfMonth,         // in the selected month
  kNamedOfToday,    // dated TodayText, and the searched file name
  kNamedOfMonth,    // in the selected month, and the searched file name
  kNamed,           // the searched file name
};

struct TotalItem {
  TotalPart part = TotalPart::kNoPart;
  const char* text = nullptr;
};

// The items are joined; the ending closes the last one.
struct TotalLineStyle {
  TotalItem items[4];
  Ending ending = NewLine;
};

inline constexpr std::size_t kMaxSteps = 20;

// Texts that several reports' rows share.
inline constexpr const char* kHostText = "       (A PCBoard 14.5x Utility)";
inline constexpr const char* kTalvexFilePrompt =
    "Enter the path\\filename to save to (C:\\PCB\\TALVEX.TXT) -> ";

// One ReportTarget's listing.
struct ListingStyle {
  Step steps[kMaxSteps];
  int ruleLength = 0;
  const char* title = nullptr;
  const char* hostLine = nullptr;
  const char* firstDashItem = nullptr;  // on this target in place of the headings' first dash item
  ScanKeys keys = ScanKeys::kKeysNotRead;
  DotPlace dot = DotPlace::kNoDot;
  TotalLineStyle total;
};

// Up to four columns; [Zone] after each item but the last, [NewLine] after the last.
struct ColumnHeadings {
  const char* names[4];
  const char* dashes[4];
};

// The prompt is read at row 8, staying on the line, until the answer has two or more characters.
struct FilePromptStyle {
  const char* text = nullptr;
  bool bannerFirst = false;  // once, before the first try
  bool bannerBeforeEachTry = false;
  bool bannerAfterEachTry = false;
  int rowsClearedAfterEachTry = 0;  // rows 8, 9, ... blanked after each answer
};

struct ReportStyle {
  bool bannerAtOpen = false;  // drawn before the BatchMode test
  bool bannerBeforeMenu = false;
  bool clearMenuRowsBeforeMenu = false;  // rows 8 to 13 blanked before each showing
  bool bannerAfterKey = false;
  bool clearMenuRowsAfterKey = false;  // rows 8 to 13 blanked after a key "1" to "4"
  OffMenuKey offMenuKey = OffMenuKey::kReturnAfterQuestion;
  // The ReportQuestion, asked after every OutputMenu key but "4" that does not bring the menu back
  // at once; none when null.
  void (*askQuestion)(Console& console, ReportRun& run) = nullptr;
  // A BatchMode argument standing in for the answer; not used when null.
  void (*takeArgument)(const std::string& argument, ReportRun& run) = nullptr;
  FilePromptStyle filePrompt;
  const char* scrollHint = nullptr;
  ColumnHeadings headings;
  RecordTest test = RecordTest::kNamed;
  // The record's kRecordSize bytes where the scan found them.
  void (*hitLine)(Console& console, OutputChannel& channel, const char* record,
                  ReportRun& run) = nullptr;
  ListingStyle screen;
  ListingStyle printer;
  ListingStyle file;
};

}  // namespace vintrel
