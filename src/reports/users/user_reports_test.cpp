#include "reports/users/user_reports.h"

#include <gtest/gtest.h>

#include "testing/report_test_fixture.h"

namespace vintrel {
namespace {

struct ListingCase {
  const char* name;
  Report report;
  std::string argument;
  std::string keys;
  bool emptyDatabase;
  const char* reportFile;  // nullptr: no report file is written
  std::string fileBytes;
  std::string printerBytes;  // empty: nothing is printed
  ScreenRows screen;         // at the final key wait, or at the end when there is none
  bool waitsAtEnd;           // for a key after the listing
  int polls;
  std::size_t keysLeft;  // keys typed before a printer or file listing stay unread
};

TEST(UserReports, ListEachTargetByteForByte) {
  const std::string uploadTotal = "This user has uploaded  2  files to this system.";
  const std::string downloadTotal = "This user has downloaded  3  files from this system.";
  const ListingCase cases[] = {
      {"upload, screen, name typed in lower case with trailing blanks", UploadReport, "",
       "1john smith  \r", false, nullptr, "", "",
       ScreenWith({{8, kHeadingText},
                   {9, kDashText},
                   {10, Columns("JOHN SMITH", "ABC.ZIP", "03-15-2026")},
                   {11, Columns("john smith", "low.zip", "04-01-2026")},
                   {13, uploadTotal},
                   {25, kKeyPrompt}}),
       true, kSamplePasses, 0},
      {"download, screen", DownloadReport, "", "1JOHN SMITH\r", false, nullptr, "", "",
       ScreenWith({{8, kHeadingText},
                   {9, kDashText},
                   {10, Columns("JOHN SMITH", "DEF.ZIP", "03-16-2026")},
                   {11, Columns("John Smith", "XYZ.ARC", "12-01-2025")},
                   {12, Columns("JOHN SMITH", "TWELVECHARS1", "07-07-2026")},
                   {14, downloadTotal},
                   {25, kKeyPrompt}}),
       true, kSamplePasses, 0},
      {"upload, printer: returns without waiting", UploadReport, "", "2john smith\rZ", false,
       nullptr, "", kUploadPrinterHeader + kUploadHits + "\r\n" + uploadTotal + " \r\n",
       WorkingScreen(kSamplePasses), false, 0, 1},
      {"download, printer: an empty line after the total, then a key wait", DownloadReport, "",
       "2john smith\r", false, nullptr, "",
       kDownloadPrinterHeader + kDownloadHits + "\r\n" + downloadTotal + " \r\n\r\n",
       ScreenWith({{19, "Working..."}, {20, std::string(kSamplePasses, '.')}, {25, kKeyPrompt}}),
       true, 0, 0},
      {"upload, file", UploadReport, "", "3john smith\rout.txt\rZ", false, "out.txt",
       kUploadFileReport, "", WorkingScreen(kSamplePasses), false, 0, 1},
      {"download, file", DownloadReport, "", "3john smith\rout.txt\rZ", false, "out.txt",
       kDownloadFileReport, "", WorkingScreen(kSamplePasses), false, 0, 1},
      {"upload, BatchMode upper-cases the argument", UploadReport, "john smith", "", false,
       "Talvex.txt", kUploadFileReport, "", WorkingScreen(kSamplePasses), false, 0, 0},
      {"download, BatchMode", DownloadReport, "JOHN SMITH", "", false, "Talvex.txt",
       kDownloadFileReport, "", WorkingScreen(kSamplePasses), false, 0, 0},
      {"upload, a leading blank finds only the name stored with it", UploadReport, "",
       "3 john smith\rout.txt\r", false, "out.txt",
       kUploadFileHeader + Line(" JOHN SMITH", "LEAD.ZIP", "04-02-2026") + "\r\n" +
           "This user has uploaded  1  files to this system.\r\n",
       "", WorkingScreen(kSamplePasses), false, 0, 0},
      {"upload, two blanks are accepted and find the blank name", UploadReport, "",
       "3  \rout.txt\r", false, "out.txt",
       kUploadFileHeader + Line("", "BLANK.ZIP", "08-08-2026") + "\r\n" +
           "This user has uploaded  1  files to this system.\r\n",
       "", WorkingScreen(kSamplePasses), false, 0, 0},
      {"download, BatchMode takes a one-character name", DownloadReport, "j", "", false,
       "Talvex.txt",
       kDownloadFileHeader + Line("j", "ONE.ZIP", "09-09-2026") + "\r\n" +
           "This user has downloaded  1  files from this system.\r\n\r\n",
       "", WorkingScreen(kSamplePasses), false, 0, 0},
      {"upload, BatchMode on a missing database: one pass, a count of 0", UploadReport,
       "JOHN SMITH", "", true, "Talvex.txt",
       kUploadFileHeader + "\r\nThis user has uploaded  0  files to this system.\r\n", "",
       WorkingScreen(1), false, 0, 0},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBench bench;
    if (!c.emptyDatabase) bench.WriteDatabase(SampleDatabase());
    bench.session.Type(c.keys);

    c.report(bench.session.console, c.argument);

    EXPECT_EQ(bench.Contents("TALVEX.DAT"), c.emptyDatabase ? "" : SampleDatabase());
    ExpectListingOutcome(bench, c);
  }
}

}  // namespace
}  // namespace vintrel
