#include "console/listing_look_back.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/key_decoder.h"
#include "reports/users/user_reports.h"
#include "testing/report_test_fixture.h"

// The look-back keys at the wait that closes a screen listing, through a whole upload report.

namespace vintrel {
namespace {

std::string FileName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "F%05d.ZIP", n);
  return name;
}

std::string HitRow(int n) {
  return Columns("JOHN SMITH", FileName(n), "03-15-2026");
}

struct LookBackSession {
  TempDirectory directory;
  ScriptedConsole session;

  explicit LookBackSession(int hits) {
    std::string records;
    for (int n = 1; n <= hits; ++n)
      records += RawRecord('U', "JOHN SMITH", "03152026", FileName(n));
    WriteWholeFile(directory.path / "TALVEX.DAT", records);
    // The listing's polls find no key: every scripted key is for a wait.
    session.console.nextKey = [this](bool wait) -> std::string {
      if (!wait) return "";
      if (session.keys.empty()) RaiseFailure(kInputPastEndOfFile);
      std::string key = session.keys.front();
      session.keys.pop_front();
      return key;
    };
  }
  // The screen menu choice and the user name, then `keys` at the closing wait.
  void Run(std::initializer_list<std::string> keys) {
    session.Type("1john smith\r");
    for (const std::string& key : keys) session.Press(key);
    UploadReport(session.console, "");
  }
  // Row 10 at the closing wait's nth key (0: before the first look-back key).
  std::string TopRowAt(std::size_t n) const {
    const std::size_t closing = session.waits.size() - 1 - (keysAtEnd - 1) + n;
    return session.waits.at(closing)[9];
  }
  std::size_t keysAtEnd = 0;
};

const std::string kPageUp = ExtendedKey(73);
const std::string kPageDown = ExtendedKey(81);
const std::string kUp = ExtendedKey(72);
const std::string kDown = ExtendedKey(80);
const std::string kHome = ExtendedKey(71);
const std::string kEnd = ExtendedKey(79);

TEST(ListingLookBack, PagesTheWindowThroughTheWholeListing) {
  // 58 hits, an empty line, the total line and the row its line end opened: 61 lines, the last 15
  // in the window.
  LookBackSession run(58);
  run.keysAtEnd = 9;
  run.Run({kPageUp, kPageUp, kHome, kUp, kPageDown, kDown, kEnd, kDown, "x"});
  EXPECT_EQ(run.TopRowAt(0), HitRow(47));
  EXPECT_EQ(run.TopRowAt(1), HitRow(32));
  EXPECT_EQ(run.TopRowAt(2), HitRow(17));
  EXPECT_EQ(run.TopRowAt(3), HitRow(1));
  EXPECT_EQ(run.TopRowAt(4), HitRow(1)) << "nothing above the first line";
  EXPECT_EQ(run.TopRowAt(5), HitRow(16));
  EXPECT_EQ(run.TopRowAt(6), HitRow(17));
  EXPECT_EQ(run.TopRowAt(7), HitRow(47));
  EXPECT_EQ(run.TopRowAt(8), HitRow(47)) << "nothing below the last line";
  // Row 25 asks for the key all along, and the other key ends the wait with the end in view.
  EXPECT_EQ(run.session.waits.back()[24], kKeyPrompt);
  EXPECT_TRUE(run.session.keys.empty());
  const ScreenRows end = run.session.waits[run.session.waits.size() - 9];
  EXPECT_EQ(run.session.Rows(), end);
}

TEST(ListingLookBack, KeepsTheLastTenThousandLines) {
  LookBackSession run(10100);
  run.keysAtEnd = 2;
  run.Run({kHome, " "});
  // 10,103 lines in all: the first kept one is the 104th.
  EXPECT_EQ(run.TopRowAt(1), HitRow(104));
}

TEST(ListingLookBack, AnyOtherKeyEndsTheWaitAtOnce) {
  LookBackSession run(3);
  run.keysAtEnd = 1;
  run.Run({ExtendedKey(59)});  // F1
  EXPECT_TRUE(run.session.keys.empty());
  EXPECT_EQ(run.session.Rows()[9], HitRow(1));
}

}  // namespace
}  // namespace vintrel
