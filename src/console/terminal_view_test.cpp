#include "console/terminal_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/temp_directory.h"
#include "testing/tmux_driver.h"

// The terminal view runs in a real terminal: the view driver program puts it on the terminal of a
// private tmux server, and the tests drive it with tmux's keys, resizes and signals.

namespace vintrel {
namespace {

class TerminalViewTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "no tmux";
    tmux_.columns = 100;
    tmux_.lines = 30;
  }
  // The pane's shell prints a mark once the driver is gone (a Ctrl-C does not end the shell).
  void StartDriver(const std::string& locale = "C.UTF-8") {
    tmux_.Start(directory_.path.string(), "trap : INT; clear; LC_ALL=" + locale + " " +
                                              VINTREL_VIEW_DRIVER +
                                              "; echo AFTER_EXIT; exec sleep 600");
  }
  // The pane's text once it contains `text` (up to 20 s).
  std::string WaitFor(const std::string& text) {
    if (!tmux_.WaitFor(text, 20000))
      ADD_FAILURE() << "no \"" << text << "\" in the pane:\n" << tmux_.Screen();
    return tmux_.Screen();
  }
  void Keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) {
      tmux_.Keys("'" + key + "'");
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }

  TempDirectory directory_;
  TmuxDriver tmux_;
};

TEST_F(TerminalViewTest, DrawsKeysAndLeavesTheLastScreenAboveThePrompt) {
  StartDriver();
  std::string pane = WaitFor("Bottom row");
  EXPECT_NE(pane.find("VIEW DEMO \u2554\u2550\u2557 \u263A \u00E9 end"), std::string::npos) << pane;

  Keys({"a", "\u00E9", "Enter", "BSpace", "Escape", "Up", "Left", "Home", "PPage", "DC", "F1",
        "F10", "F12"});
  pane = WaitFor("00 86");
  EXPECT_NE(pane.find("61 82 0D 08 1B 00 48 00 4B 00 47 00 49 00 53 00 3B 00 44 00 86"),
            std::string::npos)
      << pane;

  // Smaller than the screen, then back: no crash, and everything is drawn again.
  tmux_.Resize(30, 10);
  pane = WaitFor("VIEW DEMO");
  EXPECT_EQ(pane.find("Bottom row"), std::string::npos) << pane;
  tmux_.Resize(100, 30);
  Keys({"b"});
  pane = WaitFor("00 86 62");
  EXPECT_NE(pane.find("Bottom row"), std::string::npos) << pane;

  Keys({"q"});
  pane = WaitFor("AFTER_EXIT");
  std::size_t demo = pane.find("VIEW DEMO \u2554");
  std::size_t keys = pane.find("Keys:");
  std::size_t bottom = pane.find("Bottom row");
  std::size_t mark = pane.find("AFTER_EXIT");
  ASSERT_NE(demo, std::string::npos) << pane;
  EXPECT_LT(demo, keys) << pane;
  EXPECT_LT(keys, bottom) << pane;
  EXPECT_LT(bottom, mark) << pane;
}

TEST_F(TerminalViewTest, UnderTheCLocaleGlyphsHaveAsciiStandIns) {
  StartDriver("C");
  std::string pane = WaitFor("Bottom row");
  EXPECT_NE(pane.find("VIEW DEMO +=+ o e end"), std::string::npos) << pane;
  Keys({"q"});
  WaitFor("AFTER_EXIT");
}

TEST_F(TerminalViewTest, CtrlCEndsTheWaitAsFailure130) {
  StartDriver();
  WaitFor("Bottom row");
  Keys({"C-c"});
  std::string pane = WaitFor("AFTER_EXIT");
  EXPECT_NE(pane.find("FAILURE 130"), std::string::npos) << pane;
  EXPECT_LT(pane.find("FAILURE 130"), pane.find("AFTER_EXIT")) << pane;
}

}  // namespace
}  // namespace vintrel
