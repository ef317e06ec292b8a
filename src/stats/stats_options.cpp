/*
 * Turns the command line into one StatsOptions, or raises kBadArgument with a text that names the
 * culprit. ParseStatsArguments first converts every argument, then reads them in one pass from
 * left to right; small helpers check single values and refuse a second, different output or view.
 * What depends on several options together is judged only after the pass, so options may come in
 * any order. Help and version end the parse at once and skip those last checks.
 */
#include "stats/stats_options.h"

#include "platform/locale_text.h"
#include "stats/stats_failure.h"

namespace vintrel {

const char* const kStatsUsage =
    "usage: vintrel-stats [--csv | --csv-exact | --json | --html FILE] [--from MM-DD-YYYY]\n"
    "                     [--to MM-DD-YYYY] [--user NAME] [--file NAME] [--kind U|D] [DATABASE]\n"
    "       vintrel-stats --users | --files | --never-downloaded [--csv | --csv-exact | --json]\n"
    "                     [--sort uploads|downloads|ratio|last|name] [--top N] [filters]\n"
    "                     [DATABASE]\n"
    "       vintrel-stats --check [--json] [DATABASE]\n"
    "       vintrel-stats --audit ARCHIVE [--audit ARCHIVE ...] [--json] [DATABASE]\n"
    "       vintrel-stats --help | --version\n";

// The options described here and in kStatsUsage are matched by hand in ParseStatsArguments: a new
// one needs its branch there and its line in both texts.
const char* const kStatsHelp =
    "\n"
    "Summarises a vintrel transfer database (TALVEX.DAT of the current directory, in any letter\n"
    "case, unless DATABASE is given). It only reads the database. Without an output option it\n"
    "writes a text summary to standard output.\n"
    "\n"
    "  --csv              every selected record as CSV; a text that starts with = + - @, a tab\n"
    "                     or a carriage return gets a leading ' so no spreadsheet runs it\n"
    "  --csv-exact        the same CSV with every text exactly as stored\n"
    "  --json             the summary as one JSON document\n"
    "  --html FILE        the summary as one web page in FILE (- for standard output); a data\n"
    "                     file (TALVEX.DAT, TALVEX.JNL, DOWNLOAD.TXT/.$$$/.OLD) is refused\n"
    "  --from MM-DD-YYYY  only records dated on or after that day\n"
    "  --to MM-DD-YYYY    only records dated on or before that day\n"
    "  --user NAME        only this user's records (a to z in any case, trailing blanks dropped)\n"
    "  --file NAME        only this file's records (a to z in any case, blanks at both ends\n"
    "                     dropped)\n"
    "  --kind U|D         only uploads or only downloads\n"
    "\n"
    "  --users            the user ledger: uploads, downloads, ratio, first and last date,\n"
    "                     days with a transfer, bytes, average speed, one row per user\n"
    "                       vintrel-stats --users --sort ratio --top 20\n"
    "  --files            the file ledger: uploads, downloads, downloads since the first\n"
    "                     upload (by date and time), its date and uploader, the last\n"
    "                     download, bytes\n"
    "                       vintrel-stats --files --csv >files.csv\n"
    "  --never-downloaded the uploaded files nobody downloaded since, oldest first\n"
    "                       vintrel-stats --never-downloaded --to 12-31-2024\n"
    "  --sort KEY         a ledger's order: uploads, downloads (the default), ratio, last, name\n"
    "  --top N            a ledger's first N rows, any N from 1 (default 50 as text, all in CSV\n"
    "                     and JSON)\n"
    "  --check            the store's health: faulty records by kind and number, and those\n"
    "                     dated before the record before; exit status 1 when it finds a\n"
    "                     fault, 0 when none\n"
    "                       vintrel-stats --check || echo 'TALVEX.DAT needs a look'\n"
    "  --audit ARCHIVE    compares the database with the boards' archives (DOWNLOAD.OLD, one\n"
    "                     --audit each): records of no archived line, lines stored by no\n"
    "                     record or again, records out of the archives' order; exit status 0\n"
    "                     when every archived line is stored once and nothing else, else 1\n"
    "                       vintrel-stats --audit /srv/board/DOWNLOAD.OLD\n"
    "\n"
    "  --help, -h         this help\n"
    "  --version          the version\n"
    "\n"
    "more: man vintrel-stats\n";

std::string StatsVersionText() {
  return std::string("vintrel-stats 2.0 (build ") + VINTREL_BUILD_VERSION + ")\n";
}

namespace {

// kText doubles as "none chosen yet", so the first choice passes and so does the same one again.
// --csv with --csv-exact is accepted because both ask for kCsv; --csv with --json is refused,
// naming whichever came second.
void SetOutput(StatsOptions& options, StatsOutput output, std::string_view argument) {
  if (options.output != StatsOutput::kText && options.output != output)
    RaiseStatsFailure(kBadArgument, std::string(argument) + ": only one of --csv, --json, --html");
  options.output = output;
}

// Works as SetOutput does, with kSummary as "none chosen yet". Repeating a view has to pass:
// --audit is given once for each archive, and --files may stand beside --never-downloaded, which
// sets the same view.
void SetView(StatsOptions& options, StatsView view, std::string_view argument) {
  if (options.view != StatsView::kSummary && options.view != view)
    RaiseStatsFailure(kBadArgument,
                      std::string(argument) + ": only one of --users, --files, --check, --audit");
  options.view = view;
}

LedgerSort SortOf(std::string_view value) {
  struct Name {
    const char* name;
    LedgerSort sort;
  };
  // Names match exactly, in lower case. kOldest has no name here, so it can't be typed; it is only
  // the order --never-downloaded falls back on.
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

// Any number of rows: one beyond what the machine can count is as many as there are.
std::size_t TopOf(std::string_view value) {
  constexpr std::size_t kMost = static_cast<std::size_t>(-1);
  std::size_t top = 0;
  // An empty value has no digit to fail on in the loop, so it is ruled out before it.
  bool number = !value.empty();
  for (char c : value) {
    number = number && c >= '0' && c <= '9';
    if (!number) break;
    std::size_t digit = static_cast<std::size_t>(c - '0');
    // Tests before multiplying, so the sum never wraps round to a small number. With a 64-bit size
    // the most is 18446744073709551615: after 1844674407370955161 a digit 5 still fits exactly,
    // while a 6 gives kMost. Once there, each further digit keeps it there, and leading zeros
    // change nothing.
    top = top > (kMost - digit) / 10 ? kMost : top * 10 + digit;
  }
  // Zero is refused in any spelling, "00" included, because a top of 0 in StatsOptions means that
  // --top was not given.
  if (!number || top == 0)
    RaiseStatsFailure(kBadArgument, "--top " + std::string(value) + ": a number of rows from 1");
  return top;
}

// The options that only some views take.
void CheckCombination(const StatsOptions& options, bool filtered) {
  bool ledger = options.view == StatsView::kUsers || options.view == StatsView::kFiles;
  // A top other than 0 proves that --top was given. The sort needs its own flag, since --sort
  // downloads leaves the same value as no --sort at all.
  if ((options.sortGiven || options.top != 0) && !ledger)
    RaiseStatsFailure(kBadArgument, "--sort and --top: only with --users or --files");
  if (ledger && options.output == StatsOutput::kHtml)
    RaiseStatsFailure(kBadArgument, "--html: not with --users or --files");
  // These two views share their limits: text or JSON only, and no filter.
  if (options.view == StatsView::kCheck || options.view == StatsView::kAudit) {
    const std::string name = options.view == StatsView::kCheck ? "--check" : "--audit";
    if (options.output == StatsOutput::kCsv || options.output == StatsOutput::kHtml)
      RaiseStatsFailure(kBadArgument, name + ": as text or with --json");
    if (filtered)
      RaiseStatsFailure(kBadArgument, name + ": looks at every record, takes no filter");
  }
}

// Gives the date as one number that compares in calendar order: 12-31-2024 becomes 20241231. The
// option is passed in only to be named in the message.
int DateOrderOf(std::string_view option, std::string_view value) {
  CalendarDate date;
  if (!ParseDateArgument(value, date))
    RaiseStatsFailure(kBadArgument,
                      std::string(option) + " " + std::string(value) + ": not a date MM-DD-YYYY");
  return DateOrder(date);
}

}  // namespace

// The first argument that can't be taken raises, so --help counts only when nothing before it was
// wrong.
StatsOptions ParseStatsArguments(const std::vector<std::string_view>& arguments) {
  StatsOptions options;
  bool databaseGiven = false;
  // Code page 437 inside, as in vintrel: a name typed in the locale finds the stored one.
  std::vector<std::string> texts;
  // All texts are converted before the loop because the views taken below point into this vector;
  // adding to it later could leave them dangling.
  for (std::string_view argument : arguments) texts.push_back(TextFromLocale(argument));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string_view argument = texts[i];
    // Takes the next argument as the option's value and moves i past it, so the loop doesn't read
    // it again as an option. It is taken whatever it looks like: --user --csv asks for a user
    // named "--csv". As the last argument, an option has no value and raises.
    auto value = [&]() -> std::string_view {
      if (i + 1 >= texts.size())
        RaiseStatsFailure(kBadArgument, std::string(argument) + ": a value must follow");
      return texts[++i];
    };
    RecordFilter& filter = options.filter;
    if (argument == "--help" || argument == "-h") {
      options.output = StatsOutput::kHelp;
      return options;
    } else if (argument == "--version") {
      options.output = StatsOutput::kVersion;
      return options;
    } else if (argument == "--csv") {
      SetOutput(options, StatsOutput::kCsv, argument);
    } else if (argument == "--csv-exact") {
      // The output is plain kCsv; the flag alone tells the two forms apart, and it stays set if
      // --csv follows.
      SetOutput(options, StatsOutput::kCsv, argument);
      options.csvExact = true;
    } else if (argument == "--json") {
      SetOutput(options, StatsOutput::kJson, argument);
    } else if (argument == "--html") {
      SetOutput(options, StatsOutput::kHtml, argument);
      options.htmlFile = value();
      if (options.htmlFile.empty()) RaiseStatsFailure(kBadArgument, "--html: an empty file name");
    } else if (argument == "--from") {
      options.filterText.from = value();
      // One flag serves both bounds, so --from and --to can each be given alone.
      filter.byDate = true;
      filter.fromOrder = DateOrderOf(argument, options.filterText.from);
    } else if (argument == "--to") {
      options.filterText.to = value();
      filter.byDate = true;
      filter.toOrder = DateOrderOf(argument, options.filterText.to);
    } else if (argument == "--user") {
      // Assigning even an empty string makes the optional hold a value, so a blank name still
      // counts as a filter that was given.
      options.filterText.user = std::string(value());
      filter.byUser = true;
      // A name that can't be made into a key is no bad argument: the filter is marked as matching
      // nothing and the parse goes on.
      if (!UserKeyOfTyped(*options.filterText.user, filter.user)) filter.matchesNothing = true;
    } else if (argument == "--file") {
      options.filterText.file = std::string(value());
      filter.byFile = true;
      if (!FileKeyOfTyped(*options.filterText.file, filter.file)) filter.matchesNothing = true;
    } else if (argument == "--kind") {
      std::string_view kind = value();
      // Only these one-letter values pass, so kind[0] below always exists; an empty value is
      // refused here.
      if (kind != "U" && kind != "D" && kind != "u" && kind != "d")
        RaiseStatsFailure(kBadArgument, "--kind " + std::string(kind) + ": U or D");
      filter.kind = UpperLetter(kind[0]);
      // Kept in upper case, so --kind u is shown as U. The kind has no flag of its own: this text
      // being non-empty is what marks it as given.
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
    } else if (argument == "--audit") {
      SetView(options, StatsView::kAudit, argument);
      // Each --audit adds its archive to the list, so the order typed is kept.
      options.archives.emplace_back(value());
      if (options.archives.back().empty())
        RaiseStatsFailure(kBadArgument, "--audit: an empty file name");
    } else if (argument == "--sort") {
      options.sort = SortOf(value());
      options.sortGiven = true;
    } else if (argument == "--top") {
      options.top = TopOf(value());
    } else if (argument.starts_with("-") && argument != "-") {
      // Anything else with a leading dash is refused, so a misspelt option is never taken for the
      // database's name. A lone "-" does pass on to the branches below.
      RaiseStatsFailure(kBadArgument, std::string(argument) + ": no such option");
    } else if (!databaseGiven) {
      // A separate flag records that a name was given, since an empty database in StatsOptions
      // stands for the default one.
      options.database = argument;
      databaseGiven = true;
    } else {
      RaiseStatsFailure(kBadArgument, std::string(argument) + ": one database only");
    }
  }
  const FilterText& typed = options.filterText;
  CheckCombination(options, options.filter.byDate || options.filter.byUser ||
                                options.filter.byFile || !typed.kind.empty());
  // Decided after the loop, so a --sort typed before or after --never-downloaded wins over oldest
  // first.
  if (options.neverDownloaded && !options.sortGiven) options.sort = LedgerSort::kOldest;
  return options;
}

}  // namespace vintrel
