/*
 * Feeds command-line words to ParseStatsArguments and checks the result. The first test passes
 * stored records to PassesFilter with the filter the parser built, so parser and filter are
 * checked as a pair and a change in either can fail a case. The other two look at the parser
 * alone: the code of the Failure it throws, and the output fields it fills in.
 */
#include "stats/record_filter.h"

#include <gtest/gtest.h>

#include "stats/stats_failure.h"
#include "stats/stats_options.h"
#include "testing/stored_record.h"

namespace vintrel {
namespace {

// The time is fixed at 1200 because PassesFilter reads only the kind, file, user and date.
TransferRecord Record(const char* kind, const char* user, const char* date, const char* file) {
  return StoredRecord(kind, user, date, "1200", file);
}

// Each filter as the command line gives it, against records that the reports would and would
// not select with the same name.
TEST(RecordFilter, SelectsAsTheReportsMatch) {
  // Names are compared as whole padded keys, so JOHN does not select JOHN SMITH. The 26-character
  // name agrees with the record in all 25 bytes of the field; cutting it to fit would select that
  // record wrongly. A small u is accepted as an option value, but a stored u is not a U. 02292021
  // lies between its two bounds and is still left out, since 2021 has no February 29.
  struct Case {
    std::vector<std::string_view> arguments;
    TransferRecord record;
    bool selected;
  } cases[] = {
      {{"--user", "john smith"}, Record("D", "JOHN SMITH", "03152021", "A.ZIP"), true},
      {{"--user", "John Smith  "}, Record("D", "john smith", "03152021", "A.ZIP"), true},
      {{"--user", "JOHN"}, Record("D", "JOHN SMITH", "03152021", "A.ZIP"), false},
      {{"--user", "JOHN SMITH"}, Record("D", " JOHN SMITH", "03152021", "A.ZIP"), false},
      {{"--user", " JOHN SMITH"}, Record("D", " JOHN SMITH", "03152021", "A.ZIP"), true},
      {{"--user", "\x81MLAUT"}, Record("D", "\x81MLAUT", "03152021", "A.ZIP"), true},
      {{"--user", "A NAME OF TWENTY-SIX CHARS"},
       Record("D", "A NAME OF TWENTY-SIX CHAR", "03152021", "A.ZIP"),
       false},
      {{"--file", " foo.zip "}, Record("U", "X", "03152021", "FOO.ZIP"), true},
      {{"--file", "FOO.ZIP"}, Record("U", "X", "03152021", "  FOO.ZIP"), true},
      // Letter case folded on both sides, as for users: one file in either case.
      {{"--file", "FOO.ZIP"}, Record("U", "X", "03152021", "foo.zip"), true},
      {{"--file", "foo.zip"}, Record("U", "X", "03152021", "Foo.Zip"), true},
      {{"--file", "FOO"}, Record("U", "X", "03152021", "FOO.ZIP"), false},
      {{"--kind", "u"}, Record("U", "X", "03152021", "A"), true},
      {{"--kind", "U"}, Record("u", "X", "03152021", "A"), false},
      {{"--kind", "D"}, Record("U", "X", "03152021", "A"), false},
      {{"--from", "03-15-2021"}, Record("D", "X", "03152021", "A"), true},
      {{"--from", "03-16-2021"}, Record("D", "X", "03152021", "A"), false},
      {{"--to", "03-15-2021"}, Record("D", "X", "03152021", "A"), true},
      {{"--to", "12-31-2020"}, Record("D", "X", "03152021", "A"), false},
      {{"--from", "01-01-2021", "--to", "12-31-2021"}, Record("D", "X", "02292021", "A"), false},
      {{"--to", "12-31-2099"}, Record("D", "X", "        ", "A"), false},
      {{}, Record("\0", "", "        ", ""), true},
  };
  for (const Case& c : cases) {
    // Every case here must parse: a Failure would leave the loop, and the cases after it would not
    // run.
    StatsOptions options = ParseStatsArguments(c.arguments);
    std::string shown;
    for (auto argument : c.arguments) shown += std::string(argument) + " ";
    EXPECT_EQ(PassesFilter(options.filter, c.record), c.selected) << shown;
  }
}

TEST(StatsOptions, RefusesWhatItCannotRun) {
  // Each case needs at least one word, as the messages below read the first one.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--from", "2021-03-15"}, {"--to"},    {"--kind", "X"},    {"--csv", "--json"},
      {"--html", ""},           {"--bogus"}, {"A.DAT", "B.DAT"}, {"--json", "--html", "p"},
  };
  for (const auto& arguments : cases) {
    try {
      ParseStatsArguments(arguments);
      // Reached only when the parser returned instead of throwing; the loop then goes on to the
      // next case.
      ADD_FAILURE() << "accepted " << arguments[0];
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, kBadArgument) << arguments[0];
    }
  }
}

// What each output option asks for.
TEST(StatsOptions, TakesEveryOutputOption) {
  // Help wins over an output chosen before it, while two outputs together are refused in the test
  // above. The unknown word after --version is not refused either. With --html only the word right
  // after it is the page's name, so X.DAT stays out of htmlFile.
  struct Case {
    std::vector<std::string_view> arguments;
    StatsOutput output;
    bool csvExact;
    // Empty unless --html was given; "-" is kept as written.
    const char* htmlFile;
  } cases[] = {
      {{}, StatsOutput::kText, false, ""},
      {{"--csv"}, StatsOutput::kCsv, false, ""},
      {{"--csv-exact"}, StatsOutput::kCsv, true, ""},
      {{"--json"}, StatsOutput::kJson, false, ""},
      {{"--html", "-"}, StatsOutput::kHtml, false, "-"},
      {{"--html", "p.html", "X.DAT"}, StatsOutput::kHtml, false, "p.html"},
      {{"--json", "--help"}, StatsOutput::kHelp, false, ""},
      {{"-h"}, StatsOutput::kHelp, false, ""},
      {{"--version", "--bogus"}, StatsOutput::kVersion, false, ""},
  };
  for (const Case& c : cases) {
    StatsOptions options = ParseStatsArguments(c.arguments);
    EXPECT_EQ(options.output, c.output) << c.arguments.size();
    EXPECT_EQ(options.csvExact, c.csvExact);
    EXPECT_EQ(options.htmlFile, c.htmlFile);
  }
  // The help names every option the program takes.
  for (const char* option : {"--csv ", "--csv-exact", "--json", "--html FILE", "--from", "--to",
                             "--user", "--file", "--kind", "--help", "--version", "--users",
                             "--files", "--never-downloaded", "--sort", "--top", "--check"})
    EXPECT_NE(std::string(kStatsHelp).find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vintrel
