#include "stats/html_charts.h"

#include <algorithm>
#include <cstdio>

#include "stats/stats_report.h"

namespace vintrel {

namespace {

constexpr int kChartTop = 18;
constexpr int kChartBase = 224;
constexpr int kLabelRow = 244;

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

void AppendChart(std::string& out, const char* name, const std::vector<Bar>& bars) {
  std::uint64_t highest = 0;
  for (const Bar& bar : bars) {
    std::uint64_t total = 0;
    for (const Segment& segment : bar.segments) total += segment.count;
    highest = std::max(highest, total);
  }
  const std::uint64_t step = GridStep(highest);
  const std::uint64_t lines = std::max<std::uint64_t>(1, (highest + step - 1) / step);
  const std::uint64_t scale = step * lines;
  const double plotHeight = kChartBase - kChartTop;
  out += "<svg class=\"chart " + std::string(name) + "\" role=\"img\" aria-label=\"" + name +
         " chart\">\n";
  std::string scaleLabels;
  for (std::uint64_t line = 0; line <= lines; ++line) {
    double y = kChartBase - plotHeight * static_cast<double>(line) / static_cast<double>(lines);
    out += "<line class=\"" + std::string(line == 0 ? "axis" : "grid") +
           "\" x1=\"0\" x2=\"100%\" y1=\"" + Pixels(y) + "\" y2=\"" + Pixels(y) + "\"/>\n";
    // Drawn after the bars, with a halo, so a bar never hides them.
    if (line > 0)
      scaleLabels += "<text class=\"scale\" x=\"2\" y=\"" + Pixels(y - 3) + "\">" +
                     GroupedCount(step * line) + "</text>\n";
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
  out += scaleLabels;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (bars[i].label.empty()) continue;
    out += "<text x=\"" + Percent(slot * static_cast<double>(i)) + "\" y=\"" +
           std::to_string(kLabelRow) + "\">" + bars[i].label + "</text>\n";
  }
  out += "</svg>\n";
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

// A chart of one count per month, bars of one class.
template <typename CountOf>
void AppendMonthFigure(std::string& out, const char* chart, const char* cssClass, const char* what,
                       const std::vector<MonthCounts>& months, CountOf countOf) {
  // Its own attribute, so that these bars are not taken for those of the transfers per month.
  if (months.empty()) {
    out += "<p class=\"empty\">No record with a valid date.</p>\n";
    return;
  }
  std::vector<Bar> bars(months.size());
  for (std::size_t i = 0; i < months.size(); ++i) {
    std::string name = MonthName(months[i]);
    std::uint64_t count = countOf(months[i]);
    bars[i].data = "data-" + std::string(chart) + "=\"" + name + "\"";
    bars[i].title = name + ": " + GroupedCount(count) + " " + what;
    bars[i].segments = {{cssClass, count}};
  }
  LabelMonths(months, bars);
  AppendChart(out, chart, bars);
}

}  // namespace

void AppendUploadsPerMonth(std::string& out, const std::vector<MonthCounts>& months) {
  AppendMonthFigure(out, "uploads-per-month", "upload", "uploads", months,
                    [](const MonthCounts& m) { return m.kinds.uploads; });
}

void AppendUsersPerMonth(std::string& out, const std::vector<MonthCounts>& months) {
  AppendMonthFigure(out, "users-per-month", "users", "distinct users", months,
                    [](const MonthCounts& m) { return m.users; });
}

void AppendDayChart(std::string& out, const std::vector<DayCounts>& days) {
  std::vector<Bar> bars;
  bars.reserve(days.size());
  // A label about every week, so that at most about thirteen share the width.
  const std::size_t every = std::max<std::size_t>(1, (days.size() + 12) / 13);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const DayCounts& day = days[i];
    std::string name = IsoDateText(day.order);
    Bar bar;
    bar.data = "data-day=\"" + name + "\"";
    bar.title = name + ": " + GroupedCount(day.kinds.downloads) + " downloads, " +
                GroupedCount(day.kinds.uploads) + " uploads";
    if (day.kinds.neither > 0) bar.title += ", " + GroupedCount(day.kinds.neither) + " neither";
    bar.segments = {{"download", day.kinds.downloads},
                    {"upload", day.kinds.uploads},
                    {"neither", day.kinds.neither}};
    if (i % every == 0) bar.label = name.substr(5);  // MM-DD
    bars.push_back(std::move(bar));
  }
  AppendChart(out, "days", bars);
}

void AppendWeekdayChart(std::string& out, const std::array<std::uint64_t, 7>& weekdays) {
  static const char* const kNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  std::vector<Bar> bars(7);
  for (int day = 0; day < 7; ++day) {
    bars[day].data = std::string("data-weekday=\"") + kNames[day] + "\"";
    bars[day].title = std::string(kNames[day]) + ": " + GroupedCount(weekdays[day]) + " transfers";
    bars[day].segments = {{"transfers", weekdays[day]}};
    bars[day].label = kNames[day];
  }
  AppendChart(out, "weekdays", bars);
}

void AppendMonthChart(std::string& out, const std::vector<MonthCounts>& months) {
  if (months.empty()) {
    out += "<p class=\"empty\">No record with a valid date.</p>\n";
    return;
  }
  // A label every few years, so that at most about eight share the width.
  const int firstYear = months.front().year;
  const int years = months.back().year - firstYear + 1;
  const int every = std::max(1, (years + 7) / 8);
  std::vector<Bar> bars;
  bars.reserve(months.size());
  for (std::size_t i = 0; i < months.size(); ++i) {
    const MonthCounts& month = months[i];
    Bar bar;
    std::string name = MonthName(month);
    bar.data = "data-month=\"" + name + "\"";
    bar.title = name + ": " + GroupedCount(month.kinds.downloads) + " downloads, " +
                GroupedCount(month.kinds.uploads) + " uploads";
    if (month.kinds.neither > 0) bar.title += ", " + GroupedCount(month.kinds.neither) + " neither";
    bar.segments = {{"download", month.kinds.downloads},
                    {"upload", month.kinds.uploads},
                    {"neither", month.kinds.neither}};
    bool yearStart = month.month == 1 || i == 0;
    if (yearStart && (month.year - firstYear) % every == 0) {
      bar.label = months.size() <= 12 ? name : std::to_string(month.year);
    }
    if (months.size() <= 12 && i > 0) bar.label = month.month % 3 == 1 ? name : "";
    bars.push_back(std::move(bar));
  }
  AppendChart(out, "months", bars);
}

void AppendHourChart(std::string& out, const std::array<std::uint64_t, 24>& hours) {
  std::vector<Bar> bars;
  for (int hour = 0; hour < 24; ++hour) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", hour);
    Bar bar;
    bar.data = "data-hour=\"" + std::string(name) + "\"";
    bar.title =
        std::string(name) + ":00 to " + name + ":59: " + GroupedCount(hours[hour]) + " transfers";
    bar.segments = {{"download", hours[hour]}};
    if (hour % 3 == 0) bar.label = name;
    bars.push_back(std::move(bar));
  }
  AppendChart(out, "hours", bars);
}

}  // namespace vintrel
