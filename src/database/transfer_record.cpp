/*
 * Moves values in and out of a record's fixed-width fields: text is cut or blank-filled, a single
 * is split into four bytes and rebuilt from them, and a date is regrouped for display. The number
 * functions use only the span's offset and touch four bytes from there, so the span must be four
 * wide.
 */
#include "database/transfer_record.h"

#include <algorithm>
#include <cstring>

namespace vintrel {

namespace {

// substr throws when the start lies past the end, so a short date gives empty pieces instead.
std::string_view Piece(std::string_view text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string_view();
}

}  // namespace

void SetTextField(TransferRecord& record, FieldSpan span, std::string_view text) {
  char* field = record.bytes.data() + span.offset;
  std::size_t kept = std::min(text.size(), span.width);
  // An empty view may have no data pointer at all.
  if (kept > 0) std::memcpy(field, text.data(), kept);
  std::memset(field + kept, ' ', span.width - kept);
}

// The file's byte order is fixed (least significant first) whatever the host's is.
void SetNumberField(TransferRecord& record, FieldSpan span, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (std::size_t i = 0; i < sizeof bits; ++i)
    record.bytes[span.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

float NumberField(const TransferRecord& record, FieldSpan span) {
  std::uint32_t bits = 0;
  // Without the unsigned cast, a byte such as 0x80 could sign-extend and set every higher bit.
  for (std::size_t i = 0; i < sizeof bits; ++i)
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(record.bytes[span.offset + i]))
            << (8 * i);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string RecordDateText(std::string_view date) {
  std::string text(Piece(date, 0, 2));
  text += '-';
  text += Piece(date, 2, 2);
  text += '-';
  text += Piece(date, 4, 4);
  return text;
}

}  // namespace vintrel
