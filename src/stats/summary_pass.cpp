#include "stats/summary_pass.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/processors.h"
#include "stats/database_reader.h"

namespace vintrel {

unsigned PassThreads(std::uint64_t bytes, unsigned processors, unsigned wanted) {
  std::uint64_t records = bytes / kRecordSize;
  std::uint64_t parts = std::max<std::uint64_t>(1, bytes / kLeastPartBytes);
  if (wanted != 0) return static_cast<unsigned>(std::clamp<std::uint64_t>(records, 1, wanted));
  parts = std::min<std::uint64_t>(parts, kMostPassThreads);
  if (processors != 0) parts = std::min<std::uint64_t>(parts, processors);
  return static_cast<unsigned>(parts);
}

unsigned WantedPassThreads() {
  const char* text = std::getenv("VINTREL_STATS_THREADS");
  if (text == nullptr) return 0;
  std::string_view digits(text);
  if (digits.empty() || digits.size() > 2) return 0;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 64 ? value : 0;
}

namespace {

struct PassPart {
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;  // UINT64_MAX for the last part: it reads on to the end of the file
  StatsSummary* summary = nullptr;
  std::uint64_t records = 0;
  std::uint64_t partialBytes = 0;
  std::exception_ptr failure;
  DatabaseReader* opened = nullptr;  // the first part's: the one open file all parts read
};

// Everything a part writes is its own: its reader, its summary, its figures and its failure.
void CountPart(const RecordFilter& filter, PassPart& part) {
  DatabaseReader shared;
  DatabaseReader& reader = part.offset == 0 ? *part.opened : shared;
  if (part.offset != 0) ShareDatabase(shared, *part.opened);
  ReadDatabasePart(reader, part.offset, part.bytes);
  StatsSummary& summary = *part.summary;
  bool all = FilterSelectsAll(filter);
  std::vector<const TransferRecord*> selected;
  if (!all) selected.reserve(kBlockRecords);
  while (std::size_t count = ReadRecordBlock(reader)) {
    const TransferRecord* block = reader.block.data();
    summary.numberedBlock = block;
    summary.numberedFrom = part.offset / kRecordSize + part.records + 1;
    if (all) {
      CountRecords(summary, block, count);
    } else {
      selected.clear();
      for (std::size_t i = 0; i < count; ++i)
        if (PassesFilter(filter, block[i])) selected.push_back(block + i);
      CountRecords(summary, selected.data(), selected.size());
    }
    part.records += count;
  }
  summary.numberedBlock = nullptr;  // the block goes with the reader
  part.partialBytes = reader.partialBytes;
}

// A failure in a thread is carried to the caller's thread and raised there.
void CountPartCarryingFailure(const RecordFilter& filter, PassPart& part) {
  try {
    CountPart(filter, part);
  } catch (...) {
    part.failure = std::current_exception();
  }
}

}  // namespace

namespace {

void CountOpened(DatabaseReader& first, const RecordFilter& filter, StatsSummary& summary) {
  std::uint64_t length = first.openedLength;
  unsigned threads = PassThreads(length, UsableProcessors(), WantedPassThreads());
  std::uint64_t records = length / kRecordSize;
  std::vector<std::unique_ptr<StatsSummary>> partSummaries;
  std::vector<PassPart> parts;
  for (unsigned i = 0; i < threads; ++i) {
    std::uint64_t first = records * i / threads;
    std::uint64_t end = records * (i + 1) / threads;
    StatsSummary* counts = &summary;
    if (i > 0) {
      counts = partSummaries.emplace_back(std::make_unique<StatsSummary>()).get();
      counts->lastBoardYear = summary.lastBoardYear;
    }
    PassPart& part = parts.emplace_back();
    part.offset = first * kRecordSize;
    part.bytes = i + 1 == threads ? UINT64_MAX : (end - first) * kRecordSize;
    part.summary = counts;
  }
  for (PassPart& part : parts) part.opened = &first;
  std::vector<std::thread> running;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    try {
      running.emplace_back(CountPartCarryingFailure, std::cref(filter), std::ref(parts[i]));
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the parts left are counted here, after the first
    }
  }
  CountPartCarryingFailure(filter, parts[0]);
  for (std::size_t i = running.size() + 1; i < parts.size(); ++i)
    CountPartCarryingFailure(filter, parts[i]);
  for (std::thread& thread : running) thread.join();
  summary.recordsRead = 0;
  for (PassPart& part : parts)
    if (part.failure) std::rethrow_exception(part.failure);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    summary.recordsRead += parts[i].records;
    if (i == 0) continue;
    MergeSummary(summary, *parts[i].summary);
    partSummaries[i - 1].reset();  // its names are in the first part's tables now
  }
  summary.partialBytes = parts.back().partialBytes;
}

}  // namespace

void CountSummary(const std::string& path, const RecordFilter& filter, StatsSummary& summary) {
  // Opened once here and read by every part: no thread but this one opens or closes a file.
  DatabaseReader first;
  OpenDatabaseReader(first, path);
  try {
    CountOpened(first, filter, summary);
  } catch (...) {
    // The failure that stopped the count is the one to report, not one of closing after it.
    try {
      CloseDatabaseReader(first);
    } catch (const Failure&) {
    }
    throw;
  }
  summary.lengthChange =
      LengthWhileRead(first, summary.recordsRead * kRecordSize + summary.partialBytes);
  CloseDatabaseReader(first);
}

}  // namespace vintrel
