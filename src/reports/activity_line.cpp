#include "reports/activity_line.h"

#include "reports/hit_line.h"

namespace vintrel {

const char* DirectionLabel(char kind) {
  if (kind == 'U') return "Upload";
  if (kind == 'D') return "Download";
  return "Unknown";
}

void ActivityLine(Console& console, OutputChannel& out, const TransferRecord& record,
                  ReportRun& run) {
  const char kind = record.bytes[kKindField.offset];
  if (kind == 'U') ++run.uploadCount;
  if (kind == 'D') ++run.downloadCount;
  run.directionLabel = DirectionLabel(kind);
  const std::string_view label = run.directionLabel;
  const bool laidOut = PrintLaidOutLine(console, out, kActivityLineItems, [&](char* to) {
    LaidOutLine line{to};
    AddUserFileAndDate(line, record);
    line.Add(kDirectionGap);
    line.Add(label);
    return line.size;
  });
  if (laidOut) return;
  PrintItem(console, out, Field(record, kUserNameField), Zone);
  PrintItem(console, out, Field(record, kFileNameField), Zone);
  PrintItem(console, out, RecordDateText(Field(record, kDateField)), Zone);
  PrintItem(console, out, run.directionLabel, NewLine);
}

}  // namespace vintrel
