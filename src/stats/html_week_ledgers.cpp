/*
 * Appends three parts of an HTML page to the caller's string: a heat map of the week as inline SVG
 * with its numbers in a table, a ranking of users, and a list of old uploads. The functions share
 * no state and read only their arguments. The ledger rows must arrive already chosen and sorted,
 * since nothing here filters or reorders them.
 */
#include "stats/html_week_ledgers.h"

#include <algorithm>
#include <cstdio>

#include "stats/glyph_text.h"
#include "stats/report_texts.h"

namespace vintrel {

namespace {

// Pixels for one weekday; the cell takes 20 of them and leaves a gap of 2.
constexpr int kRowHeight = 22;
constexpr int kHourRow = 16;      // the hour labels above the grid
constexpr double kLeftShare = 9;  // percent of the width for the day labels

std::string Number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Expects 0 to 23: the buffer has room for two digits and the terminator, with one byte to spare.
std::string HourText(int hour) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", hour);
  return text;
}

}  // namespace

void AppendWeekHeatMap(std::string& out,
                       const std::array<std::array<std::uint64_t, 24>, 7>& weekHours,
                       std::uint64_t leftOut) {
  // The busiest cell sets the scale of all shades, so it must be known before the first cell is
  // drawn.
  std::uint64_t highest = 0;
  for (const auto& day : weekHours)
    for (std::uint64_t count : day) highest = std::max(highest, count);
  // Horizontal sizes are percent and vertical ones pixels, so the grid stretches with the page in
  // width only. The label of hour 3, for example, starts at 9 + 3 * 91 / 24 = 20.375 percent.
  const double cellWidth = (100.0 - kLeftShare) / 24;
  out +=
      "<svg class=\"chart heat\" role=\"img\" aria-label=\"transfers by weekday and hour\" "
      "style=\"height:" +
      std::to_string(kHourRow + 7 * kRowHeight + 4) + "px\">\n";
  for (int hour = 0; hour < 24; hour += 3)
    out += "<text x=\"" + Number("%.4f%%", kLeftShare + cellWidth * hour) + "\" y=\"12\">" +
           HourText(hour) + "</text>\n";
  for (int day = 0; day < 7; ++day) {
    // Row tops run from 16 for day 0 to 16 + 6 * 22 = 148 for day 6, whose row ends at 170, inside
    // the 174 pixels of the height set above.
    int y = kHourRow + day * kRowHeight;
    out += "<text x=\"0\" y=\"" + std::to_string(y + 15) + "\">" + kWeekdayNames[day] + "</text>\n";
    for (int hour = 0; hour < 24; ++hour) {
      // With a highest count of 200, a cell of 50 gets 0.12 + 0.88 * 50 / 200 = 0.34 and the
      // busiest cell gets 1.
      std::uint64_t count = weekHours[day][hour];
      // The lightest shade still shows a cell that has one transfer; an empty one stays blank.
      double shade = highest == 0 || count == 0
                         ? 0
                         : 0.12 + 0.88 * static_cast<double>(count) / static_cast<double>(highest);
      out += "<rect class=\"cell\" data-weekday=\"" + std::string(kWeekdayNames[day]) +
             "\" data-hour=\"" + HourText(hour) + "\" x=\"" +
             Number("%.4f%%", kLeftShare + cellWidth * hour) + "\" y=\"" + std::to_string(y) +
             "\" width=\"" + Number("%.4f%%", cellWidth) + "\" height=\"" +
             std::to_string(kRowHeight - 2) + "\" fill-opacity=\"" + Number("%.3f", shade) +
             "\"><title>" + kWeekdayNames[day] + " " + HourText(hour) + ":00 to " + HourText(hour) +
             ":59: " + GroupedCount(count) + " transfers</title></rect>\n";
    }
  }
  out +=
      "</svg>\n<p class=\"caption\">Each cell counts the transfers of one hour of one weekday; "
      "the darker, the more (the darkest: " +
      GroupedCount(highest) + "). Left out: " + GroupedCount(leftOut) +
      " records without a valid time or a valid date of the board's years.</p>\n";
  // The table follows its <details>, as under the charts: shown while it is open, and on paper.
  out +=
      "<details class=\"numbers\"><summary>The numbers</summary></details><table "
      "class=\"numbers\"><caption>Transfers by hour and weekday</caption><thead><tr><th>Hour</th>";
  for (const char* day : kWeekdayNames) out += std::string("<th class=\"n\">") + day + "</th>";
  out += "</tr></thead><tbody>\n";
  // Turned against the grid: hours run down and weekdays across, while the indexes stay
  // [day][hour].
  for (int hour = 0; hour < 24; ++hour) {
    out += "<tr><td>" + HourText(hour) + "</td>";
    for (int day = 0; day < 7; ++day)
      out += "<td class=\"n\">" + GroupedCount(weekHours[day][hour]) + "</td>";
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
}

namespace {

void Cell(std::string& out, const std::string& text, bool number) {
  out += number ? "<td class=\"n\">" : "<td>";
  AppendHtmlEscaped(out, text);
  out += "</td>";
}

}  // namespace

// The bytes become glyphs first and are escaped after, because a glyph can itself be a character
// that HTML reads as markup.
void AppendNameCell(std::string& out, const std::string& key) {
  out += "<td class=\"name\">";
  AppendHtmlEscaped(out, NameGlyphText(key));
  out += "</td>";
}

// The limit of 5 downloads is stated in the texts but not checked, and the rank is just the row's
// position, so the caller must pass the users already limited and ranked.
void AppendRatioTable(std::string& out, const std::vector<UserLedgerRow>& users) {
  if (users.empty()) {
    out += "<p class=\"empty\">No user has 5 downloads or more.</p>\n";
    return;
  }
  out +=
      "<table class=\"ratio\"><caption>Users by downloads per upload, with 5 downloads or "
      "more</caption><thead><tr><th class=\"n\">#</th>"
      "<th>User</th><th class=\"n\">Uploads</th><th class=\"n\">Downloads</th>"
      "<th class=\"n\">Ratio</th><th class=\"n\">Bytes</th></tr></thead><tbody>\n";
  for (std::size_t i = 0; i < users.size(); ++i) {
    const UserLedgerRow& row = users[i];
    std::string ratio = RatioText(row.downloads, row.uploads);
    out += "<tr>";
    Cell(out, std::to_string(i + 1), true);
    AppendNameCell(out, row.user);
    Cell(out, GroupedCount(row.uploads), true);
    Cell(out, GroupedCount(row.downloads), true);
    // RatioText gives an empty text where there is no ratio; the caption below the table explains
    // the dash.
    Cell(out, ratio.empty() ? "-" : ratio, true);
    Cell(out, GroupedVolume(row.bytes), true);
    out += "</tr>\n";
  }
  out +=
      "</tbody></table>\n<p class=\"caption\">Ratio: downloads per upload; - for "
      "downloads without an upload, ranked above every ratio.</p>\n";
}

void AppendPruneTable(std::string& out, const std::vector<FileLedgerRow>& files) {
  if (files.empty()) {
    out += "<p class=\"empty\">None: no upload is left without a download since.</p>\n";
    return;
  }
  out +=
      "<table class=\"prune\"><caption>Files uploaded longest ago and never downloaded "
      "since</caption><thead><tr><th class=\"n\">#</th>"
      "<th>File</th><th>First upload</th><th>Uploader</th><th class=\"n\">Uploads</th>"
      "<th class=\"n\">Bytes</th></tr></thead><tbody>\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileLedgerRow& row = files[i];
    out += "<tr>";
    Cell(out, std::to_string(i + 1), true);
    AppendNameCell(out, row.file);
    // A date of 0 means that none is known, which is said in words here instead of with a dash.
    Cell(out, row.firstUploadDate != 0 ? BoardDateOrDash(row.firstUploadDate) : "no date", false);
    AppendNameCell(out, row.uploader);
    Cell(out, GroupedCount(row.uploads), true);
    Cell(out, GroupedVolume(row.bytes), true);
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
}

}  // namespace vintrel
