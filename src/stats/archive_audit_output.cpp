/*
 * Turns a finished audit into its two printable forms, a text report and a JSON document, each
 * built whole in a string and returned. Both write the totals and the archives first, then the
 * four lists of differences through one template, which picks an item's form by overload on its
 * type. Both take their verdict from AuditIsClean, so they agree on it.
 */
#include "stats/archive_audit.h"
#include "stats/glyph_text.h"
#include "stats/json_fields.h"
#include "stats/report_texts.h"

namespace vintrel {

namespace {

std::string LineText(const ArchivedLine& line) {
  return std::to_string(line.archive) + ':' + std::to_string(line.line);
}

std::string ItemText(std::uint64_t record) {
  return std::to_string(record);
}
std::string ItemText(const ArchivedLine& line) {
  return LineText(line);
}
std::string ItemText(const RepeatedLine& repeated) {
  return std::to_string(repeated.record) + " (" + LineText(repeated.line) + ')';
}

// The kind's label and count, then its first items wrapped under it.
template <typename Item>
void KindLines(std::string& out, const char* label, const char* items,
               const AuditList<Item>& list) {
  // The padding count is unsigned, so a label must not pass 40 characters; the longest used below
  // has 35 and gets 5 blanks.
  const std::string text = label;
  out +=
      text + std::string(40 - text.size(), ' ') + AlignedRight(GroupedCount(list.count), 12) + '\n';
  if (list.count == 0) return;
  std::string line = std::string("    ") + items;
  // Wrapped lines are indented by the width of the heading: for "records" that is 4 + 7 = 11
  // blanks, and each item brings its own leading blank.
  const std::string indent(line.size(), ' ');
  for (std::size_t i = 0; i < list.first.size(); ++i) {
    std::string item = ' ' + ItemText(list.first[i]);
    // The comma also follows the last listed item when the count goes beyond the list, so 20 items
    // out of 6000 end in ", ...".
    if (i + 1 < list.first.size() || list.count > list.first.size()) item += ',';
    // Measured with the comma and before the item is added, so an item moves whole to the next
    // line.
    if (line.size() + item.size() > 78) {
      out += line + '\n';
      line = indent;
    }
    line += item;
  }
  if (list.count > list.first.size()) line += " ...";
  out += line + '\n';
}

void JsonItem(std::string& out, std::uint64_t record) {
  out += std::to_string(record);
}
void JsonItem(std::string& out, const ArchivedLine& line) {
  out += '{';
  JsonNumber(out, "archive", line.archive);
  out += ',';
  JsonNumber(out, "line", line.line);
  out += '}';
}
void JsonItem(std::string& out, const RepeatedLine& repeated) {
  out += '{';
  JsonNumber(out, "record", repeated.record);
  out += ',';
  JsonNumber(out, "archive", repeated.line.archive);
  out += ',';
  JsonNumber(out, "line", repeated.line.line);
  out += '}';
}

template <typename Item>
void JsonListKey(std::string& out, const char* key, const char* items,
                 const AuditList<Item>& list) {
  // The separator comes first, so the object must already hold a member; ArchiveAuditJson writes
  // "clean" before the first list.
  out += ",\n  ";
  JsonKey(out, key);
  out += '{';
  // The count is the full total while the array holds only the listed items, so the array's length
  // must not be taken for it.
  JsonNumber(out, "count", list.count);
  out += ',';
  JsonKey(out, items);
  out += '[';
  for (std::size_t i = 0; i < list.first.size(); ++i) {
    if (i) out += ',';
    JsonItem(out, list.first[i]);
  }
  out += "]}";
}

}  // namespace

std::string ArchiveAuditText(const ArchiveAudit& audit) {
  std::string out = "Database              " + LocaleText(audit.database) + '\n';
  out += "Records read          " + GroupedCount(audit.records) + '\n';
  out += "Partial record bytes  " + GroupedCount(audit.partialBytes) + '\n';
  // archiveLines runs parallel to archives, one count for each name. The number shown starts at 1,
  // as in the archive:line places of the lists.
  for (std::size_t a = 0; a < audit.archives.size(); ++a) {
    out += "Archive " + AlignedRight(std::to_string(a + 1), 2) + "            " +
           LocaleText(audit.archives[a]) + ", " + GroupedCount(audit.archiveLines[a]) +
           (audit.archiveLines[a] == 1 ? " line\n" : " lines\n");
  }
  out += "(a line is given as archive:line)\n\n";
  KindLines(out, "Records of no archived line", "records", audit.unarchived);
  KindLines(out, "Archived lines stored by no record", "lines", audit.unstored);
  KindLines(out, "Records storing a stored line again", "records", audit.repeated);
  KindLines(out, "Records out of the archives' order", "records", audit.outOfOrder);
  out += '\n';
  out += AuditIsClean(audit)
             ? "Every archived line is stored once, in order, and nothing else is stored.\n"
             : "The database is not the archives' lines, each stored once.\n";
  return out;
}

std::string ArchiveAuditJson(const ArchiveAudit& audit) {
  std::string out = "{\n  ";
  JsonText(out, "database", audit.database);
  out += ",\n  ";
  JsonNumber(out, "records_read", audit.records);
  out += ",\n  ";
  JsonNumber(out, "partial_record_bytes", audit.partialBytes);
  out += ",\n  \"archives\":[";
  for (std::size_t a = 0; a < audit.archives.size(); ++a) {
    out += a ? ",\n    {" : "\n    {";
    JsonNumber(out, "archive", a + 1);
    out += ',';
    JsonText(out, "name", audit.archives[a]);
    out += ',';
    JsonNumber(out, "lines", audit.archiveLines[a]);
    out += '}';
  }
  out += "\n  ],\n  ";
  JsonKey(out, "clean");
  out += AuditIsClean(audit) ? "true" : "false";
  JsonListKey(out, "records_of_no_line", "records", audit.unarchived);
  JsonListKey(out, "lines_of_no_record", "lines", audit.unstored);
  JsonListKey(out, "lines_stored_again", "records", audit.repeated);
  JsonListKey(out, "records_out_of_order", "records", audit.outOfOrder);
  out += "\n}\n";
  return out;
}

}  // namespace vintrel
