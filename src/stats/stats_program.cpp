#include "stats/stats_program.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "stats/csv_records.h"
#include "stats/database_file.h"
#include "stats/ledger_output.h"
#include "stats/output_sink.h"
#include "stats/stats_failure.h"
#include "stats/stats_report.h"
#include "stats/store_check.h"
#include "stats/summary_pass.h"

namespace vintrel {

namespace {

// Lines are written straight into one block, which goes out in one write once it is full.
void WriteCsv(const std::string& path, const RecordFilter& filter, StatsSummary& summary) {
  OutputSink sink;
  std::unique_ptr<char[]> block(new char[kSinkFlushSize + kCsvRecordMost]);
  char* const start = block.get();
  std::size_t headerSize = std::strlen(kCsvHeader);
  std::memcpy(start, kCsvHeader, headerSize);
  char* end = start + headerSize;
  bool all = FilterSelectsAll(filter);
  summary.partialBytes = ScanDatabaseBlocks(
      path, summary.recordsRead, [&](const TransferRecord* records, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
          if (!all && !PassesFilter(filter, records[i])) continue;
          end = WriteCsvRecord(end, records[i]);
          if (static_cast<std::size_t>(end - start) >= kSinkFlushSize) {
            WriteToSink(sink, std::string_view(start, static_cast<std::size_t>(end - start)));
            end = start;
          }
        }
      });
  WriteToSink(sink, std::string_view(start, static_cast<std::size_t>(end - start)));
}

void WriteAll(OutputSink& sink, std::string text) {
  sink.buffer = std::move(text);
  FlushSink(sink);
}

std::string LedgerOutput(const StatsOptions& options, const LedgerReport& report) {
  bool users = options.view == StatsView::kUsers;
  switch (options.output) {
    case StatsOutput::kCsv:
      return users ? UserLedgerCsv(report) : FileLedgerCsv(report);
    case StatsOutput::kJson:
      return users ? UserLedgerJson(report) : FileLedgerJson(report);
    default:
      return users ? UserLedgerText(report) : FileLedgerText(report);
  }
}

// The exit status: 1 when --check found a fault, else 0.
int Run(const StatsOptions& options) {
  if (options.output == StatsOutput::kHelp) {
    OutputSink out;
    WriteAll(out, kStatsUsage);
    return 0;
  }
  std::string path = FindDatabase(options.database);
  if (options.view == StatsView::kCheck) {
    StoreCheck check = CheckStore(path);
    OutputSink out;
    WriteAll(out, options.output == StatsOutput::kJson ? StoreCheckJson(path, check)
                                                       : StoreCheckText(path, check));
    return StoreIsSound(check) ? 0 : 1;
  }
  StatsSummary summary;
  if (options.view != StatsView::kSummary) {
    CountSummary(path, options.filter, summary);
    LedgerReport report{path,         options.filterText, &summary,
                        options.sort, options.top,        options.neverDownloaded};
    OutputSink out;
    WriteAll(out, LedgerOutput(options, report));
  } else if (options.output == StatsOutput::kCsv) {
    WriteCsv(path, options.filter, summary);
  } else {
    CountSummary(path, options.filter, summary);
    StatsReport report{path, options.filterText, &summary,
                       FiguresOf(summary, options.output == StatsOutput::kHtml ? kPageTopCount
                                                                               : kSummaryTopCount)};
    if (options.output == StatsOutput::kHtml) {
      OutputSink page = FileSink(options.htmlFile);
      page.buffer = HtmlPage(report);
      CloseSink(page);
    } else {
      OutputSink out;
      WriteAll(out,
               options.output == StatsOutput::kJson ? JsonSummary(report) : TextSummary(report));
    }
  }
  if (summary.partialBytes > 0)
    std::fprintf(stderr, "vintrel-stats: %s: %llu bytes after the last whole record left out\n",
                 path.c_str(), static_cast<unsigned long long>(summary.partialBytes));
  return 0;
}

}  // namespace

int RunStatsProgram(const std::vector<std::string_view>& arguments) {
  int code = 0;
  try {
    return Run(ParseStatsArguments(arguments));
  } catch (const Failure& failure) {
    code = failure.code;
  } catch (const std::bad_alloc&) {
    code = kOutOfMemory;
  }
  std::fprintf(stderr, "%s\n", StatsFailureMessage(code).c_str());
  if (code == kBadArgument) std::fputs(kStatsUsage, stderr);
  return code;
}

}  // namespace vintrel
