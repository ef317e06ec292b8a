#include "stats/stats_options.h"

#include "stats/stats_failure.h"

namespace vintrel {

const char* const kStatsUsage =
    "usage: vintrel-stats [--csv | --json | --html FILE] [--from MM-DD-YYYY] [--to MM-DD-YYYY]\n"
    "                     [--user NAME] [--file NAME] [--kind U|D] [DATABASE]\n"
    "       vintrel-stats --users | --files | --never-downloaded [--csv | --json]\n"
    "                     [--sort uploads|downloads|ratio|last|name] [--top N] [filters] "
    "[DATABASE]\n"
    "       vintrel-stats --check [--json] [DATABASE]\n";

namespace {

void SetOutput(StatsOptions& options, StatsOutput output, std::string_view argument) {
  if (options.output != StatsOutput::kText && options.output != output)
    RaiseStatsFailure(kBadArgument, std::string(argument) + ": only one of --csv, --json, --html");
  options.output = output;
}

void SetView(StatsOptions& options, StatsView view, std::string_view argument) {
  if (options.view != StatsView::kSummary && options.view != view)
    RaiseStatsFailure(kBadArgument,
                      std::string(argument) + ": only one of --users, --files, --check");
  options.view = view;
}

LedgerSort SortOf(std::string_view value) {
  struct Name {
    const char* name;
    LedgerSort sort;
  };
  static constexpr Name kSorts[] = {{"uploads", LedgerSort::kUploads},
                                    {"downloads", LedgerSort::kDownloads},
                                    {"ratio", LedgerSort::kRatio},
                                    {"last", LedgerSort::kLast},
                                    {"name", LedgerSort::kName}};
  for (const Name& name : kSorts)
    if (value == name.name) return name.sort;
  RaiseStatsFailure(kBadArgument,
                    "--sort " + std::string(value) + ": uploads, downloads, ratio, last or name");
}

std::size_t TopOf(std::string_view value) {
  std::size_t top = 0;
  bool number = !value.empty() && value.size() <= 9;
  for (char c : value) {
    number = number && c >= '0' && c <= '9';
    if (number) top = top * 10 + static_cast<std::size_t>(c - '0');
  }
  if (!number || top == 0)
    RaiseStatsFailure(kBadArgument, "--top " + std::string(value) + ": a number of rows from 1");
  return top;
}

// The options that only some views take.
void CheckCombination(const StatsOptions& options, bool filtered) {
  bool ledger = options.view == StatsView::kUsers || options.view == StatsView::kFiles;
  if ((options.sortGiven || options.top != 0) && !ledger)
    RaiseStatsFailure(kBadArgument, "--sort and --top: only with --users or --files");
  if (ledger && options.output == StatsOutput::kHtml)
    RaiseStatsFailure(kBadArgument, "--html: not with --users or --files");
  if (options.view == StatsView::kCheck) {
    if (options.output == StatsOutput::kCsv || options.output == StatsOutput::kHtml)
      RaiseStatsFailure(kBadArgument, "--check: as text or with --json");
    if (filtered)
      RaiseStatsFailure(kBadArgument, "--check: looks at every record, takes no filter");
  }
}

int DateOrderOf(std::string_view option, std::string_view value) {
  CalendarDate date;
  if (!ParseDateArgument(value, date))
    RaiseStatsFailure(kBadArgument,
                      std::string(option) + " " + std::string(value) + ": not a date MM-DD-YYYY");
  return DateOrder(date);
}

}  // namespace

StatsOptions ParseStatsArguments(const std::vector<std::string_view>& arguments) {
  StatsOptions options;
  bool databaseGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    auto value = [&]() -> std::string_view {
      if (i + 1 >= arguments.size())
        RaiseStatsFailure(kBadArgument, std::string(argument) + ": a value must follow");
      return arguments[++i];
    };
    RecordFilter& filter = options.filter;
    if (argument == "--help" || argument == "-h") {
      options.output = StatsOutput::kHelp;
      return options;
    } else if (argument == "--csv") {
      SetOutput(options, StatsOutput::kCsv, argument);
    } else if (argument == "--json") {
      SetOutput(options, StatsOutput::kJson, argument);
    } else if (argument == "--html") {
      SetOutput(options, StatsOutput::kHtml, argument);
      options.htmlFile = value();
      if (options.htmlFile.empty()) RaiseStatsFailure(kBadArgument, "--html: an empty file name");
    } else if (argument == "--from") {
      options.filterText.from = value();
      filter.byDate = true;
      filter.fromOrder = DateOrderOf(argument, options.filterText.from);
    } else if (argument == "--to") {
      options.filterText.to = value();
      filter.byDate = true;
      filter.toOrder = DateOrderOf(argument, options.filterText.to);
    } else if (argument == "--user") {
      options.filterText.user = value();
      filter.byUser = true;
      if (!UserKeyOfTyped(options.filterText.user, filter.user)) filter.matchesNothing = true;
    } else if (argument == "--file") {
      options.filterText.file = value();
      filter.byFile = true;
      if (!FileKeyOfTyped(options.filterText.file, filter.file)) filter.matchesNothing = true;
    } else if (argument == "--kind") {
      std::string_view kind = value();
      if (kind != "U" && kind != "D" && kind != "u" && kind != "d")
        RaiseStatsFailure(kBadArgument, "--kind " + std::string(kind) + ": U or D");
      filter.kind = UpperLetter(kind[0]);
      options.filterText.kind = std::string(1, filter.kind);
    } else if (argument == "--users") {
      SetView(options, StatsView::kUsers, argument);
    } else if (argument == "--files") {
      SetView(options, StatsView::kFiles, argument);
    } else if (argument == "--never-downloaded") {
      SetView(options, StatsView::kFiles, argument);
      options.neverDownloaded = true;
    } else if (argument == "--check") {
      SetView(options, StatsView::kCheck, argument);
    } else if (argument == "--sort") {
      options.sort = SortOf(value());
      options.sortGiven = true;
    } else if (argument == "--top") {
      options.top = TopOf(value());
    } else if (argument.starts_with("-") && argument != "-") {
      RaiseStatsFailure(kBadArgument, std::string(argument) + ": no such option");
    } else if (!databaseGiven) {
      options.database = argument;
      databaseGiven = true;
    } else {
      RaiseStatsFailure(kBadArgument, std::string(argument) + ": one database only");
    }
  }
  const FilterText& typed = options.filterText;
  CheckCombination(options, options.filter.byDate || options.filter.byUser ||
                                options.filter.byFile || !typed.kind.empty());
  if (options.neverDownloaded && !options.sortGiven) options.sort = LedgerSort::kOldest;
  return options;
}

}  // namespace vintrel
