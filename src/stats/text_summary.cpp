#include <algorithm>
#include <cstdio>
#include <optional>

#include "stats/glyph_text.h"
#include "stats/stats_report.h"

namespace vintrel {

std::string GroupedCount(std::uint64_t count) {
  std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string RecordNumbersText(const std::vector<std::uint64_t>& numbers) {
  std::string text;
  for (std::uint64_t number : numbers) {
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

namespace {

std::string Padded(std::string text, std::size_t width, std::size_t shownWidth) {
  if (shownWidth < width) text.append(width - shownWidth, ' ');
  return text;
}

std::string Right(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

void Line(std::string& out, const char* label, const std::string& value) {
  out += Padded(label, 22, std::string_view(label).size());
  out += Right(value, 14);
  out += '\n';
}

// The key is stored bytes; each shows as one glyph, so its width is its byte count.
void RankedLines(std::string& out, const char* title, const std::vector<RankedName>& names,
                 std::size_t keyWidth) {
  out += '\n';
  out += title;
  out += '\n';
  if (names.empty()) out += "  none\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += Right(std::to_string(i + 1), 4) + "  ";
    out += Padded(LocaleText(names[i].key), keyWidth, names[i].key.size());
    out += Right(GroupedCount(names[i].count), 12);
    out += '\n';
  }
}

const char* const kWeekdayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void WeekdayHeading(std::string& out, const char* first) {
  out += Padded(first, 8, std::string_view(first).size());
  for (const char* day : kWeekdayNames) out += Right(day, 10);
  out += '\n';
}

// The board's week, Monday first, and the distinct users of every month.
void WeekLines(std::string& out, const StatsSummary& summary, const StatsFigures& figures) {
  out += "\nTransfers by weekday\n";
  WeekdayHeading(out, "");
  out += "        ";
  for (std::uint64_t count : Weekdays(summary)) out += Right(GroupedCount(count), 10);
  out += "\n  left out, no valid date in the board's years: " +
         GroupedCount(WeekdaysLeftOut(summary)) + '\n';

  out += "\nTransfers by weekday and hour\n";
  WeekdayHeading(out, "  Hour");
  for (int hour = 0; hour < 24; ++hour) {
    char label[8];
    std::snprintf(label, sizeof label, "    %02d", hour);
    out += Padded(label, 8, 6);
    for (const auto& day : summary.weekHours) {
      out += Right(GroupedCount(day[hour]), 10);
    }
    out += '\n';
  }
  out += "  left out, no valid time or date in the board's years: " +
         GroupedCount(WeekHoursLeftOut(summary)) + '\n';

  out += "\nDistinct users per month\n  Year";
  for (const char* month : kMonthNames) out += Right(month, 6);
  out += '\n';
  if (figures.months.empty()) out += "  none\n";
  for (std::size_t i = 0; i < figures.months.size(); ++i) {
    const MonthCounts& month = figures.months[i];
    if (i == 0 || month.month == 1) {
      char year[8];
      std::snprintf(year, sizeof year, "  %04d", month.year);
      out += year;
      out += std::string(static_cast<std::size_t>(month.month - 1) * 6, ' ');
    }
    out += Right(GroupedCount(month.users), 6);
    if (month.month == 12 || i + 1 == figures.months.size()) out += '\n';
  }
}

}  // namespace

std::string TextSummary(const StatsReport& report) {
  const StatsSummary& summary = *report.summary;
  std::string out;
  out += "Database              " + LocaleText(report.database) + '\n';
  out += "Selected              " + LocaleText(SelectionText(report.filterText)) + "\n\n";
  for (const LabelledFigure& figure : SummaryFigures(summary))
    Line(out, figure.label, figure.value);

  out += "\nTransfers per year     Uploads   Downloads     Neither       Total\n";
  if (report.figures.years.empty()) out += "  none\n";
  for (const YearCounts& year : report.figures.years) {
    char label[8];
    std::snprintf(label, sizeof label, "%04d", year.year);
    out += Padded(label, 18, 4);
    out += Right(GroupedCount(year.kinds.uploads), 12);
    out += Right(GroupedCount(year.kinds.downloads), 12);
    out += Right(GroupedCount(year.kinds.neither), 12);
    out += Right(GroupedCount(Transfers(year.kinds)), 12);
    out += '\n';
  }
  RankedLines(out, "Top 10 files by transfers", report.figures.topFiles, kFileKeyWidth);
  RankedLines(out, "Top 10 users by downloads", report.figures.topDownloaders, kUserKeyWidth);
  RankedLines(out, "Top 10 users by uploads", report.figures.topUploaders, kUserKeyWidth);
  WeekLines(out, summary, report.figures);
  return out;
}

}  // namespace vintrel
