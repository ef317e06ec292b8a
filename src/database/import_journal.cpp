#include "database/import_journal.h"

#include <cstdint>

#include "console/file_layer.h"

// The journal is text with counted strings, so paths and saved bytes of any value fit, and ends in
// a checksum of all that comes before it, so that a journal cut short is told from a whole one.
//
//   VINTREL IMPORT JOURNAL 1
//   <size>:<claimed log>
//   <size>:<archive>
//   <from> <length> <size>:<saved archive bytes>
//   <from> <length> <size>:<saved database bytes>
//   END <checksum, 16 hex digits>

namespace vintrel {

namespace {

constexpr std::string_view kHeading = "VINTREL IMPORT JOURNAL 1\n";
constexpr std::string_view kEnd = "END ";
constexpr std::size_t kChecksumDigits = 16;
// Far more than two paths and two short tails need; a larger file is no journal of ours.
constexpr std::int64_t kLargestJournal = 1 << 20;

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex(std::uint64_t value) {
  std::string digits(kChecksumDigits, '0');
  for (std::size_t i = kChecksumDigits; i-- > 0; value >>= 4)
    digits[i] = "0123456789abcdef"[value & 15];
  return digits;
}

void PutText(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
  out += '\n';
}

void PutMark(std::string& out, const FileMark& mark) {
  out += std::to_string(mark.from) + ' ' + std::to_string(mark.length) + ' ';
  PutText(out, mark.tail);
}

// Reads the journal's pieces in order; any surprise leaves ok false.
struct Cursor {
  std::string_view rest;
  bool ok = true;

  std::int64_t Number(char delimiter) {
    std::int64_t value = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 18)
      value = value * 10 + (rest[digits++] - '0');
    if (digits == 0 || digits >= rest.size() || rest[digits] != delimiter) ok = false;
    if (ok) rest.remove_prefix(digits + 1);
    return value;
  }
  std::string Text() {
    std::int64_t size = Number(':');
    if (!ok || static_cast<std::uint64_t>(size) >= rest.size() || rest[size] != '\n') {
      ok = false;
      return "";
    }
    std::string text(rest.substr(0, size));
    rest.remove_prefix(size + 1);
    return text;
  }
  FileMark Mark() {
    FileMark mark;
    mark.from = Number(' ');
    mark.length = Number(' ');
    mark.tail = Text();
    if (mark.from > mark.length ||
        mark.length - mark.from != static_cast<std::int64_t>(mark.tail.size()))
      ok = false;
    return mark;
  }
};

}  // namespace

std::string EncodeJournal(const ImportJournal& journal) {
  std::string out(kHeading);
  PutText(out, journal.claimName);
  PutText(out, journal.archiveName);
  PutMark(out, journal.archive);
  PutMark(out, journal.database);
  std::uint64_t sum = Checksum(out);
  out += kEnd;
  out += Hex(sum);
  out += '\n';
  return out;
}

bool DecodeJournal(std::string_view bytes, ImportJournal& journal) {
  constexpr std::size_t kTrailer = kEnd.size() + kChecksumDigits + 1;
  if (bytes.size() < kHeading.size() + kTrailer) return false;
  std::string_view body = bytes.substr(0, bytes.size() - kTrailer);
  std::string_view trailer = bytes.substr(body.size());
  std::string expected = std::string(kEnd) + Hex(Checksum(body)) + "\n";
  if (trailer != expected || !body.starts_with(kHeading)) return false;

  Cursor cursor{body.substr(kHeading.size())};
  ImportJournal read;
  read.claimName = cursor.Text();
  read.archiveName = cursor.Text();
  read.archive = cursor.Mark();
  read.database = cursor.Mark();
  if (!cursor.ok || !cursor.rest.empty()) return false;
  journal = read;
  return true;
}

void WriteJournal(const ImportJournal& journal) {
  FileId file = OpenFile(kJournalName, OpenMode::kReadWrite);
  TruncateFile(file, 0);
  WriteFile(file, EncodeJournal(journal));
  SyncFile(file);
  CloseFile(file);
  SyncDirectoryOf(kJournalName);
}

bool ReadJournal(ImportJournal& journal) {
  FileId file = OpenFile(kJournalName, OpenMode::kRead);
  std::int64_t length = FileLength(file);
  std::string bytes;
  if (length <= kLargestJournal) {
    bytes.resize(static_cast<std::size_t>(length));
    bytes.resize(ReadFileAt(file, 0, bytes.data(), bytes.size()));
  }
  CloseFile(file);
  return DecodeJournal(bytes, journal);
}

void RemoveJournal() {
  RemoveFile(kJournalName);
}

}  // namespace vintrel
