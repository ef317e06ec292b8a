/*
 * Builds the statistics page as one string, with the functions appending their markup to the same
 * `out`. HtmlPage sets the order: the head opens the body, the sections follow with balanced tags,
 * and HtmlPage closes the document. Figures come from the report's summary and its prepared lists,
 * and the drawing is left to the chart and ledger functions. Class names tie the parts together,
 * since bars, legends and tables get their look from the stylesheet by class. The database name
 * and filter text go through GlyphText and then HTML escaping, while fixed wording is appended as
 * it stands.
 */
#include <cstdio>

#include "stats/glyph_text.h"
#include "stats/html_charts.h"
#include "stats/html_week_ledgers.h"
#include "stats/report_texts.h"
#include "stats/stats_report.h"

// One page that needs nothing else: styles and charts inline, no script, no link to anywhere.
// Each section is a function of its own, appended in the order the page shows them.

namespace vintrel {

namespace {

// Colours are variables, so that the dark palette only sets them again. Names wrap anywhere and
// keep their blanks; numbers never wrap; nothing is hidden behind a scroll bar or cut, on a
// phone, a desktop or paper.
const char* const kPageStyle = R"(
:root{color-scheme:light dark;--fg:#1d2330;--bg:#fff;--muted:#475066;--card:#f4f6fa;
 --line:#e1e4ea;--grid:#d5d9e2;--axis:#6b7385;--upload:#c46a00;--download:#2f6fb3;
 --neither:#8a909b;--transfer:#2e7d55;--users:#6b4fa8}
@media (prefers-color-scheme:dark){:root{--fg:#e4e7ee;--bg:#14171d;--muted:#a9b1c2;
 --card:#1e232c;--line:#2f3541;--grid:#3a4252;--axis:#8e96a8;--upload:#f0a04b;
 --download:#6aa8ec;--neither:#9da3ae;--transfer:#5cc08a;--users:#a58be0}}
body{font-family:system-ui,-apple-system,"Segoe UI",sans-serif;margin:0 auto;max-width:1100px;
 padding:12px 16px;color:var(--fg);background:var(--bg);line-height:1.35}
h1{font-size:1.45em;margin:.3em 0}h2{font-size:1.12em;margin:1.3em 0 .4em}
p.selection{margin:.2em 0 1em;color:var(--muted);overflow-wrap:anywhere}
dl.figures{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(100%,150px),1fr));
 gap:8px 14px;margin:0}
dl.figures div{border-left:4px solid var(--download);padding:2px 8px;background:var(--card);
 min-width:0}
dl.figures dt{font-size:.85em;color:var(--muted)}
dl.figures dd{margin:0;font-size:1.15em;font-weight:600;overflow-wrap:anywhere}
div.chart{display:flex;align-items:flex-start}
div.chart svg{display:block;overflow:visible}svg.scale{flex:none}svg.bars{flex:1;min-width:0}
div.chart text{font-size:12px;fill:var(--fg)}
svg.scale text.scale{text-anchor:end}svg.scale text.axis-name{text-anchor:middle;fill:var(--muted)}
div.chart .grid{stroke:var(--grid);stroke-width:1}div.chart .axis{stroke:var(--axis);stroke-width:1}
svg.bars rect{shape-rendering:crispEdges}
svg.bars text.mid,svg.bars text.wide{display:none}
@media (min-width:700px){svg.bars text.mid{display:inline}}
@media (min-width:1060px){svg.bars text.wide{display:inline}}
.upload{fill:var(--upload)}.download{fill:var(--download)}.neither{fill:var(--neither)}
.transfer{fill:var(--transfer)}.users{fill:var(--users)}
svg.heat{display:block;width:100%;overflow:visible}svg.heat text{font-size:12px;fill:var(--fg)}
svg.heat rect.cell{fill:var(--transfer);stroke:var(--grid);stroke-width:1}
p.caption{margin:.2em 0 .4em;font-size:.9em;color:var(--muted)}
p.axis-x{margin:0 0 .3em 64px;font-size:.85em;color:var(--muted);text-align:center}
.legend{margin:.2em 0 .4em;font-size:.9em}.legend i{display:inline-block;width:.8em;height:.8em;
 margin:0 .3em 0 .9em;vertical-align:-.05em}.legend i:first-child{margin-left:0}
.legend i.upload{background:var(--upload)}.legend i.download{background:var(--download)}
.legend i.neither{background:var(--neither)}.legend i.transfer{background:var(--transfer)}
.legend i.users{background:var(--users)}
details{margin:.2em 0 .8em;font-size:.92em}summary{cursor:pointer;color:var(--muted)}
details.numbers{margin-bottom:.2em}details.numbers:not([open])+table.numbers{display:none}
table.numbers{max-width:32em;margin-bottom:.8em}
caption{text-align:left;font-weight:600;padding:2px 0 4px;color:var(--muted)}
.tables{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,24em),1fr));
 gap:10px 24px}
.tables section{min-width:0}.tables section.files,.tables section.wide{grid-column:1/-1}
table{border-collapse:collapse;width:100%;font-size:.92em}
th,td{padding:3px 6px;border-bottom:1px solid var(--line);text-align:left;vertical-align:top}
th{background:var(--card)}td.n,th.n{text-align:right;white-space:nowrap;
 font-variant-numeric:tabular-nums}
td.name{white-space:pre-wrap;overflow-wrap:anywhere;font-family:ui-monospace,monospace}
p.empty{color:var(--muted);font-style:italic}
@media (max-width:480px){body{padding:8px}th,td{padding:3px 3px;font-size:.88em}}
@media print{body{max-width:none;padding:0}section.charted,dl.figures div,tr{break-inside:avoid}h2{break-after:avoid}
 details.numbers{display:none}details.numbers:not([open])+table.numbers{display:table}
 *{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)";

// Leaves the body element open: what is appended next lands inside it, and HtmlPage writes the
// closing tags.
void AppendHead(std::string& out, const StatsReport& report) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Transfer statistics: ";
  // AppendHtmlEscaped expects UTF-8, so the stored bytes are turned into glyphs first.
  AppendHtmlEscaped(out, GlyphText(report.database));
  out += "</title>\n<style>";
  // Goes in unescaped, because a browser does not decode entities inside a style element and the
  // quotes around a font name would break. Some numbers in it pair with the chart code: the 700
  // and 1060 pixel rules reveal the labels ThinLabels classed "mid" and "wide", and the 64 pixel
  // margin of p.axis-x equals kScaleWidth, which centres the axis name under the plot rather than
  // under plot and scale.
  out += kPageStyle;
  out += "</style>\n</head>\n<body>\n<h1>Transfer statistics</h1>\n<p class=\"selection\">";
  AppendHtmlEscaped(out, GlyphText(report.database));
  out += " &middot; ";
  AppendHtmlEscaped(out, GlyphText(SelectionText(report.filterText)));
  out += "</p>\n";
}

void AppendSummarySection(std::string& out, const StatsSummary& summary) {
  out += "<section><h2>Summary</h2><dl class=\"figures\">\n";
  for (const LabelledFigure& figure : SummaryFigures(summary)) {
    // A figure that the text indents under the one it belongs to stands on its own here.
    std::string label(WithoutLeadingBlanks(figure.label));
    // An empty label has no first letter to replace, and writing over a string's terminator is
    // undefined.
    if (!label.empty()) label[0] = UpperLetter(label[0]);
    out += "<div><dt>";
    AppendHtmlEscaped(out, label);
    out += "</dt><dd>";
    // Label and value are escaped but not run through GlyphText, so SummaryFigures has to supply
    // them as UTF-8.
    AppendHtmlEscaped(out, figure.value);
    out += "</dd></div>\n";
  }
  out += "</dl></section>\n";
}

// Each pair is a CSS class and its wording. The class colours the swatch through a ".legend i"
// rule and the bars through a fill rule, both from one variable, so a legend matches its chart
// only if it names the class the chart's segments use. A new class needs both rules. The wording
// is not escaped.
void AppendLegend(std::string& out, const std::vector<std::pair<const char*, const char*>>& keys) {
  out += "<p class=\"legend\">";
  for (const auto& [cssClass, text] : keys)
    out += std::string("<i class=\"") + cssClass + "\"></i>" + text;
  out += "</p>\n";
}

// The text is appended without escaping, so it has to be fixed wording and not stored data.
void AppendEmpty(std::string& out, const char* text) {
  out += "<p class=\"empty\">";
  out += text;
  out += "</p>\n";
}

// A span of 92 days or less day by day, a longer one month by month.
void AppendMonthSection(std::string& out, const StatsReport& report) {
  // The list of days alone decides between the two views; when it is empty the months are drawn.
  // The heading and the chart below both follow this flag, so they cannot disagree.
  const bool byDay = !report.figures.days.empty();
  out += byDay ? "<section class=\"charted\"><h2>Transfers per day</h2>\n"
               : "<section class=\"charted\"><h2>Transfers per month</h2>\n";
  // The order of the tests picks the message: with no records at all the months may be empty too,
  // and "No records." has to win over the remark about dates. Past both tests the chosen list has
  // entries; an empty one would draw a scale and axis without bars.
  if (Transfers(report.summary->kinds) == 0) {
    AppendEmpty(out, "No records.");
  } else if (report.figures.months.empty()) {
    AppendEmpty(out, "No record with a date of the board's years.");
  } else {
    AppendLegend(out,
                 {{"upload", "uploads"}, {"download", "downloads"}, {"neither", "neither kind"}});
    if (byDay) {
      AppendDayChart(out, report.figures.days);
    } else {
      // Up to 12 months are labelled one by one, as "2021-03"; from 13 on just the Januaries are,
      // by their year. ThinLabels may then drop some of these.
      AppendMonthChart(out, report.figures.months);
    }
  }
  out += "</section>\n";
}

// The board's week and the months' users and uploads: charts of records with a valid date.
void AppendWeekSections(std::string& out, const StatsReport& report) {
  const StatsSummary& summary = *report.summary;
  // Each section below is gated by this flag. Without it a section shows a message, which tells a
  // report with no records from one whose records have no usable date.
  const bool dated = !report.figures.months.empty();
  out += "<section class=\"charted\"><h2>Transfers by weekday</h2>\n";
  if (!dated) {
    AppendEmpty(out, Transfers(summary.kinds) == 0 ? "No records."
                                                   : "No record with a date of the board's years.");
  } else {
    AppendLegend(out, {{"transfer", "transfers of every kind with a valid date"}});
    // The seven counts have to come Monday first, as AppendWeekdayChart pairs them with its names
    // by position.
    AppendWeekdayChart(out, Weekdays(summary));
    // Says how many records the bars leave out, so that a reader does not take their sum for the
    // total in the summary.
    out += "<p class=\"caption\">Left out: " + GroupedCount(WeekdaysLeftOut(summary)) +
           " records without a valid date of the board's years.</p>\n";
  }
  // This literal and the similar ones below close one section and open the next, so moving or
  // removing a section means splitting them to keep the tags balanced.
  out += "</section>\n<section class=\"charted\"><h2>Transfers by weekday and hour</h2>\n";
  if (!dated) {
    AppendEmpty(out, Transfers(summary.kinds) == 0 ? "No records."
                                                   : "No record with a date of the board's years.");
  } else {
    // The count left out is passed along here instead of being written as a caption, unlike for
    // the weekday chart.
    AppendWeekHeatMap(out, summary.weekHours, WeekHoursLeftOut(summary));
  }
  out += "</section>\n<section class=\"charted\"><h2>Distinct users per month</h2>\n";
  if (dated) {
    AppendLegend(out, {{"users", "users with a transfer in the month"}});
    // The users are distinct within a month only: someone active in March and April counts once in
    // each, so the bars do not add up to the number of users.
    AppendUsersPerMonth(out, report.figures.months);
  } else {
    AppendEmpty(out, Transfers(summary.kinds) == 0 ? "No records."
                                                   : "No record with a date of the board's years.");
  }
  out += "</section>\n<section class=\"charted\"><h2>Uploads per month</h2>\n";
  if (dated) {
    AppendLegend(out, {{"upload", "uploads"}});
    // Each chart scales to its own highest bar, so heights cannot be compared between charts. With
    // 37 uploads at most, GridStep gives 10 and the scale runs in four steps to 40.
    AppendUploadsPerMonth(out, report.figures.months);
  } else {
    AppendEmpty(out, Transfers(summary.kinds) == 0 ? "No records."
                                                   : "No record with a date of the board's years.");
  }
  out += "</section>\n<section class=\"charted\"><h2>Bytes per month</h2>\n";
  if (dated) {
    AppendLegend(out, {{"transfer", "the sizes the log gave, records without one left out"}});
    // The monthly sums are rounded to whole bytes for drawing, and a sum of zero or less gives an
    // empty bar.
    AppendBytesPerMonth(out, report.figures.months);
  } else {
    AppendEmpty(out, Transfers(summary.kinds) == 0 ? "No records."
                                                   : "No record with a date of the board's years.");
  }
  out += "</section>\n";
}

void AppendHourSection(std::string& out, const StatsReport& report) {
  out += "<section class=\"charted\"><h2>Transfers by hour of day</h2>\n";
  // Tests for records, not for dates as the week's sections do, since an hour needs just a valid
  // time. If no record has one, the chart still appears, with 24 empty bars and a scale of 0 to 1.
  if (Transfers(report.summary->kinds) == 0) {
    AppendEmpty(out, "No records.");
  } else {
    AppendLegend(out, {{"transfer", "transfers of every kind with a valid time"}});
    AppendHourChart(out, report.summary->hours);
  }
  out += "</section>\n";
}

// Class "n" aligns the number right and keeps it from wrapping; header cells over such a column
// carry it too.
void CountCell(std::string& out, std::uint64_t count) {
  out += "<td class=\"n\">" + GroupedCount(count) + "</td>";
}

void AppendFileTable(std::string& out, const std::vector<RankedName>& files) {
  out += "<section class=\"files\"><h2>Top 20 files by transfers</h2>";
  if (files.empty()) {
    // The early return has to close the section itself, as the closing tags at the end are
    // skipped.
    out += "<p class=\"empty\">No records.</p></section>\n";
    return;
  }
  out +=
      "<table><caption>Files with the most transfers</caption><thead><tr><th class=\"n\">#</th>"
      "<th>File</th><th class=\"n\">Transfers</th>"
      "<th class=\"n\">Uploads</th><th class=\"n\">Downloads</th></tr></thead><tbody>\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out += "<tr>";
    // The rank is the position in the list, so the list must arrive sorted, and files with equal
    // counts still get different ranks.
    CountCell(out, i + 1);
    AppendNameCell(out, files[i].key);
    CountCell(out, files[i].count);
    // Records of neither kind have no column, so uploads and downloads can add up to less than the
    // transfers beside them.
    CountCell(out, files[i].kinds.uploads);
    CountCell(out, files[i].kinds.downloads);
    out += "</tr>\n";
  }
  out += "</tbody></table></section>\n";
}

// Serves both user rankings: the count shown is whatever the list was ranked by, and the caller's
// column heading has to name it. Title, caption and column are appended unescaped.
void AppendUserTable(std::string& out, const char* title, const char* caption, const char* column,
                     const std::vector<RankedName>& users) {
  out += "<section><h2>";
  out += title;
  out += "</h2>";
  if (users.empty()) {
    // Worded differently from the file table because a log with records can still have no user who
    // uploaded, or none who downloaded.
    out += "<p class=\"empty\">None.</p></section>\n";
    return;
  }
  out += std::string("<table><caption>") + caption +
         "</caption><thead><tr><th class=\"n\">#</th><th>User</th><th class=\"n\">";
  out += column;
  out += "</th></tr></thead><tbody>\n";
  for (std::size_t i = 0; i < users.size(); ++i) {
    out += "<tr>";
    CountCell(out, i + 1);
    AppendNameCell(out, users[i].key);
    CountCell(out, users[i].count);
    out += "</tr>\n";
  }
  out += "</tbody></table></section>\n";
}

void AppendTopTables(std::string& out, const StatsReport& report) {
  // The grid sets sections side by side where at least 24em fits for each. Those classed "files"
  // or "wide" take a full row, which leaves the two user rankings to share one.
  out += "<div class=\"tables\">\n";
  AppendFileTable(out, report.figures.topFiles);
  AppendUserTable(out, "Top 20 users by uploads", "Users with the most uploads", "Uploads",
                  report.figures.topUploaders);
  AppendUserTable(out, "Top 20 users by downloads", "Users with the most downloads", "Downloads",
                  report.figures.topDownloaders);
  const StatsSummary& summary = *report.summary;
  out += "<section class=\"wide\"><h2>Top 20 users by ratio (5 downloads or more)</h2>";
  // This ledger and the next are worked out from the summary here, while the lists above come
  // ready in the report's figures. The headings spell out the 20 and the 5, so they have to change
  // together with kPageTopCount and the last argument.
  AppendRatioTable(out, UserLedger(summary, LedgerSort::kRatio, kPageTopCount, 5));
  out += "</section>\n<section class=\"wide\"><h2>The 20 oldest uploads never downloaded</h2>";
  AppendPruneTable(out, FileLedger(summary, LedgerSort::kOldest, kPageTopCount, true));
  out += "</section>\n</div>\n";
}

}  // namespace

// The report's summary pointer must be set, since the sections dereference it without a test.
// Empty lists are fine: the sections then show a message in place of a chart or table.
std::string HtmlPage(const StatsReport& report) {
  std::string out;
  AppendHead(out, report);
  AppendSummarySection(out, *report.summary);
  AppendMonthSection(out, report);
  AppendHourSection(out, report);
  AppendWeekSections(out, report);
  AppendTopTables(out, report);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace vintrel
