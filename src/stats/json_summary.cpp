/*
 * Builds the whole summary document as one string, from the totals in the summary and the lists in
 * the report's figures. The text is written front to back by hand: each part adds its own members,
 * and the separators between them are literals that also carry the line breaks and the indent. A
 * member that is added or moved therefore needs its comma checked on both sides. The helpers cover
 * the shapes that occur more than once, the counts by kind and the ranked lists.
 */
#include <optional>

#include "stats/glyph_text.h"
#include "stats/json_fields.h"
#include "stats/report_texts.h"
#include "stats/stats_report.h"

// The keys and their order are part of the program's interface (the manual page lists them):
// add new keys at the end of their object, never rename or reorder one.

namespace vintrel {

namespace {

// Writes four members without braces or an outer comma, so that they fit into the top object as
// well as into the entries of years, months and ranked files.
void Kinds(std::string& out, const KindCounts& kinds) {
  JsonNumber(out, "uploads", kinds.uploads);
  out += ',';
  JsonNumber(out, "downloads", kinds.downloads);
  out += ',';
  JsonNumber(out, "neither", kinds.neither);
  out += ',';
  JsonNumber(out, "transfers", Transfers(kinds));
}

// Starts with its own separator, so it must follow a member that ended without one. With
// `withKinds` each entry carries the four counts of Kinds and `countKey` is not used, which is why
// top_files passes an empty one.
void Ranked(std::string& out, const char* key, const char* nameKey, const char* countKey,
            const std::vector<RankedName>& names, bool withKinds) {
  out += ",\n  ";
  JsonKey(out, key);
  out += '[';
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += i ? ",\n    {" : "\n    {";
    JsonKey(out, nameKey);
    AppendJsonString(out, names[i].key);
    out += ',';
    if (withKinds) {
      Kinds(out, names[i].kinds);
    } else {
      JsonNumber(out, countKey, names[i].count);
    }
    out += '}';
  }
  out += names.empty() ? "]" : "\n  ]";
}

// Padded(3, 2) gives "03"; a text already as long as `width` or longer stays whole. The comparison
// comes before the subtraction because the sizes are unsigned and a negative difference would wrap
// to a huge count of zeros.
std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  return std::string(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0, '0') +
         text;
}

}  // namespace

std::string JsonSummary(const StatsReport& report) {
  // The report only points to its summary, so the pointer must be set before the call.
  const StatsSummary& summary = *report.summary;
  std::string out = "{\n  ";
  JsonText(out, "database", report.database);
  out += ",\n  ";
  JsonFilters(out, report.filterText);
  out += ",\n  ";
  // The same sum comes again as "transfers", which Kinds writes below.
  JsonNumber(out, "records", Transfers(summary.kinds));
  out += ",\n  ";
  // A date of 0 means none: it is passed on as an empty text, which JsonText writes as null.
  JsonText(out, "first_date", summary.firstDate ? IsoDateText(summary.firstDate) : "");
  out += ",\n  ";
  JsonText(out, "last_date", summary.lastDate ? IsoDateText(summary.lastDate) : "");
  out += ",\n  ";
  Kinds(out, summary.kinds);
  out += ",\n  ";
  JsonNumber(out, "distinct_users", summary.users.size);
  out += ",\n  ";
  JsonNumber(out, "distinct_files", summary.files.size);
  out += ",\n  ";
  JsonNumber(out, "invalid_dates", summary.invalidDates);
  out += ",\n  ";
  JsonNumber(out, "invalid_times", summary.invalidTimes);
  out += ",\n  ";
  JsonNumber(out, "records_read", summary.recordsRead);
  out += ",\n  ";
  JsonNumber(out, "partial_record_bytes", summary.partialBytes);
  out += ",\n  \"years\":[";
  const auto& years = report.figures.years;
  for (std::size_t i = 0; i < years.size(); ++i) {
    out += i ? ",\n    {" : "\n    {";
    JsonNumber(out, "year", static_cast<std::uint64_t>(years[i].year));
    out += ',';
    Kinds(out, years[i].kinds);
    out += '}';
  }
  // An empty list closes at once and gives [], while a filled one puts the bracket on a line of
  // its own.
  out += years.empty() ? "]" : "\n  ]";
  out += ",\n  \"months\":[";
  const auto& months = report.figures.months;
  for (std::size_t i = 0; i < months.size(); ++i) {
    out += i ? ",\n    {" : "\n    {";
    JsonKey(out, "month");
    out += '"' + Padded(months[i].year, 4) + '-' + Padded(months[i].month, 2) + "\",";
    Kinds(out, months[i].kinds);
    out += ',';
    JsonVolume(out, "bytes", months[i].bytes, true);
    out += '}';
  }
  out += months.empty() ? "]" : "\n  ]";
  out += ",\n  \"hours\":[";
  for (int hour = 0; hour < 24; ++hour) {
    if (hour) out += ',';
    out += std::to_string(summary.hours[hour]);
  }
  out += ']';
  Ranked(out, "top_files", "file", "", report.figures.topFiles, true);
  Ranked(out, "top_downloaders", "user", "downloads", report.figures.topDownloaders, false);
  Ranked(out, "top_uploaders", "user", "uploads", report.figures.topUploaders, false);
  out += ",\n  ";
  JsonNumber(out, "outside_board_years", summary.outsideYears);
  out += ",\n  \"outside_board_years_records\":[";
  for (std::size_t i = 0; i < summary.firstOutside.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(summary.firstOutside[i]);
  }
  out += "],\n  \"board_years\":[" + std::to_string(kFirstBoardYear) + ',' +
         std::to_string(summary.lastBoardYear) + ']';
  // The board's week, Monday first: records of a valid date, and of a valid time as well.
  out += ",\n  \"weekdays\":[";
  for (std::size_t day = 0; day < 7; ++day) {
    if (day) out += ',';
    out += std::to_string(Weekdays(summary)[day]);
  }
  out += "],\n  ";
  JsonNumber(out, "weekdays_left_out", WeekdaysLeftOut(summary));
  out += ",\n  \"weekday_hours\":[";
  // One inner array for each weekday, with the hours 0 to 23 as its positions. The outer list
  // always has seven entries, so its end needs no empty case.
  for (std::size_t day = 0; day < 7; ++day) {
    out += day ? ",\n    [" : "\n    [";
    for (int hour = 0; hour < 24; ++hour) {
      if (hour) out += ',';
      out += std::to_string(summary.weekHours[day][hour]);
    }
    out += ']';
  }
  out += "\n  ],\n  ";
  JsonNumber(out, "weekday_hours_left_out", WeekHoursLeftOut(summary));
  out += ",\n  \"users_per_month\":[";
  // Runs over the same months as the list above, so both lists have equal length and order and can
  // be matched by position or by month.
  for (std::size_t i = 0; i < months.size(); ++i) {
    out += i ? ",\n    {" : "\n    {";
    JsonKey(out, "month");
    out += '"' + Padded(months[i].year, 4) + '-' + Padded(months[i].month, 2) + "\",";
    JsonNumber(out, "users", months[i].users);
    out += '}';
  }
  out += months.empty() ? "]" : "\n  ]";
  // The volume: the sizes known and their records, the average of the speeds known.
  const VolumeCounts& volume = summary.volume;
  out += ",\n  ";
  JsonVolume(out, "bytes", volume.bytes, true);
  out += ",\n  ";
  JsonNumber(out, "records_with_size", volume.sized);
  out += ",\n  ";
  // Without any known speed the average is null, which keeps it apart from an average of 0.
  JsonVolume(out, "average_speed", AverageSpeed(volume.speedSum, volume.speeds), volume.speeds > 0);
  out += ",\n  ";
  JsonNumber(out, "records_with_speed", volume.speeds);
  out += "\n}\n";
  return out;
}

}  // namespace vintrel
