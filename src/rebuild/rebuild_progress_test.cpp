#include <gtest/gtest.h>

#include <string>

#include "testing/import_fixture.h"
#include "testing/tmux_driver.h"
#include "testing/transfer_lines.h"

// The real program, on a terminal and not: the count of lines read is for a person watching.

namespace vintrel {
namespace {

struct RebuildProgress : ::testing::Test {
  TempDirectory directory;
  const std::string here = fs::current_path().string();
  RebuildProgress() {
    // Past the first count, which comes after 65,536 lines.
    WriteWholeFile("DOWNLOAD.OLD", ArchiveFor(TransferLines(1, 70000)));
  }
};

TEST_F(RebuildProgress, ALongArchiveShowsItsLinesReadOnATerminalOnly) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxDriver terminal;
  terminal.Start(here, std::string(VINTREL_REBUILD_BINARY) +
                           " DOWNLOAD.OLD; echo exit-status=$? > status.txt");
  ASSERT_TRUE(terminal.WaitFor("records written", 60000)) << terminal.Screen();
  const std::string screen = terminal.Screen(true);
  EXPECT_NE(screen.find("vintrel-rebuild: 70000 lines read\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("vintrel-rebuild: 70000 records written to TALVEX.DAT"), std::string::npos)
      << screen;
  EXPECT_TRUE(WaitUntil([] { return fs::exists("status.txt"); }, std::chrono::seconds(10)));
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=0\n");

  // Into a pipe: only the closing line.
  fs::remove(kDatabaseName);
  const std::string said =
      RunCommand("cd '" + here + "' && " + VINTREL_REBUILD_BINARY + " DOWNLOAD.OLD 2>&1");
  EXPECT_EQ(said, "vintrel-rebuild: 70000 records written to TALVEX.DAT\n");
}

}  // namespace
}  // namespace vintrel
