#include "stats/summary_pass.h"

#include <vector>

#include "platform/failure.h"
#include "stats/database_reader.h"

// One thread counts, by design: the counting threads this pass once had were faster only on an
// idle machine with processors to spare; on an operator's two processors with the board busy they
// gained nothing, and each kept name tables of its own, 3.4 times the memory of one thread with a
// million names (bench/README.md has the figures).

namespace vintrel {

namespace {

// Every selected record of the first `records` records (all of them when UINT64_MAX), a block at
// a time, numbered from 1 in `summary` for the duration of `handle`.
template <typename Handle>
void ScanSelected(DatabaseReader& reader, const RecordFilter& filter, StatsSummary& summary,
                  std::uint64_t records, Handle handle) {
  bool all = FilterSelectsAll(filter);
  std::vector<const TransferRecord*> selected;
  selected.reserve(kBlockRecords);
  std::uint64_t read = 0;
  while (std::size_t count = ReadRecordBlock(reader)) {
    if (records - read < count) count = static_cast<std::size_t>(records - read);
    const TransferRecord* block = reader.block.data();
    summary.numberedBlock = block;
    summary.numberedFrom = read + 1;
    selected.clear();
    for (std::size_t i = 0; i < count; ++i)
      if (all || PassesFilter(filter, block[i])) selected.push_back(block + i);
    handle(selected.data(), selected.size());
    read += count;
    if (read == records) break;
  }
  summary.numberedBlock = nullptr;  // the block goes with the reader
  summary.recordsRead = read;
}

void CountOpened(DatabaseReader& reader, const RecordFilter& filter, StatsSummary& summary) {
  ScanSelected(reader, filter, summary, UINT64_MAX,
               [&](const TransferRecord* const* records, std::size_t count) {
                 CountRecords(summary, records, count);
               });
  summary.partialBytes = reader.partialBytes;
  if (!summary.recount) return;
  summary.recountHashes = RecountedHashes(summary);
  if (summary.recountHashes.empty()) return;
  // The same records again, for the files whose first upload came after downloads that stand
  // after it.
  for (FileCounts& file : summary.files.counts)
    if (file.recount) file.downloadsSinceUpload = 0;
  std::uint64_t records = summary.recordsRead;
  ReadDatabasePart(reader, 0, records * kRecordSize);
  ScanSelected(reader, filter, summary, records,
               [&](const TransferRecord* const* selected, std::size_t count) {
                 RecountSinceUpload(summary, selected, count);
               });
  summary.recordsRead = records;
}

}  // namespace

void CountSummary(const std::string& path, const RecordFilter& filter, StatsSummary& summary) {
  DatabaseReader reader;
  OpenDatabaseReader(reader, path);
  try {
    CountOpened(reader, filter, summary);
  } catch (...) {
    // The failure that stopped the count is the one to report, not one of closing after it.
    try {
      CloseDatabaseReader(reader);
    } catch (const Failure&) {
    }
    throw;
  }
  summary.lengthChange =
      LengthWhileRead(reader, summary.recordsRead * kRecordSize + summary.partialBytes);
  CloseDatabaseReader(reader);
}

}  // namespace vintrel
