/*
 * Checks the file name searches against one small database, comparing screen, printer and file
 * output with texts built here. The first part prepares the records, the lines expected for them
 * and the header and closing of each target. The tests then run the searches through scripted keys
 * or a BatchMode argument: all targets in a table, the repeated questions, the accepted forms of a
 * month, a change of date during the scan, and a database of 40000 records. Since the expected
 * lines are shared, a change to SearchDatabase also touches the counts, the pass number and the
 * line groups.
 */
#include "reports/searches/file_name_searches.h"

#include <gtest/gtest.h>

#include "testing/activity_test_fixture.h"

// The scripted clock says 03-15-2026 unless a case sets another date.

namespace vintrel {
namespace {

// Each record is there to be found or refused for one reason. The lower-case abc.zip of JANE DOE
// is in no expected listing: the searched name is brought to upper case, the stored one is not.
// The leading blanks of BOB's record do not prevent a match.
std::string SearchDatabase() {
  return RawRecord('D', "JOHN SMITH", "03152026", "ABC.ZIP") +
         RawRecord('U', "MARY JONES", "03152025", "ABC.ZIP") +  // today's day, a year before
         RawRecord('D', "JANE DOE", "03152026", "abc.zip") +    // stored in lower case
         RawRecord('U', "BOB", "03152026", "  ABC.ZIP") +       // stored with leading blanks
         RawRecord(' ', "NO KIND", "03152026", "ABC.ZIP") +     // neither kind, after an upload
         RawRecord('D', "JANE DOE", "04012026", "ABC.ZIP") +
         RawRecord('U', "JOHN SMITH", "02282026", "ABC.ZIP") +
         RawRecord('D', "BOB", "12312025", "ABC.ZIP") +  //
         RawRecord('D', "BOB", "01012026", "ABC.ZIP") +  //
         RawRecord('U', "JOHN SMITH", "03152026", "TWELVECHARS1") +
         RawRecord('D', "MARY JONES", "03012026", "*.ZIP") +
         RawRecord('D', "JOHN SMITH", "03152026", "DEF.ZIP");
}
// Twelve records, and one more pass that finds the end of the database.
constexpr int kSearchPasses = 13;

// Lines carry the date with dashes, while the records above store it as eight digits.
const std::string kToday = Activity("JOHN SMITH", "ABC.ZIP", "03-15-2026", "Download");
const std::string kLastYear = Activity("MARY JONES", "ABC.ZIP", "03-15-2025", "Upload");
const std::string kLeadingBlanks = Activity("BOB", "  ABC.ZIP", "03-15-2026", "Upload");
// The record follows an upload, so a label carried over from the line before would read Upload
// here. It counts as a hit but neither as a download nor as an upload.
const std::string kNoKind = Activity("NO KIND", "ABC.ZIP", "03-15-2026", "Unknown");
const std::string kApril = Activity("JANE DOE", "ABC.ZIP", "04-01-2026", "Download");
const std::string kFebruary = Activity("JOHN SMITH", "ABC.ZIP", "02-28-2026", "Upload");
const std::string kDecember = Activity("BOB", "ABC.ZIP", "12-31-2025", "Download");
const std::string kJanuary = Activity("BOB", "ABC.ZIP", "01-01-2026", "Download");
const std::string kTwelve = Activity("JOHN SMITH", "TWELVECHARS1", "03-15-2026", "Upload");
const std::string kStar = Activity("MARY JONES", "*.ZIP", "03-01-2026", "Download");

// The count is printed with a blank on either side. As the texts end in a blank too, three hits
// give "total  3 " with two blanks before the number.
std::string Total(const std::string& name, const char* text, int hits) {
  return name + text + " " + std::to_string(hits) + " ";
}
std::string TodayTotal(const std::string& name, int hits) {
  return Total(name, " transfered to/from this system total ", hits);
}
// The month search uses this wording on the screen only; its printer and file cases expect
// FullStopTotal.
std::string ScreenMonthTotal(const std::string& name, int hits) {
  return Total(name, " transfered to/from this system .  Total = ", hits);
}
std::string FullStopTotal(const std::string& name, int hits) {
  return Total(name, " transfered to/from this system. Total = ", hits);
}

// The titles are near copies that differ in their blanks: five before the name here, four for the
// entire base, and in the file only two before the version. They are written out because the
// comparison is byte for byte.
const std::string kTodayPrinterHeader =
    TitleBlock(41, "     Vintrel   Ver. 2.0", kHost7) + EmptyLines(4) + kActivityHeadingLines;
const std::string kEntirePrinterHeader =
    TitleBlock(41, "    Vintrel   Ver. 2.0", kHost6) + EmptyLines(4) + kActivityHeadingLines;
// The file starts with an empty line, and has two empty lines before the headings where the
// printer has four.
const std::string kSearchFileHeader = "\r\n" + TitleBlock(41, "     Vintrel  Ver. 2.0", kHost7) +
                                      EmptyLines(2) + kActivityHeadingLines;

// These groups are built from the line constants above when the program starts, in order of
// definition, so they must stay below them. Within a group the lines follow the order of the
// records.
const std::string kTodayLines = Lines({kToday, kLeadingBlanks, kNoKind});
// A month search ignores the year, so the record of March 2025 belongs here, while the today
// search leaves it out.
const std::string kMarchLines = Lines({kToday, kLastYear, kLeadingBlanks, kNoKind});
// One download, one upload and the record of no kind make up today's three hits. The whole
// database gives four downloads, three uploads and that same record, which is why 4 and 3 stand
// beside a total of 8.
const std::string kAllLines =
    Lines({kToday, kLastYear, kLeadingBlanks, kNoKind, kApril, kFebruary, kDecember, kJanuary});

std::string SearchFile(const std::string& lines, const std::string& closing) {
  return kSearchFileHeader + lines + closing;
}
// The name is a parameter because the total line keeps blanks that the comparison ignores, as in
// "ABC.ZIP  ".
std::string MonthFile(const std::string& lines, int downloads, int uploads, int hits,
                      const std::string& name = "ABC.ZIP") {
  return SearchFile(lines, Closing(downloads, uploads, FullStopTotal(name, hits)));
}
// Both searches write the same header and total text to a file, so the month's builder serves here
// as well.
std::string EntireFile(const std::string& lines, int downloads, int uploads, int hits,
                       const std::string& name) {
  return MonthFile(lines, downloads, uploads, hits, name);
}

// Every case states the whole output of its target. In keys the first character answers the
// OutputMenu and each further answer ends with a carriage return: "13\rabc.zip\r" is the screen,
// month 3, then the name. Cases with an argument need no keys and write to Talvex.txt.
TEST(FileNameSearches, ListEachTargetByteForByte) {
  const std::string march = "03-15-2026";
  const std::string db = SearchDatabase();
  // Printer and file runs show only the progress display, so they share this screen with its one
  // dot for each pass.
  const ScreenRows working = WorkingScreen(kSearchPasses);
  const ScreenRows headings = ScreenWith({{8, kActivityHeadingText}, {9, kActivityDashText}});
  // Takes a fresh copy of the headings for each case. Rows are counted from 1 and the vector from
  // 0, so row 10 is screen[9] and the key prompt on row 25 is screen[24]. Texts are trimmed
  // because the total line ends in a blank that screen rows do not show.
  const auto screenWith = [&](std::initializer_list<std::pair<int, std::string>> rows) {
    ScreenRows screen = headings;
    for (const auto& [row, text] : rows) screen[row - 1] = Trimmed(text);
    screen[24] = kKeyPrompt;
    return screen;
  };
  // Surplus keys tell the targets apart: the printer run polls on each of its 13 passes and
  // swallows "xy", whereas the file run does not read the keyboard and leaves the Z, hence
  // keysLeft. The thirteen-character name must not be cut to twelve, or it would hit TWELVECHARS1.
  // The printer case of the entire base spells out its closing because nothing follows the total
  // line there.
  const ListingCase cases[] = {
      // Today.
      {.name = "today, screen: typed in lower case, shown as typed",
       .report = FileNameSearchToday,
       .keys = "1abc.zip\r",
       .database = db,
       .today = march,
       .screen = screenWith({{10, kToday},
                             {11, kLeadingBlanks},
                             {12, kNoKind},
                             {14, CountsText(1, 1)},
                             {15, TodayTotal("abc.zip", 3)}}),
       .waitsAtEnd = true,
       .polls = kSearchPasses},
      {.name = "today, printer: keys typed meanwhile are swallowed",
       .report = FileNameSearchToday,
       .keys = "2ABC.ZIP\rxy",
       .database = db,
       .today = march,
       .printerBytes = kTodayPrinterHeader + kTodayLines + Closing(1, 1, TodayTotal("ABC.ZIP", 3)),
       .screen = working,
       .polls = kSearchPasses},
      {.name = "today, file: blanks around the name stay in the total line only",
       .report = FileNameSearchToday,
       .keys = "3  ABC.ZIP  \rout.txt\rZ",
       .database = db,
       .today = march,
       .reportFile = "out.txt",
       .fileBytes = SearchFile(kTodayLines, Closing(1, 1, TodayTotal("  ABC.ZIP  ", 3))),
       .screen = working,
       .keysLeft = 1},
      {.name = "today, BatchMode upper-cases the name",
       .report = FileNameSearchToday,
       .argument = "abc.zip",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = SearchFile(kTodayLines, Closing(1, 1, TodayTotal("ABC.ZIP", 3))),
       .screen = working},
      {.name = "today, the same day a year earlier",
       .report = FileNameSearchToday,
       .argument = "ABC.ZIP",
       .keys = "",
       .database = db,
       .today = "03-15-2025",
       .reportFile = "Talvex.txt",
       .fileBytes = SearchFile(Lines({kLastYear}), Closing(0, 1, TodayTotal("ABC.ZIP", 1))),
       .screen = working},
      {.name = "today, twelve characters match",
       .report = FileNameSearchToday,
       .argument = "TWELVECHARS1",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = SearchFile(Lines({kTwelve}), Closing(0, 1, TodayTotal("TWELVECHARS1", 1))),
       .screen = working},
      {.name = "today, thirteen characters never match",
       .report = FileNameSearchToday,
       .argument = "TWELVECHARS12",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = SearchFile("", Closing(0, 0, TodayTotal("TWELVECHARS12", 0))),
       .screen = working},
      // A month.
      {.name = "month, screen: its own total text",
       .report = FileNameSearchMonth,
       .keys = "13\rabc.zip\r",
       .database = db,
       .today = march,
       .screen = screenWith({{10, kToday},
                             {11, kLastYear},
                             {12, kLeadingBlanks},
                             {13, kNoKind},
                             {15, CountsText(1, 2)},
                             {16, ScreenMonthTotal("ABC.ZIP", 4)}}),
       .waitsAtEnd = true,
       .polls = kSearchPasses},
      {.name = "month, printer",
       .report = FileNameSearchMonth,
       .keys = "203\rABC.ZIP\rq",
       .database = db,
       .today = march,
       .printerBytes =
           kTodayPrinterHeader + kMarchLines + Closing(1, 2, FullStopTotal("ABC.ZIP", 4)),
       .screen = working,
       .polls = kSearchPasses},
      {.name = "month, file: the name upper-cased, its trailing blanks kept",
       .report = FileNameSearchMonth,
       .keys = "33\rabc.zip  \rout.txt\rZ",
       .database = db,
       .today = march,
       .reportFile = "out.txt",
       .fileBytes = MonthFile(kMarchLines, 1, 2, 4, "ABC.ZIP  "),
       .screen = working,
       .keysLeft = 1},
      {.name = "month, BatchMode 03ABC.ZIP",
       .report = FileNameSearchMonth,
       .argument = "03ABC.ZIP",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile(kMarchLines, 1, 2, 4),
       .screen = working},
      {.name = "month, BatchMode 03 ABC.ZIP keeps the blank in the total line",
       .report = FileNameSearchMonth,
       .argument = "03 ABC.ZIP",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile(kMarchLines, 1, 2, 4, " ABC.ZIP"),
       .screen = working},
      {.name = "month, BatchMode 3ABC.ZIP is month 3A and selects nothing",
       .report = FileNameSearchMonth,
       .argument = "3ABC.ZIP",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile("", 0, 0, 0, "BC.ZIP"),
       .screen = working},
      {.name = "month, BatchMode February",
       .report = FileNameSearchMonth,
       .argument = "02abc.zip",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile(Lines({kFebruary}), 0, 1, 1),
       .screen = working},
      {.name = "month, BatchMode April",
       .report = FileNameSearchMonth,
       .argument = "04ABC.ZIP",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile(Lines({kApril}), 1, 0, 1),
       .screen = working},
      {.name = "month, BatchMode December of the year before",
       .report = FileNameSearchMonth,
       .argument = "12ABC.ZIP",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile(Lines({kDecember}), 1, 0, 1),
       .screen = working},
      {.name = "month, BatchMode January",
       .report = FileNameSearchMonth,
       .argument = "01ABC.ZIP",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile(Lines({kJanuary}), 1, 0, 1),
       .screen = working},
      {.name = "month, BatchMode *.ZIP is a plain name",
       .report = FileNameSearchMonth,
       .argument = "03*.ZIP",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile(Lines({kStar}), 1, 0, 1, "*.ZIP"),
       .screen = working},
      {.name = "month, BatchMode month alone: an empty name",
       .report = FileNameSearchMonth,
       .argument = "03",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = MonthFile("", 0, 0, 0, ""),
       .screen = working},
      // The whole database.
      {.name = "entire base, screen",
       .report = FileNameSearchEntireBase,
       .keys = "1abc.zip\r",
       .database = db,
       .today = march,
       .screen = screenWith({{10, kToday},
                             {11, kLastYear},
                             {12, kLeadingBlanks},
                             {13, kNoKind},
                             {14, kApril},
                             {15, kFebruary},
                             {16, kDecember},
                             {17, kJanuary},
                             {19, CountsText(4, 3)},
                             {20, FullStopTotal("ABC.ZIP", 8)}}),
       .waitsAtEnd = true,
       .polls = kSearchPasses},
      {.name = "entire base, printer: nothing after the total line",
       .report = FileNameSearchEntireBase,
       .keys = "2ABC.ZIP\r",
       .database = db,
       .today = march,
       .printerBytes = kEntirePrinterHeader + kAllLines + "\r\n" + CountsText(4, 3) + "\r\n" +
                       FullStopTotal("ABC.ZIP", 8) + "\r\n",
       .screen = working,
       .polls = kSearchPasses},
      {.name = "entire base, file: a leading blank kept",
       .report = FileNameSearchEntireBase,
       .keys = "3 abc.zip\rout.txt\r",
       .database = db,
       .today = march,
       .reportFile = "out.txt",
       .fileBytes = EntireFile(kAllLines, 4, 3, 8, " ABC.ZIP"),
       .screen = working},
      {.name = "entire base, BatchMode",
       .report = FileNameSearchEntireBase,
       .argument = "abc.zip",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = EntireFile(kAllLines, 4, 3, 8, "ABC.ZIP"),
       .screen = working},
      {.name = "entire base, BatchMode *.ZIP",
       .report = FileNameSearchEntireBase,
       .argument = "*.ZIP",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = EntireFile(Lines({kStar}), 1, 0, 1, "*.ZIP"),
       .screen = working},
      {.name = "entire base, BatchMode thirteen characters",
       .report = FileNameSearchEntireBase,
       .argument = "TWELVECHARS12",
       .keys = "",
       .database = db,
       .today = march,
       .reportFile = "Talvex.txt",
       .fileBytes = EntireFile("", 0, 0, 0, "TWELVECHARS12"),
       .screen = working},
  };
  // One run per case, all on the same database text.
  for (const ListingCase& c : cases) RunListingCase(c);
}

// Written without the trailing blank of the real prompt, as screen rows are compared trimmed; a
// typed answer is therefore added as " a".
const std::string kNamePrompt = "Enter File Name to Search ->";
const std::string kMonthPrompt = "Please enter Month (1-12) ->";

// Each case looks at the screen at chosen waits for a key, numbered from 0, and at the number of
// waits in all. In "1a\rab\r" wait 0 is the menu, wait 1 the empty prompt, wait 2 the prompt with
// the a, and wait 3 the prompt empty again. Those six keys make six waits, and the key prompt
// after the listing is the seventh.
TEST(FileNameSearches, QuestionsComeBackUntilTheyAreAnswered) {
  struct {
    const char* name;
    Report report;
    std::string keys;
    WaitScreens waits;
    std::size_t waitCount;
  } cases[] = {
      {"today: an off-menu key brings the menu back, no question",
       FileNameSearchToday,
       "x4",
       {{0, MenuScreen()}, {1, MenuScreen()}},
       2},
      {"month: the same", FileNameSearchMonth, "x4", {{0, MenuScreen()}, {1, MenuScreen()}}, 2},
      {"entire base: the same",
       FileNameSearchEntireBase,
       "x4",
       {{0, MenuScreen()}, {1, MenuScreen()}},
       2},
      {"today: a one-character name is asked again",
       FileNameSearchToday,
       "1a\rab\r",
       {{1, ScreenWith({{12, kNamePrompt}})},
        {2, ScreenWith({{12, kNamePrompt + " a"}})},
        {3, ScreenWith({{12, kNamePrompt}})}},
       7},
      {"month: a one-character name brings back the month question",
       FileNameSearchMonth,
       "13\ra\r03\rab\r",
       {{1, ScreenWith({{12, kMonthPrompt}})},
        {3, ScreenWith({{12, kMonthPrompt + " 3"}, {14, kNamePrompt}})},
        {4, ScreenWith({{12, kMonthPrompt + " 3"}, {14, kNamePrompt + " a"}})},
        {5, ScreenWith({{12, kMonthPrompt}})},
        {8, ScreenWith({{12, kMonthPrompt + " 03"}, {14, kNamePrompt}})}},
       12},
      {"month: 0, 13 and a letter are asked again",
       FileNameSearchMonth,
       "10\r13\rA\r3\rab\r",
       {{1, ScreenWith({{12, kMonthPrompt}})},
        {3, ScreenWith({{12, kMonthPrompt}})},
        {6, ScreenWith({{12, kMonthPrompt}})},
        {8, ScreenWith({{12, kMonthPrompt}})},
        {10, ScreenWith({{12, kMonthPrompt + " 3"}, {14, kNamePrompt}})}},
       14},
  };
  // A new bench for each case keeps screens, waits and leftover keys from reaching the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBench bench;
    bench.WriteDatabase(SearchDatabase());
    bench.session.Type(c.keys);
    // The empty argument makes the run interactive, so the questions are asked.
    c.report(bench.session.console, "");
    ExpectWaits(bench, c.waitCount, c.waits);
    // A key left over would mean that a question was skipped or the report returned early.
    EXPECT_TRUE(bench.session.keys.empty());
  }
}

// Month answers 3 and 03 select March; " 3" and 3.0 pass the range test and select nothing.
TEST(FileNameSearches, MonthAnswersSelectAsTyped) {
  // A month that selects nothing still gives a complete report: header, zero counts and a total of
  // 0, not an empty file.
  struct {
    const char* month;
    std::string fileBytes;
  } cases[] = {
      {"3", MonthFile(kMarchLines, 1, 2, 4)},
      {"03", MonthFile(kMarchLines, 1, 2, 4)},
      {" 3", MonthFile("", 0, 0, 0)},
      {"3.0", MonthFile("", 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    ReportBench bench;
    bench.WriteDatabase(SearchDatabase());
    // The first 3 is the OutputMenu key for the file, the month comes after it; for the month 3
    // the script thus begins "33\r".
    bench.session.Type(std::string("3") + c.month + "\rabc.zip\rout.txt\r");
    FileNameSearchMonth(bench.session.console, "");
    EXPECT_EQ(bench.Contents("out.txt"), c.fileBytes);
    // Zero here shows that each month was accepted at the first try; a question asked again would
    // have run past the scripted keys.
    EXPECT_EQ(bench.unscriptedWaits, 0);
  }
}

// The records alternate between the two dates so that each pass shows which date it used. Passes 1
// and 2 see the 15th and list the first record; passes 3 and 4 see the 16th and list the fourth. A
// date taken once at the start would list the first and third instead.
TEST(FileNameSearches, TodayIsAskedOnEveryPassAndAfterMidnightTheNewDateHolds) {
  ReportBench bench;
  bench.WriteDatabase(RawRecord('U', "EARLY", "03152026", "ABC.ZIP") +
                      RawRecord('D', "EARLY", "03162026", "ABC.ZIP") +
                      RawRecord('D', "LATE", "03152026", "ABC.ZIP") +
                      RawRecord('U', "LATE", "03162026", "ABC.ZIP"));
  int asked = 0;
  // The counter is raised before the comparison, so the first two calls return the 15th and all
  // later ones the 16th.
  bench.session.console.today = [&asked] {
    return ++asked <= 2 ? std::string("03-15-2026") : std::string("03-16-2026");
  };
  FileNameSearchToday(bench.session.console, "ABC.ZIP");
  // Both listed records are uploads and both skipped ones downloads, so the counts alone would
  // already show a wrong choice.
  EXPECT_EQ(bench.Contents("Talvex.txt"),
            SearchFile(Lines({Activity("EARLY", "ABC.ZIP", "03-15-2026", "Upload"),
                              Activity("LATE", "ABC.ZIP", "03-16-2026", "Upload")}),
                       Closing(0, 2, TodayTotal("ABC.ZIP", 2))));
  // Four records and the pass that finds the end, which asks for the date as well.
  EXPECT_EQ(asked, 5);  // once per pass
}

// A database of several read blocks: every hit listed, wherever it lies in a block, and the dot
// rows as one dot per pass leaves them (rows of dots skipped once the window holds only dots).
TEST(FileNameSearches, ADatabaseOfSeveralBlocksListsEveryHitAndDotsEveryPass) {
  constexpr int kRecords = 40000;
  std::string database;
  int hits = 0;
  for (int n = 1; n <= kRecords; ++n) {
    // The remainder rule gives 41 hits, from record 1 to record 39881. The two neighbours 16384
    // and 16385 and the last record do not fall under it, so 44 are expected.
    const bool hit = n % 997 == 1 || n == 16384 || n == 16385 || n == kRecords;
    hits += hit ? 1 : 0;
    // Hits and misses differ in the file name alone; all records have the same length, so a hit's
    // place depends only on n.
    database += RawRecord('U', "JOHN SMITH", "03152026", hit ? "HIT.ZIP" : "MISS.ZIP");
  }
  ReportBench bench;
  bench.WriteDatabase(database);
  FileNameSearchEntireBase(bench.session.console, "HIT.ZIP");
  const std::string listing = bench.Contents("Talvex.txt");
  // All hits have the same text, so counting this line is enough to find one lost or listed twice.
  const std::string line = ActivityLine("JOHN SMITH", "HIT.ZIP", "03-15-2026", "Upload");
  int listed = 0;
  // Searching on from at + 1 passes the hit just counted; without it the loop would find the same
  // line for ever.
  for (std::size_t at = listing.find(line); at != std::string::npos;
       at = listing.find(line, at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, hits);
  // The count in the total line is kept by the report itself, so it is checked apart from the
  // lines. The two blanks are the one ending the text and the one before the number.
  EXPECT_NE(listing.find("Total =  " + std::to_string(hits) + " "), std::string::npos);

  // The expected screen is made by sending the same output to a second console, because the
  // picture left by 40001 scrolling dots is hard to write by hand.
  ScriptedConsole expected;
  Banner(expected.console);
  SetCursor(expected.console, 19, 1);
  PrintItem(expected.console, "Working...", NewLine);
  SetScrollWindow(expected.console, 20, 24);
  // Pass runs from 0 through kRecords, one dot more than there are records, for the pass that
  // meets the end.
  for (int pass = 0; pass <= kRecords; ++pass) PrintItem(expected.console, ".", Join);
  SetScrollWindow(expected.console, 1, 25);
  // The rows are compared after the scan, so a dot too many or too few shows in the last row of
  // dots.
  ExpectRows(bench.session.Rows(), expected.Rows(), "after the scan");
}

}  // namespace
}  // namespace vintrel
