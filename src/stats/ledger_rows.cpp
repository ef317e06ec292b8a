/*
 * Turns the counts a StatsSummary keeps per name into sorted ledger rows. Both ledgers build small
 * entries that point into the summary's tables, order them with one shared comparison and cut them
 * to the rows wanted; strings and full rows are made only for the entries that are left. The
 * summary must stay in place and unchanged until a ledger returns. Ratios are compared and printed
 * in integer arithmetic, so large counts lose no precision.
 */
#include "stats/ledger_rows.h"

#include <algorithm>
#include <cstring>

namespace vintrel {

namespace {

// Where a ratio ranks: downloads with no upload (taking without giving) above every ratio, no
// transfer of either kind below every one.
int RatioClass(std::uint64_t downloads, std::uint64_t uploads) {
  if (uploads == 0) return downloads > 0 ? 2 : 0;
  return 1;
}

// -1, 0 or 1 as a's ratio is below, equal to or above b's; exact, by cross multiplication.
int CompareRatios(std::uint64_t downloadsA, std::uint64_t uploadsA, std::uint64_t downloadsB,
                  std::uint64_t uploadsB) {
  int classA = RatioClass(downloadsA, uploadsA), classB = RatioClass(downloadsB, uploadsB);
  if (classA != classB) return classA < classB ? -1 : 1;
  // Two of class 0, or two of class 2, have no ratio to compare and count as equal.
  if (classA != 1) return 0;
  // 3 downloads on 2 uploads against 4 on 3 gives 9 against 8, so a is higher. The product of two
  // 64-bit counts can need all 128 bits.
  unsigned __int128 a = static_cast<unsigned __int128>(downloadsA) * uploadsB;
  unsigned __int128 b = static_cast<unsigned __int128>(downloadsB) * uploadsA;
  return a < b ? -1 : a > b ? 1 : 0;
}

// A latest date first; no date last.
int CompareLatest(int a, int b) {
  // No date is 0, below every real date, and so falls last without a test of its own.
  return a == b ? 0 : a > b ? -1 : 1;
}

// The earliest first upload first, by moment and then record number: undated ones last.
int CompareOldest(std::uint64_t momentA, std::uint64_t recordA, std::uint64_t momentB,
                  std::uint64_t recordB) {
  if (momentA != momentB) return momentA < momentB ? -1 : 1;
  return recordA == recordB ? 0 : recordA < recordB ? -1 : 1;
}

template <std::size_t Width>
bool KeyBefore(const std::array<char, Width>& a, const std::array<char, Width>& b) {
  return std::memcmp(a.data(), b.data(), Width) < 0;  // memcmp compares unsigned bytes
}

// What the sorts look at, the same for a user and a file.
struct SortFigures {
  std::uint64_t uploads, downloads;
  int last;                        // latest date
  // UserLedger leaves both at 0, so kOldest on users ties throughout and falls back to the name.
  std::uint64_t oldest = 0;        // the first upload's moment
  std::uint64_t oldestRecord = 0;  // and record number
};

template <std::size_t Width>
struct Entry {
  const std::array<char, Width>* key;
  std::uint32_t index;
  SortFigures figures;
};

// A negative order puts a first. A table holds a name once, so the closing key comparison leaves
// no two entries equal and the result does not depend on how the table was walked.
template <std::size_t Width>
bool Before(LedgerSort sort, const Entry<Width>& a, const Entry<Width>& b) {
  const SortFigures &x = a.figures, &y = b.figures;
  int order = 0;
  switch (sort) {
    case LedgerSort::kDownloads:
      order = x.downloads == y.downloads ? 0 : x.downloads > y.downloads ? -1 : 1;
      break;
    case LedgerSort::kUploads:
      order = x.uploads == y.uploads ? 0 : x.uploads > y.uploads ? -1 : 1;
      break;
    case LedgerSort::kRatio:
      // CompareRatios gives 1 for the higher ratio, which has to come first, hence the minus.
      // Equal ratios go by downloads: 4 on 2 stands before 2 on 1.
      order = -CompareRatios(x.downloads, x.uploads, y.downloads, y.uploads);
      if (order == 0) order = x.downloads == y.downloads ? 0 : x.downloads > y.downloads ? -1 : 1;
      break;
    case LedgerSort::kLast:
      order = CompareLatest(x.last, y.last);
      break;
    case LedgerSort::kOldest:
      order = CompareOldest(x.oldest, x.oldestRecord, y.oldest, y.oldestRecord);
      break;
    case LedgerSort::kName:
      break;
  }
  return order != 0 ? order < 0 : KeyBefore(*a.key, *b.key);
}

template <std::size_t Width>
void SortEntries(std::vector<Entry<Width>>& entries, LedgerSort sort, std::size_t top) {
  std::size_t kept = std::min(top, entries.size());
  auto before = [sort](const Entry<Width>& a, const Entry<Width>& b) { return Before(sort, a, b); };
  // Orders the first `kept` entries only; the rest are in no particular order and the resize drops
  // them. With kAllRows, kept is the full size.
  std::partial_sort(entries.begin(), entries.begin() + kept, entries.end(), before);
  entries.resize(kept);
}

// counts must be the element inside table.counts, not a copy: the index is the distance between
// addresses.
template <std::size_t Width, typename Counts>
std::uint32_t IndexOf(const NameTable<Width, Counts>& table, const Counts& counts) {
  return static_cast<std::uint32_t>(&counts - table.counts.data());
}

}  // namespace

std::vector<UserLedgerRow> UserLedger(const StatsSummary& summary, LedgerSort sort, std::size_t top,
                                      std::uint64_t leastDownloads) {
  std::vector<Entry<kUserKeyWidth>> entries;
  entries.reserve(summary.users.size);
  ForEachName(summary.users, [&](const UserKey& key, const UserCounts& counts) {
    // Tested before the sort, so that top counts rows among the users who qualify.
    if (counts.downloads < leastDownloads) return;
    entries.push_back({&key,
                       IndexOf(summary.users, counts),
                       {counts.uploads, counts.downloads, counts.lastDate}});
  });
  SortEntries(entries, sort, top);
  std::vector<UserLedgerRow> rows;
  rows.reserve(entries.size());
  for (const auto& entry : entries) {
    const UserCounts& counts = summary.users.counts[entry.index];
    rows.push_back({std::string(KeyText(*entry.key)), counts.uploads, counts.downloads,
                    counts.firstDate, counts.lastDate, counts.days, counts.bytes, counts.speeds,
                    counts.speedSum});
  }
  return rows;
}

std::vector<FileLedgerRow> FileLedger(const StatsSummary& summary, LedgerSort sort, std::size_t top,
                                      bool neverDownloaded) {
  std::vector<Entry<kFileKeyWidth>> entries;
  entries.reserve(neverDownloaded ? 0 : summary.files.size);
  ForEachName(summary.files, [&](const FileKey& key, const FileCounts& counts) {
    bool uploaded = counts.uploader != kNoUploader;
    // A file without an upload also has 0 downloads since one, so the count alone would let it in.
    if (neverDownloaded && (!uploaded || counts.downloadsSinceUpload > 0)) return;
    entries.push_back({&key,
                       IndexOf(summary.files, counts),
                       {counts.uploads, counts.downloads, LastDownloadDate(counts),
                        uploaded ? counts.firstUpload : kUndated, counts.firstUploadRecord}});
  });
  SortEntries(entries, sort, top);
  // The uploaders' names, from the user table's index back to its key.
  std::vector<const UserKey*> users(summary.users.size);
  ForEachName(summary.users, [&](const UserKey& key, const UserCounts& counts) {
    users[IndexOf(summary.users, counts)] = &key;
  });
  std::vector<FileLedgerRow> rows;
  rows.reserve(entries.size());
  for (const auto& entry : entries) {
    const FileCounts& counts = summary.files.counts[entry.index];
    // kNoUploader is no index into users, so the name is looked up only for an uploaded file.
    bool uploaded = counts.uploader != kNoUploader;
    rows.push_back({std::string(KeyText(*entry.key)), counts.uploads, counts.downloads,
                    counts.downloadsSinceUpload, uploaded, FirstUploadDate(counts),
                    uploaded ? std::string(KeyText(*users[counts.uploader])) : std::string(),
                    LastDownloadDate(counts), counts.bytes});
  }
  return rows;
}

// Must keep the same condition as the neverDownloaded filter in FileLedger, or the count and the
// rows listed would disagree.
std::size_t NeverDownloadedCount(const StatsSummary& summary) {
  std::size_t count = 0;
  for (const FileCounts& counts : summary.files.counts)
    count += counts.uploader != kNoUploader && counts.downloadsSinceUpload == 0;
  return count;
}

// 1 download on 8 uploads gives (200 + 8) / 16 = 13, printed as 0.13. The 128-bit operands keep
// 200 times a large count from wrapping.
std::string RatioText(std::uint64_t downloads, std::uint64_t uploads) {
  if (uploads == 0) return "";
  // Hundredths, rounded half up: (200 d + u) / 2u.
  unsigned __int128 hundredths = (static_cast<unsigned __int128>(downloads) * 200 + uploads) /
                                 (2 * static_cast<unsigned __int128>(uploads));
  std::string whole;
  unsigned __int128 rest = hundredths / 100;
  // Runs at least once, so a ratio below 1 still gets its leading 0.
  do {
    whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    rest /= 10;
  } while (rest != 0);
  int cents = static_cast<int>(hundredths % 100);
  return whole + '.' + static_cast<char>('0' + cents / 10) + static_cast<char>('0' + cents % 10);
}

}  // namespace vintrel
