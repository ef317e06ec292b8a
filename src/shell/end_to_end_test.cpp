#include <gtest/gtest.h>

#include "console/temp_directory.h"
#include "shell/tmux_driver.h"

namespace vintrel {
namespace {

TEST(EndToEnd, MenuAppearsInARealTerminalAndNineQuits) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory directory;
  TmuxDriver tmux;
  tmux.Start(directory.path.string(),
             std::string("TERM=xterm ") + VINTREL_BINARY + "; echo exit-status=$? > status.txt");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("                                   Vintrel\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\n1) Initalize Data Base\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\n9) Exit Vintrel\nPlease Enter your selection:"), std::string::npos)
      << screen;
  tmux.Keys("x");  // any other key redraws the menu
  tmux.Keys("9");
  for (int i = 0; i < 200 && ReadWholeFile("status.txt").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=0\n");
}

}  // namespace
}  // namespace vintrel
