#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stats/stats_summary.h"

// The user and the file ledger: one row per distinct name of the selection, taken from the
// summary's name tables once the pass is over, sorted and cut to the rows asked for.

namespace vintrel {

// Counts and dates from the highest or latest down, names in the order of their bytes, read as
// unsigned; ties always by name. kOldest (files only) puts the oldest first upload first, by
// date and time (one without a valid date last), then by record number.
enum class LedgerSort { kDownloads, kUploads, kRatio, kLast, kName, kOldest };

struct UserLedgerRow {
  std::string user;  // stored bytes, padding dropped
  std::uint64_t uploads;
  std::uint64_t downloads;
  int firstDate;  // DateOrder, 0 for none
  int lastDate;
  std::uint32_t days;
  double bytes = 0;          // the known sizes added up, 0 for none
  std::uint64_t speeds = 0;  // records with a known speed
  double speedSum = 0;
};

struct FileLedgerRow {
  std::string file;
  std::uint64_t uploads;
  std::uint64_t downloads;
  std::uint64_t downloadsSinceUpload;
  bool uploaded;
  int firstUploadDate;   // 0: none, or its date is not valid
  std::string uploader;  // empty when not uploaded
  int lastDownloadDate;
  double bytes = 0;
};

inline constexpr std::size_t kAllRows = static_cast<std::size_t>(-1);

// The users with at least `leastDownloads` downloads.
std::vector<UserLedgerRow> UserLedger(const StatsSummary& summary, LedgerSort sort, std::size_t top,
                                      std::uint64_t leastDownloads = 0);

// With `neverDownloaded`, only the files uploaded and not downloaded since.
std::vector<FileLedgerRow> FileLedger(const StatsSummary& summary, LedgerSort sort, std::size_t top,
                                      bool neverDownloaded);

// The files uploaded and not downloaded since.
std::size_t NeverDownloadedCount(const StatsSummary& summary);

// Downloads per upload with two decimals, rounded half up ("3.50"); empty with no upload.
std::string RatioText(std::uint64_t downloads, std::uint64_t uploads);

}  // namespace vintrel
