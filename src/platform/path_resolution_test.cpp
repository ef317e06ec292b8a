/*
 * Runs path resolution and the file operations built on it against a real directory tree. The
 * fixture makes the tree and steps into it, so that DOS names in the tables meet files spelled in
 * another case. One table serves twice, for relative paths and again behind the absolute name of
 * the test directory. The remaining fixture tests rename and remove files, then check which names
 * and bytes are left on the disk.
 */
#include "platform/path_resolution.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_names.h"
#include "testing/test_temp_dir.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

// A board directory as a case-sensitive system holds it, run from inside the directory.
class PathResolution : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(Path("bbs/board"));
    fs::create_directories(Path("c:/pcb"));
    WriteWholeFile(Path("bbs/board/Download.TXT"), "log");
    WriteWholeFile(Path("report.txt"), "lower");
    // Differs from the name above only in case, so the tests need a case-sensitive file system;
    // elsewhere this write would replace the first file.
    WriteWholeFile(Path("REPORT.TXT"), "upper");
    // The bytes E4 and C4 differ by 20 hex, just as "a" and "A" do. Case folding that went beyond
    // a to z would match this file to the "\xc4.TXT" case.
    WriteWholeFile(Path("\xe4.txt"), "a umlaut");
    previous = fs::current_path();
    fs::current_path(dir);
  }
  // The current directory belongs to the whole process, so it is put back before the base class
  // cleans up and before another test uses relative names.
  void TearDown() override {
    fs::current_path(previous);
    TempDirTest::TearDown();
  }
  fs::path previous;
  // The names in the board directory, as the system holds them.
  std::vector<std::string> BoardNames() const {
    // The iterator gives names in no fixed order, so comparing this list as it stands works only
    // for a directory with at most one file.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Path("bbs/board")))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

struct ResolveCase {
  const char* given;
  const char* resolved;
};

// Upper-case letters sort before lower-case ones, which is why "Report.Txt" finds REPORT.TXT. Once
// NEW is not found, the search stops and the rest of that path stays as typed.
const ResolveCase kResolveCases[] = {
    {"BBS\\BOARD", "bbs/board"},
    {"bbs\\Board\\download.txt", "bbs/board/Download.TXT"},
    {"BBS/board\\DOWNLOAD.TXT", "bbs/board/Download.TXT"},  // either separator
    {"report.txt", "report.txt"},                           // exact matches win
    {"REPORT.TXT", "REPORT.TXT"},
    {"Report.Txt", "REPORT.TXT"},                    // otherwise the first in name order
    {"BBS\\NEW\\Talvex.txt", "bbs/NEW/Talvex.txt"},  // missing parts kept as given
    {"Talvex.txt", "Talvex.txt"},
    {"BBS\\", "bbs/"},
    {"BBS\\\\BOARD\\\\download.txt", "bbs/board/Download.TXT"},
    {"C:\\PCB\\download.txt", "c:/pcb/download.txt"},  // a drive is just a directory name
    {"\xc4.TXT", "\xc4.TXT"},                          // only a to z have a case
    {"", ""},
};

TEST(SplitPath, DirectoryAndLastName) {
  struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"bbs/board/DOWNLOAD.TXT", "bbs/board", "DOWNLOAD.TXT"},
      {"DOWNLOAD.TXT", ".", "DOWNLOAD.TXT"},
      {"/DOWNLOAD.TXT", "/", "DOWNLOAD.TXT"},
      {"bbs/board/", "bbs", "board"},
      {"/", "/", ""},
      {"", ".", ""},
  };
  for (const auto& c : cases) {
    // The parts are views into the path given; here that is a literal, which outlives them.
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
}

TEST_F(PathResolution, RelativePathsFromTheCurrentDirectory) {
  for (const ResolveCase& c : kResolveCases)
    EXPECT_EQ(ResolvePath(c.given).text, c.resolved) << c.given;
}

TEST_F(PathResolution, AbsolutePathsFromTheRoot) {
  for (const ResolveCase& c : kResolveCases) {
    if (*c.given == '\0') continue;
    // The test directory's own components are looked up from "/" too. If one of the directories
    // above could not be listed, the search would end there and the names below would keep their
    // typed case.
    EXPECT_EQ(ResolvePath(dir + "\\" + c.given).text, dir + "/" + c.resolved) << c.given;
  }
  EXPECT_EQ(ResolvePath("\\").text, "/");
}

TEST_F(PathResolution, NameOperationsFindFilesWhateverTheCase) {
  EXPECT_TRUE(FileExists("BBS\\BOARD\\DOWNLOAD.TXT"));
  EXPECT_FALSE(FileExists("BBS\\BOARD\\DOWNLOAD.OLD"));
  EXPECT_FALSE(FileExists("NODIR\\DOWNLOAD.OLD"));
  EXPECT_EQ(BoardNames(), std::vector<std::string>{"Download.TXT"});

  RenameFile("bbs\\board\\download.txt", "BBS\\BOARD\\Download.OLD");
  EXPECT_EQ(ReadWholeFile(Path("bbs/board/Download.OLD")), "log");
  RemoveFile("bbs\\board\\DOWNLOAD.OLD");
  EXPECT_EQ(BoardNames(), std::vector<std::string>{});
}

TEST_F(PathResolution, RenamingWithoutReplaceLeavesATakenNameAlone) {
  WriteWholeFile(Path("bbs/board/DOWNLOAD.$$$"), "claimed");
  // The target resolves to the existing Download.TXT, and that is what makes it taken. Taken
  // literally, "download.txt" would be a free name.
  EXPECT_EQ(FailureOf([] {
              RenameFileNoReplace("BBS\\BOARD\\DOWNLOAD.$$$", "bbs\\board\\download.txt");
            }),
            kFileAlreadyExists);
  EXPECT_EQ(ReadWholeFile(Path("bbs/board/Download.TXT")), "log");
  EXPECT_EQ(ReadWholeFile(Path("bbs/board/DOWNLOAD.$$$")), "claimed");
  fs::remove(Path("bbs/board/Download.TXT"));
  // With the old file gone nothing matches the target, so the new name keeps the case typed here.
  RenameFileNoReplace("BBS\\BOARD\\DOWNLOAD.$$$", "bbs\\board\\DOWNLOAD.TXT");
  EXPECT_EQ(BoardNames(), std::vector<std::string>{"DOWNLOAD.TXT"});
  EXPECT_EQ(FailureOf([] { RenameFileNoReplace("bbs\\gone", "bbs\\new"); }), kFileNotFound);
}

TEST_F(PathResolution, NameOperationFailures) {
  // A missing last name and a missing directory are different failures, as the next check shows.
  EXPECT_EQ(FailureOf([] { RemoveFile("bbs\\board\\download.txt.gone"); }), kFileNotFound);
  EXPECT_EQ(FailureOf([] { RemoveFile("nodir\\download.txt"); }), kPathNotFound);
  EXPECT_EQ(FailureOf([] { RenameFile("bbs\\gone.txt", "bbs\\new.txt"); }), kFileNotFound);
}

}  // namespace
}  // namespace vintrel
