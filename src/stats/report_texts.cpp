/*
 * Turns figures, date orders and filters into strings, keeping nothing between calls.
 * SummaryFigures draws on most of the rest: counts go through GroupedCount, sums through
 * GroupedVolume, and a date order of 0 means there is no date. Digits and commas are produced here
 * without the locale, so the environment's settings do not change them.
 */
#include "stats/report_texts.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "stats/stored_date.h"

namespace vintrel {

// A comma goes before a digit when the digits from there to the end are a multiple of three: in
// 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567.
std::string GroupedCount(std::uint64_t count) {
  std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Without i > 0, 123 would come out as ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string VolumeDigits(double value) {
  char digits[400];  // a float's largest value, times any count, is below 10^60
  // With no precision given, to_chars writes the fewest digits that read back as the same double,
  // so 2.5 stays 2.5.
  auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  // to_chars writes no terminating zero; the end is known only from result.ptr.
  return std::string(digits, result.ptr);
}

std::string GroupedVolume(double value) {
  // Written as a negation so that a NaN gives "-" too. A negative value must not reach the
  // grouping, which would count its sign as a digit: -123 would become "-,123".
  if (!(value > 0)) return "-";
  char digits[400];
  // Precision 0 rounds to a whole number, so a sum of 0.4 shows as "0", not as "-".
  auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 0);
  std::string whole(digits, result.ptr), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return grouped;
}

std::string RecordNumbersText(const std::vector<std::uint64_t>& numbers) {
  std::string text;
  for (std::uint64_t number : numbers) {
    // The blank after the comma tells the separator from the commas inside a number. An empty list
    // gives an empty text.
    if (!text.empty()) text += ", ";
    text += GroupedCount(number);
  }
  return text;
}

std::vector<LabelledFigure> SummaryFigures(const StatsSummary& summary) {
  auto date = [](int order) { return order ? BoardDateText(order) : std::string("none"); };
  std::vector<LabelledFigure> figures = {
      {"Records", GroupedCount(Transfers(summary.kinds))},
      {"First date", date(summary.firstDate)},
      {"Last date", date(summary.lastDate)},
      {"Uploads", GroupedCount(summary.kinds.uploads)},
      {"Downloads", GroupedCount(summary.kinds.downloads)},
      {"Neither kind", GroupedCount(summary.kinds.neither)},
      {"Distinct users", GroupedCount(summary.users.size)},
      {"Distinct files", GroupedCount(summary.files.size)},
      {"Invalid dates", GroupedCount(summary.invalidDates)},
      {"Invalid times", GroupedCount(summary.invalidTimes)},
      {"Outside board's years", GroupedCount(summary.outsideYears)},
      {"Records read", GroupedCount(summary.recordsRead)},
      {"Partial record bytes", GroupedCount(summary.partialBytes)},
      // The log's sizes and speeds; a record without one (a zero) counts as unknown.
      {"Bytes", GroupedVolume(summary.volume.bytes)},
      {"Records with a size", GroupedCount(summary.volume.sized)},
      {"Average speed",
       GroupedVolume(AverageSpeed(summary.volume.speedSum, summary.volume.speeds))},
      {"Records with a speed", GroupedCount(summary.volume.speeds)},
  };
  // Where to look for the stray dates, right after their count.
  if (summary.outsideYears > 0) {
    // Compared as string_view because == on two const char* would compare addresses. The label
    // must match the one in the list above exactly, as the insertion after it relies on finding
    // it.
    auto at = std::find_if(figures.begin(), figures.end(), [](const LabelledFigure& figure) {
      return std::string_view(figure.label) == "Outside board's years";
    });
    figures.insert(at + 1, {kOutsideRecordsLabel, RecordNumbersText(summary.firstOutside)});
  }
  return figures;
}

// The options come out in the fixed order below, whatever their order on the command line.
std::string SelectionText(const FilterText& filters) {
  std::string text;
  auto add = [&text](const char* option, const std::optional<std::string>& value) {
    if (!value) return;
    if (!text.empty()) text += ' ';
    text += option;
    text += ' ';
    // A blank name, or one whose blanks at its ends count, is shown between quotes.
    bool quoted = value->empty() || value->front() == ' ' || value->back() == ' ';
    if (quoted) text += '"';
    text += *value;
    if (quoted) text += '"';
  };
  // An empty bound or kind means it was not given. User and file are optionals instead, so an
  // empty name is still a filter and shows as "".
  auto given = [](const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
  };
  add("--from", given(filters.from));
  add("--to", given(filters.to));
  add("--user", filters.user);
  add("--file", filters.file);
  add("--kind", given(filters.kind));
  return text.empty() ? "all records" : text;
}

std::string AlignedRight(const std::string& text, std::size_t width) {
  // The size is compared first because the unsigned subtraction would wrap around for a longer
  // text.
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string BoardDateOrDash(int order) {
  return order != 0 ? BoardDateText(order) : "-";
}

}  // namespace vintrel
