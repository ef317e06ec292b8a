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

// Bit k set where byte k of the word (in memory order) is a comma: a byte that is zero after the
// exclusive or with commas gets its high bit set, exactly, and one multiply gathers the eight high
// bits into the top byte. Memory order is the value's order only on a little-endian machine.
std::uint64_t WordCommaBits(std::uint64_t word) {
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kGather = 0x0102040810204080ull;
  const std::uint64_t x = word ^ 0x2C2C2C2C2C2C2C2Cull;
  const std::uint64_t zeroHighs = ~(((x & kLows) + kLows) | x | kLows);
  return ((zeroHighs >> 7) * kGather) >> 56;
}

// The commas of a line of up to 64 bytes as the bits of one word, eight bytes at a time, with no
// read past the line's end (it may be the end of its buffer): a last part word is the eight bytes
// that end the line, overlapping the word before it.
std::uint64_t CommaBits(std::string_view line) {
  const char* bytes = line.data();
  const std::size_t size = line.size();
  std::uint64_t bits = 0;
  if (std::endian::native != std::endian::little || size < 8) {
    for (std::size_t i = 0; i < size; ++i) bits |= static_cast<std::uint64_t>(bytes[i] == ',') << i;
    return bits;
  }
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has SSE2, loaded from the line itself: a padded
  // copy would make the loads wait for the copy's stores.
  if (size >= 16) {
    const __m128i comma = _mm_set1_epi8(',');
    auto chunk = [&](std::size_t at) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      return static_cast<std::uint64_t>(
                 static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, comma))) & 0xFFFF)
             << at;
    };
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) bits |= chunk(at);
    if (at < size) bits |= chunk(size - 16);
    return bits;
  }
#endif
  std::uint64_t word;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::memcpy(&word, bytes + at, 8);
    bits |= WordCommaBits(word) << at;
  }
  if (at < size) {
    std::memcpy(&word, bytes + size - 8, 8);
    bits |= WordCommaBits(word) << (size - 8);
  }
  return bits;
}

// A line of up to 64 bytes, nearly every log line, has its commas set as the bits of one word.
// The bytes that start a field and those that end one are then two more words, and the k-th field
// runs from the k-th start bit to the k-th end bit: each is found by counting bits and taken off
// its word, with no byte loop whose exit the processor cannot foresee and no field waiting for the
// one before it to be measured. Longer lines are walked byte by byte.
std::array<std::string_view, kLogFieldCount> FieldsOf(std::string_view line) {
  const std::size_t size = line.size();
  if (size > kMaskBits) return LogFieldsByBytes(line);
  const char* bytes = line.data();
  const std::uint64_t inLine = size == kMaskBits ? ~0ull : (1ull << size) - 1;
  const std::uint64_t others = ~CommaBits(line) & inLine;
  std::uint64_t starts = others & ~(others << 1);
  std::uint64_t ends = others & ~(others >> 1);
  std::array<std::string_view, kLogFieldCount> fields;
  for (std::string_view& field : fields) {
    // Past the last field both words are empty, and the field is the empty one at the line's end.
    const std::size_t start = std::min<std::size_t>(std::countr_zero(starts), size);
    const std::size_t end = std::min<std::size_t>(std::countr_zero(ends) + 1, size);
    field = std::string_view(bytes + start, end - start);
    starts &= starts - 1;
    ends &= ends - 1;
  }
  return fields;
}

}  // namespace

std::array<std::string_view, kLogFieldCount> LogLineFields(std::string_view line) {
  return FieldsOf(line);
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
  const std::array<std::string_view, kLogFieldCount> fields = FieldsOf(line);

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
