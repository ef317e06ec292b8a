#include "stats/stats_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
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
#include "testing/unprivileged.h"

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
// partial one counted.
TEST_F(StatsFiles, WholeRecordsAcrossBlocksAndAPartialOne) {
  const std::size_t count = kBlockRecords * 2 + 5;
  const std::string bytes = Records(count) + std::string(20, 'Z');
  std::string file = Write("TALVEX.DAT", bytes);
  std::uint64_t records = 0;
  std::size_t seen = 0;
  bool inOrder = true;
  LengthChange change;
  std::uint64_t partial = ScanDatabaseBlocks(
      file, records,
      [&](const TransferRecord* block, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i, ++seen)
          inOrder = inOrder && std::string_view(block[i].bytes.data(), kRecordSize) ==
                                   std::string_view(bytes).substr(seen * kRecordSize, kRecordSize);
      },
      &change);
  EXPECT_EQ(records, count);
  EXPECT_EQ(seen, count);
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(partial, 20u);
  EXPECT_FALSE(LengthChanged(change));
}

// A database that grows or is cut while it is read is told apart from one that stays: its
// length at the opening and at the end, and what was read.
TEST_F(StatsFiles, ALengthChangeWhileReadIsSeen) {
  const std::size_t count = kBlockRecords * 3;
  const std::uint64_t whole = count * kRecordSize;
  struct Case {
    const char* name;
    std::uint64_t lengthAfterFirstBlock;
    std::uint64_t read;
  } cases[] = {
      {"grown", whole + 10 * kRecordSize, whole + 10 * kRecordSize},
      {"cut", kBlockRecords * kRecordSize + 30, kBlockRecords * kRecordSize + 30},
      {"emptied", 0, kBlockRecords * kRecordSize},
  };
  for (const Case& c : cases) {
    std::string file = Write("TALVEX.DAT", Records(count));
    std::uint64_t records = 0;
    bool first = true;
    LengthChange change;
    ScanDatabaseBlocks(
        file, records,
        [&](const TransferRecord*, std::size_t) {
          if (first) std::filesystem::resize_file(file, c.lengthAfterFirstBlock);
          first = false;
        },
        &change);
    EXPECT_TRUE(LengthChanged(change)) << c.name;
    EXPECT_EQ(change.opened, whole) << c.name;
    EXPECT_EQ(change.ended, c.lengthAfterFirstBlock) << c.name;
    EXPECT_EQ(change.read, c.read) << c.name;
  }
}

// A database that an import appends to all through a run: the run says so on standard error,
// the summary still ends 0 and --check ends 1 over records it finds sound.
TEST_F(StatsFiles, ADatabaseGrowingWhileReadIsToldAndFailsTheCheck) {
  const std::string file = Write("TALVEX.DAT", Records(kBlockRecords * 8));
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::thread appender([&] {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    for (int n = 0; !stop; ++n) {
      const std::string record = Record("D", "APPENDED " + std::to_string(n), "A.ZIP");
      out.write(record.data(), static_cast<std::streamsize>(record.size()));
      out.flush();
      started = true;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  while (!started) std::this_thread::yield();
  struct Case {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {{{"--check"}, 1}, {{}, 0}, {{"--users"}, 0}, {{"--csv"}, 0}};
  // A run that the appender happened to leave alone (a busy machine may hold it back) is told
  // nothing and ends 0; one of a few runs at most sees the file grow.
  for (const Case& c : cases) {
    const std::string run = c.arguments.empty() ? "summary" : c.arguments[0];
    bool seen = false;
    for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
      ::testing::internal::CaptureStderr();
      int status = Output(c.arguments).second;
      std::string message = ::testing::internal::GetCapturedStderr();
      seen = message.find("changed while it was read") != std::string::npos;
      EXPECT_EQ(status, seen ? c.status : 0) << run << "\n" << message;
      if (!seen) EXPECT_EQ(message, "") << run;
    }
    EXPECT_TRUE(seen) << run;
  }
  stop = true;
  appender.join();
  // Left alone, the same database is read without a word, and checks sound.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Output({"--check"}).second, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The database must be a regular file, opened without waiting: a FIFO (with or without a writer
// ready), a device node and a directory each end every kind of run at once with 75 and a line
// naming them, where a FIFO without a writer kept the program waiting for ever.
TEST_F(StatsFiles, TheDatabaseIsARegularFileOpenedWithoutWaiting) {
  std::vector<std::string> paths = {dir_ + "/EMPTY.FIFO", dir_ + "/FED.FIFO", dir_ + "/ADIR"};
  ASSERT_EQ(mkfifo(paths[0].c_str(), 0600), 0);
  FifoFeeder feeder(paths[1], Records(100));
  ASSERT_TRUE(feeder.Ready());
  std::filesystem::create_directory(paths[2]);
  if (mknod((dir_ + "/ZERO.DEV").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0)
    paths.push_back(dir_ + "/ZERO.DEV");  // the zero device, which never ends
  else
    std::cerr << "not root: no device node made\n";
  const std::vector<std::string> runs[] = {{}, {"--check"}, {"--csv"}, {"--users"}, {"--json"}};
  for (const std::string& path : paths) {
    for (std::vector<std::string> arguments : runs) {
      arguments.push_back(path);
      ::testing::internal::CaptureStderr();
      ::testing::internal::CaptureStdout();
      int status = Run(arguments);
      ::testing::internal::GetCapturedStdout();
      std::string message = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(status, kPathFileAccessError) << path << " " << arguments[0];
      EXPECT_NE(message.find(path), std::string::npos) << message;
    }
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
  std::filesystem::create_directory(dir_ + "/pcb");  // another board, not the database's
  const std::string records = Records(3);
  Write("board/OTHER.DAT", records);
  Write("pcb/DOWNLOAD.OLD", records);
  const char* const names[] = {"TALVEX.DAT", "TALVEX.JNL", "DOWNLOAD.TXT", "DOWNLOAD.$$$",
                               "DOWNLOAD.OLD"};
  for (const char* name : names) {
    Write(name, records);
    Write(std::string("board/") + name, records);
  }
  std::filesystem::create_symlink(dir_ + "/board/OTHER.DAT", dir_ + "/page.html");
  std::filesystem::create_symlink(dir_ + "/DOWNLOAD.OLD", dir_ + "/board/archive.html");
  std::vector<std::string> targets = {"page.html",
                                      "board/archive.html",
                                      "board/other.dat",
                                      dir_ + "/board/../board/OTHER.DAT",
                                      "talvex.jnl",
                                      "pcb/DOWNLOAD.OLD",
                                      "board/../pcb/download.old",
                                      "pcb/Talvex.Dat",
                                      "pcb\\download.$$$"};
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
  for (const char* missing : {"pcb/Talvex.Dat", "pcb/download.$$$", "pcb/Download.Txt"}) {
    EXPECT_EQ(Run({"--html", missing, "board/OTHER.DAT"}), kPathFileAccessError) << missing;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + missing)) << missing;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    if (entry.is_symlink() || entry.is_directory()) continue;
    EXPECT_EQ(ReadWholeFile(entry.path()), records) << entry.path();
  }
}

// What a page is refused onto, as it stands: the name's kind, its inode, mode and device numbers,
// where a link points, a file's bytes.
std::string NameState(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return "missing";
  std::string state = std::to_string(status.st_ino) + " " + std::to_string(status.st_mode) + " " +
                      std::to_string(status.st_rdev);
  if (S_ISLNK(status.st_mode)) state += " -> " + std::filesystem::read_symlink(path).string();
  if (S_ISREG(status.st_mode)) state += " " + ReadWholeFile(path);
  return state;
}

// A page never takes the place of what is not a plain file: a FIFO, a device (a node made here,
// as /dev/null is one), a directory and a symbolic link, to a file or to nothing, are each
// refused with 75 and a line naming them, and left as they were with nothing beside them.
TEST_F(StatsFiles, APageNeverTakesThePlaceOfAnythingButAPlainFile) {
  Write("TALVEX.DAT", Records(3));
  Write("old.html", "the old page");
  ASSERT_EQ(mkfifo((dir_ + "/fifo.html").c_str(), 0644), 0);
  std::filesystem::create_directory(dir_ + "/dir.html");
  std::filesystem::create_symlink(dir_ + "/old.html", dir_ + "/link.html");
  std::filesystem::create_symlink(dir_ + "/nowhere.html", dir_ + "/dangling.html");
  std::vector<std::string> targets = {"fifo.html", "dir.html", "link.html", "dangling.html"};
  // The null device's own numbers (1, 3), on a node of this directory.
  if (mknod((dir_ + "/null.html").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    targets.push_back("null.html");
  else
    std::cerr << "not root: no device node made\n";
  std::vector<std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    before.push_back(entry.path().string() + " " + NameState(entry.path().string()));
  std::sort(before.begin(), before.end());
  for (const std::string& target : targets) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"--html", target}), kPathFileAccessError) << target;
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(target), std::string::npos) << message;
    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      after.push_back(entry.path().string() + " " + NameState(entry.path().string()));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << target;
  }
}

// A page that replaces a file keeps that file's permissions and owner; where they cannot be
// kept (an account that is not root, over another account's file), the page is refused with 75
// and the file stays as it was.
TEST_F(StatsFiles, APageKeepsTheModeAndOwnerOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  Write("TALVEX.DAT", Records(3));
  const std::string page = Write("page.html", "the old page");
  ASSERT_EQ(chown(page.c_str(), 1234, 1235), 0);
  ASSERT_EQ(chmod(page.c_str(), 0640), 0);
  ASSERT_EQ(Run({"--html", "page.html"}), 0);
  struct stat status;
  ASSERT_EQ(stat(page.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 1235u);
  EXPECT_NE(ReadWholeFile(page).find("</html>"), std::string::npos);

  Write("page.html", "the old page");
  ASSERT_EQ(chown(page.c_str(), 1234, 1235), 0);
  ASSERT_EQ(chmod(page.c_str(), 0644), 0);
  ASSERT_EQ(chown(dir_.c_str(), UnprivilegedScope::kNobody, UnprivilegedScope::kNobody), 0);
  ASSERT_EQ(seteuid(UnprivilegedScope::kNobody), 0);
  int refused = Run({"--html", "page.html"});
  ASSERT_EQ(seteuid(0), 0);
  EXPECT_EQ(refused, kPathFileAccessError);
  EXPECT_EQ(ReadWholeFile(page), "the old page");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) files += entry.exists();
  EXPECT_EQ(files, 2u);
}

// A page takes the place of the file it names only once it is whole: a failure leaves that file
// as it was and nothing beside it; a page written twice replaces the first.
TEST_F(StatsFiles, APageTakesItsPlaceWhole) {
  Write("TALVEX.DAT", Records(5));
  Write("page.html", "the old page");
  ASSERT_EQ(Run({"--html", "page.html"}), 0);
  const std::string page = ReadWholeFile(dir_ + "/page.html");
  EXPECT_NE(page.find("</html>"), std::string::npos);
  // Every operation of the run in turn, up to the first past its last.
  long long nth = 1;
  for (; nth < 100; ++nth) {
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
  EXPECT_LT(nth, 100) << "the run still failed with its 99th operation made to fail";
  ASSERT_EQ(Run({"--html", "PAGE.HTML"}), 0);  // the page there, in any letter case
  EXPECT_EQ(ReadWholeFile(dir_ + "/page.html"), page);
  // "-" is standard output: the same page, and no file of that name.
  auto [shown, status] = Output({"--html", "-"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown, page);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/-"));
}

// Under the C locale (cron, env -i) nothing the text outputs or standard error carry holds a byte
// above 0x7F or a control byte, whatever the base holds: here every byte from 0x80 to 0xFF in
// names, and a name with a NUL, shown apart from the same name without.
TEST_F(StatsFiles, UnderTheCLocaleTheTextOutputsAreAscii) {
  std::string bytes;
  for (int from = 0x80; from < 0x100; from += 16) {
    std::string high;
    for (int byte = from; byte < from + 16; ++byte) high += static_cast<char>(byte);
    bytes += Record("D", high, high.substr(0, 8)) + Record("U", high.substr(8), high.substr(4, 8));
  }
  bytes +=
      Record("D", std::string("JOHN SMITH\0", 11), "A.ZIP") + Record("D", "JOHN SMITH", "A.ZIP");
  Write("TALVEX.DAT", bytes);
  std::filesystem::create_directory(dir_ +
                                    "/\x9b"
                                    "2J.html");
  LocaleScope locale("C");
  const std::vector<std::string> runs[] = {{},
                                           {"--users"},
                                           {"--files"},
                                           {"--users", "--never-downloaded"},
                                           {"--check"},
                                           {"--html",
                                            "\x9b"
                                            "2J.html"}};
  for (const std::vector<std::string>& arguments : runs) {
    ::testing::internal::CaptureStderr();
    auto [shown, status] = Output(arguments);
    shown += ::testing::internal::GetCapturedStderr();
    const std::string run = arguments.empty() ? "summary" : arguments[0];
    EXPECT_NE(shown.size(), 0u) << run;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      auto byte = static_cast<unsigned char>(shown[i]);
      EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7F))
          << run << ": byte " << static_cast<int>(byte) << " at " << i << " of\n"
          << shown;
    }
    if (arguments == std::vector<std::string>{"--users"}) {
      EXPECT_NE(shown.find("JOHN SMITH@"), std::string::npos) << shown;
    }
  }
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
