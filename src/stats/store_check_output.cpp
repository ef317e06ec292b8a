/*
 * Turns a finished StoreCheck into a text report or a JSON object, each built as one string. Both
 * walk the fault lists by StoreFault value and take their wording from one table, so the table and
 * the enum must keep the same order. The text gives record numbers just for kinds that occurred,
 * while the JSON has an entry for each kind, with an empty array when nothing was found. Records
 * out of date order are reported apart and do not change the verdict.
 */
#include "stats/glyph_text.h"
#include "stats/json_fields.h"
#include "stats/report_texts.h"
#include "stats/store_check.h"

namespace vintrel {

namespace {

struct FaultText {
  const char* label;  // text
  const char* key;    // JSON
};

// In the order of StoreFault.
const FaultText kFaultTexts[kStoreFaults] = {
    {"Marker not \"ZAQ\"", "marker"},
    {"All zero bytes", "zero_bytes"},
    {"Date not valid", "invalid_date"},
    {"Time not valid", "invalid_time"},
    {"Date outside the board's years", "outside_years"},
    {"Kind not U, D or blank", "kind"},
    {"Same as the record before", "repeated"},
    {"Partial last record", "partial_record"},
};

// The listed record numbers, wrapped under the label.
void RecordLines(std::string& out, const FaultList& list) {
  std::string line = "    records";
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    std::string number = ' ' + std::to_string(list.records[i]);
    // The last listed number also gets a comma when more were counted: 30 faults on the even
    // records end the list with "38, 40, ...".
    if (i + 1 < list.records.size() || list.count > list.records.size()) number += ',';
    // The comma is part of the measured width, so it stays on its number's line. The indent of a
    // new line is as wide as the "records" label with its own indent, which keeps the numbers
    // aligned.
    if (line.size() + number.size() > 78) {
      out += line + '\n';
      line = "           ";
    }
    line += number;
  }
  if (list.count > list.records.size()) line += " ...";
  out += line + '\n';
}

}  // namespace

std::string StoreCheckText(const std::string& database, const StoreCheck& check) {
  std::string out = "Database              " + LocaleText(database) + '\n';
  out += "Records read          " + GroupedCount(check.records) + '\n';
  out += "Partial record bytes  " + GroupedCount(check.partialBytes) + '\n';
  out += "Board's years         " + std::to_string(check.firstYear) + " to " +
         std::to_string(check.lastYear) + "\n\n";
  int kinds = 0;
  for (int fault = 0; fault < kStoreFaults; ++fault) {
    const FaultList& list = check.faults[fault];
    std::string label = kFaultTexts[fault].label;
    // A label must not exceed 32 characters: the subtraction is unsigned and would wrap to a huge
    // padding. The longest now has 30.
    out += label + std::string(32 - label.size(), ' ') +
           AlignedRight(GroupedCount(list.count), 12) + '\n';
    if (list.count == 0) continue;
    // Counts kinds, not records: 15 bad markers and 2 zero records make 2.
    ++kinds;
    RecordLines(out, list);
  }
  // The board's order, not a fault.
  out += "\nDated before the record before  " +
         AlignedRight(GroupedCount(check.datedBeforePrevious.count), 12) + '\n';
  if (check.datedBeforePrevious.count > 0) RecordLines(out, check.datedBeforePrevious);
  out += '\n';
  out += kinds == 0 ? std::string("No fault found.\n")
                    : "Faults of " + std::to_string(kinds) + (kinds == 1 ? " kind" : " kinds") +
                          " found.\n";
  return out;
}

std::string StoreCheckJson(const std::string& database, const StoreCheck& check) {
  std::string out = "{\n  ";
  JsonText(out, "database", database);
  out += ",\n  ";
  JsonNumber(out, "records_read", check.records);
  out += ",\n  ";
  JsonNumber(out, "partial_record_bytes", check.partialBytes);
  out += ",\n  ";
  JsonNumber(out, "first_board_year", static_cast<std::uint64_t>(check.firstYear));
  out += ",\n  ";
  JsonNumber(out, "last_board_year", static_cast<std::uint64_t>(check.lastYear));
  out += ",\n  ";
  JsonKey(out, "sound");
  // Agrees with the last line of the text, since both test the same counts for zero.
  out += StoreIsSound(check) ? "true" : "false";
  out += ",\n  \"faults\":[";
  for (int fault = 0; fault < kStoreFaults; ++fault) {
    const FaultList& list = check.faults[fault];
    // The comma goes before each entry but the first, so none trails the last.
    out += fault ? ",\n    {" : "\n    {";
    JsonKey(out, "fault");
    out += '"';
    out += kFaultTexts[fault].key;
    out += "\",";
    // A count above the length of the array tells a reader that the list was cut.
    JsonNumber(out, "count", list.count);
    out += ",\"records\":[";
    for (std::size_t i = 0; i < list.records.size(); ++i) {
      if (i) out += ',';
      out += std::to_string(list.records[i]);
    }
    out += "]}";
  }
  out += "\n  ],\n  \"dated_before_previous\":{";
  JsonNumber(out, "count", check.datedBeforePrevious.count);
  out += ",\"records\":[";
  for (std::size_t i = 0; i < check.datedBeforePrevious.records.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(check.datedBeforePrevious.records[i]);
  }
  out += "]}\n}\n";
  return out;
}

}  // namespace vintrel
