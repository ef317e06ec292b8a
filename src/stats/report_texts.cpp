/*
 * Turns counts, dates and filters into the strings the outputs print. Each function builds its
 * result from its arguments and keeps no state between calls; the summary's figures and the record
 * numbers both get their commas from GroupedCount.
 */
#include "stats/report_texts.h"

#include <algorithm>
#include <optional>

#include "stats/stored_date.h"

namespace vintrel {

std::string GroupedCount(std::uint64_t count) {
  std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits still to come are a multiple of three: 1234567 has six left at
    // i = 1 and three at i = 4. Without i > 0, 123456 would begin with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string RecordNumbersText(const std::vector<std::uint64_t>& numbers) {
  std::string text;
  for (std::uint64_t number : numbers) {
    // Empty text marks the first number, since GroupedCount gives at least one digit.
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
  };
  // Where to look for the stray dates, right after their count.
  if (summary.outsideYears > 0) {
    // The label is compared as text, not as a pointer, and must stay the same as in the table
    // above: at + 1 needs an entry that was found.
    auto at = std::find_if(figures.begin(), figures.end(), [](const LabelledFigure& figure) {
      return std::string_view(figure.label) == "Outside board's years";
    });
    figures.insert(at + 1, {kOutsideRecordsLabel, RecordNumbersText(summary.firstOutside)});
  }
  return figures;
}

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
  // An empty from, to or kind counts as not given. User and file skip this step, so a name given
  // as empty still appears, as two quotes.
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

// The size test also keeps the unsigned subtraction from wrapping; "42" in width 5 gets three
// blanks.
std::string AlignedRight(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string BoardDateOrDash(int order) {
  return order != 0 ? BoardDateText(order) : "-";
}

}  // namespace vintrel
