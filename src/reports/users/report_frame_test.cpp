/*
 * Runs whole upload and download reports against a scripted console and a bench directory, then
 * compares the screens shown and the files left with expected rows and bytes. A wait for a key
 * records the screen before that key takes effect, so session.waits[n] is what the user saw when
 * key n, counted from 0, was awaited, and the indexes below come from counting the typed keys.
 * Keyboard polls made during a scan are counted apart in bench.polls and add no snapshot, while
 * unscriptedWaits counts waits reached once the script has run out. Keys therefore have to be
 * queued before the report is called, as the call returns only when the run is over.
 */
#include "reports/report_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "database/transfer_database.h"
#include "platform/file_layer.h"
#include "platform/interrupt.h"
#include "reports/users/user_reports.h"
#include "testing/failure_capture.h"
#include "testing/report_test_fixture.h"
#include "testing/unprivileged.h"

// The frame through its first two reports: the menu keys, the questions, the scroll pause and
// BatchMode appending.

namespace vintrel {
namespace {

// Shown on row 12. The typed answer is echoed after one blank, which is why the expected rows
// below append " a" or " ab" rather than the bare letters.
const std::string kNamePrompt = "Enter User Name ->";
// Shown on row 8. The path in brackets is only part of the text: an empty answer brings the prompt
// back instead of choosing that file.
const std::string kFilePrompt = "Enter the path\\filename to save to (C:\\PCB\\Ralo-P.TXT) ->";

struct NamedReport {
  const char* name;
  Report report;
};
// Upload comes first, and ShortNamesAndFileNamesAreAskedAgain relies on that order when it pairs
// its expected files with these entries by index.
constexpr NamedReport kBothReports[] = {{"upload", UploadReport}, {"download", DownloadReport}};

TEST(ReportFrame, KeyFourClearsTheScreenAndAsksNothing) {
  for (const NamedReport& r : kBothReports) {
    SCOPED_TRACE(r.name);
    ReportBench bench;
    bench.session.Type("4");
    r.report(bench.session.console, "");
    ASSERT_EQ(bench.session.waits.size(), 1u);
    ExpectRows(bench.session.waits[0], MenuScreen(), "menu");
    ExpectRows(bench.session.Rows(), ScreenRows{}, "after key 4");
    // Zero here means the report returned without waiting for a key beyond the script; a listing
    // on the screen or printer would count one for its closing wait.
    EXPECT_EQ(bench.unscriptedWaits, 0);
    // A missing database is created empty; nothing else is written.
    EXPECT_EQ(bench.Files(), std::set<std::string>{"TALVEX.DAT"});
    EXPECT_EQ(bench.Contents("TALVEX.DAT"), "");
  }
}

TEST(ReportFrame, UploadAsksTheNameAfterAnOffMenuKeyThenReturnsWithoutOutput) {
  ReportBench bench;
  bench.WriteDatabase(SampleDatabase());
  bench.session.Type("xab\r");
  UploadReport(bench.session.console, "");
  const auto& waits = bench.session.waits;
  // The keys are x, a, b and Enter, one wait each: waits[1] is the question before "a" is typed,
  // and waits[3] shows "ab" while Enter is still awaited.
  ASSERT_EQ(waits.size(), 4u);
  ExpectRows(waits[0], MenuScreen(), "menu");
  ExpectRows(waits[1], ScreenWith({{12, kNamePrompt}}), "name question");
  ExpectRows(waits[3], ScreenWith({{12, kNamePrompt + " ab"}}), "name typed");
  ExpectRows(bench.session.Rows(), ScreenWith({}), "after the answer");
  EXPECT_EQ(bench.unscriptedWaits, 0);
  // No poll means that no scan took place, since a listing on the screen polls the keyboard on
  // every pass.
  EXPECT_EQ(bench.polls, 0);
  EXPECT_EQ(bench.Files(), std::set<std::string>{"TALVEX.DAT"});
}

TEST(ReportFrame, DownloadShowsTheMenuAgainAfterTheNameOfEachOffMenuKey) {
  ReportBench bench;
  bench.WriteDatabase(SampleDatabase());
  bench.session.Type("xab\rycd\r4");
  DownloadReport(bench.session.console, "");
  const auto& waits = bench.session.waits;
  // Nine keys give nine waits: x is key 0, "ab" and Enter are 1 to 3, y is 4, "cd" and Enter are 5
  // to 7, and the closing 4 is key 8. The menu is thus expected at 0, 4 and 8.
  ASSERT_EQ(waits.size(), 9u);
  ExpectRows(waits[0], MenuScreen(), "first menu");
  ExpectRows(waits[1], ScreenWith({{12, kNamePrompt}}), "first name question");
  ExpectRows(waits[4], MenuScreen(), "menu over the question's Banner");
  ExpectRows(waits[5], ScreenWith({{12, kNamePrompt}}), "second name question");
  ExpectRows(waits[7], ScreenWith({{12, kNamePrompt + " cd"}}), "second name typed");
  ExpectRows(waits[8], MenuScreen(), "third menu");
  ExpectRows(bench.session.Rows(), ScreenRows{}, "after key 4");
  EXPECT_EQ(bench.unscriptedWaits, 0);
  EXPECT_EQ(bench.Files(), std::set<std::string>{"TALVEX.DAT"});
}

TEST(ReportFrame, ShortNamesAndFileNamesAreAskedAgain) {
  const std::string expectedFile[] = {kUploadFileReport, kDownloadFileReport};
  int index = 0;
  for (const NamedReport& r : kBothReports) {
    SCOPED_TRACE(r.name);
    ReportBench bench;
    bench.WriteDatabase(SampleDatabase());
    // An empty and a one-character name, then a name; a drive letter and an empty file name,
    // then a two-character file name.
    bench.session.Type("3\ra\rjohn smith\rC\r\rab\r");
    r.report(bench.session.console, "");
    const auto& waits = bench.session.waits;
    // Key 0 is the menu's 3, key 1 the empty name, keys 2 and 3 "a" with Enter, and keys 4 to 14
    // the full name with Enter. The file prompt then takes C and Enter at 15 and 16, a bare Enter
    // at 17, and "ab" with Enter at 18 to 20. A listing to a file has no closing wait, so the
    // total stays at 21.
    ASSERT_EQ(waits.size(), 21u);
    const ScreenRows nameAsked = ScreenWith({{12, kNamePrompt}});
    ExpectRows(waits[1], nameAsked, "name question");
    ExpectRows(waits[2], nameAsked, "asked again after an empty name");
    ExpectRows(waits[3], ScreenWith({{12, kNamePrompt + " a"}}), "one character typed");
    ExpectRows(waits[4], nameAsked, "asked again after one character");
    const ScreenRows fileAsked = ScreenWith({{8, kFilePrompt}});
    ExpectRows(waits[15], fileAsked, "file prompt");
    ExpectRows(waits[16], ScreenWith({{8, kFilePrompt + " C"}}), "drive letter typed");
    ExpectRows(waits[17], fileAsked, "asked again after one character");
    ExpectRows(waits[18], fileAsked, "asked again after an empty answer");
    ExpectRows(waits[20], ScreenWith({{8, kFilePrompt + " ab"}}), "two characters typed");
    EXPECT_EQ(bench.Contents("ab"), expectedFile[index++]);
    EXPECT_EQ(bench.unscriptedWaits, 0);
  }
}

// Builds count records that all match the searched name. Numbering from 101 keeps the file names
// equally long up to a count of 899, so record 5 is F105.ZIP.
std::string ManyDownloads(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += RawRecord('D', "JOHN SMITH", "01022026", "F" + std::to_string(100 + i) + ".ZIP");
  }
  return bytes;
}

// The screen row expected for record i of ManyDownloads; the stored date 01022026 appears here
// with its dashes.
std::string ManyColumns(int i) {
  return Columns("JOHN SMITH", "F" + std::to_string(100 + i) + ".ZIP", "01-02-2026");
}

struct PauseCase {
  const char* name;
  Report report;
  std::string database;
  std::string keys;
  // Keys that become available at the given poll, counted from 1. In a pair such as {"p", "r"} the
  // poll itself takes the first key and starts the pause, and the wait that follows takes the
  // second and ends it, so a pair adds one snapshot, not two.
  std::map<int, std::vector<std::string>> typedAtPoll;
  std::vector<ScreenRows> pauses;  // the screen at each pause
  ScreenRows final;
  // The expected number of polls, one for each pass of the scan, including the last pass, whose
  // read finds the end of the data.
  int polls;
};

TEST(ReportFrame, AKeyPausesTheScreenListingUntilTheNextKeyAndNoHitIsLost) {
  // The two reports' hints differ by one blank before "Working...", so one string cannot serve
  // both.
  const std::string downloadHint = "Press a Key to stop/start scroll.      Working...";
  const std::string uploadHint = "Press a Key to stop/start scroll.     Working...";
  // The length has to be given, because the leading zero byte would otherwise end the string at
  // once. Both bytes together are a single key press.
  const std::string extendedKey("\0H", 2);
  const ScreenRows downloadFinal =
      ScreenWith({{8, kHeadingText},
                  {9, kDashText},
                  {10, Columns("JOHN SMITH", "DEF.ZIP", "03-16-2026")},
                  {11, Columns("John Smith", "XYZ.ARC", "12-01-2025")},
                  {12, Columns("JOHN SMITH", "TWELVECHARS1", "07-07-2026")},
                  {14, "This user has downloaded  3  files from this system."},
                  {25, kKeyPrompt}});
  PauseCase cases[] = {
      {"download: paused before each of two hits, one by an extended key",
       DownloadReport,
       SampleDatabase(),
       "1JOHN SMITH\r",
       {{2, {"p", "r"}}, {6, {extendedKey, "z"}}},
       {ScreenWith({{8, kHeadingText}, {9, kDashText}, {25, downloadHint}}),
        ScreenWith({{8, kHeadingText},
                    {9, kDashText},
                    {10, Columns("JOHN SMITH", "DEF.ZIP", "03-16-2026")},
                    {25, downloadHint}})},
       downloadFinal,
       kSamplePasses},
      {"upload: paused in the first pass and on the short read past the end",
       UploadReport,
       SampleDatabase(),
       "1john smith\r",
       {{1, {"p", "r"}}, {13, {"p", "r"}}},
       {ScreenWith({{8, kHeadingText}, {9, kDashText}, {25, uploadHint}}),
        ScreenWith({{8, kHeadingText},
                    {9, kDashText},
                    {10, Columns("JOHN SMITH", "ABC.ZIP", "03-15-2026")},
                    {11, Columns("john smith", "low.zip", "04-01-2026")},
                    {25, uploadHint}})},
       ScreenWith({{8, kHeadingText},
                   {9, kDashText},
                   {10, Columns("JOHN SMITH", "ABC.ZIP", "03-15-2026")},
                   {11, Columns("john smith", "low.zip", "04-01-2026")},
                   {13, "This user has uploaded  2  files to this system."},
                   {25, kKeyPrompt}}),
       kSamplePasses},
      {"download: twenty hits scroll rows 10 to 24 only",
       DownloadReport,
       ManyDownloads(20),
       "1john smith\r",
       {{19, {"p", "r"}}},
       {[&] {
         ScreenRows rows = ScreenWith({{8, kHeadingText}, {9, kDashText}, {25, downloadHint}});
         for (int i = 5; i <= 18; ++i) rows[10 + (i - 5) - 1] = ManyColumns(i);
         return rows;
       }()},
       [&] {
         ScreenRows rows =
             ScreenWith({{8, kHeadingText},
                         {9, kDashText},
                         {23, "This user has downloaded  20  files from this system."},
                         {25, kKeyPrompt}});
         // Twenty hits, an empty line, the total and the row opened after it make 23 lines, of
         // which the window keeps 9 to 23. Hits 9 to 20 therefore stand on rows 10 to 21, and the
         // total on row 23.
         for (int i = 9; i <= 20; ++i) rows[10 + (i - 9) - 1] = ManyColumns(i);
         return rows;
       }(),
       21},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBench bench;
    bench.WriteDatabase(c.database);
    bench.session.Type(c.keys);
    bench.typedAtPoll = c.typedAtPoll;
    const std::size_t questionWaits = c.keys.size();  // one wait for each key typed
    c.report(bench.session.console, "");
    const auto& waits = bench.session.waits;
    // The typed answers, then one wait for each pause, then the closing wait. The first case gives
    // 12 + 2 + 1 = 15.
    ASSERT_EQ(waits.size(), questionWaits + c.pauses.size() + 1);
    for (std::size_t i = 0; i < c.pauses.size(); ++i) {
      ExpectRows(waits[questionWaits + i], c.pauses[i], "pause " + std::to_string(i + 1));
    }
    ExpectRows(waits.back(), c.final, "final wait");
    EXPECT_EQ(bench.polls, c.polls);
    EXPECT_EQ(bench.unscriptedWaits, 1);
    // Leftover keys would show that a pause did not take both of its keys.
    EXPECT_TRUE(bench.session.keys.empty());
  }
}

TEST(ReportFrame, BatchRunsAppendCompleteReportsToTalvexTxt) {
  struct {
    const char* name;
    const char* existing;  // nullptr: no report file yet
    std::string before;
    const char* expectedName;
    std::string expectedBefore;
  } cases[] = {
      {"created under its own name", nullptr, "", "Talvex.txt", ""},
      {"found without regard to case, written over its end-of-file mark", "TALVEX.TXT",
       "earlier report\r\n\x1a", "TALVEX.TXT", "earlier report\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBench bench;
    bench.WriteDatabase(SampleDatabase());
    if (c.existing != nullptr) WriteWholeFile(bench.directory.path / c.existing, c.before);
    UploadReport(bench.session.console, "JOHN SMITH");
    DownloadReport(bench.session.console, "john smith");
    // The second run has to append behind the first, so the two reports follow each other in call
    // order. In the second case the old end-of-file byte 0x1A must be gone, or it would stand
    // between the earlier text and the new report.
    EXPECT_EQ(bench.Contents(c.expectedName),
              c.expectedBefore + kUploadFileReport + kDownloadFileReport);
    // Comparing the whole set of names also shows that an existing TALVEX.TXT was reused and no
    // second file was made beside it.
    EXPECT_EQ(bench.Files(), (std::set<std::string>{"TALVEX.DAT", c.expectedName}));
    EXPECT_TRUE(bench.session.waits.empty());
    EXPECT_EQ(bench.polls, 0);
    EXPECT_EQ(bench.unscriptedWaits, 0);
  }
}

// A printer command's input ends with the report's last line, before the closing key: it has
// the whole report then (an lp job starts), not only once the key is pressed.
TEST(ReportFrame, ThePrinterCommandHasTheWholeReportAtTheClosingKey) {
  ReportBench bench;
  bench.WriteDatabase(SampleDatabase());
  setenv("VINTREL_PRINTER", "|cat >printed", 1);
  bench.session.Type("2JOHN SMITH\r");
  // This text remains if the closing wait is not reached, which tells that failure apart from a
  // command that wrote nothing.
  std::string atClosingKey = "no closing key";
  // A copy of the bench's own callback, taken before it is replaced; the wrapper forwards to it
  // and would call itself if it looked up nextKey at that point.
  const auto keys = bench.session.console.nextKey;
  bench.session.console.nextKey = [&](bool wait) {
    // Only the closing wait finds the script used up, since even the last Enter is still queued
    // when it is awaited. The output is read before the key is passed on, so it holds just what
    // the command had written by then.
    if (wait && bench.session.keys.empty()) atClosingKey = bench.Contents("printed");
    return keys(wait);
  };
  DownloadReport(bench.session.console, "");
  EXPECT_EQ(atClosingKey, kDownloadPrinterHeader + kDownloadHits + "\r\n" +
                              "This user has downloaded  3  files from this system. \r\n\r\n");
  EXPECT_EQ(bench.unscriptedWaits, 1);
}

// A signal that arrives while a batch report scans a long database ends the report at the scan's
// next progress check, about a block later, with 128 + the signal: the scan does not run on to
// the end first.
TEST(ReportFrame, ASignalDuringTheScanEndsTheReportSoonAfter) {
  // Has to come before the raise below: without a handler, SIGTERM would end the test process
  // itself.
  InstallSignalHandlers();
  ReportBench bench;
  constexpr std::size_t kRecords = 6 * kScanBlockRecords;
  // Every record is a hit, so the number of lines in the report file tells how far the scan got.
  const std::string hit = RawRecord('U', "JOHN SMITH", "03152026", "ABC.ZIP");
  std::string database;
  for (std::size_t i = 0; i < kRecords; ++i) database += hit;
  bench.WriteDatabase(database);
  int progressShows = 0;
  bench.session.console.show = [&](const Screen&, ShowReason reason) {
    // The count goes up only for progress shows, and the signal is raised at the first of them, so
    // the scan has begun when it arrives.
    if (reason == ShowReason::kProgress && ++progressShows == 1) std::raise(SIGTERM);
  };
  const int code = FailureOf([&] { UploadReport(bench.session.console, "JOHN SMITH"); });
  CloseAllFilesQuietly();
  EXPECT_EQ(code, kSignalBase + SIGTERM);
  const std::string listing = bench.Contents("Talvex.txt");
  const auto lines = static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n'));
  // A scan run to its end would write at least six blocks of lines; staying under three shows that
  // it stopped early, with room for the heading lines and the block in progress.
  EXPECT_LT(lines, 3 * kScanBlockRecords);
}

// An account that may read the database but not write it (an assistant's, a page's job) gets
// its reports all the same; a database it cannot read is still refused.
TEST(ReportFrame, ADatabaseThatMayOnlyBeReadIsReportedFrom) {
  namespace fs = std::filesystem;
  struct {
    const char* name;
    fs::perms database;
    int code;
  } cases[] = {
      {"read only", fs::perms::owner_read | fs::perms::group_read, 0},
      {"neither read nor written", fs::perms::none, kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBench bench;
    bench.WriteDatabase(SampleDatabase());
    const fs::path database = bench.directory.path / "TALVEX.DAT";
    // Permission bits do not hold back a superuser, so without this scope the unreadable case
    // would open the database when the tests run as root.
    UnprivilegedScope unprivileged(bench.directory.path);
    fs::permissions(database, c.database);
    EXPECT_EQ(FailureOf([&] {
                UploadReport(bench.session.console, "JOHN SMITH");
                // Closing inside the captured call makes a failure at closing time count towards
                // the code as well.
                CloseAllFiles();
              }),
              c.code);
    // When the report fails, the CloseAllFiles above is not reached, so the files are closed here
    // before the checks go on.
    CloseAllFilesQuietly();
    if (c.code == 0) {
      EXPECT_EQ(bench.Contents("Talvex.txt"), kUploadFileReport);
    }
    // Gives back read access, which the second case took away, so that the next check can compare
    // the database with its original bytes.
    fs::permissions(database, fs::perms::owner_read);
    EXPECT_EQ(bench.Contents("TALVEX.DAT"), SampleDatabase());
  }
}

}  // namespace
}  // namespace vintrel
