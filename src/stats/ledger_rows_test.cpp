/*
 * Checks the ledgers against small boards whose figures can be worked out by hand. The Ledgers
 * tests share kBoard, which CountModel writes to a database file in one of three stored orders and
 * counts into a summary; the expected values are the same for all three, so no figure there may
 * depend on stored order. The moment cases use boards of one file each, where stored order does
 * matter once moments tie. The date test hands records to CountRecords directly, and RatioText is
 * tested on numbers alone.
 */
#include "stats/ledger_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "stats/stats_figures.h"
#include "stats/summary_pass.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

// Fields as the text a record stores. The date is month, day, year and the time hours and minutes,
// so "01052021" is the 5th of January, which the ledgers give as 20210105.
struct ModelRecord {
  const char* kind;
  const char* user;
  const char* date;
  const char* time;
  const char* file;
};

// A small board, in the order it logged the transfers.
const ModelRecord kBoard[] = {
    {"D", "BOB", "01042021", "0900", "TOOL.ARJ"},  // a download before the file's first upload
    {"U", "amy", "01052021", "1000", "GAME.ZIP"},
    {"U", "CAROL", "01052021", "1100", "TOOL.ARJ"},
    {"D", "bob", "01052021", "1200", "GAME.ZIP"},
    {"D", "BOB", "01052021", "1300", "TOOL.ARJ"},
    {"U", "AMY", "02012021", "0800", "TOOL.ARJ"},  // uploaded a second time
    {"D", "DAN", "02022021", "2300", "GAME.ZIP"},
    {"D", "DAN", "13012021", "2300", "OLD.TXT"},  // no valid date
    {"U", "EVE", "02032021", "0100", "IDLE.ZIP"},
    {"D", "CAROL", "02032021", "0200", "  game.zip"},  // the same file in another case
    {"D", "BOB", "02032021", "0300", "TOOL.ARJ"},
    {"X", "FAY", "02042021", "0400", "GAME.ZIP"},
};
// An index into kBoard as logged; a record inserted ahead of EVE's upload moves it.
constexpr std::size_t kIdleUpload = 8;  // the one upload nobody took

// Records follow one another with nothing between them. Names go in as the model spells them, so
// the tests also cover "amy" and "AMY" ending up as one user.
std::string DatabaseOf(const std::vector<ModelRecord>& model) {
  std::string bytes;
  for (const ModelRecord& m : model) {
    TransferRecord record;
    SetTextField(record, kKindField, m.kind);
    SetTextField(record, kUserNameField, m.user);
    SetTextField(record, kDateField, m.date);
    SetTextField(record, kTimeField, m.time);
    SetTextField(record, kFileNameField, m.file);
    SetTextField(record, kMarkerField, "ZAQ");
    bytes.append(record.bytes.data(), kRecordSize);
  }
  return bytes;
}

// The orders the board's records are stored in: as logged, the other way round, and shuffled
// (a board rebuilt from several logs, or restored). Every figure is the same in each.
enum class StoredOrder { kAsLogged, kReversed, kShuffled };

// The model is taken by value, so reordering it leaves the caller's board alone. The file name is
// relative, and the tests calling this hold a TempDirectory.
void CountModel(std::vector<ModelRecord> model, StoredOrder order, StatsSummary& summary) {
  if (order == StoredOrder::kReversed) std::reverse(model.begin(), model.end());
  if (order == StoredOrder::kShuffled) {
    std::vector<ModelRecord> shuffled;
    // A step of 5 visits each record once unless the size is a multiple of 5: the 12 of kBoard are
    // stored as 0, 5, 10, 3, 8, 1, 6, 11, 4, 9, 2, 7.
    for (std::size_t i = 0; i < model.size(); ++i) shuffled.push_back(model[i * 5 % model.size()]);
    // With 10 records the step would give 0 and 5 over and over, so such a board keeps its logged
    // order.
    if (model.size() % 5 != 0) model = shuffled;
  }
  WriteWholeFile("TALVEX.DAT", DatabaseOf(model));
  CountSummary("TALVEX.DAT", RecordFilter{}, summary);
}

// Row order is kept, so one comparison covers both which names are there and how they are sorted.
std::vector<std::string> UserNames(const std::vector<UserLedgerRow>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.user);
  return names;
}

std::vector<std::string> FileNames(const std::vector<FileLedgerRow>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.file);
  return names;
}

std::string OrderName(StoredOrder order) {
  const char* const names[] = {"AsLogged", "Reversed", "Shuffled"};
  // Indexed by the enumerator's value: the names must stand in the order of StoredOrder.
  return names[static_cast<int>(order)];
}

class Ledgers : public ::testing::TestWithParam<StoredOrder> {
 protected:
  // googletest builds a new fixture for each test and parameter, so each run gets its own
  // directory object.
  TempDirectory directory;
};

TEST_P(Ledgers, UserRowsOfTheModel) {
  StatsSummary summary;
  CountModel({std::begin(kBoard), std::end(kBoard)}, GetParam(), summary);
  // user, uploads, downloads, first date, last date, days with a transfer
  const UserLedgerRow expected[] = {
      {"BOB", 0, 4, 20210104, 20210203, 3},  // 01-05 twice is one day
      {"DAN", 0, 2, 20210202, 20210202, 1},  // the record of no valid date has no day
      {"CAROL", 1, 1, 20210105, 20210203, 2}, {"AMY", 2, 0, 20210105, 20210201, 2},
      {"EVE", 1, 0, 20210203, 20210203, 1},   {"FAY", 0, 0, 20210204, 20210204, 1},
  };
  // BOB, DAN and CAROL go by downloads; AMY, EVE and FAY have none and go by name. FAY's one
  // record, of kind X, counts as neither upload nor download but still gives a row, a date and a
  // day.
  std::vector<UserLedgerRow> rows = UserLedger(summary, LedgerSort::kDownloads, kAllRows);
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].user);
    EXPECT_EQ(rows[i].user, expected[i].user);
    EXPECT_EQ(rows[i].uploads, expected[i].uploads);
    EXPECT_EQ(rows[i].downloads, expected[i].downloads);
    EXPECT_EQ(rows[i].firstDate, expected[i].firstDate);
    EXPECT_EQ(rows[i].lastDate, expected[i].lastDate);
    EXPECT_EQ(rows[i].days, expected[i].days);
  }
}

TEST_P(Ledgers, FileRowsOfTheModel) {
  StatsSummary summary;
  CountModel({std::begin(kBoard), std::end(kBoard)}, GetParam(), summary);
  const FileLedgerRow expected[] = {
      // file, uploads, downloads, since the first upload, uploaded, its date, uploader, last
      {"GAME.ZIP", 1, 3, 3, true, 20210105, "AMY", 20210203},
      {"TOOL.ARJ", 2, 3, 2, true, 20210105, "CAROL", 20210203},  // uploaded twice
      {"OLD.TXT", 0, 1, 0, false, 0, "", 0},
      {"IDLE.ZIP", 1, 0, 0, true, 20210203, "EVE", 0},
  };
  // GAME.ZIP and TOOL.ARJ tie at 3 downloads and go by name. TOOL.ARJ has 2 since its upload
  // because BOB's of 01-04 is dated before CAROL's upload of 01-05; AMY's later upload changes
  // neither the uploader nor that count.
  std::vector<FileLedgerRow> rows = FileLedger(summary, LedgerSort::kDownloads, kAllRows, false);
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].file);
    EXPECT_EQ(rows[i].file, expected[i].file);
    EXPECT_EQ(rows[i].uploads, expected[i].uploads);
    EXPECT_EQ(rows[i].downloads, expected[i].downloads);
    EXPECT_EQ(rows[i].downloadsSinceUpload, expected[i].downloadsSinceUpload);
    EXPECT_EQ(rows[i].uploaded, expected[i].uploaded);
    EXPECT_EQ(rows[i].firstUploadDate, expected[i].firstUploadDate);
    EXPECT_EQ(rows[i].uploader, expected[i].uploader);
    EXPECT_EQ(rows[i].lastDownloadDate, expected[i].lastDownloadDate);
  }
  // OLD.TXT has 0 downloads since an upload too, but was never uploaded, so it must not show.
  EXPECT_EQ(FileNames(FileLedger(summary, LedgerSort::kOldest, kAllRows, true)),
            std::vector<std::string>{"IDLE.ZIP"});
}

// Every sort, ties by name; the top rows are the first rows of the whole order.
TEST_P(Ledgers, SortsAndTies) {
  StatsSummary summary;
  CountModel({std::begin(kBoard), std::end(kBoard)}, GetParam(), summary);
  using Names = std::vector<std::string>;
  // Under kRatio BOB with 4 on 0 and DAN with 2 on 0 lead by downloads, CAROL has 1 on 1, AMY and
  // EVE tie at zero, and FAY has neither kind. GAME.ZIP has 3 on 1, TOOL.ARJ 3 on 2. Under kLast
  // IDLE.ZIP and OLD.TXT have no download date and go last, by name.
  struct Case {
    LedgerSort sort;
    Names users;
    Names files;
  } cases[] = {
      {LedgerSort::kUploads,
       {"AMY", "CAROL", "EVE", "BOB", "DAN", "FAY"},
       {"TOOL.ARJ", "GAME.ZIP", "IDLE.ZIP", "OLD.TXT"}},
      // No upload but downloads ranks above every ratio, no transfer below every one.
      {LedgerSort::kRatio,
       {"BOB", "DAN", "CAROL", "AMY", "EVE", "FAY"},
       {"OLD.TXT", "GAME.ZIP", "TOOL.ARJ", "IDLE.ZIP"}},
      {LedgerSort::kLast,
       {"FAY", "BOB", "CAROL", "EVE", "DAN", "AMY"},
       {"GAME.ZIP", "TOOL.ARJ", "IDLE.ZIP", "OLD.TXT"}},
      {LedgerSort::kName,
       {"AMY", "BOB", "CAROL", "DAN", "EVE", "FAY"},
       {"GAME.ZIP", "IDLE.ZIP", "OLD.TXT", "TOOL.ARJ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sort));
    EXPECT_EQ(UserNames(UserLedger(summary, c.sort, kAllRows)), c.users);
    EXPECT_EQ(FileNames(FileLedger(summary, c.sort, kAllRows, false)), c.files);
    // A cut ledger is sorted only as far as its last row, so its rows are checked against the head
    // of the full order.
    EXPECT_EQ(UserNames(UserLedger(summary, c.sort, 2)),
              Names(c.users.begin(), c.users.begin() + 2));
    EXPECT_EQ(FileNames(FileLedger(summary, c.sort, 1, false)), Names{c.files.front()});
  }
  // The page's ranking by ratio keeps the users of at least a number of downloads.
  EXPECT_EQ(UserNames(UserLedger(summary, LedgerSort::kRatio, kAllRows, 2)), (Names{"BOB", "DAN"}));
}

// Where every upload was taken there is nothing to prune.
TEST_P(Ledgers, NothingToPruneWhenEveryUploadWasTaken) {
  std::vector<ModelRecord> model(std::begin(kBoard), std::end(kBoard));
  model.erase(model.begin() + kIdleUpload);
  StatsSummary summary;
  CountModel(model, GetParam(), summary);
  EXPECT_TRUE(FileLedger(summary, LedgerSort::kOldest, kAllRows, true).empty());
  // IDLE.ZIP goes with its only record, leaving GAME.ZIP, TOOL.ARJ and OLD.TXT.
  EXPECT_EQ(FileLedger(summary, LedgerSort::kOldest, kAllRows, false).size(), 3u);
}

TEST_P(Ledgers, TheBoardsWeekAndMonths) {
  StatsSummary summary;
  CountModel({std::begin(kBoard), std::end(kBoard)}, GetParam(), summary);
  // 01-04-2021 and 02-01-2021 are Mondays; the record of no valid date is left out.
  EXPECT_EQ(Weekdays(summary), (std::array<std::uint64_t, 7>{2, 5, 3, 1, 0, 0, 0}));
  // weekHours goes by weekday from Monday, then by hour: BOB's download of 01-04 at 0900 is
  // [0][9].
  EXPECT_EQ(summary.weekHours[0][9], 1u);
  EXPECT_EQ(summary.weekHours[0][8], 1u);
  // DAN has two records at 2300, but the one dated 13012021 has no weekday, so the cell holds 1.
  EXPECT_EQ(summary.weekHours[1][23], 1u);
  EXPECT_EQ(summary.weekHours[3][4], 1u);
  std::uint64_t inGrid = 0;
  for (const auto& day : summary.weekHours)
    for (std::uint64_t count : day) inGrid += count;
  // The 12 records of kBoard less the one without a valid date; the X record is in.
  EXPECT_EQ(inGrid, 11u);
  StatsFigures figures = FiguresOf(summary, 10);
  // January and February; the record without a valid date opens no third month. Users are counted
  // once a month, so January's five records give three.
  ASSERT_EQ(figures.months.size(), 2u);
  EXPECT_EQ(figures.months[0].users, 3u);  // AMY, BOB, CAROL
  EXPECT_EQ(figures.months[1].users, 6u);
}

// Each TEST_P runs once per order, under a name ending in AsLogged, Reversed or Shuffled;
// googletest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Orders, Ledgers,
                         ::testing::Values(StoredOrder::kAsLogged, StoredOrder::kReversed,
                                           StoredOrder::kShuffled),
                         [](const auto& info) { return OrderName(info.param); });

// A file's first upload and the downloads since it go by date and time, the order of the file
// breaking ties only; a time that is not valid stands after every time of its date, a record
// without a valid date after every dated one.
TEST(LedgerMoments, FirstUploadAndDownloadsSinceByDateAndTime) {
  struct Case {
    const char* what;
    std::vector<ModelRecord> board;  // all of file A.ZIP
    // Downloads that stand after the first upload. In the last case EVE's upload of 01-05 takes
    // over from AMY's of 01-10 although stored last, so BOB's downloads of 01-08 and 01-12 count
    // and that of 01-03 does not: 2.
    std::uint64_t since;
    const char* uploader;
    // 0 where the only upload is undated. There the download dated 00000000 stands before CAROL's
    // upload and the one dated 99999999 after it by stored order alone, which makes since 1.
    int uploadDate;
  } cases[] = {
      {"a download dated before the upload, stored after it",
       {{"U", "AMY", "01052021", "1000", "A.ZIP"}, {"D", "BOB", "01052021", "0900", "A.ZIP"}},
       0,
       "AMY",
       20210105},
      {"the same moment: the upload stored first",
       {{"U", "AMY", "01052021", "1000", "A.ZIP"}, {"D", "BOB", "01052021", "1000", "A.ZIP"}},
       1,
       "AMY",
       20210105},
      {"the same moment: the download stored first",
       {{"D", "BOB", "01052021", "1000", "A.ZIP"}, {"U", "AMY", "01052021", "1000", "A.ZIP"}},
       0,
       "AMY",
       20210105},
      {"an undated download stands after a dated upload",
       {{"D", "BOB", "13052021", "1000", "A.ZIP"}, {"U", "AMY", "01052021", "1000", "A.ZIP"}},
       1,
       "AMY",
       20210105},
      {"a dated upload comes before an undated one",
       {{"U", "CAROL", "        ", "1000", "A.ZIP"},
        {"D", "BOB", "01072021", "1000", "A.ZIP"},
        {"U", "AMY", "01092021", "1000", "A.ZIP"}},
       0,
       "AMY",
       20210109},
      {"only an undated upload: dated downloads stand before it, undated ones by the file",
       {{"D", "BOB", "01072021", "1000", "A.ZIP"},
        {"D", "BOB", "00000000", "1000", "A.ZIP"},
        {"U", "CAROL", "        ", "1000", "A.ZIP"},
        {"D", "DAN", "99999999", "1000", "A.ZIP"}},
       1,
       "CAROL",
       0},
      {"a time that is not valid stands after every time of its date",
       {{"U", "AMY", "01052021", "25:0", "A.ZIP"}, {"D", "BOB", "01052021", "2359", "A.ZIP"}},
       0,
       "AMY",
       20210105},
      {"an upload stored after the downloads of its date, before them all in time",
       {{"D", "BOB", "01052021", "1100", "A.ZIP"},
        {"D", "BOB", "01052021", "1200", "A.ZIP"},
        {"D", "BOB", "01042021", "0900", "A.ZIP"},
        {"U", "EVE", "01052021", "1000", "A.ZIP"}},
       2,
       "EVE",
       20210105},
      {"an upload stored after the downloads of its date, between them in time",
       {{"D", "BOB", "01052021", "1200", "A.ZIP"},
        {"D", "BOB", "01052021", "0900", "A.ZIP"},
        {"D", "BOB", "01052021", "1000", "A.ZIP"},
        {"U", "EVE", "01052021", "1000", "A.ZIP"}},
       1,
       "EVE",
       20210105},
      {"an earlier upload stored after downloads that stand after it",
       {{"U", "AMY", "01102021", "1000", "A.ZIP"},
        {"D", "BOB", "01082021", "1000", "A.ZIP"},
        {"D", "BOB", "01122021", "1000", "A.ZIP"},
        {"D", "BOB", "01032021", "1000", "A.ZIP"},
        {"U", "EVE", "01052021", "1000", "A.ZIP"}},
       2,
       "EVE",
       20210105},
  };
  TempDirectory directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile("TALVEX.DAT", DatabaseOf(c.board));
    // A new summary for each case, so that no board's counts reach the next.
    StatsSummary summary;
    CountSummary("TALVEX.DAT", RecordFilter{}, summary);
    std::vector<FileLedgerRow> rows = FileLedger(summary, LedgerSort::kName, kAllRows, false);
    // Every record names A.ZIP, so there is one row; asserted because rows[0] is read next.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].downloadsSinceUpload, c.since);
    EXPECT_EQ(rows[0].uploader, c.uploader);
    EXPECT_EQ(rows[0].firstUploadDate, c.uploadDate);
  }
}

// A stray date outside the board's years is no date of the week, of a day or of the ledgers.
TEST(LedgerDates, OutsideTheBoardsYearsLeftOut) {
  StatsSummary summary;
  // With 2027 as the last year, a date in 9999 falls outside the board's years, as one in year
  // 0000 does at the other end.
  summary.lastBoardYear = 2027;
  for (const ModelRecord& m : {ModelRecord{"U", "AMY", "03012021", "1000", "A.ZIP"},
                               ModelRecord{"D", "AMY", "01010000", "1100", "A.ZIP"},
                               ModelRecord{"D", "AMY", "12319999", "1200", "A.ZIP"}}) {
    TransferRecord record;
    SetTextField(record, kKindField, m.kind);
    SetTextField(record, kUserNameField, m.user);
    SetTextField(record, kDateField, m.date);
    SetTextField(record, kTimeField, m.time);
    SetTextField(record, kFileNameField, m.file);
    CountRecords(summary, &record, 1);
  }
  std::vector<UserLedgerRow> users = UserLedger(summary, LedgerSort::kName, kAllRows);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].firstDate, 20210301);
  EXPECT_EQ(users[0].lastDate, 20210301);
  EXPECT_EQ(users[0].days, 1u);
  std::vector<FileLedgerRow> files = FileLedger(summary, LedgerSort::kName, kAllRows, false);
  ASSERT_EQ(files.size(), 1u);
  // A record without a usable date stands after the dated ones, so both downloads count as since
  // the upload while neither supplies a last date.
  EXPECT_EQ(files[0].downloadsSinceUpload, 2u);
  EXPECT_EQ(files[0].lastDownloadDate, 0);
  std::uint64_t week = 0;
  for (std::uint64_t count : Weekdays(summary)) week += count;
  EXPECT_EQ(week, 1u);
  EXPECT_EQ(summary.weekHours[0][10], 1u);  // 03-01-2021 was a Monday
}

TEST(RatioText, TwoDecimalsRoundedHalfUp) {
  struct Case {
    std::uint64_t downloads, uploads;
    // 1 on 8 is exactly 0.125 and goes up. 1 on 200 is exactly half a hundredth and goes up too,
    // while 1 on 201 falls just short: (200 + 201) / 402 is 0. The largest count checks that 200
    // times it does not wrap.
    const char* text;
  } cases[] = {{7, 2, "3.50"},   {1, 3, "0.33"},
               {2, 3, "0.67"},   {1, 8, "0.13"},
               {0, 5, "0.00"},   {5, 0, ""},
               {0, 0, ""},       {1, 200, "0.01"},
               {1, 201, "0.00"}, {UINT64_MAX, 1, "18446744073709551615.00"}};
  for (const Case& c : cases)
    EXPECT_EQ(RatioText(c.downloads, c.uploads), c.text) << c.downloads << "/" << c.uploads;
}

}  // namespace
}  // namespace vintrel
