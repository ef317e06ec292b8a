#include "database/log_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/numeric_value.h"

namespace vintrel {

namespace {

std::string_view First(std::string_view text, std::size_t count) {
  return text.substr(0, count);
}

std::string_view Last(std::string_view text, std::size_t count) {
  return text.size() < count ? text : text.substr(text.size() - count);
}

std::string_view From(std::string_view text, std::size_t position, std::size_t count) {
  return position < text.size() ? text.substr(position, count) : std::string_view();
}

// Pieces of a field joined into a small fixed buffer: the import builds two per line, so they are
// made without a string.
struct Pieces {
  std::array<char, 8> bytes;
  std::size_t size = 0;

  void Add(std::string_view piece) {
    for (char c : piece) bytes[size++] = c;
  }
  std::string_view View() const { return std::string_view(bytes.data(), size); }
};

Pieces DatePiecesOf(std::string_view field) {
  Pieces pieces;
  pieces.Add(First(field, 2));
  pieces.Add(From(field, 3, 2));
  pieces.Add(Last(field, 4));
  return pieces;
}

Pieces TimePiecesOf(std::string_view field) {
  Pieces pieces;
  pieces.Add(First(field, 2));
  pieces.Add(Last(field, 2));
  return pieces;
}

}  // namespace

std::string DatePieces(std::string_view field) {
  return std::string(DatePiecesOf(field).View());
}

std::string TimePieces(std::string_view field) {
  return std::string(TimePiecesOf(field).View());
}

float StoredNumber(double value) {
  // One line with an absurd number must not stop the import of the whole log.
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  // A zero is stored as four zero bytes, also when it came as "-0" or as an underflow.
  float stored = static_cast<float>(value);
  return stored == 0.0f ? 0.0f : stored;
}

namespace {

// The eight fields in one walk over the line: what NextToken(rest, ",") cuts eight times over, a
// run of commas being one separator and the fields missing at the end empty.
std::array<std::string_view, kLogFieldCount> LogFieldsByBytes(std::string_view line) {
  std::array<std::string_view, kLogFieldCount> fields;
  const char* bytes = line.data();
  const std::size_t size = line.size();
  std::size_t at = 0;
  for (std::string_view& field : fields) {
    while (at < size && bytes[at] == ',') ++at;
    const std::size_t start = at;
    while (at < size && bytes[at] != ',') ++at;
    field = std::string_view(bytes + start, at - start);
  }
  return fields;
}

constexpr std::size_t kMaskBits = 64;

// The commas of a line of up to 64 bytes as the bits of one word.
std::uint64_t CommaBits(std::string_view line) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, from a copy padded to 64 bytes: the line's own end may be the end of
  // its buffer.
  alignas(16) char padded[kMaskBits] = {};
  std::memcpy(padded, line.data(), line.size());
  const __m128i comma = _mm_set1_epi8(',');
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kMaskBits; i += 16) {
    const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(padded + i));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
    bits |= static_cast<std::uint64_t>(mask & 0xFFFF) << i;
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    bits |= static_cast<std::uint64_t>(line[i] == ',') << i;
  }
  return bits;
#endif
}

}  // namespace

// A line of up to 64 bytes, nearly every log line, has its commas set as the bits of one word, so
// that each field's start and end are found by counting zero bits, not by a byte loop whose exit
// the processor cannot foresee. Longer lines are walked byte by byte.
std::array<std::string_view, kLogFieldCount> LogLineFields(std::string_view line) {
  const std::size_t size = line.size();
  if (size > kMaskBits) return LogFieldsByBytes(line);
  const char* bytes = line.data();
  const std::uint64_t commas = CommaBits(line);
  const std::uint64_t inLine = size == kMaskBits ? ~0ull : (1ull << size) - 1;
  const std::uint64_t others = ~commas & inLine;
  std::size_t at = 0;
  auto cut = [&]() -> std::string_view {
    if (at >= size) return std::string_view(bytes + size, 0);
    const std::uint64_t from = others & (~0ull << at);
    const std::size_t start = from != 0 ? static_cast<std::size_t>(std::countr_zero(from)) : size;
    std::size_t end = size;
    if (start < size) {
      const std::uint64_t after = commas & (~0ull << start);
      if (after != 0) end = static_cast<std::size_t>(std::countr_zero(after));
    }
    at = end;
    return std::string_view(bytes + start, end - start);
  };
  // Braces take their elements in order.
  return {cut(), cut(), cut(), cut(), cut(), cut(), cut(), cut()};
}

namespace {

// Date and time pieces straight into the record when the field is long enough for every piece
// to be whole (as for MM-DD-YYYY and HH:MM); what the pieces give for shorter fields otherwise.
void SetDateField(TransferRecord& record, std::string_view field) {
  if (field.size() >= 7) {
    char* date = record.bytes.data() + kDateField.offset;
    std::memcpy(date, field.data(), 2);
    std::memcpy(date + 2, field.data() + 3, 2);
    std::memcpy(date + 4, field.data() + field.size() - 4, 4);
    return;
  }
  SetTextField(record, kDateField, DatePiecesOf(field).View());
}

void SetTimeField(TransferRecord& record, std::string_view field) {
  if (field.size() >= 2) {
    char* time = record.bytes.data() + kTimeField.offset;
    std::memcpy(time, field.data(), 2);
    std::memcpy(time + 2, field.data() + field.size() - 2, 2);
    return;
  }
  SetTextField(record, kTimeField, TimePiecesOf(field).View());
}

}  // namespace

namespace {

// A record of blanks with its end marker: the text fields are copied over it, so their padding
// costs nothing per field.
constexpr std::array<char, kRecordSize> kBlankRecord = [] {
  std::array<char, kRecordSize> bytes{};
  bytes.fill(' ');
  bytes[kMarkerField.offset] = 'Z';
  bytes[kMarkerField.offset + 1] = 'A';
  bytes[kMarkerField.offset + 2] = 'Q';
  return bytes;
}();

// A field's text over the blanks, cut to the field's width.
void PutText(TransferRecord& record, FieldSpan span, std::string_view text) {
  const std::size_t kept = std::min(text.size(), span.width);
  if (kept > 0) std::memcpy(record.bytes.data() + span.offset, text.data(), kept);
}

}  // namespace

void SetRecordFromLogLine(TransferRecord& record, std::string_view line) {
  const std::array<std::string_view, kLogFieldCount> fields = LogLineFields(line);

  std::memcpy(record.bytes.data(), kBlankRecord.data(), kRecordSize);
  std::string_view marker = First(fields[0], 3);
  // A line of neither kind gets a blank, so that no report counts it as an upload or a download.
  record.bytes[kKindField.offset] = marker == "(D)" ? 'D' : marker == "(U)" ? 'U' : ' ';
  PutText(record, kUserNameField, fields[1]);
  SetDateField(record, fields[2]);
  SetTimeField(record, fields[3]);
  PutText(record, kFileNameField, fields[4]);
  PutText(record, kExtraCharField, First(fields[5], 1));
  SetNumberField(record, kExtraNumber1Field, StoredNumber(NumericValue(fields[6])));
  SetNumberField(record, kExtraNumber2Field, StoredNumber(NumericValue(fields[7])));
}

}  // namespace vintrel
