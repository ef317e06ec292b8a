#include "stats/stats_program.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/file_faults.h"
#include "stats/database_reader.h"
#include "stats/stats_failure.h"
#include "testing/fifo_feeder.h"
#include "testing/locale_scope.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

// A fresh current directory per test, with databases written byte for byte.
class StatsFiles : public ::testing::Test {
 protected:
  TempDirectory directory_;
  std::string dir_ = directory_.path.string();

  static std::string Record(const char* kind, const std::string& user, const std::string& file) {
    TransferRecord record;
    SetTextField(record, kKindField, kind);
    SetTextField(record, kUserNameField, user);
    SetTextField(record, kDateField, "03152021");
    SetTextField(record, kTimeField, "1405");
    SetTextField(record, kFileNameField, file);
    SetTextField(record, kMarkerField, "ZAQ");
    return std::string(record.bytes.data(), kRecordSize);
  }
  // What the program writes on standard output, and its status.
  std::pair<std::string, int> Output(std::vector<std::string> arguments) {
    ::testing::internal::CaptureStdout();
    int status = Run(std::move(arguments));
    return {::testing::internal::GetCapturedStdout(), status};
  }

  static std::string Records(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
      TransferRecord record;
      SetTextField(record, kKindField, i % 2 ? "U" : "D");
      SetTextField(record, kUserNameField, "USER " + std::to_string(i));
      SetTextField(record, kDateField, "03152021");
      SetTextField(record, kTimeField, "1405");
      SetTextField(record, kFileNameField, "F" + std::to_string(i % 7));
      SetTextField(record, kMarkerField, "ZAQ");
      bytes.append(record.bytes.data(), kRecordSize);
    }
    return bytes;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  int Run(std::vector<std::string> arguments) {
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return RunStatsProgram(views);
  }
};

// Records across block ends, then a partial one: every whole record once, in order, and the
// partial one counted, also when the reads come in pieces that cut records (a pipe).
TEST_F(StatsFiles, WholeRecordsAcrossBlocksAndAPartialOne) {
  const std::size_t count = kBlockRecords * 2 + 5;
  const std::string bytes = Records(count) + std::string(20, 'Z');
  std::string file = Write("TALVEX.DAT", bytes);
  std::string fifo = dir_ + "/PIPE.DAT";
  FifoFeeder feeder(fifo, bytes);
  ASSERT_TRUE(feeder.Ready());
  for (const std::string& path : {file, fifo}) {
    std::uint64_t records = 0;
    std::size_t seen = 0;
    bool inOrder = true;
    std::uint64_t partial =
        ScanDatabaseBlocks(path, records, [&](const TransferRecord* block, std::size_t size) {
          for (std::size_t i = 0; i < size; ++i, ++seen)
            inOrder =
                inOrder && std::string_view(block[i].bytes.data(), kRecordSize) ==
                               std::string_view(bytes).substr(seen * kRecordSize, kRecordSize);
        });
    EXPECT_EQ(records, count) << path;
    EXPECT_EQ(seen, count) << path;
    EXPECT_TRUE(inOrder) << path;
    EXPECT_EQ(partial, 20u) << path;
  }
}

// Named or not, in any letter case; a missing one is a failure that names it.
TEST_F(StatsFiles, DatabaseFoundInAnyLetterCase) {
  Write("Talvex.Dat", Records(3));
  for (const std::string& given : {std::string(), dir_ + "/TALVEX.DAT", dir_ + "/talvex.dat"}) {
    std::uint64_t records = 0;
    ScanDatabaseBlocks(DatabaseName(given), records, [](const TransferRecord*, std::size_t) {});
    EXPECT_EQ(records, 3u) << given;
  }
  try {
    std::uint64_t records = 0;
    ScanDatabaseBlocks(dir_ + "/OTHER.DAT", records, [](const TransferRecord*, std::size_t) {});
    ADD_FAILURE() << "found a database that is not there";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, kFileNotFound);
    EXPECT_EQ(failure.subject, dir_ + "/OTHER.DAT");
  }
}

// What cannot be read ends with a message and a non-zero status; an empty database or one of a
// partial record only is read (no records) and ends normally.
TEST_F(StatsFiles, ExitStatusOfEachInput) {
  std::string good = Write("GOOD.DAT", Records(3));
  std::string empty = Write("EMPTY.DAT", "");
  std::string partial = Write("PARTIAL.DAT", std::string(61, '\x01'));
  std::filesystem::create_directory(dir_ + "/ADIR.DAT");
  std::string page = dir_ + "/page.html";
  struct Case {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"--html", page, good}, 0},
      {{"--html", page, empty}, 0},
      {{"--html", page, partial}, 0},
      {{"--html", page, dir_ + "/MISSING.DAT"}, kFileNotFound},
      {{"--html", page, dir_ + "/ADIR.DAT"}, kPathFileAccessError},
      {{"--html", dir_ + "/no/such/dir/page.html", good}, kPathNotFound},
      {{"--html", dir_ + "/ADIR.DAT", good}, kPathFileAccessError},
      {{"--kind", "Z", good}, kBadArgument},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& argument : c.arguments) shown += argument + " ";
    EXPECT_EQ(Run(c.arguments), c.status) << shown;
  }
}

// No page is ever written over a data file: the database read (whatever its name), or
// TALVEX.DAT, TALVEX.JNL and the log files of the current directory or of the database's, named
// by its path, in another letter case, or through a link; nor over one that does not exist yet.
// Each is refused with 75, and nothing is written: the file keeps its bytes and no new file is
// left beside it.
TEST_F(StatsFiles, APageIsNeverWrittenOverADataFile) {
  std::filesystem::create_directory(dir_ + "/board");
  const std::string records = Records(3);
  Write("board/OTHER.DAT", records);
  const char* const names[] = {"TALVEX.DAT", "TALVEX.JNL", "DOWNLOAD.TXT", "DOWNLOAD.$$$",
                               "DOWNLOAD.OLD"};
  for (const char* name : names) {
    Write(name, records);
    Write(std::string("board/") + name, records);
  }
  std::filesystem::create_symlink(dir_ + "/board/OTHER.DAT", dir_ + "/page.html");
  std::filesystem::create_symlink(dir_ + "/DOWNLOAD.OLD", dir_ + "/board/archive.html");
  std::vector<std::string> targets = {"page.html", "board/archive.html", "board/other.dat",
                                      dir_ + "/board/../board/OTHER.DAT", "talvex.jnl"};
  for (const char* name : names) {
    targets.push_back(name);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    targets.push_back(lower);
    targets.push_back(dir_ + "/board/" + lower);
  }
  for (const std::string& target : targets) {
    EXPECT_EQ(Run({"--html", target, "board/OTHER.DAT"}), kPathFileAccessError) << target;
  }
  // Names of data files that do not exist yet are refused as well.
  std::filesystem::remove(dir_ + "/board/TALVEX.JNL");
  EXPECT_EQ(Run({"--html", "board/Talvex.Jnl", "board/OTHER.DAT"}), kPathFileAccessError);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/board/Talvex.Jnl"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    if (entry.is_symlink() || entry.is_directory()) continue;
    EXPECT_EQ(ReadWholeFile(entry.path()), records) << entry.path();
  }
}

// A page takes the place of the file it names only once it is whole: a failure leaves that file
// as it was and nothing beside it; a page written twice replaces the first.
TEST_F(StatsFiles, APageTakesItsPlaceWhole) {
  Write("TALVEX.DAT", Records(5));
  Write("page.html", "the old page");
  ASSERT_EQ(Run({"--html", "page.html"}), 0);
  const std::string page = ReadWholeFile(dir_ + "/page.html");
  EXPECT_NE(page.find("</html>"), std::string::npos);
  for (long long nth = 1; nth < 12; ++nth) {
    Write("page.html", "the old page");
    InjectFileFault(nth, ENOSPC);
    int status = Run({"--html", "page.html"});
    InjectFileFault(0, 0);
    if (status == 0) break;
    EXPECT_EQ(ReadWholeFile(dir_ + "/page.html"), "the old page") << "operation " << nth;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      files += entry.is_regular_file();
    EXPECT_EQ(files, 2u) << "operation " << nth;
  }
  ASSERT_EQ(Run({"--html", "PAGE.HTML"}), 0);  // the page there, in any letter case
  EXPECT_EQ(ReadWholeFile(dir_ + "/page.html"), page);
  // "-" is standard output: the same page, and no file of that name.
  auto [shown, status] = Output({"--html", "-"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown, page);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/-"));
}

// Names typed in the locale's character set find the code page 437 names stored, and are shown
// back in it: in UTF-8 and in Latin-1, for the filters and the database's name. A blank name is
// a name: the blank field's records, shown as "".
TEST_F(StatsFiles, NamesTypedInTheLocaleFindTheStoredOnes) {
  const std::string muller = "M\x9aLLER J\x81RGEN";  // code page 437
  const std::string blocks = "\xb0\xb1\xb2\xdb.ZIP";
  std::string bytes = Record("D", muller, "A.ZIP") + Record("U", muller, blocks) +
                      Record("D", "X", blocks) + Record("D", "X", blocks) +
                      Record("D", " JOHN SMITH", "B") + Record("D", "JOHN SMITH", "B") +
                      Record("U", "john smith", "B") + Record("D", "", "B");
  Write("M\xc3\x9cLLER.DAT", bytes);  // named in UTF-8 on disk
  struct Case {
    const char* locale;
    std::vector<std::string> arguments;
    const char* records;  // in the JSON
    const char* shown;    // in the text's Selected line, or the JSON's filters
  } cases[] = {
      {kUtf8Locale,
       {"--user", "M\xc3\x9cLLER J\xc3\xbcRGEN"},
       "\"records\":2",
       "Selected              --user M\xc3\x9cLLER J\xc3\xbcRGEN\n"},
      {kUtf8Locale,
       {"--user", "m\xc3\x9cller j\xc3\xbcrgen"},
       "\"records\":2",
       "\"user\":\"m\xc3\x9cller j\xc3\xbcrgen\""},
      {kUtf8Locale,
       {"--file", " \xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\xe2\x96\x88.zip"},
       "\"records\":3",
       "\"database\":\"M\xc3\x9cLLER.DAT\""},
      {kLatin1Locale,
       {"--user", "M\xdcLLER J\xfcRGEN"},
       "\"records\":2",
       "Selected              --user M\xdcLLER J\xfcRGEN\n"},
      {kUtf8Locale, {"--user", ""}, "\"records\":1", "Selected              --user \"\"\n"},
      {kUtf8Locale, {"--user", ""}, "\"records\":1", "\"user\":\"\","},
      {kUtf8Locale, {"--user", "  "}, "\"records\":1", "--user \"  \"\n"},
      {kUtf8Locale, {"--file", ""}, "\"records\":0", "\"file\":\"\","},
      {kUtf8Locale, {"--user", " JOHN SMITH"}, "\"records\":1", "--user \" JOHN SMITH\"\n"},
      {kUtf8Locale, {"--user", "JOHN SMITH "}, "\"records\":2", "\"user\":\"JOHN SMITH \""},
      {kUtf8Locale, {}, "\"records\":8", "\"user\":null"},
  };
  for (const Case& c : cases) {
    LocaleScope locale(c.locale);
    SKIP_WITHOUT_LOCALE(locale, c.locale);
    std::vector<std::string> arguments = c.arguments;
    // The database's name as the locale writes it.
    arguments.push_back(c.locale == kUtf8Locale ? "M\xc3\x9cLLER.DAT" : "M\xdcLLER.DAT");
    if (c.locale != kUtf8Locale) continue;  // Latin-1 cannot name the UTF-8 file; below
    auto [json, status] = Output([&] {
      auto json = arguments;
      json.insert(json.begin(), "--json");
      return json;
    }());
    auto [text, textStatus] = Output(arguments);
    ASSERT_EQ(status, 0) << c.arguments.size();
    ASSERT_EQ(textStatus, 0);
    EXPECT_NE(json.find(c.records), std::string::npos) << json.substr(0, 300);
    EXPECT_NE((json + text).find(c.shown), std::string::npos) << json.substr(0, 300) << text;
  }
  // Latin-1: the database under a name it can type, the same counts and the name shown in it.
  Write("TALVEX.DAT", bytes);
  for (const Case& c : cases) {
    if (c.locale != kLatin1Locale) continue;
    LocaleScope locale(c.locale);
    SKIP_WITHOUT_LOCALE(locale, c.locale);
    auto json = c.arguments;
    json.insert(json.begin(), "--json");
    EXPECT_NE(Output(json).first.find(c.records), std::string::npos);
    EXPECT_NE(Output(c.arguments).first.find(c.shown), std::string::npos);
  }
}

}  // namespace
}  // namespace vintrel
