/*
 * Turns one matching record into a listing line and updates the run's counts. The line is first
 * laid out whole and offered to PrintLaidOutLine; if that returns false, the same fields go out
 * one by one through PrintItem. Both ways take the direction from DirectionText.
 */
#include "reports/activity_line.h"

#include <cstring>

#include "reports/hit_line.h"

namespace vintrel {

namespace {

std::string_view DirectionText(char kind) {
  if (kind == 'U') return "Upload";
  if (kind == 'D') return "Download";
  return "Unknown";
}

}  // namespace

const char* DirectionLabel(char kind) {
  // Every view DirectionText returns covers a whole string literal, so the pointer is
  // null-terminated and stays valid.
  return DirectionText(kind).data();
}

void ActivityLine(Console& console, OutputChannel& out, const char* bytes, ReportRun& run) {
  const char kind = bytes[kKindField.offset];
  // Counted before the line is written, so either way of printing counts the hit once.
  if (kind == 'U') ++run.uploadCount;
  if (kind == 'D') ++run.downloadCount;
  const std::string_view label = DirectionText(kind);
  run.directionLabel = label.data();
  const bool laidOut = PrintLaidOutLine(
      console, out, kActivityLineItems,
      [&](char* to) {
        LaidOutLine line{to};
        AddUserFileAndDate(line, bytes);
        line.Add(kDirectionGap);
        line.Add(label);
        return line.size;
      },
      HitLineFields(bytes));
  if (laidOut) return;
  TransferRecord record;
  std::memcpy(record.bytes.data(), bytes, kRecordSize);
  PrintItem(console, out, Field(record, kUserNameField), Zone);
  PrintItem(console, out, Field(record, kFileNameField), Zone);
  PrintItem(console, out, RecordDateText(Field(record, kDateField)), Zone);
  PrintItem(console, out, run.directionLabel, NewLine);
}

}  // namespace vintrel
