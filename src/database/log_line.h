#pragma once

#include <array>
#include <string>
#include <string_view>

#include "database/transfer_record.h"

// How one line of the transfer log becomes a record. The line holds up to eight comma-separated
// fields: kind marker, user name, date MM-DD-YYYY, time HH:MM, file name, one character and two
// numbers. A run of commas is one separator, so the fields after an empty one move up a place.

namespace vintrel {

inline constexpr std::size_t kLogFieldCount = 8;

// The line's eight fields, as NextToken(rest, ",") cuts them one after another; empty ones at the
// end where the line has fewer.
std::array<std::string_view, kLogFieldCount> LogLineFields(std::string_view line);

// Sets every field of the record buffer from the line.
void SetRecordFromLogLine(TransferRecord& record, std::string_view line);

// Characters 1-2, 4-5 and the last four of a date field; what there is of each when it is short.
std::string DatePieces(std::string_view field);
// Characters 1-2 and the last two of a time field.
std::string TimePieces(std::string_view field);
// A number as stored: rounded to single precision, saturated to +-FLT_MAX outside that range.
float StoredNumber(double value);

}  // namespace vintrel
