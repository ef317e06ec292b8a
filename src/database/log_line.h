#pragma once

#include <string>
#include <string_view>

#include "database/transfer_record.h"

// How one line of the transfer log becomes a record. The line holds up to eight comma-separated
// fields: kind marker, user name, date MM-DD-YYYY, time HH:MM, file name, one character and two
// numbers. A run of commas is one separator, so the fields after an empty one move up a place.

namespace vintrel {

// Sets every field of the record buffer from the line.
void SetRecordFromLogLine(TransferRecord& record, const std::string& line);

// Characters 1-2, 4-5 and the last four of a date field; what there is of each when it is short.
std::string DatePieces(std::string_view field);
// Characters 1-2 and the last two of a time field.
std::string TimePieces(std::string_view field);
// A number as stored: rounded to single precision, saturated to +-FLT_MAX outside that range.
float StoredNumber(double value);

}  // namespace vintrel
