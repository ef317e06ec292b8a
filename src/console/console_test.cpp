/*
 * Checks the console's printing and keyboard routines with scripted sessions and real files in
 * temporary directories. Printer and file cases print, close the file and compare its bytes with
 * fixed text or with what a second way of printing gives. ChannelBytes is the yardstick for that
 * second kind: the laid out and whole lines must give the bytes that PrintItem gives item by item.
 * Screen and key cases look at the session's screen model, cursor and beep count instead. Each
 * test builds its own sessions, so no cursor position or waiting key carries over from one test to
 * the next.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/file_io.h"
#include "platform/file_layer.h"
#include "testing/failure_capture.h"
#include "testing/scripted_console.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

// One PrintItem call kept as data, so that the same list can go to several channels and the
// results be compared. isNumber picks the overload; an empty text alone does not mean a number,
// since an empty text item is a valid blank line.
struct Item {
  std::string text;  // a text item, or empty with isNumber
  bool isNumber = false;
  float number = 0;
  Ending ending = Join;
};

Item Text(std::string text, Ending ending) {
  return {std::move(text), false, 0, ending};
}
Item Number(float value, Ending ending) {
  return {"", true, value, ending};
}

// The list order matters: the column an item leaves behind decides the zone padding and the line
// break of the next one.
void PrintAll(Console& console, OutputChannel& channel, const std::vector<Item>& items) {
  for (const Item& item : items) {
    if (item.isNumber) {
      PrintItem(console, channel, item.number, item.ending);
    } else {
      PrintItem(console, channel, item.text, item.ending);
    }
  }
}

// What a list of items makes of a printer (80 columns) and of a file (no line width).
std::string ChannelBytes(ChannelKind kind, const std::vector<Item>& items) {
  // The file is opened for appending, so each call works in a temporary directory of its own;
  // otherwise the bytes of an earlier call would stand in front of the new ones.
  TempDirectory directory;
  ScriptedConsole session;
  // A width of 0 turns the line-break rule off, so the same items can give a printer and a file
  // different bytes.
  OutputChannel channel{kind, 1, kind == ChannelKind::kPrinter ? 80 : 0, kNoFile};
  AttachChannel(channel, OpenFile("out.txt", OpenMode::kAppendText));
  PrintAll(session.console, channel, items);
  // The file is closed before it is read, because printed bytes may still be waiting in its write
  // buffer.
  CloseFile(channel.file);
  return ReadWholeFile("out.txt");
}

struct ChannelCase {
  const char* name;
  std::vector<Item> items;
  std::string printer;
  std::string file;
};

// Zones start every 14 columns: 1, 15, 29, 43, 57. The 24 bytes of the padded "User Name" leave
// column 25, so four blanks lead to 29. Fourteen bytes end at column 15, itself a zone start, yet
// the next item goes to 29. After 57 bytes the column is 58 and the next start is 71: the file
// gets 13 blanks, but the printer breaks the line, as a zone from 71 to 84 does not fit in 80
// columns.
TEST(PrintItem, BreakAndZoneRulesOnPrinterAndFile) {
  std::string seventy(70, 'x');
  // On the width cases: 70 and 12 bytes make 82, so the printer puts the second item on a new
  // line. The 85-byte item already starts at column 1, where a break before it would gain nothing,
  // so it is split after 80 bytes instead.
  ChannelCase cases[] = {
      {"numbers",
       {Number(0, Join), Number(-3, Join), Number(1e7f, NewLine)},
       " 0 -3  1E+07 \r\n",
       " 0 -3  1E+07 \r\n"},
      {"text then count",
       {Text("This user has uploaded ", Join), Number(5, Join),
        Text(" files to this system.", NewLine)},
       "This user has uploaded  5  files to this system.\r\n",
       "This user has uploaded  5  files to this system.\r\n"},
      {"zones at 1, 29, 43, 57",
       {Text("User Name               ", Zone), Text("File Name", Zone), Text("Date", Zone),
        Text("Up/Download", NewLine)},
       "User Name                   File Name     Date          Up/Download\r\n",
       "User Name                   File Name     Date          Up/Download\r\n"},
      {"an item ending on a zone start moves to the next zone",
       {Text(std::string(14, 'a'), Zone), Text("b", NewLine)},
       std::string(14, 'a') + std::string(14, ' ') + "b\r\n",
       std::string(14, 'a') + std::string(14, ' ') + "b\r\n"},
      {"no whole zone left: a line break instead of the spaces",
       {Text(std::string(57, 'a'), Zone), Text("b", NewLine)},
       std::string(57, 'a') + "\r\nb\r\n",
       std::string(57, 'a') + std::string(13, ' ') + "b\r\n"},
      {"an item longer than the room left starts a new line",
       {Text(seventy, Join), Text("0123456789AB", NewLine)},
       seventy + "\r\n0123456789AB\r\n",
       seventy + "0123456789AB\r\n"},
      {"an item longer than a line runs on",
       {Text(std::string(85, 'y'), NewLine)},
       std::string(80, 'y') + "\r\n" + "yyyyy\r\n",
       std::string(85, 'y') + "\r\n"},
      {"empty line", {Text("", NewLine)}, "\r\n", "\r\n"},
  };
  for (const ChannelCase& c : cases) {
    EXPECT_EQ(ChannelBytes(ChannelKind::kPrinter, c.items), c.printer) << c.name;
    EXPECT_EQ(ChannelBytes(ChannelKind::kFile, c.items), c.file) << c.name;
  }
}

TEST(PrintItem, ScreenLineBreaksAndZones) {
  ScriptedConsole session;
  Console& console = session.console;
  PrintItem(console, std::string(80, 'a'), Join);  // reaching column 80 moves to the next row
  EXPECT_EQ(console.screen.cursorRow, 2);
  EXPECT_EQ(console.screen.cursorColumn, 1);
  SetCursor(console, 3, 78);
  PrintItem(console, "12345", Join);  // 5 characters do not fit in columns 78 to 80
  EXPECT_EQ(ScreenRow(console.screen, 3), "");
  EXPECT_EQ(ScreenRow(console.screen, 4), "12345");
  // From column 1, 24 characters lead to column 25 and on to zone 29; nine more lead to 38 and on
  // to 43; "Date" leads to 47 and on to 57. "Up/Download" then ends at column 68, with no whole
  // zone left on the row.
  SetCursor(console, 6, 1);
  PrintItem(console, "User Name               ", Zone);
  PrintItem(console, "File Name", Zone);
  EXPECT_EQ(console.screen.cursorColumn, 43);
  PrintItem(console, "Date", Zone);
  EXPECT_EQ(console.screen.cursorColumn, 57);
  PrintItem(console, "Up/Download", Zone);  // past column 57 a zone breaks the line
  EXPECT_EQ(console.screen.cursorRow, 7);
  EXPECT_EQ(console.screen.cursorColumn, 1);
}

TEST(PrintItem, ScreenNewLineScrollsOnlyTheWindow) {
  ScriptedConsole session;
  Console& console = session.console;
  SetCursor(console, 9, 1);
  PrintItem(console, "above", Join);
  SetCursor(console, 25, 1);
  PrintItem(console, "hint", Join);
  SetScrollWindow(console, 10, 24);
  for (int line = 1; line <= 16; ++line)
    PrintItem(console, "line " + std::to_string(line), NewLine);
  // Rows() counts from 0, while ScreenRow and SetCursor count from 1: rows[9] is screen row 10.
  ScreenRows rows = session.Rows();
  EXPECT_EQ(rows[8], "above");
  EXPECT_EQ(rows[9], "line 3");
  EXPECT_EQ(rows[22], "line 16");
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], "hint");
}

TEST(PrintItem, ControlBytesAreCellsNotCursorMoves) {
  ScriptedConsole session;
  // The text is nine bytes, the line feed, carriage return and escape included. Each takes one
  // cell, so the cursor ends at column 10 of the same row.
  PrintItem(session.console, "A\nB\rC\x1b[2J", Join);
  EXPECT_EQ(ScreenRow(session.console.screen, 1), "A\nB\rC\x1b[2J");
  EXPECT_EQ(session.console.screen.cursorColumn, 10);
}

// The prompt takes three columns, so typing starts at column 4. "JUNK", Escape, "OK" leaves two
// characters and the cursor at column 6. Backspace with nothing typed must not eat into the
// prompt. The key text with "C" after a Backspace is written as two literals because C is a hex
// digit and would become part of the escape.
TEST(ReadLine, EchoesEditsAndPlacesTheCursor) {
  struct Case {
    std::string keys;
    bool stayOnLine;
    std::string result;
    std::string row;
    int cursorRow, cursorColumn;
  } cases[] = {
      {"C:\\PCB\r", true, "C:\\PCB", "-> C:\\PCB", 8, 10},
      {"SMITH\r", false, "SMITH", "-> SMITH", 9, 1},
      {"AB\x08"
       "C\r",
       true, "AC", "-> AC", 8, 6},
      {"\x08\x08X\r", true, "X", "-> X", 8, 5},
      {"JUNK\x1bOK\r", true, "OK", "-> OK", 8, 6},
      {"\r", true, "", "->", 8, 4},
  };
  for (const Case& c : cases) {
    ScriptedConsole session;
    SetCursor(session.console, 8, 1);
    session.Type(c.keys);
    EXPECT_EQ(ReadLine(session.console, "-> ", c.stayOnLine), c.result) << c.keys;
    // The prompt ends in a blank, yet the case with Enter alone expects "->": ScreenRow gives a
    // row without its trailing blanks.
    EXPECT_EQ(ScreenRow(session.console.screen, 8), c.row) << c.keys;
    EXPECT_EQ(session.console.screen.cursorRow, c.cursorRow) << c.keys;
    EXPECT_EQ(session.console.screen.cursorColumn, c.cursorColumn) << c.keys;
  }
}

TEST(ReadLine, StopsTakingCharactersAtTheLineLimit) {
  ScriptedConsole session;
  // Characters past the 255th are dropped with at least one beep, but Enter must still end the
  // line, or the read would run on to the end of the scripted keys.
  session.Type(std::string(10000, 'q') + "\r");
  EXPECT_EQ(ReadLine(session.console, "", true).size(), 255u);
  EXPECT_GT(session.beeps, 0);
}

TEST(Keys, PollSeesNothingWhenNoKeyWaitsAndReadTakesExtendedKeysWhole) {
  ScriptedConsole session;
  EXPECT_EQ(PollKey(session.console), "");
  // The length is given because the key text starts with a zero byte; without it the string would
  // be empty.
  session.Press(std::string("\0;", 2));
  EXPECT_EQ(ReadKey(session.console), std::string("\0;", 2));
}

// A line laid out at the zone columns, written in one piece, gives the bytes and the screen that
// its items printed one by one give; where it cannot, it writes nothing.
// The view sees the asking row during the wait only; after it, and after a wait that failed, the
// cursor's row is the one that counts again.
TEST(Keys, AKeyAskedOnAnotherRowIsAskedThereOnlyDuringTheWait) {
  ScriptedConsole session;
  std::vector<int> asked;
  // Repaints for other reasons are ignored, so `asked` gets one entry per wait.
  session.console.show = [&](const Screen& screen, ShowReason reason) {
    if (reason == ShowReason::kBeforeWait) asked.push_back(screen.askingRow);
  };
  session.Type("x");
  EXPECT_EQ(ReadKeyAskedOn(session.console, 25), "x");
  EXPECT_EQ(session.console.screen.askingRow, 0);
  // The "x" is used up, so this read meets the end of the input. The row must be reset on this way
  // out too.
  EXPECT_EQ(FailureOf([&] { ReadKeyAskedOn(session.console, 25); }), kInputPastEndOfFile);
  EXPECT_EQ(session.console.screen.askingRow, 0);
  // Two entries show that the view is called before the key is fetched, even when the fetch then
  // fails.
  EXPECT_EQ(asked, (std::vector<int>{25, 25}));
}

TEST(PrintLaidOutLine, EqualsTheItemsOneByOne) {
  const std::vector<Item> items = {Text("JOHN SMITH               ", Zone),
                                   Text("ABC.ZIP     ", Zone), Text("03-15-2026", Zone),
                                   Text("Download", NewLine)};
  // The name's 25 bytes need three more blanks to reach column 29, the 12 of the file name two
  // more to reach 43, and the date's 10 four more to reach 57.
  const std::string line = "JOHN SMITH                  ABC.ZIP       03-15-2026    Download";
  for (ChannelKind kind : {ChannelKind::kPrinter, ChannelKind::kFile}) {
    TempDirectory directory;
    ScriptedConsole session;
    OutputChannel channel{kind, 1, kind == ChannelKind::kPrinter ? 80 : 0, kNoFile};
    AttachChannel(channel, OpenFile("out.txt", OpenMode::kAppendText));
    EXPECT_TRUE(PrintLaidOutLine(session.console, channel, line, 7));
    EXPECT_EQ(channel.column, 1);
    CloseFile(channel.file);
    EXPECT_EQ(ReadWholeFile("out.txt"), ChannelBytes(kind, items));
  }
  ScriptedConsole laidOut;
  ScriptedConsole oneByOne;
  // Twenty lines in a window of 15 rows make both sessions scroll, so the scrolling is compared as
  // well as the text.
  for (ScriptedConsole* session : {&laidOut, &oneByOne}) SetScrollWindow(session->console, 10, 24);
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(PrintLaidOutLine(laidOut.console, laidOut.console.screenChannel, line, 7));
    PrintAll(oneByOne.console, oneByOne.console.screenChannel, items);
  }
  EXPECT_EQ(laidOut.Rows(), oneByOne.Rows());
  EXPECT_EQ(laidOut.console.screen.cursorRow, oneByOne.console.screen.cursorRow);
  // The 7 passed for each line is the four texts plus their three zone endings. It must match what
  // PrintItem counts, or the view would be offered repaints at another rate.
  EXPECT_EQ(laidOut.console.printsSinceShow, oneByOne.console.printsSinceShow);

  // Not at column 1, or a channel too narrow: nothing is written.
  ScriptedConsole session;
  PrintItem(session.console, "x", Join);
  const ScreenRows before = session.Rows();
  EXPECT_FALSE(PrintLaidOutLine(session.console, session.console.screenChannel, line, 7));
  OutputChannel narrow{ChannelKind::kPrinter, 1, 40, kNoFile};
  EXPECT_FALSE(PrintLaidOutLine(session.console, narrow, line, 7));
  EXPECT_EQ(session.Rows(), before);
  EXPECT_EQ(session.console.screen.cursorColumn, 2);
}

// A line built in the channel's write buffer, and a whole line copied there, write what the items
// write: the same stand-ins for a byte the channel must not get, the same line end and column.
TEST(PrintLaidOutLine, BuiltInTheWriteBufferEqualsTheItems) {
  const std::string name = std::string("JOHN\x1a\x0cSMITH") + std::string(14, ' ');
  const std::vector<Item> items = {Text(name, Zone), Text("ABC.ZIP     ", Zone),
                                   Text("03-15-2026", NewLine)};
  const std::string line = name + "   ABC.ZIP       03-15-2026";
  for (ChannelKind kind : {ChannelKind::kPrinter, ChannelKind::kFile}) {
    TempDirectory directory;
    ScriptedConsole session;
    OutputChannel channel{kind, 1, kind == ChannelKind::kPrinter ? 80 : 0, kNoFile};
    AttachChannel(channel, OpenFile("out.txt", OpenMode::kAppendText));
    // No `fields` are given, so the whole line is searched for control bytes.
    EXPECT_TRUE(PrintLaidOutLine(session.console, channel, 5, [&](char* to) {
      std::memcpy(to, line.data(), line.size());
      return line.size();
    }));
    EXPECT_EQ(channel.column, 1);
    CloseFile(channel.file);
    EXPECT_EQ(ReadWholeFile("out.txt"), ChannelBytes(kind, items));
  }
}

// A long listing lays its lines out straight in the file's buffer, across many fills of it and
// the hand-offs of a file written behind, between items that leave the channel off column 1, and
// with control bytes now and then: the file holds what the items one by one give.
TEST(PrintLaidOutLine, ManyLinesInPlaceEqualTheItems) {
  const std::string plain = std::string("JOHN SMITH") + std::string(15, ' ');
  const std::string control = std::string("JOHN\x1a\x0cSMITH") + std::string(14, ' ');
  std::vector<Item> items;
  // The two lists run side by side: a line with text stands for three entries of `items`, an empty
  // one for a single entry.
  std::vector<std::string> lines;  // empty: items[i] is printed on its own
  for (int i = 0; i < 12000; ++i) {
    const std::string& name = i % 97 == 0 ? control : plain;
    // Counting from 1000000 keeps seven digits for all 12000 names, so the file name is always 12
    // bytes and the two blanks after it always end at column 43.
    const std::string file = "F" + std::to_string(1000000 + i) + ".ZIP";
    const std::string line = name + "   " + file + "  03-15-2026";
    for (const Item& item : {Text(name, Zone), Text(file, Zone), Text("03-15-2026", NewLine)})
      items.push_back(item);
    lines.push_back(line);
    // "total" leaves column 6. The next name then ends at column 31 and its file name goes to zone
    // 43 instead of 29, so the ready-made line would be wrong there and has to be refused.
    if (i % 1000 == 999) {
      // An item that leaves the channel off column 1: the next line goes item by item.
      items.push_back(Text("total", Join));
      lines.push_back("");
    }
  }
  struct Case {
    const char* name;
    ChannelKind kind;
  } cases[] = {{"printer", ChannelKind::kPrinter}, {"report file", ChannelKind::kFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = ChannelBytes(c.kind, items);
    TempDirectory directory;
    ScriptedConsole session;
    OutputChannel channel{c.kind, 1, c.kind == ChannelKind::kPrinter ? 80 : 0, kNoFile};
    const FileId file = OpenFile("out.txt", OpenMode::kAppendText);
    // A line is 52 bytes and its line end, so the 12000 lines come to 648000 bytes and fill a
    // piece of 256 KiB more than twice.
    if (c.kind == ChannelKind::kFile) WriteInLargePieces(file, 256 * 1024);
    AttachChannel(channel, file);
    std::size_t item = 0;
    for (const std::string& line : lines) {
      if (line.empty()) {
        PrintAll(session.console, channel, {items[item++]});
        continue;
      }
      const bool laidOut = PrintLaidOutLine(session.console, channel, 5, [&](char* to) {
        std::memcpy(to, line.data(), line.size());
        return line.size();
      });
      // A refusal leaves nothing written, so the three items can be printed without doubling part
      // of the line.
      if (!laidOut)
        PrintAll(session.console, channel, {items[item], items[item + 1], items[item + 2]});
      // Moves on by three whether the line was laid out or printed by items; otherwise the two
      // lists would drift apart.
      item += 3;
    }
    CloseFile(channel.file);
    EXPECT_EQ(ReadWholeFile("out.txt"), expected);
  }
}

// The channel outlives its file: once the file is closed a line is refused like any write, even
// when another file has taken the closed one's place in the table.
TEST(PrintLaidOutLine, AClosedFileTakesNoLine) {
  TempDirectory directory;
  ScriptedConsole session;
  OutputChannel channel{ChannelKind::kFile, 1, 0, kNoFile};
  AttachChannel(channel, OpenFile("out.txt", OpenMode::kAppendText));
  CloseFile(channel.file);
  // The in-place path asks that the buffer's owner is still the channel's file. With a second file
  // open, a channel that went by the table place alone would write into other.txt.
  const FileId other = OpenFile("other.txt", OpenMode::kAppendText);
  const auto line = [](char* to) {
    std::memcpy(to, "JOHN", 4);
    return std::size_t{4};
  };
  EXPECT_EQ(FailureOf([&] { PrintLaidOutLine(session.console, channel, 1, line); }),
            kBadFileNameOrNumber);
  // Closing first brings any buffered bytes to disk, so a stray line would show up in the check
  // below.
  CloseFile(other);
  EXPECT_EQ(ReadWholeFile("other.txt"), "");
}

TEST(PrintWholeLine, EqualsTheTextAsOneItem) {
  // The texts are a plain log line, one with control bytes, an empty one and one of 300 bytes,
  // which a printer of 80 columns has to split into four rows.
  const std::string texts[] = {"(D),JOHN SMITH,03-15-2026,10:00,ABC.ZIP,Z,1000,2400",
                               std::string("A\x1a"
                                           "B\x0c\x1b"),
                               "", std::string(300, 'x')};
  for (ChannelKind kind : {ChannelKind::kPrinter, ChannelKind::kFile, ChannelKind::kArchive}) {
    for (const std::string& text : texts) {
      TempDirectory directory;
      ScriptedConsole session;
      OutputChannel channel{kind, 1, kind == ChannelKind::kPrinter ? 80 : 0, kNoFile};
      AttachChannel(channel, OpenFile("out.txt", OpenMode::kAppendText));
      PrintWholeLine(session.console, channel, text);
      // The second line shows that the first one left the channel at column 1 with its line end
      // written.
      PrintWholeLine(session.console, channel, text);
      EXPECT_EQ(channel.column, 1);
      CloseFile(channel.file);
      // The expected bytes come from the same channel kind, so the archive is held to its own rule
      // for control bytes and not to the printer's.
      EXPECT_EQ(ReadWholeFile("out.txt"),
                ChannelBytes(kind, {Text(text, NewLine), Text(text, NewLine)}))
          << text.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace vintrel
