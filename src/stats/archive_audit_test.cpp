#include "stats/archive_audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/stats_failure.h"
#include "stats/stats_program.h"
#include "testing/import_fixture.h"
#include "testing/transfer_lines.h"

namespace vintrel {
namespace {

std::vector<std::string> Records(const std::vector<std::string>& lines) {
  std::vector<std::string> records;
  for (const std::string& line : lines) records.push_back(RecordFor(line));
  return records;
}

std::string Joined(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  return bytes;
}

int RunStats(std::vector<std::string> arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return RunStatsProgram(views);
}

struct AuditTest : ::testing::Test {
  TempDirectory directory;
  ScriptedConsole session;
  AuditTest() {
    fs::create_directories("bbs/a");
    fs::create_directories("bbs/b");
  }
  ~AuditTest() override { FreshPlatform(); }
};

// Two boards' logs imported in turns, with what a log may hold besides plain lines (an end mark
// in a line and after the last, NUL bytes, a lone LF, a line of no kind, an empty line): the
// archives read back as the lines the import stored, whichever order they are given in.
TEST_F(AuditTest, ImportsFromTwoBoardsAreEachLineOnce) {
  const std::string nul("(D),NUL\0BYTE,03-15-2026\r\n", 25);
  const std::string logs[] = {
      ArchiveFor(TransferLines(1, 4)) + "(U),ODD\x1a\r\n" + nul,
      ArchiveFor(TransferLines(1, 3, 'B')) + "\r\n(D),LONE\nLF,03-15-2026,10:00,X.ZIP\r\n\x1a",
      ArchiveFor(TransferLines(5, 9)),
      ArchiveFor(TransferLines(4, 6, 'B')) + "no kind at all",
  };
  const char* boards[] = {"BBS\\A", "BBS\\B", "BBS\\A", "BBS\\B"};
  for (int i = 0; i < 4; ++i) {
    WriteWholeFile(fs::path(i % 2 ? "bbs/b" : "bbs/a") / "DOWNLOAD.TXT", logs[i]);
    ASSERT_EQ(RunImport(session.console, boards[i]), 0) << i;
  }
  ArchiveAudit audit = AuditArchives({"bbs/a/DOWNLOAD.OLD", "bbs/b/DOWNLOAD.OLD"}, kDatabaseName);
  EXPECT_TRUE(AuditIsClean(audit));
  EXPECT_EQ(audit.records, 20u);
  EXPECT_EQ(audit.archiveLines, (std::vector<std::uint64_t>{11, 9}));
  // Side by side, a run at a time: what is held unmatched stays a line or two.
  EXPECT_LE(audit.mostHeld, 3u);
  EXPECT_EQ(RunStats({"--audit", "bbs/a/DOWNLOAD.OLD", "--audit", "bbs/b/DOWNLOAD.OLD"}), 0);
  EXPECT_EQ(RunStats({"--audit", "bbs/b/download.old", "--audit", "bbs/a/DOWNLOAD.OLD", "--json"}),
            0);
  // One board's archive alone leaves the other board's records unexplained.
  EXPECT_EQ(RunStats({"--audit", "bbs/a/DOWNLOAD.OLD"}), 1);
}

using Numbers = std::vector<std::uint64_t>;
using Places = std::vector<ArchivedLine>;

template <typename Item>
std::vector<Item> Listed(const AuditList<Item>& list) {
  return list.first;
}

std::vector<std::uint64_t> RecordsOf(const AuditList<RepeatedLine>& list) {
  std::vector<std::uint64_t> records;
  for (const RepeatedLine& repeated : list.first) records.push_back(repeated.record);
  return records;
}

// One fault in the database of a log of 30 lines imported whole, or in its archive: each found
// under its kind with its numbers, and nothing else found.
TEST_F(AuditTest, EachDifferenceIsFoundWithItsNumbers) {
  const std::vector<std::string> lines = TransferLines(1, 30);
  const std::vector<std::string> records = Records(lines);
  auto without = [&](std::size_t index) {
    std::vector<std::string> changed = records;
    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(index));
    return changed;
  };
  auto with = [&](std::size_t index, const std::string& record) {
    std::vector<std::string> changed = records;
    changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(index), record);
    return changed;
  };
  std::vector<std::string> changed = records;
  changed[9][30] = '9';  // a digit of the date of record 10
  std::vector<std::string> swapped = records;
  std::swap(swapped[2], swapped[3]);
  struct Case {
    const char* name;
    std::vector<std::string> database;
    std::string archiveTail;  // appended to the archive
    Numbers unarchived;
    Places unstored;
    Numbers repeated;  // the records; the line each stores again is the record before's
    Numbers outOfOrder;
  } cases[] = {
      {"deleted", without(4), "", {}, {{1, 5}}, {}, {}},
      {"doubled", with(7, records[6]), "", {}, {}, {8}, {}},
      {"changed", changed, "", {10}, {{1, 10}}, {}, {}},
      {"extra", with(12, RecordFor("(D),NOBODY")), "", {13}, {}, {}, {}},
      {"line of no record", records, ArchiveFor({TransferLine(31)}), {}, {{1, 31}}, {}, {}},
      {"last run lost",
       std::vector<std::string>(records.begin(), records.begin() + 27),
       "",
       {},
       {{1, 28}, {1, 29}, {1, 30}},
       {},
       {}},
      {"swapped", swapped, "", {}, {}, {}, {4}},
      {"partial record", with(30, std::string(20, 'P')), "", {31}, {}, {}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile("bbs/a/DOWNLOAD.OLD", ArchiveFor(lines) + c.archiveTail);
    WriteWholeFile(kDatabaseName, Joined(c.database));
    ArchiveAudit audit = AuditArchives({"bbs/a/DOWNLOAD.OLD"}, kDatabaseName);
    EXPECT_FALSE(AuditIsClean(audit));
    EXPECT_EQ(Listed(audit.unarchived), c.unarchived);
    EXPECT_EQ(Listed(audit.unstored), c.unstored);
    EXPECT_EQ(RecordsOf(audit.repeated), c.repeated);
    for (const RepeatedLine& repeated : audit.repeated.first)
      EXPECT_EQ(repeated.line, (ArchivedLine{1, repeated.record - 1}));
    EXPECT_EQ(Listed(audit.outOfOrder), c.outOfOrder);
    EXPECT_EQ(RunStats({"--audit", "bbs/a/DOWNLOAD.OLD"}), 1);
  }
}

// Differences far longer than the archives are read ahead of a record: a lost stretch of many
// lines, two import runs stored the wrong way round, a record that is every line's. Counted
// whole, the first 20 listed, and what is held stays what does not match.
TEST_F(AuditTest, LongStretchesAreFoundWhole) {
  const std::vector<std::string> records = Records(TransferLines(1, 12000));
  auto part = [&](int from, int to) {  // records of lines from..to
    return std::vector<std::string>(records.begin() + from - 1, records.begin() + to);
  };
  auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  WriteWholeFile("bbs/a/DOWNLOAD.OLD", ArchiveFor(TransferLines(1, 12000)));

  WriteWholeFile(kDatabaseName, Joined(joined(part(1, 2000), part(8001, 12000))));
  ArchiveAudit lost = AuditArchives({"bbs/a/DOWNLOAD.OLD"}, kDatabaseName);
  EXPECT_EQ(lost.unstored.count, 6000u);
  ASSERT_EQ(lost.unstored.first.size(), kListedAuditItems);
  EXPECT_EQ(lost.unstored.first.front(), (ArchivedLine{1, 2001}));
  EXPECT_EQ(lost.unstored.first.back(), (ArchivedLine{1, 2020}));
  EXPECT_EQ(lost.unarchived.count + lost.repeated.count + lost.outOfOrder.count, 0u);
  EXPECT_LE(lost.mostHeld, 6000u + 2 * 4096u);

  WriteWholeFile(kDatabaseName, Joined(joined(part(7001, 12000), part(1, 7000))));
  ArchiveAudit turned = AuditArchives({"bbs/a/DOWNLOAD.OLD"}, kDatabaseName);
  EXPECT_EQ(turned.unarchived.count + turned.unstored.count + turned.repeated.count, 0u);
  EXPECT_GT(turned.outOfOrder.count, 0u);

  WriteWholeFile(kDatabaseName, Joined(joined(part(1, 12000), part(1, 12000))));
  ArchiveAudit twice = AuditArchives({"bbs/a/DOWNLOAD.OLD"}, kDatabaseName);
  EXPECT_EQ(twice.repeated.count, 12000u);
  ASSERT_FALSE(twice.repeated.first.empty());
  EXPECT_EQ(twice.repeated.first.front().record, 12001u);
  EXPECT_EQ(twice.repeated.first.front().line, (ArchivedLine{1, 1}));
  EXPECT_EQ(twice.unarchived.count + twice.unstored.count + twice.outOfOrder.count, 0u);
}

// A run imported twice holds what it cannot match, not the archive after it: the read-ahead
// passes over a few dozen lines for each record of the run, not the rest of the archive.
TEST_F(AuditTest, ARunStoredTwiceHoldsLittle) {
  const std::vector<std::string> lines = TransferLines(1, 150000);
  const std::vector<std::string> records = Records(lines);
  std::vector<std::string> database(records.begin(), records.begin() + 30000);
  database.insert(database.end(), records.begin(), records.begin() + 1000);
  database.insert(database.end(), records.begin() + 30000, records.end());
  WriteWholeFile("bbs/a/DOWNLOAD.OLD", ArchiveFor(lines));
  WriteWholeFile(kDatabaseName, Joined(database));
  ArchiveAudit audit = AuditArchives({"bbs/a/DOWNLOAD.OLD"}, kDatabaseName);
  EXPECT_EQ(audit.repeated.count, 1000u);
  EXPECT_EQ(audit.unarchived.count + audit.unstored.count + audit.outOfOrder.count, 0u);
  EXPECT_LT(audit.mostHeld, 4096u + 65u * 1000u);
}

// An audit of the wrong database or archive names the file, as the other views do.
TEST_F(AuditTest, MissingFilesAndBadArgumentsAreFailures) {
  WriteWholeFile(kDatabaseName, "");
  EXPECT_EQ(RunStats({"--audit", "bbs/a/NONE.OLD"}), kFileNotFound);
  WriteWholeFile("bbs/a/DOWNLOAD.OLD", "");
  EXPECT_EQ(RunStats({"--audit", "bbs/a/DOWNLOAD.OLD", "NONE.DAT"}), kFileNotFound);
  EXPECT_EQ(RunStats({"--audit", "bbs/a/DOWNLOAD.OLD"}), 0);  // nothing archived, nothing stored
  for (std::vector<std::string> bad : {std::vector<std::string>{"--audit"},
                                       {"--audit", ""},
                                       {"--audit", "x", "--csv"},
                                       {"--audit", "x", "--user", "BOB"},
                                       {"--audit", "x", "--check"}})
    EXPECT_EQ(RunStats(bad), kBadArgument) << bad.back();
}

}  // namespace
}  // namespace vintrel
