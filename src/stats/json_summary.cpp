#include <optional>

#include "stats/glyph_text.h"
#include "stats/stats_report.h"

// The keys and their order are part of the program's interface (the manual page lists them):
// add new keys at the end of their object, never rename or reorder one.

namespace vintrel {

namespace {

void Key(std::string& out, const char* key) {
  out += '"';
  out += key;
  out += "\":";
}

void Number(std::string& out, const char* key, std::uint64_t value) {
  Key(out, key);
  out += std::to_string(value);
}

void Text(std::string& out, const char* key, const std::string& value) {
  Key(out, key);
  if (value.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, value);
  }
}

// A name filter given blank is "", one not given null.
void Text(std::string& out, const char* key, const std::optional<std::string>& value) {
  Key(out, key);
  if (value) {
    AppendJsonString(out, *value);
  } else {
    out += "null";
  }
}

void Kinds(std::string& out, const KindCounts& kinds) {
  Number(out, "uploads", kinds.uploads);
  out += ',';
  Number(out, "downloads", kinds.downloads);
  out += ',';
  Number(out, "neither", kinds.neither);
  out += ',';
  Number(out, "transfers", Transfers(kinds));
}

void Ranked(std::string& out, const char* key, const char* nameKey, const char* countKey,
            const std::vector<RankedName>& names, bool withKinds) {
  out += ",\n  ";
  Key(out, key);
  out += '[';
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += i ? ",\n    {" : "\n    {";
    Key(out, nameKey);
    AppendJsonString(out, names[i].key);
    out += ',';
    if (withKinds) {
      Kinds(out, names[i].kinds);
    } else {
      Number(out, countKey, names[i].count);
    }
    out += '}';
  }
  out += names.empty() ? "]" : "\n  ]";
}

std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  return std::string(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0, '0') +
         text;
}

}  // namespace

std::string JsonSummary(const StatsReport& report) {
  const StatsSummary& summary = *report.summary;
  const FilterText& filters = report.filterText;
  std::string out = "{\n  ";
  Text(out, "database", report.database);
  out += ",\n  \"filters\":{";
  Text(out, "from", filters.from);
  out += ',';
  Text(out, "to", filters.to);
  out += ',';
  Text(out, "user", filters.user);
  out += ',';
  Text(out, "file", filters.file);
  out += ',';
  Text(out, "kind", filters.kind);
  out += "},\n  ";
  Number(out, "records", Transfers(summary.kinds));
  out += ",\n  ";
  Text(out, "first_date", summary.firstDate ? IsoDateText(summary.firstDate) : "");
  out += ",\n  ";
  Text(out, "last_date", summary.lastDate ? IsoDateText(summary.lastDate) : "");
  out += ",\n  ";
  Kinds(out, summary.kinds);
  out += ",\n  ";
  Number(out, "distinct_users", summary.users.size);
  out += ",\n  ";
  Number(out, "distinct_files", summary.files.size);
  out += ",\n  ";
  Number(out, "invalid_dates", summary.invalidDates);
  out += ",\n  ";
  Number(out, "invalid_times", summary.invalidTimes);
  out += ",\n  ";
  Number(out, "records_read", summary.recordsRead);
  out += ",\n  ";
  Number(out, "partial_record_bytes", summary.partialBytes);
  out += ",\n  \"years\":[";
  const auto& years = report.figures.years;
  for (std::size_t i = 0; i < years.size(); ++i) {
    out += i ? ",\n    {" : "\n    {";
    Number(out, "year", static_cast<std::uint64_t>(years[i].year));
    out += ',';
    Kinds(out, years[i].kinds);
    out += '}';
  }
  out += years.empty() ? "]" : "\n  ]";
  out += ",\n  \"months\":[";
  const auto& months = report.figures.months;
  for (std::size_t i = 0; i < months.size(); ++i) {
    out += i ? ",\n    {" : "\n    {";
    Key(out, "month");
    out += '"' + Padded(months[i].year, 4) + '-' + Padded(months[i].month, 2) + "\",";
    Kinds(out, months[i].kinds);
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
  Number(out, "outside_board_years", summary.outsideYears);
  out += ",\n  \"outside_board_years_records\":[";
  for (std::size_t i = 0; i < summary.firstOutside.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(summary.firstOutside[i]);
  }
  out += "],\n  \"board_years\":[" + std::to_string(kFirstBoardYear) + ',' +
         std::to_string(summary.lastBoardYear) + ']';
  out += "\n}\n";
  return out;
}

}  // namespace vintrel
