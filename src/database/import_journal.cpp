#include "database/import_journal.h"

#include <algorithm>
#include <cstdint>

#include "database/transfer_record.h"
#include "platform/ascii_text.h"
#include "platform/failure.h"
#include "platform/file_layer.h"

// The journal is text with counted strings, so paths and saved bytes of any value fit, and ends in
// a checksum of all that comes before it, so that a journal cut short is told from a whole one.
// The commit record is added behind it later; one cut short is no commit.
//
//   VINTREL IMPORT JOURNAL 3
//   <device> <inode> <size>:<claimed log>
//   <size>:<archive>
//   <device> <inode> <from> <length> <size>:<saved archive bytes>
//   <device> <inode> <from> <length> <size>:<saved database bytes>
//   END <checksum, 16 hex digits>
//   COMMITTED <the claimed log's length> <checksum of its first 4 KiB, 16 hex digits>
//
// Journals of the programs before are read too: format 2 has no identity of the claimed log and a
// bare "COMMITTED" record; format 1 has no identities at all and no commit record (its import
// committed by deleting the claimed log).

namespace vintrel {

namespace {

constexpr std::string_view kHeading = "VINTREL IMPORT JOURNAL ";
constexpr std::string_view kCommitted = "COMMITTED";
constexpr std::string_view kEnd = "END ";
constexpr std::size_t kChecksumDigits = 16;
// Enough of a log's start to tell it from another log: its first lines, with their dates.
constexpr std::int64_t kHeadBytes = 4096;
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

void PutIdentity(std::string& out, const FileIdentity& identity) {
  out += std::to_string(identity.device) + ' ' + std::to_string(identity.inode) + ' ';
}

void PutMark(std::string& out, const FileMark& mark, int format) {
  if (format >= 2) PutIdentity(out, mark.identity);
  out += std::to_string(mark.from) + ' ' + std::to_string(mark.length) + ' ';
  PutText(out, mark.tail);
}

// Reads the journal's pieces in order; any surprise leaves ok false.
struct Cursor {
  std::string_view rest;
  bool ok = true;

  std::uint64_t Unsigned(char delimiter, std::size_t mostDigits) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' &&
           digits < mostDigits) {
      std::uint64_t digit = static_cast<std::uint64_t>(rest[digits++] - '0');
      if (value > (UINT64_MAX - digit) / 10) ok = false;
      value = value * 10 + digit;
    }
    if (digits == 0 || digits >= rest.size() || rest[digits] != delimiter) ok = false;
    if (ok) rest.remove_prefix(digits + 1);
    return value;
  }
  std::int64_t Number(char delimiter) { return static_cast<std::int64_t>(Unsigned(delimiter, 18)); }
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
  FileIdentity Identity() {
    FileIdentity identity;
    identity.device = Unsigned(' ', 20);
    identity.inode = Unsigned(' ', 20);
    return identity;
  }
  FileMark Mark(int format) {
    FileMark mark;
    if (format >= 2) mark.identity = Identity();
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
  out += std::to_string(journal.format) + '\n';
  if (journal.format >= 3) PutIdentity(out, journal.claim);
  PutText(out, journal.claimName);
  PutText(out, journal.archiveName);
  PutMark(out, journal.archive, journal.format);
  PutMark(out, journal.database, journal.format);
  std::uint64_t sum = Checksum(out);
  out += kEnd;
  out += Hex(sum);
  out += '\n';
  return out;
}

std::string CommitRecord(std::int64_t claimLength, std::uint64_t claimHead) {
  return std::string(kCommitted) + ' ' + std::to_string(claimLength) + ' ' + Hex(claimHead) + '\n';
}

std::uint64_t HeadChecksum(FileId file, std::int64_t length) {
  std::string head(static_cast<std::size_t>(std::min(length, kHeadBytes)), '\0');
  head.resize(ReadFileAt(file, 0, head.data(), head.size()));
  return Checksum(head);
}

namespace {

// kNone also for a record cut short by a crash; kAlien: no journal of ours.
enum class Commit { kNone, kWhole, kAlien };

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// What follows the checksum: nothing, a commit record, or one cut short by a crash (no commit).
Commit ReadCommit(std::string_view record, ImportJournal& journal) {
  if (record.empty()) return Commit::kNone;
  if (journal.format == 1) return Commit::kAlien;
  const std::string whole2 = std::string(kCommitted) + '\n';
  if (journal.format == 2) {
    if (record == whole2) return Commit::kWhole;
    return whole2.starts_with(record) ? Commit::kNone : Commit::kAlien;
  }
  // Format 3: the word and a blank, 1 to 18 digits, a blank, 16 hex digits, a line end. The
  // record is written at once, so a crash leaves a start of it.
  const std::string word = std::string(kCommitted) + ' ';
  if (record.size() <= word.size())
    return word.starts_with(record) ? Commit::kNone : Commit::kAlien;
  if (!record.starts_with(word)) return Commit::kAlien;
  std::string_view rest = record.substr(word.size());
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits > 18) return Commit::kAlien;
  if (digits == rest.size()) return Commit::kNone;
  if (digits == 0 || rest[digits] != ' ') return Commit::kAlien;
  std::string_view hex = rest.substr(digits + 1);
  std::size_t hexDigits = 0;
  while (hexDigits < hex.size() && IsHexDigit(hex[hexDigits])) ++hexDigits;
  if (hexDigits > kChecksumDigits) return Commit::kAlien;
  if (hexDigits == hex.size()) return Commit::kNone;
  if (hexDigits != kChecksumDigits || hex.substr(hexDigits) != "\n") return Commit::kAlien;
  Cursor cursor{rest};
  journal.claimLength = cursor.Number(' ');
  journal.claimHead = 0;
  for (char c : hex.substr(0, kChecksumDigits))
    journal.claimHead =
        journal.claimHead * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return cursor.ok ? Commit::kWhole : Commit::kAlien;
}

}  // namespace

bool DecodeJournal(std::string_view bytes, ImportJournal& journal) {
  constexpr std::size_t kTrailer = kEnd.size() + kChecksumDigits + 1;
  // A commit record, or the start of one that a crash cut short, may follow a whole journal.
  std::size_t end = bytes.rfind(std::string(kEnd));
  if (end == std::string_view::npos || end < kHeading.size() + 2) return false;
  std::size_t afterTrailer = end + kTrailer;
  if (afterTrailer > bytes.size()) return false;
  std::string_view body = bytes.substr(0, end);
  std::string_view trailer = bytes.substr(end, kTrailer);
  std::string expected = std::string(kEnd) + Hex(Checksum(body)) + "\n";
  if (trailer != expected || !body.starts_with(kHeading)) return false;

  ImportJournal read;
  Cursor cursor{body.substr(kHeading.size())};
  read.format = static_cast<int>(cursor.Unsigned('\n', 1));
  if (!cursor.ok || read.format < 1 || read.format > kJournalFormat) return false;
  Commit commit = ReadCommit(bytes.substr(afterTrailer), read);
  if (commit == Commit::kAlien) return false;
  if (read.format >= 3) read.claim = cursor.Identity();
  read.claimName = cursor.Text();
  read.archiveName = cursor.Text();
  read.archive = cursor.Mark(read.format);
  read.database = cursor.Mark(read.format);
  if (!cursor.ok || !cursor.rest.empty()) return false;
  read.committed = commit == Commit::kWhole;
  journal = read;
  return true;
}

FileId CreateJournal() {
  return OpenFile(kJournalName, OpenMode::kCreateNew);
}

void WriteJournal(FileId file, const ImportJournal& journal) {
  WriteFile(file, EncodeJournal(journal));
  SyncFile(file);
  CloseFile(file);
  SyncDirectoryOf(kJournalName);
}

void CommitJournal(std::int64_t claimLength, std::uint64_t claimHead) {
  FileId file = OpenFile(kJournalName, OpenMode::kReadWriteNoLink);
  WriteFileAt(file, FileLength(file), CommitRecord(claimLength, claimHead));
  SyncFile(file);
  CloseFile(file);
}

void WithdrawCommit(std::int64_t length) {
  FileId file = OpenFile(kJournalName, OpenMode::kReadWriteNoLink);
  TruncateFile(file, length);
  SyncFile(file);
  CloseFile(file);
}

bool ReadJournal(ImportJournal& journal) {
  FileId file = OpenFile(kJournalName, OpenMode::kReadNoLink);
  // The import often runs as root in a directory that the board's user may write: a journal
  // that user planted, with marks and identities copied from the real files, would pass every
  // other check.
  if (!WrittenOnlyByUs(file)) {
    CloseFile(file);
    RaiseFailure(kPathFileAccessError, "TALVEX.JNL may have been written by another user");
  }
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

namespace {

const char* MarkMismatch(const FileMark& mark, FileId file, bool identified, const char* other,
                         const char* past) {
  if (file == kNoFile) return nullptr;  // gone: nothing of the import is left in it to undo
  if (identified && !(IdentityOf(file) == mark.identity)) return other;
  // Where the import began to write: it cuts the archive back to an end mark there, but never
  // below it, so no file it wrote is ever shorter.
  if (mark.from > FileLength(file)) return past;
  return nullptr;
}

}  // namespace

bool IsClaimName(std::string_view path) {
  return UpperCased(SplitPath(path).name) == "DOWNLOAD.$$$";
}

std::string LogNameBeside(const std::string& claimName) {
  std::size_t kept = claimName.size() - SplitPath(claimName).name.size();
  return ResolvePath(claimName.substr(0, kept) + "download.txt");
}

const char* JournalMismatch(const ImportJournal& journal, FileId archive, FileId database) {
  if (!IsClaimName(journal.claimName)) return "the journal's claimed log is not a DOWNLOAD.$$$";
  if (UpperCased(SplitPath(journal.archiveName).name) != "DOWNLOAD.OLD" ||
      SplitPath(journal.archiveName).directory != SplitPath(journal.claimName).directory)
    return "the journal's archive is not the DOWNLOAD.OLD beside its claimed log";
  // An import marks the database at the end of its last whole record.
  if (journal.database.from % static_cast<std::int64_t>(kRecordSize) != 0 ||
      journal.database.tail.size() >= kRecordSize)
    return "the journal's mark of TALVEX.DAT is not at a record's end";
  // Format 1 recorded no file identities: the names, the marks and the claimed log's presence
  // are all there is to check.
  const bool identified = journal.format >= 2;
  if (const char* why = MarkMismatch(journal.database, database, identified,
                                     "the journal was not written for this TALVEX.DAT",
                                     "the journal's mark lies past the end of TALVEX.DAT"))
    return why;
  return MarkMismatch(journal.archive, archive, identified, "the journal's archive is another file",
                      "the journal's mark lies past the end of the archive");
}

}  // namespace vintrel
