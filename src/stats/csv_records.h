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

// Lines collect in a block of this size before they are written.
inline constexpr std::size_t kCsvBlockSize = std::size_t{1} << 20;

// Callers choose their own names, and a spreadsheet runs a cell that starts with = + - or @ as a
// formula. Guarded, a text that starts with one of these, a tab or a carriage return gets a
// leading apostrophe (shown by no spreadsheet, and the common guard); exact, every text is
// written as stored.
enum class CsvTexts { kGuarded, kExact };

// Whether a stored text is one the guard marks.
inline bool StartsLikeAFormula(char first) {
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
         first == '\r';
}

// One record's line written at `out`, which has kCsvRecordMost bytes of room; returns its end.
// Text as its glyphs without the padding blanks, quoted where it holds a comma or a quote; a
// valid date as YYYY-MM-DD and a valid time as HH:MM, else as stored.
char* WriteCsvRecord(char* out, const TransferRecord& record, CsvTexts texts);

// A stored number as the CSV shows it: the shortest text that reads back as the same single,
// the form std::to_chars gives.
char* WriteCsvNumber(char* out, float value);

// A text cell of the ledgers: the glyphs of `bytes`, its padding dropped, quoted where needed,
// guarded as `texts` says.
void AppendCsvText(std::string& out, std::string_view bytes, CsvTexts texts);

}  // namespace vintrel
