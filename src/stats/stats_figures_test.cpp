#include <gtest/gtest.h>

#include <limits>

#include "stats/html_charts.h"
#include "stats/stats_report.h"
#include "testing/stored_record.h"

namespace vintrel {
namespace {

TransferRecord Record(const char* kind, const char* user, const char* date, const char* time,
                      const char* file) {
  return StoredRecord(kind, user, date, time, file);
}

struct Fixture {
  StatsSummary summary;
  void Add(const TransferRecord& record, int times = 1) {
    for (int i = 0; i < times; ++i) CountRecords(summary, &record, 1);
  }
};

TEST(StatsFigures, SpanRanksAndKinds) {
  Fixture f;
  f.Add(Record("D", "zed", "11302020", "2330", "B.ZIP"), 2);
  f.Add(Record("D", "ZED", "02012021", "0005", "A.ZIP"), 1);
  f.Add(Record("U", "AMY", "02012021", "1200", "A.ZIP"), 3);
  f.Add(Record("D", "AMY", "13012021", "2400", "C.ZIP"), 1);  // no date, no time
  f.Add(Record("X", "BOB", "01152021", "1200", "  A.ZIP"), 1);
  StatsFigures figures = FiguresOf(f.summary, 10);

  EXPECT_EQ(f.summary.firstDate, 20201130);
  EXPECT_EQ(f.summary.lastDate, 20210201);
  EXPECT_EQ(f.summary.invalidDates, 1u);
  EXPECT_EQ(f.summary.invalidTimes, 1u);
  EXPECT_EQ(f.summary.kinds.downloads, 4u);
  EXPECT_EQ(f.summary.kinds.uploads, 3u);
  EXPECT_EQ(f.summary.kinds.neither, 1u);
  EXPECT_EQ(f.summary.hours[23], 2u);
  EXPECT_EQ(f.summary.hours[12], 4u);
  // Users are counted by their upper-cased name; "  A.ZIP" is the file A.ZIP.
  EXPECT_EQ(f.summary.users.size, 3u);
  EXPECT_EQ(f.summary.files.size, 3u);

  // Every month of the span, the empty one between included.
  ASSERT_EQ(figures.months.size(), 4u);
  EXPECT_EQ(figures.months[0].year, 2020);
  EXPECT_EQ(figures.months[0].month, 11);
  EXPECT_EQ(Transfers(figures.months[1].kinds), 0u);
  EXPECT_EQ(figures.months[2].kinds.neither, 1u);
  EXPECT_EQ(figures.months[3].kinds.uploads, 3u);
  ASSERT_EQ(figures.years.size(), 2u);
  EXPECT_EQ(Transfers(figures.years[0].kinds), 2u);
  EXPECT_EQ(Transfers(figures.years[1].kinds), 5u);

  ASSERT_EQ(figures.topFiles.size(), 3u);
  EXPECT_EQ(figures.topFiles[0].key, "A.ZIP");
  EXPECT_EQ(figures.topFiles[0].count, 5u);
  EXPECT_EQ(figures.topFiles[0].kinds.uploads, 3u);
  EXPECT_EQ(figures.topFiles[1].key, "B.ZIP");
  // "zed" and "ZED" are one user with three downloads; AMY has one.
  ASSERT_EQ(figures.topDownloaders.size(), 2u);
  EXPECT_EQ(figures.topDownloaders[0].key, "ZED");
  EXPECT_EQ(figures.topDownloaders[0].count, 3u);
  ASSERT_EQ(figures.topUploaders.size(), 1u) << "users without uploads are not ranked";
  EXPECT_EQ(figures.topUploaders[0].key, "AMY");
}

TEST(StatsFigures, TiesInOneOrderAndTheTopCut) {
  Fixture f;
  // Bytes from 0x80 up (code page 437 letters) sort after ASCII, as numbers 0 to 255, wherever
  // char is signed.
  for (const char* name : {"\x80X", "DAN", "\xffY", "CAT", "BEN", "ABE", " Z"})
    f.Add(Record("U", name, "01012020", "0000", name));
  StatsFigures figures = FiguresOf(f.summary, 3);
  ASSERT_EQ(figures.topUploaders.size(), 3u);
  EXPECT_EQ(figures.topUploaders[0].key, " Z");
  EXPECT_EQ(figures.topUploaders[2].key, "BEN");
  EXPECT_TRUE(figures.topDownloaders.empty());
  std::vector<RankedName> files = FiguresOf(f.summary, 10).topFiles;
  ASSERT_EQ(files.size(), 7u);
  EXPECT_EQ(files[5].key, "\x80X");
  EXPECT_EQ(files[6].key, "\xffY");
}

TEST(StatsFigures, EmptySelectionHasNoSpan) {
  Fixture f;
  StatsFigures figures = FiguresOf(f.summary, 10);
  EXPECT_TRUE(figures.months.empty());
  EXPECT_TRUE(figures.topFiles.empty());
  StatsReport report{"TALVEX.DAT", {}, &f.summary, figures};
  EXPECT_NE(TextSummary(report).find("First date" + std::string(22, ' ') + "none\n"),
            std::string::npos);
  EXPECT_NE(JsonSummary(report).find("\"first_date\":null"), std::string::npos);
  // The page of an empty database says so, with no chart, legend or empty table.
  std::string page = HtmlPage(report);
  std::size_t said = 0;
  for (std::size_t at = page.find("No records."); at != std::string::npos;
       at = page.find("No records.", at + 1))
    ++said;
  EXPECT_EQ(said, 8u) << page;  // seven charts and the files
  for (const char* absent : {"<svg", "class=\"legend\"", "<table", "<details"})
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
}

TEST(StatsFigures, GridStepCoversTheHighestBarInOneToFourSteps) {
  struct Case {
    std::uint64_t highest, step;
  } cases[] = {{0, 1},     {1, 1},      {4, 1},      {5, 2},        {283, 100},
               {900, 250}, {1000, 250}, {1001, 500}, {19999, 5000}, {10'000'000, 2'500'000}};
  for (const Case& c : cases) {
    EXPECT_EQ(GridStep(c.highest), c.step) << c.highest;
    std::uint64_t steps = (c.highest + c.step - 1) / c.step;
    EXPECT_LE(steps, 4u) << c.highest;
  }
}

// Names reach every output as glyphs, escaped for the format: never a raw control byte, never
// markup.
TEST(StatsFigures, NamesEscapedInJsonAndHtml) {
  Fixture f;
  f.Add(Record("D", "A\"B\\C\x01\x1b<i>&", "01012020", "0000", "<b>\x7f.ZIP"));
  StatsReport report{"TALVEX.DAT", {}, &f.summary, FiguresOf(f.summary, 20)};
  std::string json = JsonSummary(report);
  EXPECT_NE(json.find(R"("user":"A\"B\\C☺←<I>&")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("file":"<B>⌂.ZIP")"), std::string::npos);  // by its key, as users
  std::string page = HtmlPage(report);
  EXPECT_NE(page.find("A&quot;B\\C☺←&lt;I&gt;&amp;"), std::string::npos);
  EXPECT_NE(page.find("&lt;B&gt;⌂.ZIP"), std::string::npos);
  for (const std::string* text : {&json, &page}) {
    for (char c : *text) {
      unsigned char byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 || c == '\n') << "raw byte " << int(byte);
      if (byte < 0x20 && c != '\n') break;
    }
  }
}

// A span of up to 92 days is counted day by day, every day of it, across a month's and a year's
// end and a leap day; a longer span is not.
TEST(StatsFigures, DaysOfAShortSpan) {
  struct Case {
    const char* first;
    const char* last;
    std::size_t days;
  } cases[] = {
      {"01012024", "04012024", 92}, {"01012024", "04022024", 0}, {"12302023", "03012024", 63},
      {"02292024", "02292024", 1},  {"01012000", "01012024", 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Add(Record("D", "AMY", c.first, "1000", "A.ZIP"), 2);
    f.Add(Record("U", "AMY", "02292024", "1000", "A.ZIP"));
    f.Add(Record("D", "AMY", c.last, "1000", "A.ZIP"));
    StatsFigures figures = FiguresOf(f.summary, 10);
    ASSERT_EQ(figures.days.size(), c.days) << c.first << " to " << c.last;
    if (c.days == 0) continue;
    EXPECT_EQ(IsoDateText(figures.days.front().order).substr(5),
              std::string(c.first, 2) + "-" + std::string(c.first + 2, 2));
    std::uint64_t total = 0, leapDay = 0;
    for (const DayCounts& day : figures.days) {
      total += Transfers(day.kinds);
      if (day.order == 20240229) leapDay = day.kinds.uploads;
    }
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(leapDay, 1u);
  }
}

// The seventh and eighth numbers of the log, sizes and speeds: a zero (the import's "no number")
// and values no size or speed can be count as unknown; the sums keep what a float would lose.
TEST(StatsFigures, VolumeKnownOnlyWhereTheLogGaveIt) {
  Fixture f;
  auto with = [](float size, float speed) {
    TransferRecord record = Record("D", "AMY", "03012021", "1000", "A.ZIP");
    SetNumberField(record, kExtraNumber1Field, size);
    SetNumberField(record, kExtraNumber2Field, speed);
    return record;
  };
  f.Add(with(16777216.0f, 2400.0f));  // 2^24: one more is past a float's whole numbers
  f.Add(with(1.0f, 0.0f), 3);
  for (float unknown :
       {-5.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    f.Add(with(unknown, unknown));
  const VolumeCounts& volume = f.summary.volume;
  EXPECT_EQ(volume.bytes, 16777219.0);
  EXPECT_EQ(volume.sized, 4u);
  EXPECT_EQ(volume.speeds, 1u);
  StatsReport report{"TALVEX.DAT", {}, &f.summary, FiguresOf(f.summary, 10)};
  ASSERT_EQ(report.figures.months.size(), 1u);
  EXPECT_EQ(report.figures.months[0].bytes, 16777219.0);
  std::string text = TextSummary(report);
  EXPECT_NE(text.find("Bytes                     16,777,219\n"
                      "Records with a size                4\n"
                      "Average speed                  2,400\n"
                      "Records with a speed               1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Bytes per month\n  2021-03          16,777,219\n"), std::string::npos);
  std::string json = JsonSummary(report);
  EXPECT_NE(json.find("\"bytes\":16777219,\n  \"records_with_size\":4,\n  "
                      "\"average_speed\":2400,\n  \"records_with_speed\":1\n}"),
            std::string::npos)
      << json;
  const std::string page = HtmlPage(report);
  EXPECT_NE(page.find("<dt>Bytes</dt><dd>16,777,219</dd>"), std::string::npos);
  // AMY's row of the users by ratio, 7 downloads: the bytes are the last cell.
  EXPECT_NE(page.find("<td class=\"n\">-</td><td class=\"n\">16,777,219</td></tr>"),
            std::string::npos);
  Fixture none;
  none.Add(with(0.0f, 0.0f));
  StatsReport unknown{"TALVEX.DAT", {}, &none.summary, FiguresOf(none.summary, 10)};
  EXPECT_NE(TextSummary(unknown).find("Bytes                              -\n"), std::string::npos);
  EXPECT_NE(JsonSummary(unknown).find("\"average_speed\":null"), std::string::npos);
}

}  // namespace
}  // namespace vintrel
