#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "testing/report_test_fixture.h"

// For the tests of the reports with a direction column: the expected heading, activity, count
// and header lines.

namespace vintrel {

inline const std::string kActivityHeadingText = kHeadingText + std::string(10, ' ') + "Up/Download";
inline const std::string kActivityDashText = kDashText + std::string(4, ' ') + std::string(12, '-');

// An activity line without its line end: columns 1, 29, 43 and 57.
inline std::string Activity(std::string_view user, std::string_view file, std::string_view date,
                            std::string_view label) {
  return Padded(Columns(user, file, date), 56) + std::string(label);
}
inline std::string ActivityLine(std::string_view user, std::string_view file, std::string_view date,
                                std::string_view label) {
  return Activity(user, file, date, label) + "\r\n";
}

// "Downloads = " and the count, "Upload = " at column 29 and its count.
inline std::string CountsText(int downloads, int uploads) {
  return Padded("Downloads =  " + std::to_string(downloads) + " ", 28) +
         "Upload =  " + std::to_string(uploads) + " ";
}

// A screen row as ScreenRow gives it: without trailing blanks.
inline std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline std::string Rule(int length) {
  return std::string(static_cast<std::size_t>(length), '=') + "\r\n";
}

// The header lines from the first rule to the second, each ended.
inline std::string TitleBlock(int ruleLength, std::string_view title, std::string_view host) {
  return Rule(ruleLength) + std::string(title) + "\r\n" + std::string(host) + "\r\n" +
         kCopyrightLine + "\r\n" + Rule(ruleLength);
}

inline std::string EmptyLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "\r\n";
  return lines;
}

// Activity lines, each ended.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The closing block on the printer or in a file: an empty line, the counts, the total line and
// one more empty line.
inline std::string Closing(int downloads, int uploads, const std::string& total) {
  return "\r\n" + CountsText(downloads, uploads) + "\r\n" + total + "\r\n\r\n";
}

inline const std::string kActivityHeadingLines =
    kActivityHeadingText + "\r\n" + kActivityDashText + "\r\n";

inline constexpr const char* kHost7 = "       (A PCBoard 14.5x Utility)";
inline constexpr const char* kHost6 = "      (A PCBoard 14.5x Utility)";

// One row of a listing table of the reports with a direction column: a run of `report` with its
// argument, keys, database and today, and what it leaves.
// A case names only what differs from these defaults.
struct ListingCase {
  const char* name;
  Report report = nullptr;
  std::string argument{};
  std::string keys{};
  std::string database{};  // empty: none
  std::string today{};
  const char* reportFile = nullptr;  // nullptr: no report file is written
  std::string fileBytes{};
  std::string printerBytes{};  // empty: nothing is printed
  ScreenRows screen{};         // at the final key wait, or at the end when there is none
  bool waitsAtEnd = false;
  int polls = 0;
  std::size_t keysLeft = 0;
};

inline void RunListingCase(const ListingCase& c) {
  SCOPED_TRACE(c.name);
  ReportBench bench;
  if (!c.database.empty()) bench.WriteDatabase(c.database);
  bench.session.date = c.today;
  bench.session.Type(c.keys);

  c.report(bench.session.console, c.argument);

  ExpectListingOutcome(bench, c);
}

}  // namespace vintrel
