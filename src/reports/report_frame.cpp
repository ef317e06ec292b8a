#include "reports/report_frame.h"

#include <utility>

#include "console/listing_look_back.h"
#include "console/screen_helpers.h"
#include "database/data_files.h"
#include "database/import_journal.h"
#include "database/import_locks.h"
#include "database/transfer_database.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/printer_pipe.h"
#include "reports/record_tests.h"

namespace vintrel {

namespace {

constexpr const char* kBatchFileName = "Talvex.txt";
constexpr const char* kMenuEntries[] = {"1) Output to screen", "2) Output to printer",
                                        "3) Output to file", "4) Exit this menu"};
constexpr int kMenuTopRow = 8;
constexpr int kSelectionRow = 13;
constexpr int kHeadingsRow = 8;
constexpr int kFilePromptRow = 8;
constexpr std::size_t kShortestFileName = 2;  // a drive letter alone is asked again
constexpr int kListingTop = 10;
constexpr int kListingBottom = 24;
constexpr int kHintRow = 25;
constexpr int kWorkingRow = 19;
constexpr int kDotsTop = 20;
constexpr int kDotsBottom = 24;

// A report appended to the database, the journal or one of the board's log files would damage it
// for good, so the file prompt never takes one of them: TALVEX.DAT, TALVEX.JNL, and the log, the
// claimed log and the archive of the current directory or of a directory that an import of this
// run took its log from; the same file by device and inode, whatever the path, letter case or link.
bool NamesDataFile(const Console& console, std::string_view path) {
  if (NamesDatabaseFileIn(path, "") || NamesLogFileIn(path, "")) return true;
  for (const std::string& directory : console.logDirectories)
    if (NamesLogFileIn(path, directory)) return true;
  return false;
}

std::string OutputMenu(Console& console) {
  int row = kMenuTopRow;
  for (const char* entry : kMenuEntries) {
    SetCursor(console, row++, 1);
    PrintItem(console, entry, NewLine);
  }
  SetCursor(console, kSelectionRow, 1);
  PrintItem(console, "Please Enter your selection:", Join);
  return ReadKey(console);
}

void ReportFilePrompt(Console& console, const FilePromptStyle& prompt, ReportRun& run) {
  if (prompt.bannerFirst) Banner(console);
  do {
    if (prompt.bannerBeforeEachTry) Banner(console);
    SetCursor(console, kFilePromptRow, 1);
    run.fileName = ReadLine(console, prompt.text, true);
    if (prompt.bannerAfterEachTry) Banner(console);
    for (int i = 0; i < prompt.rowsClearedAfterEachTry; ++i) ClearRow(console, kFilePromptRow + i);
    // A data file is refused in the same way, so that no report can damage it.
  } while (run.fileName.size() < kShortestFileName || NamesDataFile(console, run.fileName));
}

const ListingStyle& ListingOf(const ReportStyle& style, ReportTarget target) {
  switch (target) {
    case ReportTarget::kScreen:
      return style.screen;
    case ReportTarget::kPrinter:
      return style.printer;
    case ReportTarget::kFile:
      break;
  }
  return style.file;
}

OutputChannel& ChannelOf(Console& console, ReportTarget target) {
  switch (target) {
    case ReportTarget::kScreen:
      return console.screenChannel;
    case ReportTarget::kPrinter:
      return console.printer;
    case ReportTarget::kFile:
      break;
  }
  return console.reportFile;
}

void PrintColumns(Console& console, OutputChannel& out, const char* const (&items)[4],
                  const char* firstItem) {
  int count = 0;
  while (count < 4 && items[count] != nullptr) ++count;
  for (int i = 0; i < count; ++i) {
    const char* item = i == 0 && firstItem != nullptr ? firstItem : items[i];
    PrintItem(console, out, item, i + 1 < count ? Zone : NewLine);
  }
}

void ColumnHeadings(Console& console, OutputChannel& out, const ReportStyle& style,
                    const ListingStyle& listing) {
  PrintColumns(console, out, style.headings.names, nullptr);
  PrintColumns(console, out, style.headings.dashes, listing.firstDashItem);
}

void ProgressDots(Console& console) {
  SetCursor(console, kWorkingRow, 1);
  PrintItem(console, "Working...", NewLine);
  SetScrollWindow(console, kDotsTop, kDotsBottom);
}

// Straight into the screen model: a one-byte item never breaks the line first, so this is what
// PrintItem(".", Join) writes, at a fraction of its cost over a million passes.
void ProgressDot(Console& console) {
  PrintDots(console, 1);
}

// Counts are exact 64-bit values, printed in the single-precision form of every number.
float Count(std::int64_t count) {
  return static_cast<float>(count);
}

// The pause asks on the hint row, which a short terminal then shows below the listing.
void ScrollPause(Console& console) {
  if (!PollKey(console).empty()) ReadKeyAskedOn(console, kHintRow);
}

// A pass whose record is in the buffer; every dot, key and test in the order the listing gives.
// The settings are read once: the calls in the loop could change what a reference points to, as
// far as the compiler can tell, and this runs once per record.
struct PassSteps {
  bool scrollPause;
  bool swallowKeys;
  bool dotBeforeRead;
  bool dotAfterRead;
  bool dotAtEndOfPass;
};

PassSteps PassStepsOf(const ListingStyle& listing) {
  return {listing.keys == ScanKeys::kScrollPause, listing.keys == ScanKeys::kKeysSwallowed,
          listing.dot == DotPlace::kDotBeforeRead, listing.dot == DotPlace::kDotAfterRead,
          listing.dot == DotPlace::kDotAtEndOfPass};
}

// The hit line of a record that passed the test, laid out from the bytes where they lie.
void HitLine(Console& console, const ReportStyle& style, OutputChannel& out, ReportRun& run,
             const char* record) {
  style.hitLine(console, out, record, run);
  ++run.hitCount;
}

template <typename Test>
void Pass(Console& console, const ReportStyle& style, const PassSteps& steps, OutputChannel& out,
          ReportRun& run, Test& test, const char* record) {
  if (steps.dotBeforeRead) ProgressDot(console);
  if (steps.scrollPause) ScrollPause(console);
  if (steps.swallowKeys) PollKey(console);
  if (steps.dotAfterRead) ProgressDot(console);
  if (test(record)) HitLine(console, style, out, run, record);
  if (steps.dotAtEndOfPass) ProgressDot(console);
  ++run.recordNumber;
}

// The first record from `record` on that passes the test, or `end`. A loop of its own, apart from
// the listing's state, so that the test's key and the record pointer stay in registers: inlined
// into the listing, the pointer went through memory on every record.
template <typename Test>
[[gnu::noinline]] const char* NextHit(const char* record, const char* end, Test test) {
  while (record != end && !test(record)) record += kRecordSize;
  return record;
}

// Block by block, the one loop of every report. Where the keyboard is read, a key may hold a
// pass for any time, so each record is a pass of its own and the clock is read on every pass.
// Elsewhere nothing but the dots shows on the screen during the scan (the hit lines go to the
// printer or the file), so a block's dots go on together after its records, and the clock is
// read once per block: the screen is the same at every repaint. The read that comes up short
// ends the scan with one more pass, over what it found.
template <typename Test>
void ScanWith(Console& console, const ReportStyle& style, const ListingStyle& listing,
              OutputChannel& out, TransferDatabase& database, ReportRun& run, Test test) {
  const PassSteps steps = PassStepsOf(listing);
  const bool keysRead = steps.scrollPause || steps.swallowKeys;
  const bool dots = steps.dotBeforeRead || steps.dotAfterRead || steps.dotAtEndOfPass;
  while (!AtEnd(database)) {
    RecordRun block = ReadRecords(database, run.recordNumber);
    if (block.count == 0) block = {database.shortRecord.bytes.data(), 1};
    const char* const end = block.bytes + block.count * kRecordSize;
    if (keysRead) {
      for (const char* record = block.bytes; record != end; record += kRecordSize) {
        StartBlock(test);
        Pass(console, style, steps, out, run, test, record);
      }
      continue;
    }
    StartBlock(test);
    for (const char* record = NextHit(block.bytes, end, test); record != end;
         record = NextHit(record + kRecordSize, end, test)) {
      HitLine(console, style, out, run, record);
    }
    run.recordNumber += static_cast<std::int64_t>(block.count);
    if (dots) PrintDots(console, block.count);
  }
}

void RecordScan(Console& console, const ReportStyle& style, const ListingStyle& listing,
                OutputChannel& out, TransferDatabase& database, ReportRun& run) {
  WithRecordTest(style.test, console, run, [&](auto test) {
    ScanWith(console, style, listing, out, database, run, std::move(test));
  });
}

void TotalLine(Console& console, OutputChannel& out, const TotalLineStyle& total,
               const ReportRun& run) {
  int count = 0;
  while (count < 4 && total.items[count].part != TotalPart::kNoPart) ++count;
  for (int i = 0; i < count; ++i) {
    Ending ending = i + 1 < count ? Join : total.ending;
    const TotalItem& item = total.items[i];
    switch (item.part) {
      case TotalPart::kHitCount:
        PrintItem(console, out, Count(run.hitCount), ending);
        break;
      case TotalPart::kToday:
        PrintItem(console, out, TodayText(console), ending);
        break;
      case TotalPart::kSearchName:
        PrintItem(console, out, run.searchName, ending);
        break;
      case TotalPart::kText:
      case TotalPart::kNoPart:
        PrintItem(console, out, item.text, ending);
        break;
    }
  }
}

void CountsLine(Console& console, OutputChannel& out, const ReportRun& run) {
  PrintItem(console, out, "Downloads = ", Join);
  PrintItem(console, out, Count(run.downloadCount), Zone);
  PrintItem(console, out, "Upload = ", Join);
  PrintItem(console, out, Count(run.uploadCount), NewLine);
}

// A report file arrives whole (another report into the same file waits for it to end). Talvex.txt
// is the program's own file: never through a link, never a device. A file typed at the prompt
// and a printer file are the operator's choice, but never a data file.
void OpenOutput(Console& console, ReportTarget target, const ReportRun& run) {
  if (target == ReportTarget::kPrinter) {
    const std::string printerFile = PrinterFileName();
    if (!printerFile.empty() && NamesDataFile(console, printerFile))
      RaiseFailure(kDeviceUnavailable, "VINTREL_PRINTER names a data file of the program");
    AttachChannel(console.printer, OpenPrinter());
  }
  if (target == ReportTarget::kFile) {
    const unsigned options =
        run.fileName == kBatchFileName ? kDataFile | kWholeReport : kWholeReport;
    // A quarter megabyte at a time: a listing of any length then holds no more than that.
    constexpr std::size_t kListingPieceBytes = 256 * 1024;
    const FileId file = OpenFile(run.fileName, OpenMode::kAppendText, options);
    WriteInLargePieces(file, kListingPieceBytes);
    AttachChannel(console.reportFile, file);
  }
}

void CloseOutput(OutputChannel& out) {
  const FileId file = out.file;
  out.file = kNoFile;
  out.buffer = nullptr;
  CloseFile(file);
}

struct ListingContext {
  const ReportStyle& style;
  const ListingStyle& listing;
  ReportTarget target;
  OutputChannel& out;
  TransferDatabase& database;
  ReportRun& run;
};

void RunStep(Console& console, Step step, ListingContext& at) {
  switch (step) {
    case Step::kEnd:
      break;
    case Step::kBanner:
      Banner(console);
      break;
    case Step::kOpenOutput:
      OpenOutput(console, at.target, at.run);
      break;
    case Step::kProgressDots:
      ProgressDots(console);
      break;
    case Step::kRule:
      PrintItem(console, at.out, std::string(static_cast<std::size_t>(at.listing.ruleLength), '='),
                NewLine);
      break;
    case Step::kTitle:
      PrintItem(console, at.out, at.listing.title, NewLine);
      break;
    case Step::kHostLine:
      PrintItem(console, at.out, at.listing.hostLine, NewLine);
      break;
    case Step::kCopyright:
      PrintItem(console, at.out, kCopyrightLine, NewLine);
      break;
    case Step::kEmptyLine:
      PrintItem(console, at.out, "", NewLine);
      break;
    case Step::kHeadings:
      if (at.target == ReportTarget::kScreen) SetCursor(console, kHeadingsRow, 1);
      ColumnHeadings(console, at.out, at.style, at.listing);
      break;
    case Step::kScrollHint:
      SetCursor(console, kHintRow, 1);
      PrintItem(console, at.style.scrollHint, Join);
      break;
    case Step::kListingWindow:
      SetScrollWindow(console, kListingTop, kListingBottom);
      StartLookBack(console);
      break;
    case Step::kScan:
      RecordScan(console, at.style, at.listing, at.out, at.database, at.run);
      break;
    case Step::kCountsLine:
      CountsLine(console, at.out, at.run);
      break;
    case Step::kTotalLine:
      TotalLine(console, at.out, at.listing.total, at.run);
      break;
    case Step::kWholeScreen:
      SetScrollWindow(console, 1, Screen::kRows);
      break;
    case Step::kWaitForKey:
      // A screen listing can be looked at again before it goes.
      if (at.target == ReportTarget::kScreen) {
        LookBackWait(console, kListingTop, kListingBottom);
      } else {
        // The report is whole: a printer command's input ends now (an lp job starts), and
        // another report may append to the file while this one waits.
        CloseOutput(at.out);
        WaitForKey(console);
      }
      break;
  }
}

void Listing(Console& console, const ReportStyle& style, ReportTarget target,
             TransferDatabase& database, ReportRun& run) {
  const ListingStyle& listing = ListingOf(style, target);
  ListingContext at{style, listing, target, ChannelOf(console, target), database, run};
  // The records as they stand between imports: an import still writing is waited for, and what
  // one writes while the listing runs is not in it.
  database.readEnd = LengthBetweenImports(database.file);
  run.recordNumber = 1;
  run.hitCount = 0;
  run.downloadCount = 0;
  run.uploadCount = 0;
  run.directionLabel = "";
  for (Step step : listing.steps) {
    if (step == Step::kEnd) break;
    RunStep(console, step, at);
  }
  CloseAllFiles();
}

void ClearMenuRows(Console& console) {
  for (int row = kMenuTopRow; row <= kSelectionRow; ++row) ClearRow(console, row);
}

ReportTarget TargetOfKey(const std::string& key) {
  if (key == "1") return ReportTarget::kScreen;
  if (key == "2") return ReportTarget::kPrinter;
  return ReportTarget::kFile;
}

}  // namespace

void RunReport(Console& console, const ReportStyle& style, const std::string& argument) {
  TransferDatabase database;
  OpenDatabase(database, DatabaseUse::kReport);
  ReportRun run;
  if (style.bannerAtOpen) Banner(console);
  if (!argument.empty()) {
    if (style.takeArgument != nullptr) style.takeArgument(argument, run);
    run.fileName = kBatchFileName;
    Listing(console, style, ReportTarget::kFile, database, run);
    return;
  }
  std::string key;
  for (;;) {
    if (style.bannerBeforeMenu) Banner(console);
    if (style.clearMenuRowsBeforeMenu) ClearMenuRows(console);
    key = OutputMenu(console);
    if (style.bannerAfterKey) Banner(console);
    const bool listingKey = key == "1" || key == "2" || key == "3";
    if (!listingKey && key != "4" && style.offMenuKey == OffMenuKey::kMenuAtOnce) continue;
    if (style.clearMenuRowsAfterKey) ClearMenuRows(console);
    if (key == "4") {
      ClearWindow(console);
      CloseAllFiles();
      return;
    }
    if (style.askQuestion != nullptr) style.askQuestion(console, run);
    if (listingKey) break;
    if (style.offMenuKey == OffMenuKey::kReturnAfterQuestion) return;
  }
  ReportTarget target = TargetOfKey(key);
  if (target == ReportTarget::kFile) ReportFilePrompt(console, style.filePrompt, run);
  Listing(console, style, target, database, run);
}

}  // namespace vintrel
