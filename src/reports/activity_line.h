#pragma once

#include "console/console.h"
#include "database/transfer_record.h"
#include "reports/report_style.h"

// The line the activity reports and the file-name searches write for each hit: user, file, date
// and direction at columns 1, 29, 43 and 57, counting the download or the upload.

namespace vintrel {

inline constexpr ColumnHeadings kActivityHeadings{
    .names = {"User Name               ", "File Name", "Date", "Up/Download"},
    .dashes = {"--------------------    ", "------------", "----------", "------------"},
};

// "Upload" for kind U, "Download" for kind D, "Unknown" for any other byte: a label carried over
// from the line before would name a direction the record does not have.
const char* DirectionLabel(char kind);

// Writes the activity line of a record and counts it as a download or an upload; a record of
// another kind counts in neither (the frame counts every hit line).
void ActivityLine(Console& console, OutputChannel& out, const char* record, ReportRun& run);

}  // namespace vintrel
