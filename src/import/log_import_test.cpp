#include "import/log_import.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/screen_helpers.h"
#include "database/import_locks.h"
#include "platform/file_faults.h"
#include "platform/file_layer.h"
#include "testing/import_fixture.h"
#include "testing/unprivileged.h"

namespace vintrel {
namespace {

const std::vector<std::string> kThreeLines = {
    "(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3",
    "(U),JANE DOE,03-15-2026,10:30,UTIL.ARC,A,1,2",
    "(D),BOB,03-14-2026,23:59,TEXT.TXT,C,0,0",
};

struct ImportTest : ::testing::Test {
  BoardDirectory board;
  ScriptedConsole session;
};

// A report may read a database it cannot write; an import may not: it changes nothing.
TEST_F(ImportTest, ADatabaseThatMayOnlyBeReadIsNotImportedInto) {
  WriteWholeFile(kDatabaseName, Records(2, 'R'));
  WriteWholeFile(board.log, ArchiveFor(kThreeLines));
  UnprivilegedScope unprivileged(board.directory.path);
  fs::permissions(kDatabaseName, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(RunImport(session.console, "BBS\\BOARD"), kPermissionDenied);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), Records(2, 'R'));
  EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
}

TEST_F(ImportTest, ThreeLinesIntoTenRecords) {
  WriteWholeFile(kDatabaseName, Records(10, 'R'));
  WriteWholeFile(board.log, ArchiveFor(kThreeLines));
  int mostDots = 0;
  WatchEveryWrite(session, [&](const Screen& screen) {
    std::string row9 = ScreenRow(screen, 9);
    if (row9.find_first_not_of('.') == std::string::npos)
      mostDots = std::max(mostDots, static_cast<int>(row9.size()));
  });

  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);

  EXPECT_EQ(mostDots, 11);
  std::string database = ReadWholeFile(kDatabaseName);
  EXPECT_EQ(database.size(), 806u);
  EXPECT_EQ(database, Records(10, 'R') + RecordsFor(kThreeLines));
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(kThreeLines));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
  EXPECT_TRUE(session.waits.empty());  // BatchMode: no key wait

  ScreenRows rows = session.Rows();
  EXPECT_EQ(rows[0], CenterText("Vintrel"));
  EXPECT_EQ(rows[7], "Working...");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[8 + i], kThreeLines[i]) << "row " << 9 + i;
  for (int row = 12; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << "row " << row;
}

TEST_F(ImportTest, InteractiveSessionAsksAgainForShortAnswers) {
  WriteWholeFile(board.log, ArchiveFor(kThreeLines));
  session.Type("\rX\rBBS\\BOARD\r");
  session.Type("k");  // the closing key

  ASSERT_EQ(RunImport(session.console, ""), 0);

  const std::string prompt = "Please enter the path to Download.TXT (C:\\PCB) -> ";
  // A wait before every key typed, and the closing one.
  ASSERT_EQ(session.waits.size(), 1u + 2u + 10u + 1u);
  auto expectPrompt = [&](const ScreenRows& rows, const std::string& typed, int wait) {
    EXPECT_EQ(rows[0], CenterText("Vintrel")) << wait;
    EXPECT_EQ(rows[3], CenterText(kCopyrightLine)) << wait;
    std::string row8 = prompt + typed;
    row8.erase(row8.find_last_not_of(' ') + 1);  // rows are compared without trailing blanks
    for (int row = 5; row <= 25; ++row)
      EXPECT_EQ(rows[row - 1], row == 8 ? row8 : "") << "wait " << wait << " row " << row;
  };
  expectPrompt(session.waits[0], "", 0);
  expectPrompt(session.waits[1], "", 1);  // the empty answer: a fresh screen, the same prompt
  expectPrompt(session.waits[2], "X", 2);
  expectPrompt(session.waits[3], "", 3);  // "X" is one character: asked again
  expectPrompt(session.waits[12], "BBS\\BOARD", 12);

  const ScreenRows& last = session.waits.back();
  EXPECT_EQ(last[0], CenterText("Vintrel"));
  EXPECT_EQ(last[1], CenterText("Version 2.0"));
  EXPECT_EQ(last[2], CenterText("(A PCBoard 14.5 Utiltity)"));
  EXPECT_EQ(last[3], CenterText(kCopyrightLine));
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(last[row - 1], "") << row;
  EXPECT_EQ(last[7], "Working...");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(last[8 + i], kThreeLines[i]);
  for (int row = 12; row <= 24; ++row) EXPECT_EQ(last[row - 1], "") << row;
  EXPECT_EQ(last[24], CenterText("Press a key to continue."));
  EXPECT_EQ(session.beeps, 1);
  EXPECT_TRUE(session.keys.empty());
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kThreeLines));
}

// Once the menu's import has committed, the operator may leave its closing screen standing: a
// cron import meanwhile must not find the lock taken.
TEST_F(ImportTest, TheLockGoesBeforeTheClosingKey) {
  WriteWholeFile(board.log, ArchiveFor(kThreeLines));
  session.Type("BBS\\BOARD\r");
  session.Type("k");  // the closing key
  int lockedAtTheClosingKey = -1;
  auto scripted = session.console.nextKey;
  session.console.nextKey = [&](bool wait) {
    if (wait && session.keys.size() == 1)
      lockedAtTheClosingKey = FailureOf([] {
        ImportLocks locks = LockForImport("BBS\\BOARD");
        UnlockImport(locks);
      });
    return scripted(wait);
  };

  ASSERT_EQ(RunImport(session.console, ""), 0);

  EXPECT_EQ(lockedAtTheClosingKey, 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(kThreeLines));
}

TEST_F(ImportTest, BatchModeTakesAOneCharacterDirectory) {
  fs::create_directories("B");
  WriteWholeFile("B/download.txt", "(U),A,01-01-2026,12:00,F\r\n");
  ASSERT_EQ(RunImport(session.console, "B"), 0);
  EXPECT_EQ(ReadWholeFile("B/DOWNLOAD.OLD"), "(U),A,01-01-2026,12:00,F\r\n");
  EXPECT_TRUE(session.waits.empty());
}

// The echo scrolls inside rows 9 to 20; nothing else on the screen moves.
TEST_F(ImportTest, EchoScrollsInsideRows9To20) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back("(D),USER" + std::to_string(i) + ",x");
  lines.push_back(std::string(100, 'L'));  // wider than the screen
  WriteWholeFile(board.log, ArchiveFor(lines));
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  ScreenRows rows = session.Rows();
  EXPECT_EQ(rows[7], "Working...");
  for (int row = 9; row <= 17; ++row)
    EXPECT_EQ(rows[row - 1], "(D),USER" + std::to_string(row + 13) + ",x") << row;
  EXPECT_EQ(rows[17], std::string(80, 'L'));
  EXPECT_EQ(rows[18], std::string(20, 'L'));
  EXPECT_EQ(rows[19], "");
  EXPECT_EQ(rows[20], "");
}

TEST_F(ImportTest, ArchiveAndLogAreFoundWhateverTheirCase) {
  fs::create_directories("Net/Node");
  WriteWholeFile("Net/Node/Download.Txt", "(D),A\r\n");
  WriteWholeFile("Net/Node/download.old", "old\r\n");
  ASSERT_EQ(RunImport(session.console, "NET\\node"), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("Net/Node"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TALVEX.LCK", "download.old"}));
  EXPECT_EQ(ReadWholeFile("Net/Node/download.old"), "old\r\n(D),A\r\n");
}

TEST_F(ImportTest, TheFirstArchivedLineOverwritesAnEndMark) {
  struct Case {
    std::string archive;
    std::string after;
  } cases[] = {
      {"old\r\n\x1a", "old\r\n(D),A\r\n"},
      {"old\r\n\x1a\x1a\x1a", "old\r\n(D),A\r\n"},
      {"\x1a" + std::string(200, 'x'), "\x1a" + std::string(200, 'x') + "(D),A\r\n"},
      {"old\r\n", "old\r\n(D),A\r\n"},
  };
  for (const Case& c : cases) {
    WriteWholeFile(board.archive, c.archive);
    WriteWholeFile(board.log, "(D),A\r\n");
    ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
    EXPECT_EQ(ReadWholeFile(board.archive), c.after) << c.archive.size();
  }
}

TEST_F(ImportTest, APartialLastRecordIsOverwritten) {
  WriteWholeFile(kDatabaseName, Records(3, 'R') + std::string(14, 'p'));
  WriteWholeFile(board.log, "(U),A\r\n");
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), Records(3, 'R') + RecordFor("(U),A"));
}

// Each raw log gives these lines: the archive gets each line with CR LF, the database one record
// per line.
TEST_F(ImportTest, BadInputImportsByTheLineRules) {
  std::string garbage;
  for (int i = 0; i < 256; ++i)
    if (i != 0 && i != 13 && i != 26) garbage += static_cast<char>(i);
  std::string commas = "(D)" + std::string(5000, ',') + "BOB" + std::string(5000, ',') + "X";
  struct Case {
    const char* name;
    std::string log;
    std::vector<std::string> lines;
  } cases[] = {
      {"binary garbage", garbage + "\r\n" + garbage, {garbage, garbage}},
      {"long lines",
       std::string(300, 'a') + "\r\n" + std::string(70000, 'b') + "\r\n",
       {std::string(300, 'a'), std::string(70000, 'b')}},
      {"NUL bytes", std::string("(D),A\0B,\0\r\0\n(U)\0,C\r\n", 19), {"(D),AB,", "\n(U),C"}},
      // A Ctrl-Z is damage, not the end: nothing after it is deleted unread.
      {"stray Ctrl-Z", "(U),X\r\n(D),Y\x1a(D),AFTER\r\n", {"(U),X", "(D),Y", "(D),AFTER"}},
      {"Ctrl-Z at a line start", "(U),X\r\n\x1a(D),AFTER\r\n", {"(U),X", "(D),AFTER"}},
      {"Ctrl-Z and NUL padding",
       std::string("(U),X\r\n\x1a\0\0\x1a(D),B\r\n", 18),
       {"(U),X", "(D),B"}},
      {"Ctrl-Z after the last line", "(U),X\r\n\x1a", {"(U),X"}},
      {"lone LFs", "(D),A\nB\n\r\n\nC", {"(D),A\nB\n", "\nC"}},
      {"lone CRs", "A\rB\r\rC", {"A", "B", "", "C"}},
      {"empty lines at the end", "(D),A\r\n\r\n\r\n", {"(D),A", "", ""}},
      {"no line end", "(D),A\r\n(U),B", {"(D),A", "(U),B"}},
      {"thousands of commas", commas, {commas}},
      {"only commas", std::string(3000, ','), {std::string(3000, ',')}},
  };
  for (const Case& c : cases) {
    WriteWholeFile(kDatabaseName, "");
    WriteWholeFile(board.archive, "");
    WriteWholeFile(board.log, c.log);
    ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0) << c.name;
    EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(c.lines)) << c.name;
    EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(c.lines)) << c.name;
    EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"}) << c.name;
  }
}

// Clean lines of exactly `bytes` bytes in all, each ended by CR LF.
std::vector<std::string> Filler(std::size_t bytes, int first) {
  constexpr std::size_t kLine = 60;  // without its CR LF
  std::vector<std::string> lines;
  while (bytes > 0) {
    std::string line = "(D),U" + std::to_string(first++) + ",03-15-2026,09:05,F.ZIP,B,1,2";
    const std::size_t size = bytes >= 2 * (kLine + 2) ? kLine : bytes - 2;
    line.resize(size, 'x');
    lines.push_back(line);
    bytes -= size + 2;
  }
  return lines;
}

// The archive is written straight from the log's read buffer where a line stands there as the
// archive takes it, and copied where it does not: the lines around the edges of the 1 MiB reads,
// and copied lines between runs of clean ones, still give the archive and the database exactly.
TEST_F(ImportTest, LinesAtTheEdgesOfTheReadsArriveWhole) {
  constexpr std::ptrdiff_t kRead = 1 << 20;
  struct Case {
    const char* name;
    std::string piece;
    std::ptrdiff_t start;  // where the piece starts, from the first byte of the second read
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF across the edge", "(D),A\r\n(U),B\r\n", -6, {"(D),A", "(U),B"}},
      {"a line across the edge", "(D),ACROSS\r\n", -5, {"(D),ACROSS"}},
      {"a line ending right at the edge", "(D),A\r\n(U),B\r\n", -7, {"(D),A", "(U),B"}},
      {"a lone CR at the edge", "(D),A\r(U),B\r\n", -6, {"(D),A", "(U),B"}},
      {"an end mark at the edge", "(D),A\x1a\r\n(U),B\r\n", -6, {"(D),A", "(U),B"}},
      {"NUL bytes and marks before the edge",
       std::string("(D),A\0B\r\n\x1a\0(U),C\r\n", 18),
       -200,
       {"(D),AB", "(U),C"}},
      {"a lone LF before the edge", "(D),A\nB\r\n(U),C\r\n", -300, {"(D),A\nB", "(U),C"}},
      {"copied lines in the second read",
       "(D),A\r\n(U),B\r(D),C\nD\r\n",
       0,
       {"(D),A", "(U),B", "(D),C\nD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = Filler(static_cast<std::size_t>(kRead + c.start), 0);
    std::string log = ArchiveFor(lines) + c.piece;
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const std::vector<std::string> after = Filler(20000, 100000);
    log += ArchiveFor(after) + "(D),LAST WITHOUT AN END";
    lines.insert(lines.end(), after.begin(), after.end());
    lines.push_back("(D),LAST WITHOUT AN END");
    WriteWholeFile(kDatabaseName, "");
    WriteWholeFile(board.archive, "");
    WriteWholeFile(board.log, log);
    ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
    // Compared whole, but not printed: a megabyte of difference says nothing.
    EXPECT_TRUE(ReadWholeFile(board.archive) == ArchiveFor(lines));
    EXPECT_TRUE(ReadWholeFile(kDatabaseName) == RecordsFor(lines));
  }
}

// Lines that are copied to the archive, with short runs of clean lines between them, still go to
// the disk in large pieces, in their order.
TEST_F(ImportTest, ManyCopiedLinesStillGoThroughLargeBuffers) {
  std::vector<std::string> lines = Filler(3 << 20, 0);
  std::string log;
  for (std::size_t i = 0; i < lines.size(); ++i) log += lines[i] + (i % 3 == 0 ? "\r" : "\r\n");
  WriteWholeFile(board.log, log);
  InjectFileFault(0, 0);
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_LT(FileOperationCount(), 200);
  EXPECT_TRUE(ReadWholeFile(board.archive) == ArchiveFor(lines));
  EXPECT_TRUE(ReadWholeFile(kDatabaseName) == RecordsFor(lines));
}

// Lines that arrive while the import runs: a writer that still holds the log open adds to the
// claimed file, which is read until it stops growing; a transfer that opens the log afresh starts
// a new log, which stays for the next import.
TEST_F(ImportTest, LinesAddedDuringTheImportAreNotLost) {
  WriteWholeFile(board.log, ArchiveFor(kThreeLines));
  bool added = false;
  WatchEveryWrite(session, [&](const Screen& screen) {
    if (added || ScreenRow(screen, 9) != kThreeLines[0]) return;
    added = true;
    ASSERT_TRUE(fs::exists(board.claim));
    ASSERT_FALSE(fs::exists(board.log));
    std::ofstream(board.claim, std::ios::app) << "(U),LATE,03-15-2026,11:00,LATE.ZIP\r\n";
    WriteWholeFile(board.log, "(D),NEW,03-15-2026,11:01,NEW.ZIP\r\n");
  });
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  ASSERT_TRUE(added);
  std::vector<std::string> imported = kThreeLines;
  imported.push_back("(U),LATE,03-15-2026,11:00,LATE.ZIP");
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(imported));
  EXPECT_EQ(ReadWholeFile(board.archive), ArchiveFor(imported));
  EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));

  ScriptedConsole next;
  ASSERT_EQ(RunImport(next.console, "BBS\\BOARD"), 0);
  imported.push_back("(D),NEW,03-15-2026,11:01,NEW.ZIP");
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor(imported));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

TEST_F(ImportTest, ALeftOverClaimedLogIsImportedFirst) {
  WriteWholeFile(board.claim, "(D),FIRST\r\n(D),SECOND\r\n");
  WriteWholeFile(board.log, "(U),THIRD\r\n");
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor({"(D),FIRST", "(D),SECOND"}));
  EXPECT_EQ(board.BoardFiles(), (std::vector<std::string>{"DOWNLOAD.OLD", "DOWNLOAD.TXT"}));
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordsFor({"(D),FIRST", "(D),SECOND", "(U),THIRD"}));
  EXPECT_EQ(ReadWholeFile(board.archive), "(D),FIRST\r\n(D),SECOND\r\n(U),THIRD\r\n");
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

TEST_F(ImportTest, AnEmptyLeftOverClaimIsDroppedAndTheLogImported) {
  WriteWholeFile(board.claim, "\x1a");
  WriteWholeFile(board.log, "(U),ONLY\r\n");
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_EQ(ReadWholeFile(kDatabaseName), RecordFor("(U),ONLY"));
  EXPECT_EQ(board.BoardFiles(), std::vector<std::string>{"DOWNLOAD.OLD"});
}

// Scanning the database and importing a log cost a few system calls per megabyte, not one per
// record or line.
TEST_F(ImportTest, LargeFilesGoThroughLargeBuffers) {
  constexpr int kRecords = 100000;
  constexpr int kLines = 20000;
  WriteWholeFile(kDatabaseName, Records(kRecords, 'R'));
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i)
    lines.push_back("(D),USER " + std::to_string(i) + ",03-15-2026,09:05,FILE.ZIP,B,1,2");
  WriteWholeFile(board.log, ArchiveFor(lines));
  InjectFileFault(0, 0);
  ASSERT_EQ(RunImport(session.console, "BBS\\BOARD"), 0);
  EXPECT_LT(FileOperationCount(), 200);
  std::string database = ReadWholeFile(kDatabaseName);
  ASSERT_EQ(database.size(), static_cast<std::size_t>(kRecords + kLines) * kRecordSize);
  EXPECT_EQ(database.substr(static_cast<std::size_t>(kRecords) * kRecordSize), RecordsFor(lines));
}

}  // namespace
}  // namespace vintrel
