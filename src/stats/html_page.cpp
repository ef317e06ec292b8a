#include <cstdio>

#include "stats/glyph_text.h"
#include "stats/html_charts.h"
#include "stats/html_sections.h"
#include "stats/stats_report.h"

// One page that needs nothing else: styles and charts inline, no script, no link to anywhere.

namespace vintrel {

namespace {

const char* const kPageStyle = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",sans-serif;margin:0 auto;max-width:1100px;
 padding:12px 16px;color:#1d2330;background:#fff;line-height:1.35}
h1{font-size:1.45em;margin:.3em 0}h2{font-size:1.12em;margin:1.3em 0 .4em}
p.selection{margin:.2em 0 1em;color:#475066}
dl.figures{display:grid;grid-template-columns:repeat(auto-fill,minmax(150px,1fr));gap:8px 14px;margin:0}
dl.figures div{border-left:4px solid #2f6fb3;padding:2px 8px;background:#f4f6fa}
dl.figures dt{font-size:.85em;color:#475066}dl.figures dd{margin:0;font-size:1.15em;font-weight:600}
svg.chart{display:block;width:100%;height:260px;overflow:visible}
svg.chart text{font-size:12px;fill:#333}
svg.chart text.scale{paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round}
svg.chart .grid{stroke:#d5d9e2;stroke-width:1}svg.chart .axis{stroke:#6b7385;stroke-width:1}
.download{fill:#2f6fb3}.upload{fill:#e0861a}.neither{fill:#9aa0ab}.users{fill:#4d8a3c}
.transfers{fill:#2f6fb3}svg.chart rect.cell{fill:#2f6fb3;stroke:#d5d9e2;stroke-width:1}
p.caption{margin:.2em 0 .5em;font-size:.9em;color:#475066}details{margin:.3em 0 .8em}
details table.week{width:auto}
.legend{margin:.2em 0 .6em;font-size:.9em}.legend i{display:inline-block;width:.8em;height:.8em;
 margin:0 .3em 0 .9em;vertical-align:-.05em}.legend i.download{background:#2f6fb3}
.legend i.upload{background:#e0861a}.legend i.neither{background:#9aa0ab}
.tables{display:grid;grid-template-columns:repeat(auto-fit,minmax(320px,1fr));gap:10px 24px}
.tables section.files,.tables section.wide{grid-column:1/-1}.wrap{overflow-x:auto}
table{border-collapse:collapse;width:100%;font-size:.92em}
th,td{padding:3px 6px;border-bottom:1px solid #e1e4ea;text-align:left;white-space:pre}
th{background:#f4f6fa}td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}
p.empty{color:#475066;font-style:italic}
@media (max-width:480px){body{padding:8px}th,td{padding:3px 3px;font-size:.88em}}
@media print{body{max-width:none;padding:0}section,figure,table{break-inside:avoid}
 *{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)";

void Figure(std::string& out, const char* label, const std::string& value) {
  out += "<div><dt>";
  out += label;
  out += "</dt><dd>";
  AppendHtmlEscaped(out, value);
  out += "</dd></div>\n";
}

void NameCell(std::string& out, const std::string& key) {
  out += "<td>";
  AppendHtmlEscaped(out, GlyphText(key));
  out += "</td>";
}

void CountCell(std::string& out, std::uint64_t count) {
  out += "<td class=\"n\">" + GroupedCount(count) + "</td>";
}

void FileTable(std::string& out, const std::vector<RankedName>& files) {
  out += "<section class=\"files\"><h2>Top 20 files by transfers</h2><div class=\"wrap\">";
  if (files.empty()) {
    out += "<p class=\"empty\">No records.</p></div></section>\n";
    return;
  }
  out +=
      "<table><thead><tr><th class=\"n\">#</th><th>File</th><th class=\"n\">Transfers</th>"
      "<th class=\"n\">Downloads</th><th class=\"n\">Uploads</th></tr></thead><tbody>\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out += "<tr>";
    CountCell(out, i + 1);
    NameCell(out, files[i].key);
    CountCell(out, files[i].count);
    CountCell(out, files[i].kinds.downloads);
    CountCell(out, files[i].kinds.uploads);
    out += "</tr>\n";
  }
  out += "</tbody></table></div></section>\n";
}

void UserTable(std::string& out, const char* title, const char* column,
               const std::vector<RankedName>& users) {
  out += "<section><h2>";
  out += title;
  out += "</h2><div class=\"wrap\">";
  if (users.empty()) {
    out += "<p class=\"empty\">None.</p></div></section>\n";
    return;
  }
  out += "<table><thead><tr><th class=\"n\">#</th><th>User</th><th class=\"n\">";
  out += column;
  out += "</th></tr></thead><tbody>\n";
  for (std::size_t i = 0; i < users.size(); ++i) {
    out += "<tr>";
    CountCell(out, i + 1);
    NameCell(out, users[i].key);
    CountCell(out, users[i].count);
    out += "</tr>\n";
  }
  out += "</tbody></table></div></section>\n";
}

}  // namespace

std::string HtmlPage(const StatsReport& report) {
  const StatsSummary& summary = *report.summary;
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Transfer statistics: ";
  AppendHtmlEscaped(out, GlyphText(report.database));
  out += "</title>\n<style>";
  out += kPageStyle;
  out += "</style>\n</head>\n<body>\n<h1>Transfer statistics</h1>\n<p class=\"selection\">";
  AppendHtmlEscaped(out, GlyphText(report.database));
  out += " &middot; ";
  AppendHtmlEscaped(out, GlyphText(SelectionText(report.filterText)));
  out += "</p>\n<section><h2>Summary</h2><dl class=\"figures\">\n";
  for (const LabelledFigure& figure : SummaryFigures(summary))
    Figure(out, figure.label, figure.value);
  out += "</dl></section>\n";

  const bool byDay = !report.figures.days.empty();
  out +=
      byDay ? "<section><h2>Transfers per day</h2>\n" : "<section><h2>Transfers per month</h2>\n";
  out +=
      "<p class=\"legend\"><i class=\"download\"></i>"
      "downloads<i class=\"upload\"></i>uploads<i class=\"neither\"></i>neither kind</p>\n";
  if (byDay) {
    AppendDayChart(out, report.figures.days);
  } else {
    AppendMonthChart(out, report.figures.months);
  }
  out += "</section>\n<section><h2>Transfers by hour of day</h2>\n";
  AppendHourChart(out, summary.hours);
  out += "</section>\n<section><h2>Transfers by weekday</h2>\n";
  AppendWeekdayChart(out, Weekdays(summary));
  out += "</section>\n<section><h2>Transfers by weekday and hour</h2>\n";
  AppendWeekHeatMap(out, summary.weekHours);
  out += "</section>\n<section><h2>Distinct users per month</h2>\n";
  AppendUsersPerMonth(out, report.figures.months);
  out += "</section>\n<section><h2>Uploads per month</h2>\n";
  AppendUploadsPerMonth(out, report.figures.months);
  out += "</section>\n<div class=\"tables\">\n";
  FileTable(out, report.figures.topFiles);
  UserTable(out, "Top 20 users by downloads", "Downloads", report.figures.topDownloaders);
  UserTable(out, "Top 20 users by uploads", "Uploads", report.figures.topUploaders);
  out += "<section class=\"wide\"><h2>Top 20 users by ratio (5 downloads or more)</h2>\n";
  AppendRatioTable(out, UserLedger(summary, LedgerSort::kRatio, kPageTopCount, 5));
  out += "</section>\n<section class=\"wide\"><h2>The 20 oldest uploads never downloaded</h2>\n";
  AppendPruneTable(out, FileLedger(summary, LedgerSort::kOldest, kPageTopCount, true));
  out += "</section>\n</div>\n</body>\n</html>\n";
  return out;
}

}  // namespace vintrel
