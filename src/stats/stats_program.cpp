/*
 * Turns parsed arguments into one run and its exit status. Help and version are answered first;
 * then the view picks a store check, an archive audit, a ledger or a summary, and the output picks
 * its form. Apart from CSV records, which are streamed to the sink while the database is scanned,
 * an output is built whole as a string before its sink is opened. One StatsSummary is filled by
 * the scan and read again afterwards for the warnings on standard error. Failures travel up as
 * exceptions, through the sink's cleanup, to RunStatsProgram.
 */
#include "stats/stats_program.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "stats/archive_audit.h"
#include "stats/csv_records.h"
#include "stats/database_reader.h"
#include "stats/glyph_text.h"
#include "stats/ledger_output.h"
#include "stats/output_sink.h"
#include "stats/stats_failure.h"
#include "stats/stats_report.h"
#include "stats/store_check.h"
#include "stats/summary_pass.h"

namespace vintrel {

namespace {

// Lines are written straight into one block, which goes out in one write once it is full.
void WriteCsv(OutputSink& sink, const std::string& path, const StatsOptions& options,
              StatsSummary& summary) {
  // The spare kCsvRecordMost lets a record start just below the threshold and still fit. With
  // sizes of 100 and 20, a record begun at offset 99 ends by 119, inside the 120 bytes. This
  // relies on the header being shorter than kCsvBlockSize and on no record being longer than
  // kCsvRecordMost.
  std::unique_ptr<char[]> block(new char[kCsvBlockSize + kCsvRecordMost]);
  char* const start = block.get();
  std::size_t headerSize = std::strlen(kCsvHeader);
  std::memcpy(start, kCsvHeader, headerSize);
  char* end = start + headerSize;
  const RecordFilter& filter = options.filter;
  const CsvTexts texts = options.csvExact ? CsvTexts::kExact : CsvTexts::kGuarded;
  // Worked out once, so an unfiltered export skips the filter test for each record.
  bool all = FilterSelectsAll(filter);
  summary.partialBytes = ScanDatabaseBlocks(
      path, summary.recordsRead,
      [&](const TransferRecord* records, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
          if (!all && !PassesFilter(filter, records[i])) continue;
          end = WriteCsvRecord(end, records[i], texts);
          // Tested after the record is written, so a block that goes out ends on a whole record
          // and may run past kCsvBlockSize.
          if (static_cast<std::size_t>(end - start) >= kCsvBlockSize) {
            WriteToSink(sink, std::string_view(start, static_cast<std::size_t>(end - start)));
            end = start;
          }
        }
      },
      &summary.lengthChange);
  // Sends what is left since the last full block. When no record passed the filter, this is the
  // header alone.
  WriteToSink(sink, std::string_view(start, static_cast<std::size_t>(end - start)));
}

// The output made, into `sink`, which a failure leaves abandoned.
template <typename Write>
void WriteOutput(OutputSink sink, Write make) {
  try {
    make(sink);
    // Closing stays inside the try, so a failure to close abandons the sink just as a failed write
    // does.
    CloseSink(sink);
  } catch (...) {
    AbandonSink(sink);
    throw;
  }
}

// What goes to standard error is the last word on a run: a failure to write it has no one left to
// be told to.
constexpr int kStandardErrorDescriptor = 2;

void WriteToStandardError(const std::string& text) {
  WriteAll(kStandardErrorDescriptor, text);
}

// A database that an import made longer, or that was cut, while it was read: the figures mix
// what it held before and after.
bool WarnOfLengthChange(const std::string& path, const LengthChange& change) {
  // The result matters to --check, which turns a change into status 1; the summary, ledger and CSV
  // runs ignore it.
  if (!LengthChanged(change)) return false;
  WriteToStandardError("vintrel-stats: " + LocaleText(path) + ": changed while it was read (" +
                       std::to_string(change.opened) + " bytes at the start, " +
                       std::to_string(change.ended) + " at the end, " +
                       std::to_string(change.read) + " read): the figures may mix the two\n");
  return true;
}

void WriteText(const std::string& text) {
  WriteOutput(StandardOutputSink(), [&](OutputSink& sink) { WriteToSink(sink, text); });
}

std::string LedgerOutput(const StatsOptions& options, const LedgerReport& report) {
  bool users = options.view == StatsView::kUsers;
  switch (options.output) {
    case StatsOutput::kCsv:
      return users ? UserLedgerCsv(report) : FileLedgerCsv(report);
    case StatsOutput::kJson:
      return users ? UserLedgerJson(report) : FileLedgerJson(report);
    // Any output other than CSV and JSON gets the text ledger, and any view other than kUsers the
    // file ledger.
    default:
      return users ? UserLedgerText(report) : FileLedgerText(report);
  }
}

// The exit status: 1 when --check found a fault or --audit a difference, else 0.
int Run(const StatsOptions& options) {
  if (options.output == StatsOutput::kHelp) {
    WriteText(std::string(kStatsUsage) + kStatsHelp);
    return 0;
  }
  if (options.output == StatsOutput::kVersion) {
    WriteText(StatsVersionText());
    return 0;
  }
  const std::string path = DatabaseName(options.database);
  if (options.view == StatsView::kCheck) {
    StoreCheck check = CheckStore(path);
    WriteText(options.output == StatsOutput::kJson ? StoreCheckJson(path, check)
                                                   : StoreCheckText(path, check));
    bool changed = WarnOfLengthChange(path, check.lengthChange);
    return StoreIsSound(check) && !changed ? 0 : 1;
  }
  if (options.view == StatsView::kAudit) {
    ArchiveAudit audit = AuditArchives(options.archives, path);
    WriteText(options.output == StatsOutput::kJson ? ArchiveAuditJson(audit)
                                                   : ArchiveAuditText(audit));
    return AuditIsClean(audit) ? 0 : 1;
  }
  StatsSummary summary;
  // Set before the counting, which otherwise would start from the default last year, 9999.
  summary.lastBoardYear = LastBoardYear();
  if (options.view != StatsView::kSummary) {
    CountSummary(path, options.filter, summary);
    // The report only points to the summary, so it must not outlive this call's local.
    LedgerReport report{path,        options.filterText,      &summary,        options.sort,
                        options.top, options.neverDownloaded, options.csvExact};
    WriteText(LedgerOutput(options, report));
  } else if (options.output == StatsOutput::kCsv) {
    WriteOutput(StandardOutputSink(),
                [&](OutputSink& sink) { WriteCsv(sink, path, options, summary); });
  } else {
    // Refused before anything is read or written.
    if (options.output == StatsOutput::kHtml && options.htmlFile != kStandardOutputName)
      RefusePageTarget(options.htmlFile, path);
    // Counting and formatting finish before the sink is made below, so a database that cannot be
    // read fails before the page's sink exists.
    CountSummary(path, options.filter, summary);
    bool page = options.output == StatsOutput::kHtml;
    StatsReport report{path, options.filterText, &summary,
                       FiguresOf(summary, page ? kPageTopCount : kSummaryTopCount)};
    std::string text = page                                   ? HtmlPage(report)
                       : options.output == StatsOutput::kJson ? JsonSummary(report)
                                                              : TextSummary(report);
    WriteOutput(page ? PageSink(options.htmlFile) : StandardOutputSink(),
                [&](OutputSink& sink) { WriteToSink(sink, text); });
  }
  // Told after the output and without changing the status: a file too short for one whole record
  // still ends 0.
  if (summary.partialBytes > 0)
    WriteToStandardError("vintrel-stats: " + LocaleText(path) + ": " +
                         std::to_string(summary.partialBytes) +
                         " bytes after the last whole record left out\n");
  WarnOfLengthChange(path, summary.lengthChange);
  return 0;
}

}  // namespace

int RunStatsProgram(const std::vector<std::string_view>& arguments) {
  Failure failure{0};
  try {
    return Run(ParseStatsArguments(arguments));
  } catch (const Failure& raised) {
    // Copied out so that the cleanup and the message come after the handler has ended. Exceptions
    // of types other than these two are not caught here.
    failure = raised;
  } catch (const std::bad_alloc&) {
    failure = Failure{kOutOfMemory};
  }
  CloseAllFilesQuietly();
  std::string message = StatsFailureMessage(failure) + '\n';
  if (failure.code == kBadArgument) message += kStatsUsage;
  WriteToStandardError(message);
  return failure.code;
}

}  // namespace vintrel
