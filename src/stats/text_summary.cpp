/*
 * Lays out a finished count as a plain-text report in fixed-width columns, held in one string.
 * TextSummary appends the sections from top to bottom and passes that string by reference to the
 * helpers, so the order of the calls is the order on the page. The report and its summary are only
 * read. Headings and rows agree only through the column widths written in each, so a width changed
 * in one has to change in the other.
 */
#include <cstdio>

#include "stats/glyph_text.h"
#include "stats/report_texts.h"
#include "stats/stats_report.h"

namespace vintrel {

namespace {

// The shown width comes separately because converted text can take more bytes than columns. Text
// already at or over the width is returned whole, never cut.
std::string Padded(std::string text, std::size_t width, std::size_t shownWidth) {
  if (shownWidth < width) text.append(width - shownWidth, ' ');
  return text;
}

void Line(std::string& out, const char* label, const std::string& value) {
  out += Padded(label, 22, std::string_view(label).size());
  out += AlignedRight(value, 14);
  out += '\n';
}

// The key is stored bytes; each shows as one glyph or stand-in (NameWidth).
void RankedLines(std::string& out, const char* title, const std::vector<RankedName>& names,
                 std::size_t keyWidth) {
  out += '\n';
  out += title;
  out += '\n';
  if (names.empty()) out += "  none\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += AlignedRight(std::to_string(i + 1), 4) + "  ";
    out += Padded(NameLocaleText(names[i].key), keyWidth, NameWidth(names[i].key));
    out += AlignedRight(GroupedCount(names[i].count), 12);
    out += '\n';
  }
}

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The first column is 8 wide to match the 8 blanks before the weekday totals and the padded hour
// labels; each day then takes 10.
void WeekdayHeading(std::string& out, const char* first) {
  out += Padded(first, 8, std::string_view(first).size());
  for (const char* day : kWeekdayNames) out += AlignedRight(day, 10);
  out += '\n';
}

// The board's week, Monday first, and the distinct users of every month.
void WeekLines(std::string& out, const StatsSummary& summary, const StatsFigures& figures) {
  out += "\nTransfers by weekday\n";
  WeekdayHeading(out, "");
  out += "        ";
  for (std::uint64_t count : Weekdays(summary)) out += AlignedRight(GroupedCount(count), 10);
  out += "\n  left out, no valid date in the board's years: " +
         GroupedCount(WeekdaysLeftOut(summary)) + '\n';

  out += "\nTransfers by weekday and hour\n";
  WeekdayHeading(out, "  Hour");
  for (int hour = 0; hour < 24; ++hour) {
    char label[8];
    std::snprintf(label, sizeof label, "    %02d", hour);
    out += Padded(label, 8, 6);
    // The outer index is the weekday, so one row picks the same hour out of each day in turn.
    for (const auto& day : summary.weekHours) {
      out += AlignedRight(GroupedCount(day[hour]), 10);
    }
    out += '\n';
  }
  out += "  left out, no valid time or date in the board's years: " +
         GroupedCount(WeekHoursLeftOut(summary)) + '\n';

  out += "\nDistinct users per month\n  Year";
  for (const char* month : kMonthNames) out += AlignedRight(month, 6);
  out += '\n';
  if (figures.months.empty()) out += "  none\n";
  for (std::size_t i = 0; i < figures.months.size(); ++i) {
    const MonthCounts& month = figures.months[i];
    // A row starts at the first month listed and at each January, which relies on the months being
    // consecutive. A list that starts in March gets (3 - 1) * 6 = 12 blanks, which puts its first
    // count under Mar.
    if (i == 0 || month.month == 1) {
      char year[8];
      std::snprintf(year, sizeof year, "  %04d", month.year);
      out += year;
      out += std::string(static_cast<std::size_t>(month.month - 1) * 6, ' ');
    }
    out += AlignedRight(GroupedCount(month.users), 6);
    // The second test ends the row of a list that stops before December; a final December still
    // gets just one line break.
    if (month.month == 12 || i + 1 == figures.months.size()) out += '\n';
  }
}

}  // namespace

// The report's summary pointer must not be null.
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
    // 18 columns is the length of "Transfers per year", so the four counts of 12 fall under their
    // headings.
    out += Padded(label, 18, 4);
    out += AlignedRight(GroupedCount(year.kinds.uploads), 12);
    out += AlignedRight(GroupedCount(year.kinds.downloads), 12);
    out += AlignedRight(GroupedCount(year.kinds.neither), 12);
    out += AlignedRight(GroupedCount(Transfers(year.kinds)), 12);
    out += '\n';
  }
  RankedLines(out, "Top 10 files by transfers", report.figures.topFiles, kFileKeyWidth);
  RankedLines(out, "Top 10 users by downloads", report.figures.topDownloaders, kUserKeyWidth);
  RankedLines(out, "Top 10 users by uploads", report.figures.topUploaders, kUserKeyWidth);
  WeekLines(out, summary, report.figures);
  out += "\nBytes per month\n";
  // Months without transfers are skipped, so a list that isn't empty can still print no row; the
  // flag, not the list's size, decides on "none".
  bool any = false;
  for (const MonthCounts& month : report.figures.months) {
    if (Transfers(month.kinds) == 0) continue;
    char label[16];
    std::snprintf(label, sizeof label, "  %04d-%02d", month.year, month.month);
    out += label + AlignedRight(GroupedVolume(month.bytes), 20) + '\n';
    any = true;
  }
  if (!any) out += "  none\n";
  return out;
}

}  // namespace vintrel
