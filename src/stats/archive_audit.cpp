#include "stats/archive_audit.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "database/archive_records.h"
#include "database/transfer_record.h"
#include "stats/database_reader.h"

namespace vintrel {

namespace {

// How far the archives are read ahead of a record that matches no line held: far enough to step
// over a few lost runs at once, and a bound on what a record with no line at all costs.
constexpr std::size_t kReadAhead = 4096;
// Lines a full read-ahead moves on, passing its first lines over, for each record that matches
// none: a long lost stretch is crossed a little at a time, while a stretch of records of no line
// (a run imported twice) passes over no more than this many lines for each of them.
constexpr std::size_t kSlide = 64;

bool Same(const TransferRecord& a, const TransferRecord& b) {
  return std::memcmp(a.bytes.data(), b.bytes.data(), kRecordSize) == 0;
}

struct RecordHash {
  std::size_t operator()(const TransferRecord& record) const {
    return std::hash<std::string_view>{}(std::string_view(record.bytes.data(), kRecordSize));
  }
};
struct RecordEqual {
  bool operator()(const TransferRecord& a, const TransferRecord& b) const { return Same(a, b); }
};
template <typename Value>
using RecordMap = std::unordered_map<TransferRecord, Value, RecordHash, RecordEqual>;

// A line read ahead of the records; taken when a record that came before it stores it.
struct QueuedLine {
  TransferRecord record;
  bool taken = false;
};

// One archive as the pass reads it: its queue holds the lines read after the last one a record
// matched in order, consecutive up to the last line read.
struct AuditedArchive {
  ArchiveRecords lines;
  bool atEnd = false;
  std::deque<QueuedLine> queue;
  std::uint64_t highestLine = 0;    // of its lines matched so far
  std::uint64_t highestRecord = 0;  // of the records that matched them
  std::uint64_t tailLines = 0;      // read after the last record, matched by none
  std::vector<std::uint64_t> firstTail;
};

std::uint64_t QueueFront(const AuditedArchive& archive) {
  return archive.lines.line + 1 - archive.queue.size();
}

// The records that matched no line yet, and whether a line stores the same bytes.
struct WaitingRecords {
  std::vector<std::uint64_t> records;  // earliest first
  ArchivedLine line;                   // archive 0: none found
};

struct Pass {
  explicit Pass(ArchiveAudit& into) : audit(into) {}
  ArchiveAudit& audit;
  std::vector<AuditedArchive> archives;
  std::uint32_t current = 0;  // the archive of the run being matched
  // Every line read and not matched, queued or passed over, by its record.
  RecordMap<std::vector<ArchivedLine>> lines;
  std::uint64_t lineCount = 0;
  RecordMap<WaitingRecords> records;
  std::uint64_t recordCount = 0;
  std::vector<std::size_t> slides;  // of each archive, in the read-ahead of one record
};

template <typename Item>
void AddListed(AuditList<Item>& list, const Item& item) {
  ++list.count;
  auto at = std::upper_bound(list.first.begin(), list.first.end(), item);
  if (at - list.first.begin() < static_cast<std::ptrdiff_t>(kListedAuditItems))
    list.first.insert(at, item);
  if (list.first.size() > kListedAuditItems) list.first.pop_back();
}

void NoteHeld(Pass& pass) {
  pass.audit.mostHeld = std::max(pass.audit.mostHeld, pass.lineCount + pass.recordCount);
}

// Record n stores line l of archive a. The records are in the archives' order when, for each
// archive, the lines rise with the record numbers. A match made as the records come (late false)
// has the highest record number yet, so it breaks the order when a line after it is matched
// already; a late one, of a record that waited for a line read only now, has the highest line
// number yet, so it breaks the order when a record after it is matched already.
void NoteMatch(Pass& pass, std::uint32_t a, std::uint64_t l, std::uint64_t n, bool late) {
  AuditedArchive& archive = pass.archives[a];
  if (late ? archive.highestRecord > n : archive.highestLine > l)
    AddListed(pass.audit.outOfOrder, n);
  archive.highestLine = std::max(archive.highestLine, l);
  archive.highestRecord = std::max(archive.highestRecord, n);
}

// A line just read that a waiting record stores: they are matched.
bool MatchWaitingRecord(Pass& pass, std::uint32_t a, const TransferRecord& line) {
  if (pass.recordCount == 0) return false;
  auto found = pass.records.find(line);
  if (found == pass.records.end()) return false;
  std::vector<std::uint64_t>& waiting = found->second.records;
  const std::uint64_t n = waiting.front();
  waiting.erase(waiting.begin());
  if (waiting.empty()) pass.records.erase(found);
  --pass.recordCount;
  NoteMatch(pass, a, pass.archives[a].lines.line, n, true);
  return true;
}

// The next line of archive a that no waiting record takes; false at its end.
bool ReadFreshLine(Pass& pass, std::uint32_t a, TransferRecord& line) {
  AuditedArchive& archive = pass.archives[a];
  while (!archive.atEnd) {
    if (!NextArchiveRecord(archive.lines, line)) {
      archive.atEnd = true;
      break;
    }
    if (!MatchWaitingRecord(pass, a, line)) return true;
    // Kept in its place while lines before it are queued, so the queue stays consecutive.
    if (!archive.queue.empty()) archive.queue.push_back({line, true});
  }
  return false;
}

void Enqueue(Pass& pass, std::uint32_t a, const TransferRecord& line) {
  AuditedArchive& archive = pass.archives[a];
  archive.queue.push_back({line, false});
  pass.lines[line].push_back({a + 1, archive.lines.line});
  ++pass.lineCount;
  NoteHeld(pass);
}

void Unhold(Pass& pass, const TransferRecord& line, ArchivedLine place) {
  auto found = pass.lines.find(line);
  std::vector<ArchivedLine>& places = found->second;
  places.erase(std::find(places.begin(), places.end(), place));
  if (places.empty()) pass.lines.erase(found);
  --pass.lineCount;
}

void DropTaken(AuditedArchive& archive) {
  while (!archive.queue.empty() && archive.queue.front().taken) archive.queue.pop_front();
}

// The next line of the run being matched: the first queued, or the next one read.
bool MatchNextLine(Pass& pass, const TransferRecord& record, std::uint64_t n) {
  const std::uint32_t a = pass.current;
  AuditedArchive& archive = pass.archives[a];
  DropTaken(archive);
  if (!archive.queue.empty()) {
    if (!Same(archive.queue.front().record, record)) return false;
    const std::uint64_t l = QueueFront(archive);
    Unhold(pass, record, {a + 1, l});
    archive.queue.pop_front();
    NoteMatch(pass, a, l, n, false);
    return true;
  }
  TransferRecord line;
  if (!ReadFreshLine(pass, a, line)) return false;
  if (Same(line, record)) {
    NoteMatch(pass, a, archive.lines.line, n, false);
    return true;
  }
  Enqueue(pass, a, line);
  return false;
}

// A line read before: queued (the current archive's first, then the lowest), else passed over.
// The queued lines before a queued one matched are passed over: they stay held.
bool MatchHeldLine(Pass& pass, const TransferRecord& record, std::uint64_t n) {
  if (pass.lineCount == 0) return false;
  auto found = pass.lines.find(record);
  if (found == pass.lines.end()) return false;
  std::vector<ArchivedLine>& places = found->second;
  auto rank = [&](const ArchivedLine& place) {
    const AuditedArchive& archive = pass.archives[place.archive - 1];
    return (place.line < QueueFront(archive) ? 2 : 0) + (place.archive - 1 != pass.current ? 1 : 0);
  };
  std::size_t best = 0;
  for (std::size_t i = 1; i < places.size(); ++i)
    if (rank(places[i]) < rank(places[best])) best = i;
  const ArchivedLine place = places[best];
  places.erase(places.begin() + static_cast<std::ptrdiff_t>(best));
  if (places.empty()) pass.lines.erase(found);
  --pass.lineCount;
  const std::uint32_t a = place.archive - 1;
  AuditedArchive& archive = pass.archives[a];
  const std::uint64_t front = QueueFront(archive);
  if (place.line >= front)
    archive.queue.erase(archive.queue.begin(), archive.queue.begin() + static_cast<std::ptrdiff_t>(
                                                                           place.line - front + 1));
  pass.current = a;
  NoteMatch(pass, a, place.line, n, false);
  return true;
}

// Reads up to kReadAhead lines more, a line of each archive in turn from the current one; an
// archive whose queue is full reads up to kSlide lines, passing its first line over for each.
bool MatchLineAhead(Pass& pass, const TransferRecord& record, std::uint64_t n) {
  const std::uint32_t count = static_cast<std::uint32_t>(pass.archives.size());
  pass.slides.assign(count, kSlide);
  std::size_t budget = kReadAhead;
  bool readAny = true;
  while (budget > 0 && readAny) {
    readAny = false;
    for (std::uint32_t k = 0; k < count && budget > 0; ++k) {
      const std::uint32_t a = (pass.current + k) % count;
      AuditedArchive& archive = pass.archives[a];
      const bool full = archive.queue.size() >= kReadAhead;
      if (full && pass.slides[a] == 0) continue;
      TransferRecord line;
      if (!ReadFreshLine(pass, a, line)) continue;
      readAny = true;
      --budget;
      if (Same(line, record)) {
        archive.queue.clear();
        pass.current = a;
        NoteMatch(pass, a, archive.lines.line, n, false);
        return true;
      }
      if (full) {
        archive.queue.pop_front();
        --pass.slides[a];
      }
      Enqueue(pass, a, line);
    }
  }
  return false;
}

void MatchRecord(Pass& pass, const TransferRecord& record, std::uint64_t n) {
  if (MatchNextLine(pass, record, n) || MatchHeldLine(pass, record, n) ||
      MatchLineAhead(pass, record, n))
    return;
  pass.records[record].records.push_back(n);
  ++pass.recordCount;
  NoteHeld(pass);
}

// After the last record: the lines left, which only waiting records can still take.
void ReadTails(Pass& pass) {
  for (std::uint32_t a = 0; a < pass.archives.size(); ++a) {
    AuditedArchive& archive = pass.archives[a];
    TransferRecord line;
    while (ReadFreshLine(pass, a, line)) {
      if (archive.firstTail.size() < kListedAuditItems)
        archive.firstTail.push_back(archive.lines.line);
      ++archive.tailLines;
    }
    pass.audit.archiveLines[a] = archive.lines.line;
    CloseArchiveRecords(archive.lines);
  }
}

void ListUnstoredLines(Pass& pass) {
  std::vector<ArchivedLine> held;
  held.reserve(pass.lineCount);
  for (const auto& [record, places] : pass.lines)
    held.insert(held.end(), places.begin(), places.end());
  for (std::uint32_t a = 0; a < pass.archives.size(); ++a)
    for (std::uint64_t line : pass.archives[a].firstTail) held.push_back({a + 1, line});
  std::sort(held.begin(), held.end());
  AuditList<ArchivedLine>& unstored = pass.audit.unstored;
  unstored.count = pass.lineCount;
  for (const AuditedArchive& archive : pass.archives) unstored.count += archive.tailLines;
  held.resize(std::min(held.size(), kListedAuditItems));
  unstored.first = held;
}

// A waiting record with the bytes of an archived line stores that line again (the line's own
// record took it); the others store no archived line. Found by a second reading of the archives,
// only when some record waits.
void ListWaitingRecords(Pass& pass) {
  ArchiveAudit& audit = pass.audit;
  std::uint64_t unfound = pass.records.size();
  for (std::uint32_t a = 0; a < pass.archives.size() && unfound > 0; ++a) {
    ArchiveRecords archive;
    OpenArchiveRecords(archive, audit.archives[a]);
    TransferRecord line;
    while (unfound > 0 && NextArchiveRecord(archive, line)) {
      auto found = pass.records.find(line);
      if (found == pass.records.end() || found->second.line.archive != 0) continue;
      found->second.line = {a + 1, archive.line};
      --unfound;
    }
    CloseArchiveRecords(archive);
  }
  for (const auto& [record, waiting] : pass.records) {
    for (std::uint64_t n : waiting.records) {
      if (waiting.line.archive != 0)
        AddListed(audit.repeated, RepeatedLine{n, waiting.line});
      else
        AddListed(audit.unarchived, n);
    }
  }
}

}  // namespace

ArchiveAudit AuditArchives(const std::vector<std::string>& archives, const std::string& database) {
  ArchiveAudit audit;
  audit.database = database;
  audit.archives = archives;
  audit.archiveLines.assign(archives.size(), 0);
  Pass pass(audit);
  pass.archives.resize(archives.size());
  for (std::size_t a = 0; a < archives.size(); ++a)
    OpenArchiveRecords(pass.archives[a].lines, archives[a]);
  DatabaseReader reader;
  OpenDatabaseReader(reader, database);
  std::uint64_t n = 0;
  while (std::size_t count = ReadRecordBlock(reader)) {
    for (std::size_t i = 0; i < count; ++i) MatchRecord(pass, reader.block[i], ++n);
  }
  audit.records = n;
  audit.partialBytes = reader.partialBytes;
  CloseDatabaseReader(reader);
  ReadTails(pass);
  ListUnstoredLines(pass);
  if (pass.recordCount > 0) ListWaitingRecords(pass);
  // A partial last record is stored and makes no line: a record of its own.
  if (audit.partialBytes > 0) AddListed(audit.unarchived, audit.records + 1);
  return audit;
}

bool AuditIsClean(const ArchiveAudit& audit) {
  return audit.unarchived.count == 0 && audit.unstored.count == 0 && audit.repeated.count == 0 &&
         audit.outOfOrder.count == 0;
}

}  // namespace vintrel
