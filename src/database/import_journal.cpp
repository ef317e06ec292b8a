#include "database/import_journal.h"

#include <algorithm>
#include <cstdint>

#include "database/transfer_record.h"
#include "platform/ascii_text.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "platform/file_names.h"
#include "platform/path_resolution.h"

// The journal is text with counted strings, so paths and saved bytes of any value fit. Its marks
// end in a checksum of all that comes before it, so that marks cut short are told from whole ones.
// The commit record is added behind them later and checked on its own: one that is missing, cut
// short, or reads as anything else (a file system may show an unsynced append as NUL bytes after
// a power cut) is no commit.
//
//   VINTREL IMPORT JOURNAL 3
//   <device> <inode> <size>:<claimed log>
//   <size>:<archive>
//   <device> <inode> <from> <length> <size>:<saved archive bytes>
//   <device> <inode> <from> <length> <size>:<saved database bytes>
//   END <checksum, 16 hex digits>
//   COMMITTED <the claimed log's length> <checksum of its first 4 KiB, 16 hex digits>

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

void PutMark(std::string& out, const FileMark& mark) {
  PutIdentity(out, mark.identity);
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
  FileMark Mark() {
    FileMark mark;
    mark.identity = Identity();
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
  out += std::to_string(kJournalFormat) + '\n';
  PutIdentity(out, journal.claim);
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

std::string CommitRecord(std::int64_t claimLength, std::uint64_t claimHead) {
  return std::string(kCommitted) + ' ' + std::to_string(claimLength) + ' ' + Hex(claimHead) + '\n';
}

std::uint64_t HeadChecksum(FileId file, std::int64_t length) {
  std::string head(static_cast<std::size_t>(std::min(length, kHeadBytes)), '\0');
  head.resize(ReadFileAt(file, 0, head.data(), head.size()));
  return Checksum(head);
}

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::uint64_t FromHex(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits)
    value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return value;
}

// What follows the marks: a commit record exactly as CommitRecord writes it, or no commit.
bool ReadCommit(std::string_view record, ImportJournal& journal) {
  const std::string word = std::string(kCommitted) + ' ';
  if (!record.starts_with(word)) return false;
  Cursor cursor{record.substr(word.size())};
  std::int64_t length = cursor.Number(' ');
  std::string_view hex = cursor.rest;
  if (!cursor.ok || hex.size() != kChecksumDigits + 1 || hex.back() != '\n') return false;
  hex.remove_suffix(1);
  if (!std::all_of(hex.begin(), hex.end(), IsHexDigit)) return false;
  journal.claimLength = length;
  journal.claimHead = FromHex(hex);
  return true;
}

}  // namespace

JournalRead DecodeJournal(std::string_view bytes, ImportJournal& journal) {
  if (!bytes.starts_with(kHeading)) return JournalRead::kCutShort;
  ImportJournal read;
  Cursor cursor{bytes.substr(kHeading.size())};
  std::uint64_t format = cursor.Unsigned('\n', 9);
  if (!cursor.ok) return JournalRead::kCutShort;
  if (format != static_cast<std::uint64_t>(kJournalFormat)) return JournalRead::kOtherFormat;
  read.claim = cursor.Identity();
  read.claimName = cursor.Text();
  read.archiveName = cursor.Text();
  read.archive = cursor.Mark();
  read.database = cursor.Mark();
  if (!cursor.ok) return JournalRead::kCutShort;
  const std::size_t bodySize = bytes.size() - cursor.rest.size();
  const std::string trailer = std::string(kEnd) + Hex(Checksum(bytes.substr(0, bodySize))) + "\n";
  if (!cursor.rest.starts_with(trailer)) return JournalRead::kCutShort;
  read.committed = ReadCommit(cursor.rest.substr(trailer.size()), read);
  journal = read;
  return JournalRead::kWhole;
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

JournalRead ReadJournal(ImportJournal& journal) {
  FileId file = OpenFile(kJournalName, OpenMode::kReadNoLink);
  // The import often runs as root in a directory that the board's user may write: a journal
  // that user planted, with marks and identities copied from the real files, would pass every
  // other check.
  if (!WrittenOnlyByUs(file)) {
    CloseFile(file);
    RaiseFailure(kPathFileAccessError,
                 "TALVEX.JNL belongs to another user, or others may write it");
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
  SyncDirectoryOf(kJournalName);
}

namespace {

const char* MarkMismatch(const FileMark& mark, FileId file, const char* other, const char* past) {
  if (file == kNoFile) return nullptr;  // gone: nothing of the import is left in it to undo
  if (!(IdentityOf(file) == mark.identity)) return other;
  // Where the import began to write: it cuts the archive back to an end mark there, but never
  // below it, so no file it wrote is ever shorter.
  if (mark.from > FileLength(file)) return past;
  return nullptr;
}

}  // namespace

bool IsClaimName(std::string_view path) {
  return UpperCased(SplitPath(path).name) == "DOWNLOAD.$$$";
}

NativePath LogNameBeside(const std::string& claimName) {
  return ResolveIn({std::string(SplitPath(claimName).directory), ""}, "download.txt");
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
  if (const char* why = MarkMismatch(journal.database, database,
                                     "the journal was not written for this TALVEX.DAT",
                                     "the journal's mark lies past the end of TALVEX.DAT"))
    return why;
  return MarkMismatch(journal.archive, archive, "the journal's archive is another file",
                      "the journal's mark lies past the end of the archive");
}

}  // namespace vintrel

namespace vintrel {

FileMark MarkFile(FileId file, std::int64_t from) {
  FileMark mark;
  mark.file = file;
  mark.identity = IdentityOf(file);
  mark.from = from;
  mark.length = FileLength(file);
  if (mark.from > mark.length) mark.from = mark.length;
  mark.tail.resize(static_cast<std::size_t>(mark.length - mark.from));
  mark.tail.resize(ReadFileAt(file, mark.from, mark.tail.data(), mark.tail.size()));
  return mark;
}

void RestoreFile(const FileMark& mark) {
  if (mark.file == kNoFile) return;
  DiscardBufferedWrites(mark.file);
  // The saved bytes first, then the cut: the file is never shorter than its mark meanwhile, so a
  // restore broken off half-way still passes the journal's checks and is done again. A device
  // (the archive may be one) has no length to cut back to.
  if (!mark.tail.empty()) WriteFileAt(mark.file, mark.from, mark.tail);
  if (FileLength(mark.file) != mark.length) TruncateFile(mark.file, mark.length);
}

}  // namespace vintrel
