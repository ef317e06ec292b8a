#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen_helpers.h"
#include "platform/failure.h"
#include "platform/platform_state.h"
#include "testing/scripted_console.h"
#include "testing/temp_directory.h"

// For the report tests: databases built byte by byte, the expected texts of the per-user reports,
// and a session whose keyboard can also be typed on while a listing runs.

namespace vintrel {

inline std::string Padded(std::string_view text, std::size_t width) {
  std::string result(text.substr(0, width));
  result.resize(width, ' ');
  return result;
}

// One stored transfer as the import writes it: 62 bytes ending in "ZAQ".
inline std::string RawRecord(char kind, std::string_view user, std::string_view date,
                             std::string_view file) {
  std::string record(1, kind);
  record += Padded(user, 25) + Padded(date, 8) + "1200" + Padded(file, 12) + " ";
  record += std::string(8, '\0') + "ZAQ";
  return record;
}

// Hits of "john smith": uploads 1 and 4, downloads 2, 6 and 9. The rest are near misses; the
// last record is all zero bytes, as a short read leaves the buffer.
inline std::string SampleDatabase() {
  return RawRecord('U', "JOHN SMITH", "03152026", "ABC.ZIP") +
         RawRecord('D', "JOHN SMITH", "03162026", "DEF.ZIP") +
         RawRecord('U', "MARY JONES", "03172026", "GHI.ZIP") +
         RawRecord('U', "john smith", "04012026", "low.zip") +
         RawRecord('U', " JOHN SMITH", "04022026", "LEAD.ZIP") +
         RawRecord('D', "John Smith", "12012025", "XYZ.ARC") +
         RawRecord('u', "JOHN SMITH", "05052026", "KIND.ZIP") +
         RawRecord('U', "JOHN SMITHSON", "06062026", "LONG.ZIP") +
         RawRecord('D', "JOHN SMITH", "07072026", "TWELVECHARS1") +
         RawRecord('U', "", "08082026", "BLANK.ZIP") +  //
         RawRecord('D', "j", "09092026", "ONE.ZIP") +   //
         std::string(62, '\0');
}
inline constexpr int kSamplePasses = 13;  // 12 records and the short read past them

// A hit line without its line end: columns 1, 29 and 43.
inline std::string Columns(std::string_view user, std::string_view file, std::string_view date) {
  return Padded(Padded(user, 25), 28) + Padded(file, 14) + std::string(date);
}
inline std::string Line(std::string_view user, std::string_view file, std::string_view date) {
  return Columns(user, file, date) + "\r\n";
}

inline const std::string kHeadingText =
    "User Name" + std::string(19, ' ') + "File Name" + std::string(5, ' ') + "Date";
inline const std::string kDashText =
    std::string(20, '-') + std::string(8, ' ') + std::string(12, '-') + "  " + std::string(10, '-');
inline const std::string kLongDashText =
    std::string(24, '-') + std::string(4, ' ') + std::string(12, '-') + "  " + std::string(10, '-');

inline std::string ReportHeader(std::string_view title, std::string_view dashText) {
  std::string rule(41, '=');
  return rule + "\r\n" + std::string(title) + "\r\n" + "       (A PCBoard 14.5x Utility)\r\n" +
         kCopyrightLine + "\r\n" + rule + "\r\n\r\n\r\n" + kHeadingText + "\r\n" +
         std::string(dashText) + "\r\n";
}
inline const std::string kUploadPrinterHeader = ReportHeader("     Vintrel   Ver. 2.0", kDashText);
inline const std::string kUploadFileHeader = ReportHeader("     Vintrel  Ver. 2.0", kDashText);
inline const std::string kDownloadPrinterHeader = ReportHeader("     Vintrel  Ver. 2.0", kDashText);
inline const std::string kDownloadFileHeader =
    "\r\n" + ReportHeader("     Vintrel  Ver. 2.0", kLongDashText);

inline const std::string kUploadHits =
    Line("JOHN SMITH", "ABC.ZIP", "03-15-2026") + Line("john smith", "low.zip", "04-01-2026");
inline const std::string kDownloadHits = Line("JOHN SMITH", "DEF.ZIP", "03-16-2026") +
                                         Line("John Smith", "XYZ.ARC", "12-01-2025") +
                                         Line("JOHN SMITH", "TWELVECHARS1", "07-07-2026");

// The whole file output of the sample's "john smith" reports.
inline const std::string kUploadFileReport =
    kUploadFileHeader + kUploadHits + "\r\nThis user has uploaded  2  files to this system.\r\n";
inline const std::string kDownloadFileReport =
    kDownloadFileHeader + kDownloadHits +
    "\r\nThis user has downloaded  3  files from this system.\r\n\r\n";

inline const std::string kKeyPrompt = CenterText("Press a key to continue.");

// A screen with the Banner on rows 1 to 4 and the given rows; every other row blank.
inline ScreenRows ScreenWith(std::initializer_list<std::pair<int, std::string>> rows) {
  ScriptedConsole scratch;
  Banner(scratch.console);
  ScreenRows screen = scratch.Rows();
  for (const auto& [row, text] : rows) screen[row - 1] = text;
  return screen;
}

inline ScreenRows MenuScreen() {
  return ScreenWith({{8, "1) Output to screen"},
                     {9, "2) Output to printer"},
                     {10, "3) Output to file"},
                     {11, "4) Exit this menu"},
                     {13, "Please Enter your selection:"}});
}

// Banner, "Working..." and one dot per pass: the screen of printer and file output.
inline ScreenRows WorkingScreen(int passes) {
  return ScreenWith({{19, "Working..."}, {20, std::string(static_cast<std::size_t>(passes), '.')}});
}

inline void ExpectRows(const ScreenRows& actual, const ScreenRows& expected,
                       const std::string& label) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_EQ(actual[row - 1], expected[row - 1]) << label << ", row " << row;
  }
}

// A report run's surroundings: a fresh current directory, the printer going to the file
// "printer.out" there, and a scripted keyboard.
//
// Keys are taken in order by waits and polls alike. typedAtPoll types keys just before the nth
// PollKey, as if pressed while a listing runs. A wait after the last scripted key is answered once
// (it ends a run that waits for a key at its end); a second such wait fails with code 62, so a
// question that loops cannot hang a test.
struct ReportBench {
  TempDirectory directory;
  ScriptedConsole session;
  std::map<int, std::vector<std::string>> typedAtPoll;
  int polls = 0;
  int unscriptedWaits = 0;

  static constexpr const char* kPrinterFile = "printer.out";

  ReportBench() {
    FreshPlatform();
    setenv("VINTREL_PRINTER", (directory.path / kPrinterFile).c_str(), 1);
    session.console.nextKey = [this](bool wait) -> std::string {
      if (!wait) {
        auto typed = typedAtPoll.find(++polls);
        if (typed != typedAtPoll.end()) {
          for (const std::string& key : typed->second) session.keys.push_back(key);
        }
      }
      if (!session.keys.empty()) {
        std::string key = session.keys.front();
        session.keys.pop_front();
        return key;
      }
      if (!wait) return "";
      if (++unscriptedWaits > 1) RaiseFailure(kInputPastEndOfFile);
      return " ";
    };
  }
  ~ReportBench() {
    FreshPlatform();
    unsetenv("VINTREL_PRINTER");
  }
  ReportBench(const ReportBench&) = delete;
  ReportBench& operator=(const ReportBench&) = delete;

  void WriteDatabase(const std::string& bytes) {
    WriteWholeFile(directory.path / "TALVEX.DAT", bytes);
  }
  std::string Contents(const std::string& name) const {
    return ReadWholeFile(directory.path / name);
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // The screen at the last wait for a key.
  ScreenRows LastWait() const {
    return session.waits.empty() ? ScreenRows{} : session.waits.back();
  }
};

// The screens at chosen key waits (by their index), and how many waits there were.
using WaitScreens = std::vector<std::pair<std::size_t, ScreenRows>>;
inline void ExpectWaits(const ReportBench& bench, std::size_t count, const WaitScreens& expected) {
  const auto& waits = bench.session.waits;
  ASSERT_EQ(waits.size(), count);
  for (const auto& [index, rows] : expected) {
    ExpectRows(waits[index], rows, "wait " + std::to_string(index));
  }
}

// A report routine, as the binding table holds it.
using Report = void (*)(Console&, const std::string&);

// The checks every listing case of every report makes once its report has run: the report file
// and the printer got exactly their bytes and nothing else was created, the screen shows the
// expected rows, and the key waits, polls and keys left over are as expected.
template <typename Case>
void ExpectListingOutcome(ReportBench& bench, const Case& c) {
  std::set<std::string> expectedFiles = {"TALVEX.DAT"};
  if (c.reportFile != nullptr) {
    expectedFiles.insert(c.reportFile);
    EXPECT_EQ(bench.Contents(c.reportFile), c.fileBytes);
  }
  if (!c.printerBytes.empty()) {
    expectedFiles.insert(ReportBench::kPrinterFile);
    EXPECT_EQ(bench.Contents(ReportBench::kPrinterFile), c.printerBytes);
  }
  EXPECT_EQ(bench.Files(), expectedFiles);
  ExpectRows(c.waitsAtEnd ? bench.LastWait() : bench.session.Rows(), c.screen, c.name);
  EXPECT_EQ(bench.unscriptedWaits, c.waitsAtEnd ? 1 : 0);
  EXPECT_EQ(bench.polls, c.polls);
  EXPECT_EQ(bench.session.keys.size(), c.keysLeft);
  if (!c.argument.empty()) {
    EXPECT_TRUE(bench.session.waits.empty()) << "BatchMode waited for a key";
  }
}

}  // namespace vintrel
