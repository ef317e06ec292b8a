#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "database/transfer_database.h"
#include "testing/program_runner.h"
#include "testing/report_test_fixture.h"
#include "testing/temp_directory.h"
#include "testing/traced_program.h"

// The real program lists every record of a large database while another program cuts the file
// short under it, at system calls spread over the whole run: the listing ends where the file now
// ends, or holds what was read before the cut, and never a bus error.

namespace vintrel {
namespace {

constexpr int kRecords = 200000;  // a dozen blocks
constexpr int kKept = 1000;       // records left by the cut

TEST(DatabaseCut, AListingGoesOnWhenTheFileIsCutUnderIt) {
  NoLeakSearch noLeakSearch;
  TempDirectory directory;
  std::string database;
  for (int n = 0; n < kRecords; ++n) database += RawRecord('U', "CUTCALLER", "03152026", "HIT.ZIP");
  const std::string line = "CUTCALLER                   HIT.ZIP       03-15-2026    Upload";
  auto hitsListed = [&] {
    const std::string listing = ReadWholeFile("Talvex.txt");
    int hits = 0;
    for (std::size_t at = listing.find("CUTCALLER"); at != std::string::npos;
         at = listing.find("CUTCALLER", at + 1)) {
      EXPECT_EQ(listing.compare(at, line.size() + 2, line + "\r\n"), 0) << "at byte " << at;
      ++hits;
    }
    EXPECT_NE(listing.find("Upload =  " + std::to_string(hits) + " "), std::string::npos) << hits;
    return hits;
  };
  WriteWholeFile(kDatabaseName, database);
  long calls = 0;
  int status = TracedRun({"/A", "HIT.ZIP"}, 0, nullptr, calls);
  if (status == 126) GTEST_SKIP() << "no tracing here";
  ASSERT_EQ(status, 0);
  ASSERT_EQ(hitsListed(), kRecords);
  int cutDuringTheScan = 0;
  for (int step = 1; step < 60; ++step) {
    const long at = calls * step / 60;
    SCOPED_TRACE("cut at system call " + std::to_string(at) + " of " + std::to_string(calls));
    WriteWholeFile(kDatabaseName, database);
    std::filesystem::remove("Talvex.txt");
    long made = 0;
    status = TracedRun(
        {"/A", "HIT.ZIP"}, at,
        [](pid_t) {
          EXPECT_EQ(truncate(kDatabaseName, static_cast<off_t>(kKept * kRecordSize)), 0);
          return false;
        },
        made);
    ASSERT_EQ(status, 0);
    const int hits = hitsListed();
    EXPECT_GE(hits, kKept);
    EXPECT_LE(hits, kRecords);
    if (hits > kKept && hits < kRecords) ++cutDuringTheScan;
  }
  // Some of the cuts came while the records were being read.
  EXPECT_GT(cutDuringTheScan, 0);
}

}  // namespace
}  // namespace vintrel
