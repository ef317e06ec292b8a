#include "stats/stats_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "stats/database_file.h"
#include "stats/stats_failure.h"
#include "testing/temp_directory.h"

namespace vintrel {
namespace {

// A fresh current directory per test, with databases written byte for byte.
class StatsFiles : public ::testing::Test {
 protected:
  TempDirectory directory_;
  std::string dir_ = directory_.path.string();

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
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::ofstream out(fifo, std::ios::binary);
    for (std::size_t at = 0; at < bytes.size(); at += 1000) {
      out.write(bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at));
      out.flush();
    }
  });
  for (const std::string& path : {file, fifo}) {
    std::uint64_t records = 0;
    std::size_t seen = 0;
    bool inOrder = true;
    std::uint64_t partial = ScanDatabase(path, records, [&](const TransferRecord& record) {
      inOrder = inOrder && std::string_view(record.bytes.data(), kRecordSize) ==
                               std::string_view(bytes).substr(seen * kRecordSize, kRecordSize);
      ++seen;
    });
    EXPECT_EQ(records, count) << path;
    EXPECT_EQ(seen, count) << path;
    EXPECT_TRUE(inOrder) << path;
    EXPECT_EQ(partial, 20u) << path;
  }
  writer.join();
}

// Named or not, in any letter case; a missing one is a failure that names it.
TEST_F(StatsFiles, DatabaseFoundInAnyLetterCase) {
  Write("Talvex.Dat", Records(3));
  for (const std::string& given : {std::string(), dir_ + "/TALVEX.DAT", dir_ + "/talvex.dat"}) {
    std::uint64_t records = 0;
    ScanDatabase(DatabaseName(given), records, [](const TransferRecord&) {});
    EXPECT_EQ(records, 3u) << given;
  }
  try {
    std::uint64_t records = 0;
    ScanDatabase(dir_ + "/OTHER.DAT", records, [](const TransferRecord&) {});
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

}  // namespace
}  // namespace vintrel
