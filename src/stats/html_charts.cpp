#include "stats/html_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stats/report_texts.h"

namespace vintrel {

namespace {

constexpr int kChartTop = 10;
constexpr int kChartBase = 214;
constexpr int kLabelRow = 232;
constexpr int kChartHeight = 240;
constexpr int kScaleWidth = 64;

struct Segment {
  const char* cssClass;
  std::uint64_t count;
};

struct Bar {
  std::string data;   // the data-* attribute, e.g. data-month="2021-03"
  std::string title;  // shown on hover
  std::vector<Segment> segments;
  std::string label;  // under the bar, empty for none
};

// What a chart says around its plot.
struct ChartText {
  const char* name;         // the CSS class and the data-* name: "months", "hours"
  const char* ariaLabel;    // what the plot shows, for a screen reader
  const char* xAxis;        // the name of the axis under the bars
  const char* yAxis;        // the name of the scale
  const char* firstColumn;  // of the table of numbers
};

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f%%", value);
  return text;
}

std::string Pixels(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::uint64_t TotalOf(const Bar& bar) {
  std::uint64_t total = 0;
  for (const Segment& segment : bar.segments) total += segment.count;
  return total;
}

// The scale's labels, right-aligned against the plot, and the scale's name turned up its side.
void AppendScale(std::string& out, const ChartText& text, std::uint64_t step, std::uint64_t lines) {
  const double plotHeight = kChartBase - kChartTop;
  out += "<svg class=\"scale\" width=\"" + std::to_string(kScaleWidth) + "\" height=\"" +
         std::to_string(kChartHeight) + "\" aria-hidden=\"true\">\n";
  out += "<text class=\"axis-name\" transform=\"translate(12 " +
         std::to_string((kChartTop + kChartBase) / 2) + ") rotate(-90)\">" + text.yAxis +
         "</text>\n";
  for (std::uint64_t line = 0; line <= lines; ++line) {
    double y = kChartBase - plotHeight * static_cast<double>(line) / static_cast<double>(lines);
    out += "<text class=\"scale\" x=\"" + std::to_string(kScaleWidth - 6) + "\" y=\"" +
           Pixels(y + 4) + "\">" + GroupedCount(step * line) + "</text>\n";
  }
  out += "</svg>";
}

void AppendPlot(std::string& out, const ChartText& text, const std::vector<Bar>& bars,
                std::uint64_t step, std::uint64_t lines) {
  const std::uint64_t scale = step * lines;
  const double plotHeight = kChartBase - kChartTop;
  out += "<svg class=\"bars\" height=\"" + std::to_string(kChartHeight) +
         "\" role=\"img\" aria-label=\"" + text.ariaLabel + "\">\n";
  for (std::uint64_t line = 0; line <= lines; ++line) {
    double y = kChartBase - plotHeight * static_cast<double>(line) / static_cast<double>(lines);
    out += "<line class=\"" + std::string(line == 0 ? "axis" : "grid") +
           "\" x1=\"0\" x2=\"100%\" y1=\"" + Pixels(y) + "\" y2=\"" + Pixels(y) + "\"/>\n";
  }
  const double slot = 100.0 / static_cast<double>(bars.size());
  const double width = bars.size() > 40 ? slot * 0.86 : slot * 0.7;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    double x = slot * static_cast<double>(i) + (slot - width) / 2;
    out += "<g class=\"bar\" " + bar.data + "><title>" + bar.title + "</title>";
    double y = kChartBase;
    for (const Segment& segment : bar.segments) {
      if (segment.count == 0) continue;
      double height = plotHeight * static_cast<double>(segment.count) / static_cast<double>(scale);
      y -= height;
      out += "<rect class=\"" + std::string(segment.cssClass) + "\" x=\"" + Percent(x) +
             "\" width=\"" + Percent(width) + "\" y=\"" + Pixels(y) + "\" height=\"" +
             Pixels(height) + "\"/>";
    }
    out += "</g>\n";
  }
  // Labels start at their bar. One that starts near the right end is left out: it would leave the
  // plot, and ending it at its bar instead lays it over the label before it on a narrow page.
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (bars[i].label.empty()) continue;
    double at = slot * static_cast<double>(i);
    if (at > 85) continue;
    out += "<text class=\"label\" x=\"" + Percent(at) + "\" y=\"" + std::to_string(kLabelRow) +
           "\">" + bars[i].label + "</text>\n";
  }
  out += "</svg>";
}

// The chart's numbers, for a screen reader and for copying: one row per bar.
void AppendNumbers(std::string& out, const ChartText& text, const std::vector<Bar>& bars,
                   const std::vector<std::string>& names, const std::vector<const char*>& columns) {
  out += "<details><summary>The numbers</summary><table class=\"numbers\"><thead><tr><th>";
  out += text.firstColumn;
  out += "</th>";
  for (const char* column : columns) out += std::string("<th class=\"n\">") + column + "</th>";
  if (columns.size() > 1) out += "<th class=\"n\">Total</th>";
  out += "</tr></thead><tbody>\n";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    out += "<tr><td>" + names[i] + "</td>";
    for (const Segment& segment : bars[i].segments)
      out += "<td class=\"n\">" + GroupedCount(segment.count) + "</td>";
    if (columns.size() > 1) out += "<td class=\"n\">" + GroupedCount(TotalOf(bars[i])) + "</td>";
    out += "</tr>\n";
  }
  out += "</tbody></table></details>\n";
}

void AppendChart(std::string& out, const ChartText& text, const std::vector<Bar>& bars,
                 const std::vector<std::string>& names, const std::vector<const char*>& columns) {
  std::uint64_t highest = 0;
  for (const Bar& bar : bars) highest = std::max(highest, TotalOf(bar));
  const std::uint64_t step = GridStep(highest);
  const std::uint64_t lines = std::max<std::uint64_t>(1, (highest + step - 1) / step);
  out += "<div class=\"chart " + std::string(text.name) + "\">";
  AppendScale(out, text, step, lines);
  AppendPlot(out, text, bars, step, lines);
  out += "</div>\n<p class=\"axis-x\">";
  out += text.xAxis;
  out += "</p>\n";
  AppendNumbers(out, text, bars, names, columns);
}

std::string MonthName(const MonthCounts& month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", month.year, month.month);
  return text;
}

}  // namespace

std::uint64_t GridStep(std::uint64_t highest) {
  const std::uint64_t quarter = (highest + 3) / 4;
  for (std::uint64_t power = 1;; power *= 10) {
    for (std::uint64_t tenths : {10, 20, 25, 50}) {
      std::uint64_t step = power * tenths;
      if (step % 10 != 0) continue;  // 2.5 only where it is a whole number
      if (step / 10 >= quarter) return step / 10;
    }
    if (power > UINT64_MAX / 100) return UINT64_MAX / 4;
  }
}

namespace {

// A bar of the uploads, downloads and neither of one day or month, named by its `data-` attribute.
Bar KindsBar(const char* attribute, const std::string& name, const KindCounts& kinds) {
  Bar bar;
  bar.data = "data-" + std::string(attribute) + "=\"" + name + "\"";
  bar.title = name + ": " + GroupedCount(kinds.uploads) + " uploads, " +
              GroupedCount(kinds.downloads) + " downloads";
  if (kinds.neither > 0) bar.title += ", " + GroupedCount(kinds.neither) + " neither";
  bar.segments = {
      {"upload", kinds.uploads}, {"download", kinds.downloads}, {"neither", kinds.neither}};
  return bar;
}

// The year labels of a run of months: every few years, so that at most about eight share the
// width; for a year or less, every third month.
void LabelMonths(const std::vector<MonthCounts>& months, std::vector<Bar>& bars) {
  const int firstYear = months.front().year;
  const int years = months.back().year - firstYear + 1;
  const int every = std::max(1, (years + 7) / 8);
  for (std::size_t i = 0; i < months.size(); ++i) {
    const MonthCounts& month = months[i];
    std::string name = MonthName(month);
    bool yearStart = month.month == 1 || i == 0;
    if (yearStart && (month.year - firstYear) % every == 0)
      bars[i].label = months.size() <= 12 ? name : std::to_string(month.year);
    if (months.size() <= 12 && i > 0) bars[i].label = month.month % 3 == 1 ? name : "";
  }
}

// A chart of one count per month, bars of one class. Its bars carry an attribute of their own
// (data-users-per-month="2021-03"), so that they are not taken for those of the transfers.
template <typename CountOf>
void AppendMonthFigure(std::string& out, const ChartText& text, const char* cssClass,
                       const char* what, const std::vector<MonthCounts>& months, CountOf countOf) {
  std::vector<Bar> bars(months.size());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < months.size(); ++i) {
    std::string name = MonthName(months[i]);
    std::uint64_t count = countOf(months[i]);
    bars[i].data = "data-" + std::string(text.name) + "=\"" + name + "\"";
    bars[i].title = name + ": " + GroupedCount(count) + " " + what;
    bars[i].segments = {{cssClass, count}};
    names.push_back(name);
  }
  LabelMonths(months, bars);
  AppendChart(out, text, bars, names, {text.yAxis});
}

}  // namespace

void AppendUploadsPerMonth(std::string& out, const std::vector<MonthCounts>& months) {
  AppendMonthFigure(out, {"uploads-per-month", "Uploads per month", "Month", "Uploads", "Month"},
                    "upload", "uploads", months,
                    [](const MonthCounts& m) { return m.kinds.uploads; });
}

void AppendUsersPerMonth(std::string& out, const std::vector<MonthCounts>& months) {
  AppendMonthFigure(out, {"users-per-month", "Distinct users per month", "Month", "Users", "Month"},
                    "users", "distinct users", months,
                    [](const MonthCounts& m) { return m.users; });
}

void AppendBytesPerMonth(std::string& out, const std::vector<MonthCounts>& months) {
  AppendMonthFigure(out, {"bytes-per-month", "Bytes per month", "Month", "Bytes", "Month"},
                    "transfer", "bytes", months, [](const MonthCounts& m) {
                      return m.bytes > 0 ? static_cast<std::uint64_t>(std::llround(m.bytes)) : 0;
                    });
}

void AppendDayChart(std::string& out, const std::vector<DayCounts>& days) {
  std::vector<Bar> bars;
  std::vector<std::string> names;
  bars.reserve(days.size());
  // A label about every week, so that at most about thirteen share the width.
  const std::size_t every = std::max<std::size_t>(1, (days.size() + 12) / 13);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const DayCounts& day = days[i];
    std::string name = IsoDateText(day.order);
    Bar bar = KindsBar("day", name, day.kinds);
    if (i % every == 0) bar.label = name.substr(5);  // MM-DD
    bars.push_back(std::move(bar));
    names.push_back(name);
  }
  AppendChart(out,
              {"days", "Transfers per day, uploads, downloads and neither kind stacked", "Day",
               "Transfers", "Day"},
              bars, names, {"Uploads", "Downloads", "Neither"});
}

void AppendWeekdayChart(std::string& out, const std::array<std::uint64_t, 7>& weekdays) {
  static const char* const kFullNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
  std::vector<Bar> bars(7);
  std::vector<std::string> names;
  for (int day = 0; day < 7; ++day) {
    bars[day].data = std::string("data-weekday=\"") + kWeekdayNames[day] + "\"";
    bars[day].title =
        std::string(kFullNames[day]) + ": " + GroupedCount(weekdays[day]) + " transfers";
    bars[day].segments = {{"transfer", weekdays[day]}};
    bars[day].label = kWeekdayNames[day];
    names.push_back(kFullNames[day]);
  }
  AppendChart(out,
              {"weekdays", "Transfers by weekday, all kinds", "Weekday", "Transfers", "Weekday"},
              bars, names, {"Transfers"});
}

void AppendMonthChart(std::string& out, const std::vector<MonthCounts>& months) {
  std::vector<Bar> bars;
  std::vector<std::string> names;
  bars.reserve(months.size());
  for (std::size_t i = 0; i < months.size(); ++i) {
    const MonthCounts& month = months[i];
    std::string name = MonthName(month);
    Bar bar = KindsBar("month", name, month.kinds);
    bars.push_back(std::move(bar));
    names.push_back(name);
  }
  LabelMonths(months, bars);
  AppendChart(out,
              {"months", "Transfers per month, uploads, downloads and neither kind stacked",
               "Month", "Transfers", "Month"},
              bars, names, {"Uploads", "Downloads", "Neither"});
}

void AppendHourChart(std::string& out, const std::array<std::uint64_t, 24>& hours) {
  std::vector<Bar> bars;
  std::vector<std::string> names;
  for (int hour = 0; hour < 24; ++hour) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", hour);
    Bar bar;
    bar.data = "data-hour=\"" + std::string(name) + "\"";
    bar.title =
        std::string(name) + ":00 to " + name + ":59: " + GroupedCount(hours[hour]) + " transfers";
    bar.segments = {{"transfer", hours[hour]}};
    if (hour % 3 == 0) bar.label = name;
    bars.push_back(std::move(bar));
    names.push_back(std::string(name) + ":00 to " + name + ":59");
  }
  AppendChart(out,
              {"hours", "Transfers by hour of day, all kinds", "Hour of day", "Transfers", "Hour"},
              bars, names, {"Transfers"});
}

}  // namespace vintrel
