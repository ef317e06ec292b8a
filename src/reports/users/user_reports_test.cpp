/*
 * Runs the upload and download reports over a sample database, once per table row, and compares
 * the outcome on screen, printer and file byte for byte. A row gives either typed keys, whose
 * first picks the target (1 screen, 2 printer, 3 file), or an argument, which starts a BatchMode
 * run without keys. The loop sets up a new bench for each row, runs the report, checks that the
 * database is unchanged and leaves the other comparisons to ExpectListingOutcome.
 */
#include "reports/users/user_reports.h"

#include <gtest/gtest.h>

#include "testing/report_test_fixture.h"

namespace vintrel {
namespace {

// One run and all it should leave behind. The defaults stand for "nothing happens", so a row names
// just the effects it expects, and an effect it leaves out is expected to be absent.
struct ListingCase {
  const char* name;
  // Each row has to set this, as the loop calls it without a test for null.
  Report report = nullptr;
  // Left empty for the interactive rows, because any text here would bypass the menu.
  std::string argument{};
  std::string keys{};
  // When true, no database file is written at all, and the report itself creates an empty one.
  bool emptyDatabase = false;
  const char* reportFile = nullptr;  // nullptr: no report file is written
  std::string fileBytes{};
  std::string printerBytes{};  // empty: nothing is printed
  ScreenRows screen{};         // at the final key wait, or at the end when there is none
  bool waitsAtEnd = false;     // for a key after the listing
  // Screen listings look for a key once in each pass, including the one that meets the end of the
  // data; printer and file listings do not look, so 0 stands for them.
  int polls = 0;
  // A "Z" typed after the last answer must still be queued when such a listing ends; a count of 0
  // would show that the listing had read it.
  std::size_t keysLeft = 0;  // keys typed before a printer or file listing stay unread
};

// The rows cover the three targets and BatchMode for both reports, then the edges of the name
// rule: a leading blank counts, two blanks find the blank name, and BatchMode accepts a single
// character although the question does not.
TEST(UserReports, ListEachTargetByteForByte) {
  // The number brings a blank on either side of its own, next to the blanks of the texts around
  // it, hence two blanks before and after the 2. Printer rows add one more blank at the end.
  const std::string uploadTotal = "This user has uploaded  2  files to this system.";
  const std::string downloadTotal = "This user has downloaded  3  files from this system.";
  // Lower-case searches find names stored in another case, and the hits are printed as stored:
  // "john smith" stays lower-case in its row. A missing database still costs one pass, which shows
  // as a single dot and a count of 0.
  const ListingCase cases[] = {
      {.name = "upload, screen, name typed in lower case with trailing blanks",
       .report = UploadReport,
       .keys = "1john smith  \r",
       .screen = ScreenWith({{8, kHeadingText},
                             {9, kDashText},
                             {10, Columns("JOHN SMITH", "ABC.ZIP", "03-15-2026")},
                             {11, Columns("john smith", "low.zip", "04-01-2026")},
                             {13, uploadTotal},
                             {25, kKeyPrompt}}),
       .waitsAtEnd = true,
       .polls = kSamplePasses},
      {.name = "download, screen",
       .report = DownloadReport,
       .keys = "1JOHN SMITH\r",
       .screen = ScreenWith({{8, kHeadingText},
                             {9, kDashText},
                             {10, Columns("JOHN SMITH", "DEF.ZIP", "03-16-2026")},
                             {11, Columns("John Smith", "XYZ.ARC", "12-01-2025")},
                             {12, Columns("JOHN SMITH", "TWELVECHARS1", "07-07-2026")},
                             {14, downloadTotal},
                             {25, kKeyPrompt}}),
       .waitsAtEnd = true,
       .polls = kSamplePasses},
      {.name = "upload, printer: returns without waiting",
       .report = UploadReport,
       .keys = "2john smith\rZ",
       .printerBytes = kUploadPrinterHeader + kUploadHits + "\r\n" + uploadTotal + " \r\n",
       .screen = WorkingScreen(kSamplePasses),
       .keysLeft = 1},
      {.name = "download, printer: an empty line after the total, then a key wait",
       .report = DownloadReport,
       .keys = "2john smith\r",
       .printerBytes =
           kDownloadPrinterHeader + kDownloadHits + "\r\n" + downloadTotal + " \r\n\r\n",
       .screen = ScreenWith(
           {{19, "Working..."}, {20, std::string(kSamplePasses, '.')}, {25, kKeyPrompt}}),
       .waitsAtEnd = true},
      {.name = "upload, file",
       .report = UploadReport,
       .keys = "3john smith\rout.txt\rZ",
       .reportFile = "out.txt",
       .fileBytes = kUploadFileReport,
       .screen = WorkingScreen(kSamplePasses),
       .keysLeft = 1},
      {.name = "download, file",
       .report = DownloadReport,
       .keys = "3john smith\rout.txt\rZ",
       .reportFile = "out.txt",
       .fileBytes = kDownloadFileReport,
       .screen = WorkingScreen(kSamplePasses),
       .keysLeft = 1},
      {.name = "upload, BatchMode upper-cases the argument",
       .report = UploadReport,
       .argument = "john smith",
       .keys = "",
       .reportFile = "Talvex.txt",
       .fileBytes = kUploadFileReport,
       .screen = WorkingScreen(kSamplePasses)},
      {.name = "download, BatchMode",
       .report = DownloadReport,
       .argument = "JOHN SMITH",
       .keys = "",
       .reportFile = "Talvex.txt",
       .fileBytes = kDownloadFileReport,
       .screen = WorkingScreen(kSamplePasses)},
      {.name = "upload, a leading blank finds only the name stored with it",
       .report = UploadReport,
       .keys = "3 john smith\rout.txt\r",
       .reportFile = "out.txt",
       .fileBytes = kUploadFileHeader + Line(" JOHN SMITH", "LEAD.ZIP", "04-02-2026") + "\r\n" +
                    "This user has uploaded  1  files to this system.\r\n",
       .screen = WorkingScreen(kSamplePasses)},
      {.name = "upload, two blanks are accepted and find the blank name",
       .report = UploadReport,
       .keys = "3  \rout.txt\r",
       .reportFile = "out.txt",
       .fileBytes = kUploadFileHeader + Line("", "BLANK.ZIP", "08-08-2026") + "\r\n" +
                    "This user has uploaded  1  files to this system.\r\n",
       .screen = WorkingScreen(kSamplePasses)},
      {.name = "download, BatchMode takes a one-character name",
       .report = DownloadReport,
       .argument = "j",
       .keys = "",
       .reportFile = "Talvex.txt",
       .fileBytes = kDownloadFileHeader + Line("j", "ONE.ZIP", "09-09-2026") + "\r\n" +
                    "This user has downloaded  1  files from this system.\r\n\r\n",
       .screen = WorkingScreen(kSamplePasses)},
      {.name = "upload, BatchMode on a missing database: one pass, a count of 0",
       .report = UploadReport,
       .argument = "JOHN SMITH",
       .keys = "",
       .emptyDatabase = true,
       .reportFile = "Talvex.txt",
       .fileBytes = kUploadFileHeader + "\r\nThis user has uploaded  0  files to this system.\r\n",
       .screen = WorkingScreen(1)},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBench bench;
    // The sample is written anew for each row, so no row depends on what an earlier one left.
    if (!c.emptyDatabase) bench.WriteDatabase(SampleDatabase());
    // All keys are queued before the report starts; for BatchMode rows this adds none.
    bench.session.Type(c.keys);

    c.report(bench.session.console, c.argument);

    // The reports read the database and must not change it; for a missing one, the file they
    // create has to stay empty.
    EXPECT_EQ(bench.Contents("TALVEX.DAT"), c.emptyDatabase ? "" : SampleDatabase());
    ExpectListingOutcome(bench, c);
  }
}

}  // namespace
}  // namespace vintrel
