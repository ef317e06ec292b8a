/*
 * Checks SameFile against real files in a temporary directory, first for its answers on a table of
 * name pairs and then for a failing system call. The fixture makes the files and links afresh for
 * each test.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/file_faults.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

// TALVEX.DAT gets a hard link, which shares its inode, and a symbolic link, which reaches it only
// when followed. OTHER.DAT holds the same bytes, so comparing contents would give a wrong match.
class SameFileTest : public TempDirTest {
 public:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(Path("sub"));
    WriteWholeFile(Path("TALVEX.DAT"), "records");
    WriteWholeFile(Path("OTHER.DAT"), "records");
    ASSERT_EQ(link(Path("TALVEX.DAT").c_str(), Path("hard.txt").c_str()), 0);
    ASSERT_EQ(symlink("TALVEX.DAT", Path("soft.txt").c_str()), 0);
  }
};

TEST_F(SameFileTest, OneFileWhateverThePathCaseOrLink) {
  struct Case {
    const char* path;
    const char* other;
    bool same;
  } cases[] = {
      {"TALVEX.DAT", "TALVEX.DAT", true},
      {"talvex.dat", "TALVEX.DAT", true},
      {"sub\\..\\Talvex.Dat", "TALVEX.DAT", true},
      {"hard.txt", "TALVEX.DAT", true},
      {"soft.txt", "TALVEX.DAT", true},
      {"OTHER.DAT", "TALVEX.DAT", false},  // equal bytes, another file
      // Neither exists yet: the same directory and the name but for case.
      {"talvex.jnl", "TALVEX.JNL", true},
      {"sub\\..\\TALVEX.JNL", "TALVEX.JNL", true},
      {"sub\\TALVEX.JNL", "TALVEX.JNL", false},
      {"TALVEX.JN", "TALVEX.JNL", false},
      {"nodir\\TALVEX.JNL", "nodir\\TALVEX.JNL", false},
      // Only one exists.
      {"NEW.TXT", "TALVEX.DAT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFile(Path(c.path), Path(c.other)), c.same) << c.path << " / " << c.other;
  }
}

TEST_F(SameFileTest, AFailedLookIsAFailure) {
  // Arming restarts the operation count, so the fault hits the next counted call, not one made by
  // SetUp.
  InjectFileFault(1, EIO);
  EXPECT_EQ(FailureOf([&] { SameFile(Path("TALVEX.DAT"), Path("hard.txt")); }), kDeviceIoError);
}

}  // namespace
}  // namespace vintrel
