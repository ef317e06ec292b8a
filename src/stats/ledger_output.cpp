/*
 * Writes the user ledger and the file ledger, each as terminal text, CSV or JSON. Each function
 * asks for its rows with the report's sort and a row limit, then formats them in the order
 * received, so sorting and choosing happen before this code. The formats differ in how they show a
 * missing value: the text has a dash or words, CSV mostly an empty field, JSON null. Text and JSON
 * also start with the database and the filters, while CSV has only its header line and the
 * records.
 */
#include "stats/ledger_output.h"

#include "stats/csv_records.h"
#include "stats/glyph_text.h"
#include "stats/json_fields.h"
#include "stats/report_texts.h"

namespace vintrel {

// The names reach the JSON "sort" member and most headings of the text form, so changing one
// changes the output. The switch has no default, which lets a compiler warn when a new sort is not
// handled; the return after it covers values outside the enum.
const char* SortName(LedgerSort sort) {
  switch (sort) {
    case LedgerSort::kUploads:
      return "uploads";
    case LedgerSort::kDownloads:
      return "downloads";
    case LedgerSort::kRatio:
      return "ratio";
    case LedgerSort::kLast:
      return "last";
    case LedgerSort::kName:
      return "name";
    case LedgerSort::kOldest:
      return "oldest";
  }
  return "";
}

namespace {

// Stored bytes as the terminal shows them, one glyph a byte, padded to `width` glyphs.
std::string NameColumn(const std::string& key, std::size_t width) {
  // The padding counts glyphs with NameWidth and not the bytes of `text`, since a glyph can take
  // several bytes in the locale's encoding. A name wider than the column is not cut: it pushes the
  // rest of its line to the right.
  std::string text = NameLocaleText(key);
  if (NameWidth(key) < width) text.append(width - NameWidth(key), ' ');
  return text;
}

std::string ShownRatio(std::uint64_t downloads, std::uint64_t uploads) {
  std::string ratio = RatioText(downloads, uploads);
  return ratio.empty() ? "-" : ratio;
}

// `count` is the number of distinct names in the summary and `shown` the number of rows left after
// sort, selection and limit, so the two can differ.
void TextHeader(std::string& out, const LedgerReport& report, const char* names, std::size_t count,
                std::size_t shown) {
  out += "Database              " + LocaleText(report.database) + '\n';
  out += "Selected              " + LocaleText(SelectionText(report.filterText)) + '\n';
  out += names;
  // Values start at column 22, as in the literals above: "Users" is 5 characters long and gets 17
  // blanks. A label longer than 22 would make the unsigned subtraction wrap.
  out += std::string(22 - std::string_view(names).size(), ' ') + GroupedCount(count) + '\n';
  out += "Shown                 " + GroupedCount(shown) + ", ";
  out += report.sort == LedgerSort::kOldest ? std::string("oldest upload first")
         : report.sort == LedgerSort::kName ? std::string("by name")
                                            : std::string("by ") + SortName(report.sort);
  out += "\n\n";
}

// A `top` of 0 means that no limit was set. The terminal then gets its own default, while DataTop
// gives CSV and JSON every row.
std::size_t TextTop(const LedgerReport& report) {
  return report.top == 0 ? kLedgerTextTop : report.top;
}

std::size_t DataTop(const LedgerReport& report) {
  return report.top == 0 ? kAllRows : report.top;
}

// Opens the top object and ends with a separator, so the caller must write at least one more
// member and then close the object itself.
void JsonHead(std::string& out, const LedgerReport& report) {
  out += "{\n  ";
  JsonText(out, "database", report.database);
  out += ",\n  ";
  JsonFilters(out, report.filterText);
  out += ",\n  ";
  // The std::string is needed: a bare const char* converts equally well to both overloads of
  // JsonText, and the call would be ambiguous.
  JsonText(out, "sort", std::string(SortName(report.sort)));
  out += ",\n  ";
}

// An order of 0 stands for no date and comes out as null.
void JsonDate(std::string& out, const char* key, int order) {
  JsonText(out, key, order != 0 ? IsoDateText(order) : "");
}

// The ratio goes out without quotes, as a JSON number, so RatioText must keep to plain digits and
// a decimal point.
void JsonRatio(std::string& out, std::uint64_t downloads, std::uint64_t uploads) {
  JsonKey(out, "ratio");
  std::string ratio = RatioText(downloads, uploads);
  out += ratio.empty() ? "null" : ratio;
}

CsvTexts CsvTextsOf(const LedgerReport& report) {
  return report.csvExact ? CsvTexts::kExact : CsvTexts::kGuarded;
}

// Without a date the field stays empty; the caller still writes the comma, so the columns keep
// their places.
void CsvDate(std::string& out, int order) {
  if (order != 0) out += IsoDateText(order);
}

}  // namespace

std::string UserLedgerText(const LedgerReport& report) {
  std::vector<UserLedgerRow> rows = UserLedger(*report.summary, report.sort, TextTop(report));
  std::string out;
  TextHeader(out, report, "Users", report.summary->users.size, rows.size());
  if (rows.empty()) {
    out += "  none\n";
    return out;
  }
  // The widths here must match those of the row code below. The number takes 4 columns and 2
  // blanks, like the "   #  " of the heading, and each date takes 10, so "Last date" has one blank
  // after it.
  out += "   #  " + NameColumn("User", kUserKeyWidth) + AlignedRight("Uploads", 10) +
         AlignedRight("Downloads", 12) + AlignedRight("Ratio", 9) + "  First date  Last date " +
         AlignedRight("Days", 8) + AlignedRight("Bytes", 18) + AlignedRight("Speed", 10) + '\n';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const UserLedgerRow& row = rows[i];
    out += AlignedRight(std::to_string(i + 1), 4) + "  " + NameColumn(row.user, kUserKeyWidth);
    out +=
        AlignedRight(GroupedCount(row.uploads), 10) + AlignedRight(GroupedCount(row.downloads), 12);
    out += AlignedRight(ShownRatio(row.downloads, row.uploads), 9) + "  ";
    out += AlignedRight(BoardDateOrDash(row.firstDate), 10) + "  " +
           AlignedRight(BoardDateOrDash(row.lastDate), 10);
    out += AlignedRight(GroupedCount(row.days), 8) + AlignedRight(GroupedVolume(row.bytes), 18) +
           AlignedRight(GroupedVolume(AverageSpeed(row.speedSum, row.speeds)), 10) + '\n';
  }
  return out;
}

// Counts are written as plain digits without grouping, for programs to read, and each record ends
// in CR LF like the header line. A new column has to be added at the same position in the header
// and in the loop.
std::string UserLedgerCsv(const LedgerReport& report) {
  std::string out =
      "user,uploads,downloads,ratio,first_date,last_date,days,bytes,average_speed\r\n";
  for (const UserLedgerRow& row : UserLedger(*report.summary, report.sort, DataTop(report))) {
    AppendCsvText(out, row.user, CsvTextsOf(report));
    out += ',' + std::to_string(row.uploads) + ',' + std::to_string(row.downloads) + ',';
    // For a user without a ratio this adds only the comma, which leaves the field empty.
    out += RatioText(row.downloads, row.uploads) + ',';
    CsvDate(out, row.firstDate);
    out += ',';
    CsvDate(out, row.lastDate);
    out += ',' + std::to_string(row.days) + ',' + VolumeDigits(row.bytes) + ',';
    // The last field stays empty when no speed is known, so it is not mistaken for a speed of 0.
    if (row.speeds > 0) out += VolumeDigits(AverageSpeed(row.speedSum, row.speeds));
    out += "\r\n";
  }
  return out;
}

std::string UserLedgerJson(const LedgerReport& report) {
  std::string out;
  JsonHead(out, report);
  JsonNumber(out, "distinct_users", report.summary->users.size);
  out += ",\n  \"users\":[";
  std::vector<UserLedgerRow> rows = UserLedger(*report.summary, report.sort, DataTop(report));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const UserLedgerRow& row = rows[i];
    out += i ? ",\n    {" : "\n    {";
    JsonKey(out, "user");
    AppendJsonString(out, row.user);
    out += ',';
    JsonNumber(out, "uploads", row.uploads);
    out += ',';
    JsonNumber(out, "downloads", row.downloads);
    out += ',';
    JsonRatio(out, row.downloads, row.uploads);
    out += ',';
    JsonDate(out, "first_date", row.firstDate);
    out += ',';
    JsonDate(out, "last_date", row.lastDate);
    out += ',';
    JsonNumber(out, "days", row.days);
    out += ',';
    JsonVolume(out, "bytes", row.bytes, true);
    out += ',';
    JsonVolume(out, "average_speed", AverageSpeed(row.speedSum, row.speeds), row.speeds > 0);
    out += '}';
  }
  // Closes the list and also the object that JsonHead opened.
  out += rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

namespace {

// Text, CSV and JSON all take their rows from here, so the choice of never downloaded files
// applies to each format alike and only the limit differs.
std::vector<FileLedgerRow> FileRows(const LedgerReport& report, std::size_t top) {
  return FileLedger(*report.summary, report.sort, top, report.neverDownloaded);
}

// Tells three cases apart: a file without an upload gets a dash, an upload whose date is 0 gets
// "no date", and otherwise the date is shown.
std::string UploadDateColumn(const FileLedgerRow& row) {
  if (!row.uploaded) return "-";
  return row.firstUploadDate != 0 ? BoardDateText(row.firstUploadDate) : "no date";
}

}  // namespace

std::string FileLedgerText(const LedgerReport& report) {
  std::vector<FileLedgerRow> rows = FileRows(report, TextTop(report));
  std::string out;
  TextHeader(out, report, "Files", report.summary->files.size, rows.size());
  // Puts one more line into the finished header, just before its "Shown" line. The search runs
  // from the end because the database name or a filter may contain the same word, and it must come
  // before the rows are added, since a file name could contain it too.
  if (report.neverDownloaded)
    out.insert(out.rfind("Shown"), "Never downloaded      " +
                                       GroupedCount(NeverDownloadedCount(*report.summary)) + '\n');
  if (rows.empty()) {
    out +=
        report.neverDownloaded ? "  none: every uploaded file was downloaded since\n" : "  none\n";
    return out;
  }
  out += "   #  " + NameColumn("File", kFileKeyWidth) + AlignedRight("Uploads", 9) +
         AlignedRight("Downloads", 11) + AlignedRight("Since upload", 14) +
         AlignedRight("Ratio", 9) + "  First upload  " + NameColumn("Uploader", kUserKeyWidth) +
         "  Last download" + AlignedRight("Bytes", 18) + '\n';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FileLedgerRow& row = rows[i];
    out += AlignedRight(std::to_string(i + 1), 4) + "  " + NameColumn(row.file, kFileKeyWidth);
    out +=
        AlignedRight(GroupedCount(row.uploads), 9) + AlignedRight(GroupedCount(row.downloads), 11);
    out += AlignedRight(GroupedCount(row.downloadsSinceUpload), 14);
    out += AlignedRight(ShownRatio(row.downloads, row.uploads), 9) + "  ";
    std::string uploaded = UploadDateColumn(row);
    // The column is 14 wide, 12 for "First upload" and 2 blanks: "no date" has 7 characters and
    // gets 7 blanks. The text must not exceed 14, or the unsigned subtraction would wrap; the same
    // holds for the 13 of "Last download" below.
    out += uploaded + std::string(14 - uploaded.size(), ' ');
    // The uploader counts only when there was an upload; otherwise a dash fills the column.
    out += NameColumn(row.uploaded ? row.uploader : std::string("-"), kUserKeyWidth) + "  ";
    std::string last = BoardDateOrDash(row.lastDownloadDate);
    out += last + std::string(13 - last.size(), ' ') + AlignedRight(GroupedVolume(row.bytes), 18) +
           '\n';
  }
  return out;
}

std::string FileLedgerCsv(const LedgerReport& report) {
  std::string out =
      "file,uploads,downloads,downloads_since_upload,ratio,first_upload_date,uploader,"
      "last_download_date,bytes\r\n";
  for (const FileLedgerRow& row : FileRows(report, DataTop(report))) {
    AppendCsvText(out, row.file, CsvTextsOf(report));
    out += ',' + std::to_string(row.uploads) + ',' + std::to_string(row.downloads) + ',' +
           std::to_string(row.downloadsSinceUpload) + ',';
    out += RatioText(row.downloads, row.uploads) + ',';
    // Empty both for a file without an upload and for an upload without a date; the uploads column
    // tells the two apart.
    CsvDate(out, row.firstUploadDate);
    out += ',';
    AppendCsvText(out, row.uploader, CsvTextsOf(report));
    out += ',';
    CsvDate(out, row.lastDownloadDate);
    out += ',' + VolumeDigits(row.bytes) + "\r\n";
  }
  return out;
}

std::string FileLedgerJson(const LedgerReport& report) {
  std::string out;
  JsonHead(out, report);
  JsonKey(out, "never_downloaded");
  out += report.neverDownloaded ? "true" : "false";
  out += ",\n  ";
  JsonNumber(out, "distinct_files", report.summary->files.size);
  out += ",\n  ";
  // Written whether or not the list is limited to such files, while the text form shows this count
  // only when it is.
  JsonNumber(out, "never_downloaded_files", NeverDownloadedCount(*report.summary));
  out += ",\n  \"files\":[";
  std::vector<FileLedgerRow> rows = FileRows(report, DataTop(report));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FileLedgerRow& row = rows[i];
    out += i ? ",\n    {" : "\n    {";
    JsonKey(out, "file");
    AppendJsonString(out, row.file);
    out += ',';
    JsonNumber(out, "uploads", row.uploads);
    out += ',';
    JsonNumber(out, "downloads", row.downloads);
    out += ',';
    JsonNumber(out, "downloads_since_upload", row.downloadsSinceUpload);
    out += ',';
    JsonRatio(out, row.downloads, row.uploads);
    out += ',';
    JsonDate(out, "first_upload_date", row.firstUploadDate);
    out += ',';
    JsonKey(out, "uploader");
    // Null means that there was no upload. The name is written directly and not through JsonText,
    // which would turn an empty name into null as well and blur the two cases.
    if (row.uploaded) {
      AppendJsonString(out, row.uploader);
    } else {
      out += "null";
    }
    out += ',';
    JsonDate(out, "last_download_date", row.lastDownloadDate);
    out += ',';
    JsonVolume(out, "bytes", row.bytes, true);
    out += '}';
  }
  out += rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace vintrel
