#include "stats/csv_records.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "stats/glyph_text.h"
#include "stats/stored_date.h"

namespace vintrel {

namespace {

using GlyphTable = std::array<Utf8Glyph, 256>;

// Each glyph is copied as its whole 4-byte table entry, and `out` moves on by its length: a
// fixed-size copy, no branch per byte.
char* WriteGlyph(char* out, const GlyphTable& glyphs, char byte) {
  static_assert(sizeof(Utf8Glyph) == 4);
  const Utf8Glyph& glyph = glyphs[static_cast<unsigned char>(byte)];
  std::memcpy(out, &glyph, 4);
  return out + glyph.size;
}

// Whether 8 bytes are all printable ASCII other than a comma or a quote: bytes that are their own
// glyph and need no quoting. Eight at a time, by the usual bit tricks for "some byte is zero"
// and "some byte is below n" (exact as a yes or no, which is all that is asked).
bool PlainWord(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  std::uint64_t odd = word & kHighs;              // 0x80 and above
  odd |= (word - kOnes * 0x20) & ~word & kHighs;  // below a blank
  odd |= hasZero(word ^ (kOnes * 0x7F));          // delete, a glyph of its own
  odd |= hasZero(word ^ (kOnes * ','));
  odd |= hasZero(word ^ (kOnes * '"'));
  return odd == 0;
}

// A field of at least 8 bytes, all plain and not guarded: copied whole in one fixed-size move;
// `out` moves on by the text without its padding.
template <std::size_t Width>
bool WritePlainField(char*& out, const char* field, CsvTexts texts) {
  static_assert(Width >= 8);
  if (texts == CsvTexts::kGuarded && StartsLikeAFormula(field[0])) return false;
  for (std::size_t offset = 0; offset + 8 <= Width; offset += 8)
    if (!PlainWord(field + offset)) return false;
  if (Width % 8 != 0 && !PlainWord(field + Width - 8)) return false;
  std::memcpy(out, field, Width);
  out += WithoutTrailingBlanks(std::string_view(field, Width)).size();
  return true;
}

char* WriteCsvText(char* out, const GlyphTable& glyphs, std::string_view field, CsvTexts texts) {
  std::string_view text = WithoutTrailingBlanks(field);
  const bool guard =
      texts == CsvTexts::kGuarded && !text.empty() && StartsLikeAFormula(text.front());
  // Written plain while looking out for a comma or a quote, the only bytes that need quoting
  // (after the glyph table no byte is a line end); where there is one, written again, quoted.
  char* start = out;
  bool quote = false;
  if (guard) *out++ = '\'';
  for (char c : text) {
    quote |= c == ',' || c == '"';
    out = WriteGlyph(out, glyphs, c);
  }
  if (!quote) return out;
  out = start;
  *out++ = '"';
  if (guard) *out++ = '\'';
  for (char c : text) {
    if (c == '"') *out++ = '"';
    out = WriteGlyph(out, glyphs, c);
  }
  *out++ = '"';
  return out;
}

char* WriteBytes(char* out, const char* bytes, std::size_t size) {
  std::memcpy(out, bytes, size);
  return out + size;
}

}  // namespace

char* WriteCsvNumber(char* out, float value) {
  // Sizes and speeds are whole numbers. Below 2^24 every whole number is exact, and its shortest
  // form is its digits, or d.ddde+XX where trailing zeros make that shorter (a tie keeps the
  // digits), as std::to_chars chooses; anything else goes to std::to_chars itself.
  if (value >= 1.0f && value < 16777216.0f) {
    auto whole = static_cast<std::uint32_t>(value);
    if (static_cast<float>(whole) == value) {
      char digits[8] = {};
      int length = 0;
      for (std::uint32_t rest = whole; rest != 0; rest /= 10)
        digits[length++] = static_cast<char>('0' + rest % 10);  // lowest first
      int zeros = 0;
      while (digits[zeros] == '0') ++zeros;
      int significant = length - zeros;
      int scientific = significant + (significant > 1 ? 1 : 0) + 4;
      if (scientific < length) {
        *out++ = digits[length - 1];
        if (significant > 1) *out++ = '.';
        for (int i = length - 2; i >= zeros; --i) *out++ = digits[i];
        out = WriteBytes(out, "e+0", 3);
        *out++ = static_cast<char>('0' + length - 1);
        return out;
      }
      for (int i = length - 1; i >= 0; --i) *out++ = digits[i];
      return out;
    }
  }
  return std::to_chars(out, out + 32, value).ptr;
}

void AppendCsvText(std::string& out, std::string_view bytes, CsvTexts texts) {
  std::size_t start = out.size();
  // Room for every byte quoted, the quotes and the guard's apostrophe.
  out.resize(start + bytes.size() * 2 * sizeof(Utf8Glyph) + 3);
  char* end = WriteCsvText(out.data() + start, Utf8Glyphs(), bytes, texts);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

char* WriteCsvRecord(char* out, const TransferRecord& record, CsvTexts texts) {
  const GlyphTable& glyphs = Utf8Glyphs();
  out = WriteCsvText(out, glyphs, Field(record, kKindField), texts);
  *out++ = ',';
  if (!WritePlainField<kUserNameField.width>(out, record.bytes.data() + kUserNameField.offset,
                                             texts))
    out = WriteCsvText(out, glyphs, Field(record, kUserNameField), texts);
  *out++ = ',';
  std::string_view date = Field(record, kDateField);
  CalendarDate parsed;
  if (ParseStoredDate(date, parsed)) {
    out = WriteBytes(out, date.data() + 4, 4);
    *out++ = '-';
    out = WriteBytes(out, date.data(), 2);
    *out++ = '-';
    out = WriteBytes(out, date.data() + 2, 2);
  } else {
    out = WriteCsvText(out, glyphs, date, texts);
  }
  *out++ = ',';
  std::string_view time = Field(record, kTimeField);
  if (StoredHour(time) >= 0) {
    out = WriteBytes(out, time.data(), 2);
    *out++ = ':';
    out = WriteBytes(out, time.data() + 2, 2);
  } else {
    out = WriteCsvText(out, glyphs, time, texts);
  }
  *out++ = ',';
  if (!WritePlainField<kFileNameField.width>(out, record.bytes.data() + kFileNameField.offset,
                                             texts))
    out = WriteCsvText(out, glyphs, Field(record, kFileNameField), texts);
  *out++ = ',';
  out = WriteCsvText(out, glyphs, Field(record, kExtraCharField), texts);
  *out++ = ',';
  out = WriteCsvNumber(out, NumberField(record, kExtraNumber1Field));
  *out++ = ',';
  out = WriteCsvNumber(out, NumberField(record, kExtraNumber2Field));
  return WriteBytes(out, "\r\n", 2);
}

}  // namespace vintrel
