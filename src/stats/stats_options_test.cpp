/*
 * Checks ParseStatsArguments through its public result alone: one table of command lines with the
 * options they must give, and one of lines that must raise kBadArgument. No database is opened, so
 * the names used need not exist.
 */
#include "stats/stats_options.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "stats/stats_failure.h"

namespace vintrel {
namespace {

// Each row lists the arguments and the four fields they decide. The row with --sort before --users
// shows that order doesn't matter, and the one with leading zeros that a number's length doesn't
// either.
TEST(StatsOptions, LedgersAndTheCheck) {
  struct Case {
    std::vector<std::string_view> arguments;
    StatsView view;
    LedgerSort sort;
    std::size_t top;
    bool neverDownloaded;
  } cases[] = {
      {{}, StatsView::kSummary, LedgerSort::kDownloads, 0, false},
      {{"--users"}, StatsView::kUsers, LedgerSort::kDownloads, 0, false},
      {{"--files", "--sort", "ratio", "--top", "20"},
       StatsView::kFiles,
       LedgerSort::kRatio,
       20,
       false},
      {{"--sort", "last", "--users"}, StatsView::kUsers, LedgerSort::kLast, 0, false},
      {{"--users", "--sort", "uploads"}, StatsView::kUsers, LedgerSort::kUploads, 0, false},
      {{"--users", "--sort", "name"}, StatsView::kUsers, LedgerSort::kName, 0, false},
      // The prune list is a file ledger, oldest upload first unless sorted otherwise.
      {{"--never-downloaded"}, StatsView::kFiles, LedgerSort::kOldest, 0, true},
      {{"--files", "--never-downloaded", "--sort", "name"},
       StatsView::kFiles,
       LedgerSort::kName,
       0,
       true},
      {{"--check", "--json"}, StatsView::kCheck, LedgerSort::kDownloads, 0, false},
      // Any size: past what can be counted, as many rows as there are.
      {{"--users", "--top", "1000000000"},
       StatsView::kUsers,
       LedgerSort::kDownloads,
       1000000000,
       false},
      {{"--users", "--top", "000000000000000000000000000007"},
       StatsView::kUsers,
       LedgerSort::kDownloads,
       7,
       false},
      {{"--users", "--top", "99999999999999999999999999"},
       StatsView::kUsers,
       LedgerSort::kDownloads,
       static_cast<std::size_t>(-1),
       false},
  };
  for (const Case& c : cases) {
    StatsOptions options = ParseStatsArguments(c.arguments);
    // The first argument labels a failing row; the row without arguments has none to read, hence
    // the test for empty.
    SCOPED_TRACE(c.arguments.empty() ? "none" : std::string(c.arguments[0]));
    EXPECT_EQ(options.view, c.view);
    EXPECT_EQ(options.sort, c.sort);
    EXPECT_EQ(options.top, c.top);
    EXPECT_EQ(options.neverDownloaded, c.neverDownloaded);
  }
}

// Covers bad values as well as options that don't go together. The blank --file shows that an
// empty name still counts as a filter, which --check refuses.
TEST(StatsOptions, CombinationsRefused) {
  // Every row needs at least two arguments, because the messages below read the first two.
  const std::vector<std::vector<std::string_view>> refused = {
      {"--users", "--files"},
      {"--users", "--check"},
      {"--sort", "ratio"},  // only for a ledger
      {"--top", "5"},
      {"--users", "--sort", "often"},
      {"--users", "--top", "0"},
      {"--users", "--top", "-3"},
      {"--users", "--top", "00"},
      {"--users", "--top", "5x"},
      {"--users", "--html", "page.html"},
      {"--check", "--csv"},
      {"--check", "--from", "01-01-2020"},
      {"--check", "--kind", "U"},
      {"--check", "--file", ""},
  };
  for (const auto& arguments : refused) {
    try {
      ParseStatsArguments(arguments);
      // Reached only when nothing was raised. It records the failure without ending the test, so
      // the remaining rows still run.
      ADD_FAILURE() << arguments[0] << " " << arguments[1] << " taken";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, kBadArgument) << arguments[0] << " " << arguments[1];
    }
  }
}

}  // namespace
}  // namespace vintrel
