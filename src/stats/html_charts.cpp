#include "stats/html_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stats/report_texts.h"

namespace vintrel {

namespace {

constexpr int kChartTop = 10;
// SVG counts y downwards, so the base line has the larger value and bars grow by subtracting. The
// plot is 214 - 10 = 204 pixels high.
constexpr int kChartBase = 214;
constexpr int kLabelRow = 232;
constexpr int kChartHeight = 240;
// The page's style indents the axis name under the plot by the same 64 pixels, so the two change
// together.
constexpr int kScaleWidth = 64;

// The class picks the colour in the page's style sheet. The pointer is not owned, so it has to
// outlive the chart; the callers pass literals.
struct Segment {
  const char* cssClass;
  std::uint64_t count;
};

// Where a label stands against its bar: centred under it, or, at an edge of the plot, starting
// or ending with the plot so that it never leaves it.
enum class LabelAnchor { kMiddle, kStart, kEnd };

struct Bar {
  std::string data;   // the data-* attribute, e.g. data-month="2021-03"
  std::string title;  // shown on hover
  std::vector<Segment> segments;
  std::string label;  // under the bar, empty for none
  LabelAnchor anchor = LabelAnchor::kMiddle;
  const char* tier = nullptr;  // the label's class when only a wider plot shows it
};

// What a chart says around its plot.
struct ChartText {
  const char* name;         // the CSS class and the data-* name: "months", "hours"
  const char* ariaLabel;    // what the plot shows, for a screen reader
  const char* xAxis;        // the name of the axis under the bars
  const char* yAxis;        // the name of the scale
  const char* firstColumn;  // of the table of numbers
  const char* caption;      // of the table of numbers
};

// Four decimals keep the rounding well below a pixel: 0.0001 percent of a plot 1,000 pixels wide
// is 0.001 pixel.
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
    // The same formula as in AppendPlot, so each number stands beside its grid line. It divides by
    // lines, which AppendChart keeps at 1 or more.
    double y = kChartBase - plotHeight * static_cast<double>(line) / static_cast<double>(lines);
    // SVG places text by its baseline; 4 pixels lower puts the middle of the digits about level
    // with the line.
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
  // A gap of a third of the slot or more between two bars, drawn with crisp edges, so that the
  // colours of neighbouring months never blend into the grey of "neither kind".
  const double slot = 100.0 / static_cast<double>(bars.size());
  const double width = bars.size() > 40 ? slot * 0.6 : slot * 0.7;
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
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    if (bar.label.empty()) continue;
    double at = bar.anchor == LabelAnchor::kStart ? 0
                : bar.anchor == LabelAnchor::kEnd ? 100
                                                  : slot * (static_cast<double>(i) + 0.5);
    const char* anchor = bar.anchor == LabelAnchor::kStart ? "start"
                         : bar.anchor == LabelAnchor::kEnd ? "end"
                                                           : "middle";
    out += "<text class=\"label";
    if (bar.tier != nullptr) out += std::string(" ") + bar.tier;
    out += "\" x=\"" + Percent(at) + "\" y=\"" + std::to_string(kLabelRow) + "\" text-anchor=\"" +
           anchor + "\">" + bar.label + "</text>\n";
  }
  out += "</svg>";
}

// The chart's numbers, for a screen reader and for copying: one row per bar. The table follows
// its <details> rather than lying inside it: on screen it shows while the <details> is open, and
// on paper, where nothing can be opened, always.
void AppendNumbers(std::string& out, const ChartText& text, const std::vector<Bar>& bars,
                   const std::vector<std::string>& names, const std::vector<const char*>& columns) {
  out += "<details class=\"numbers\"><summary>The numbers</summary></details>";
  out += "<table class=\"numbers\"><caption>";
  out += text.caption;
  out += "</caption><thead><tr><th>";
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
  out += "</tbody></table>\n";
}

// The widths a plot is thinned for: on a 400-pixel page (the narrowest the page is laid out
// for), from 700 and from 1060 pixels (the page's widest), each less the margins and the scale.
// A label of a tier above the first has the tier's class, which the page's style shows only from
// that width on. A label is reckoned at 7.5 pixels a character, with 10 between two.
struct LabelTier {
  double plot;
  const char* cssClass;
};
constexpr LabelTier kLabelTiers[] = {{960, "wide"}, {600, "mid"}, {300, nullptr}};
constexpr double kLabelCharacter = 7.5;
constexpr double kLabelGap = 10;

struct Extent {
  double left;
  double right;
};

Extent LabelExtent(const std::vector<Bar>& bars, std::size_t i, double plot) {
  const double width = kLabelCharacter * static_cast<double>(bars[i].label.size());
  const double slot = plot / static_cast<double>(bars.size());
  switch (bars[i].anchor) {
    case LabelAnchor::kStart:
      return {0, width};
    case LabelAnchor::kEnd:
      return {plot - width, plot};
    default:
      double middle = slot * (static_cast<double>(i) + 0.5);
      return {middle - width / 2, middle + width / 2};
  }
}

// The bars whose label is kept at `plot` pixels: every `stride`-th of `candidates` counted back
// from the last, so that the last label always stands.
std::vector<std::size_t> EveryBack(const std::vector<std::size_t>& candidates, std::size_t stride) {
  std::vector<std::size_t> kept;
  for (auto n = static_cast<std::ptrdiff_t>(candidates.size()) - 1; n >= 0;
       n -= static_cast<std::ptrdiff_t>(stride))
    kept.insert(kept.begin(), candidates[static_cast<std::size_t>(n)]);
  return kept;
}

// Whether the kept labels stay on a plot `plot` pixels wide and stand apart there.
bool StandApart(const std::vector<Bar>& bars, const std::vector<std::size_t>& kept, double plot) {
  for (std::size_t k = 0; k < kept.size(); ++k) {
    Extent extent = LabelExtent(bars, kept[k], plot);
    if (extent.left < 0 || extent.right > plot) return false;
    if (k > 0 && LabelExtent(bars, kept[k - 1], plot).right + kLabelGap > extent.left) return false;
  }
  return true;
}

// The labels the chart's bars were given are thinned evenly, the last one kept, so that those
// shown stand apart at every width: a tier's stride is a multiple of the wider tier's, so a
// narrower plot shows some of a wider one's labels and no others. A label stands centred under
// its bar; the first bar's and the last label, which are always candidates for being shown,
// keep to the plot's edge where centred they would leave it on the narrowest page.
void ThinLabels(std::vector<Bar>& bars) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < bars.size(); ++i)
    if (!bars[i].label.empty()) candidates.push_back(i);
  if (candidates.empty()) return;
  const double narrowest = kLabelTiers[std::size(kLabelTiers) - 1].plot;
  const std::size_t first = candidates.front();
  const std::size_t last = candidates.back();
  if (first == 0 && LabelExtent(bars, first, narrowest).left < 0)
    bars[first].anchor = LabelAnchor::kStart;
  if (LabelExtent(bars, last, narrowest).right > narrowest) bars[last].anchor = LabelAnchor::kEnd;
  // Widest tier first: a label that no tier keeps is dropped.
  std::vector<int> tier(bars.size(), -1);
  std::size_t stride = 1;
  for (int t = 0; t < static_cast<int>(std::size(kLabelTiers)); ++t) {
    const std::size_t base = stride;
    // The last label alone is shown whatever happens.
    while (stride < candidates.size() &&
           !StandApart(bars, EveryBack(candidates, stride), kLabelTiers[t].plot))
      stride += base;
    for (std::size_t i : EveryBack(candidates, stride)) tier[i] = t;
  }
  for (std::size_t i : candidates) {
    if (tier[i] < 0)
      bars[i].label.clear();
    else
      bars[i].tier = kLabelTiers[tier[i]].cssClass;
  }
}

void AppendChart(std::string& out, const ChartText& text, std::vector<Bar>& bars,
                 const std::vector<std::string>& names, const std::vector<const char*>& columns) {
  ThinLabels(bars);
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
  // Rounded up, so that four steps always reach the highest count. For 1,000 the quarter is 250;
  // the steps 1, 2, 5, 10, 20, 25, 50, 100 and 200 are too small, and 250 is taken.
  const std::uint64_t quarter = (highest + 3) / 4;
  for (std::uint64_t power = 1;; power *= 10) {
    // The factors are held as tenths so that 2.5 stays in whole numbers. They must ascend, because
    // the first step that is large enough is returned.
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
  // The order must match the column names that the day and month charts pass to AppendChart, or
  // the table would put counts under the wrong heading.
  bar.segments = {
      {"upload", kinds.uploads}, {"download", kinds.downloads}, {"neither", kinds.neither}};
  return bar;
}

// A run of months is labelled by its years, at each January; a year or less by its months.
// ThinLabels keeps those that fit.
void LabelMonths(const std::vector<MonthCounts>& months, std::vector<Bar>& bars) {
  for (std::size_t i = 0; i < months.size(); ++i) {
    const MonthCounts& month = months[i];
    if (months.size() <= 12) {
      bars[i].label = MonthName(month);
    } else if (month.month == 1) {
      bars[i].label = std::to_string(month.year);
    }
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
  // One column, named like the scale, so the table gets no total.
  AppendChart(out, text, bars, names, {text.yAxis});
}

}  // namespace

void AppendUploadsPerMonth(std::string& out, const std::vector<MonthCounts>& months) {
  AppendMonthFigure(
      out,
      {"uploads-per-month", "Uploads per month", "Month", "Uploads", "Month", "Uploads per month"},
      "upload", "uploads", months, [](const MonthCounts& m) { return m.kinds.uploads; });
}

void AppendUsersPerMonth(std::string& out, const std::vector<MonthCounts>& months) {
  AppendMonthFigure(out,
                    {"users-per-month", "Distinct users per month", "Month", "Users", "Month",
                     "Distinct users per month"},
                    "users", "distinct users", months,
                    [](const MonthCounts& m) { return m.users; });
}

void AppendBytesPerMonth(std::string& out, const std::vector<MonthCounts>& months) {
  AppendMonthFigure(
      out, {"bytes-per-month", "Bytes per month", "Month", "Bytes", "Month", "Bytes per month"},
      "transfer", "bytes", months, [](const MonthCounts& m) {
        return m.bytes > 0 ? static_cast<std::uint64_t>(std::llround(m.bytes)) : 0;
      });
}

void AppendDayChart(std::string& out, const std::vector<DayCounts>& days) {
  std::vector<Bar> bars;
  std::vector<std::string> names;
  bars.reserve(days.size());
  for (std::size_t i = 0; i < days.size(); ++i) {
    const DayCounts& day = days[i];
    std::string name = IsoDateText(day.order);
    Bar bar = KindsBar("day", name, day.kinds);
    bar.label = name.substr(5);  // MM-DD, as many as fit
    bars.push_back(std::move(bar));
    names.push_back(name);
  }
  AppendChart(out,
              {"days", "Transfers per day, uploads, downloads and neither kind stacked", "Day",
               "Transfers", "Day", "Transfers per day by kind"},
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
              {"weekdays", "Transfers by weekday, all kinds", "Weekday", "Transfers", "Weekday",
               "Transfers by weekday"},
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
               "Month", "Transfers", "Month", "Transfers per month by kind"},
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
              {"hours", "Transfers by hour of day, all kinds", "Hour of day", "Transfers", "Hour",
               "Transfers by hour of day"},
              bars, names, {"Transfers"});
}

}  // namespace vintrel
