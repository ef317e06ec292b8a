#include "database/log_line.h"

#include <array>
#include <cfloat>
#include <cmath>

#include "console/numeric_value.h"
#include "shell/next_token.h"

namespace vintrel {

namespace {

constexpr std::size_t kFieldCount = 8;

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

void SetRecordFromLogLine(TransferRecord& record, const std::string& line) {
  std::array<std::string_view, kFieldCount> fields;
  std::string_view rest = line;
  for (std::string_view& field : fields) field = NextToken(rest, ",");

  std::string_view marker = First(fields[0], 3);
  // A line of neither kind gets a blank, so that no report counts it as an upload or a download.
  char kind = marker == "(D)" ? 'D' : marker == "(U)" ? 'U' : ' ';
  SetTextField(record, kKindField, std::string_view(&kind, 1));
  SetTextField(record, kUserNameField, fields[1]);
  SetTextField(record, kDateField, DatePiecesOf(fields[2]).View());
  SetTextField(record, kTimeField, TimePiecesOf(fields[3]).View());
  SetTextField(record, kFileNameField, fields[4]);
  SetTextField(record, kExtraCharField, First(fields[5], 1));
  SetNumberField(record, kExtraNumber1Field, StoredNumber(NumericValue(fields[6])));
  SetNumberField(record, kExtraNumber2Field, StoredNumber(NumericValue(fields[7])));
  SetTextField(record, kMarkerField, "ZAQ");
}

}  // namespace vintrel
