#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The audit of TALVEX.DAT against the boards' archives: whether every archived line is stored
// exactly once, nothing else is stored, and the records are the archives' lines in order (import
// runs one after another, each a run of consecutive lines of one archive). One pass over the
// database and the archives side by side, holding only what does not match yet (archive_audit.cpp);
// its text and JSON are in archive_audit_output.cpp.

namespace vintrel {

inline constexpr std::size_t kListedAuditItems = 20;

// An archived line: the archive's place in the list given, from 1, and the line's number, from 1.
struct ArchivedLine {
  std::uint32_t archive = 0;
  std::uint64_t line = 0;
  bool operator<(const ArchivedLine& other) const {
    return archive != other.archive ? archive < other.archive : line < other.line;
  }
  bool operator==(const ArchivedLine&) const = default;
};

// A record that stores again a line another record already stores.
struct RepeatedLine {
  std::uint64_t record = 0;
  ArchivedLine line;
  bool operator<(const RepeatedLine& other) const { return record < other.record; }
};

// A count and its first kListedAuditItems items, in order.
template <typename Item>
struct AuditList {
  std::uint64_t count = 0;
  std::vector<Item> first;
};

struct ArchiveAudit {
  std::string database;
  std::vector<std::string> archives;
  std::vector<std::uint64_t> archiveLines;  // lines of each archive
  std::uint64_t records = 0;                // whole records
  std::uint64_t partialBytes = 0;           // bytes after them: listed as one more record
  AuditList<std::uint64_t> unarchived;      // records that no archived line makes
  AuditList<ArchivedLine> unstored;         // archived lines that no record stores
  AuditList<RepeatedLine> repeated;         // records that store a stored line again
  AuditList<std::uint64_t> outOfOrder;      // records that break an archive's order
  std::uint64_t mostHeld = 0;               // the most items held unmatched at a time
};

ArchiveAudit AuditArchives(const std::vector<std::string>& archives, const std::string& database);

// Every line stored once, nothing else stored, in the archives' order.
bool AuditIsClean(const ArchiveAudit& audit);

std::string ArchiveAuditText(const ArchiveAudit& audit);
std::string ArchiveAuditJson(const ArchiveAudit& audit);

}  // namespace vintrel
