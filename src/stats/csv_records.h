#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "database/transfer_record.h"

// The records as RFC 4180 CSV, one line per record after a header row, lines ended by CR LF.

namespace vintrel {

inline constexpr const char* kCsvHeader =
    "kind,user,date,time,file,extra_char,extra_number_1,extra_number_2\r\n";

// Room one record's line may take, however odd its bytes: each text byte as a glyph of up to
// three bytes (a quote as two), quotes around each text, two numbers, the commas, the line end,
// and a few bytes a glyph's copy may write past its end.
inline constexpr std::size_t kCsvRecordMost = 256;

// One record's line written at `out`, which has kCsvRecordMost bytes of room; returns its end.
// Text as its glyphs without the padding blanks, quoted where it holds a comma or a quote; a
// valid date as YYYY-MM-DD and a valid time as HH:MM, else as stored.
char* WriteCsvRecord(char* out, const TransferRecord& record);

// A stored number as the CSV shows it: the shortest text that reads back as the same single,
// the form std::to_chars gives.
char* WriteCsvNumber(char* out, float value);

// A text cell of the ledgers: the glyphs of `bytes`, its padding dropped, quoted where needed.
void AppendCsvText(std::string& out, std::string_view bytes);

}  // namespace vintrel
