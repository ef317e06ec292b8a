#include "stats/stats_options.h"

#include "stats/stats_failure.h"

namespace vintrel {

const char* const kStatsUsage =
    "usage: vintrel-stats [--csv | --json | --html FILE] [--from MM-DD-YYYY] [--to MM-DD-YYYY]\n"
    "                     [--user NAME] [--file NAME] [--kind U|D] [DATABASE]\n";

namespace {

void SetOutput(StatsOptions& options, StatsOutput output, std::string_view argument) {
  if (options.output != StatsOutput::kText && options.output != output)
    RaiseStatsFailure(kBadArgument, std::string(argument) + ": only one of --csv, --json, --html");
  options.output = output;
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
    } else if (argument.starts_with("-") && argument != "-") {
      RaiseStatsFailure(kBadArgument, std::string(argument) + ": no such option");
    } else if (!databaseGiven) {
      options.database = argument;
      databaseGiven = true;
    } else {
      RaiseStatsFailure(kBadArgument, std::string(argument) + ": one database only");
    }
  }
  return options;
}

}  // namespace vintrel
