#include "console/terminal_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/failure.h"
#include "console/view.h"

// The terminal view runs in a real terminal: the test starts this test program again inside a
// private tmux server, where the driver below puts the view on the pane's terminal, and drives it
// with tmux's keys, resizes and signals.

namespace vintrel {
namespace {

constexpr char kDriverVariable[] = "VINTREL_VIEW_DRIVER";

void Put(Screen& screen, int row, int column, const std::string& bytes) {
  SetCursor(screen, row, column);
  for (unsigned char byte : bytes) ScreenPutByte(screen, byte);
}

// Shows every key's bytes in hex on row 3 until "q"; a failure is shown on row 5.
TEST(TerminalViewDriver, Session) {
  if (std::getenv(kDriverVariable) == nullptr) GTEST_SKIP() << "started by TerminalView.InTmux";
  Console console;
  StartView(console);
  Put(console.screen, 1, 1, "VIEW DEMO \xC9\xCD\xBB \x01 \x82 end");
  Put(console.screen, 2, 1, "Keys:");
  Put(console.screen, 25, 1, "Bottom row");
  SetCursor(console.screen, 3, 1);
  try {
    for (;;) {
      console.show(console.screen, ShowReason::kBeforeWait);
      std::string key = console.nextKey(true);
      if (key == "q") break;
      for (unsigned char byte : key) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", byte);
        Put(console.screen, console.screen.cursorRow, console.screen.cursorColumn, hex);
      }
    }
  } catch (const Failure& failure) {
    Put(console.screen, 5, 1, "FAILURE " + std::to_string(failure.code));
  }
  StopView(console);
}

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

class TerminalViewTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    socket_ = "vintrel-view-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux({"kill-server"});
  }

  std::string Tmux(const std::vector<std::string>& arguments) {
    std::string command = "tmux -L " + socket_;
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
      pclose(pipe);
    }
    return output;
  }
  // Starts the driver in a 100x30 pane; the pane's shell prints a mark once the driver is gone.
  void StartDriver() {
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string command = "clear; LC_ALL=C.UTF-8 " + std::string(kDriverVariable) + "=1 " + self +
                          " --gtest_filter=TerminalViewDriver.Session --gtest_brief=1" +
                          "; echo AFTER_EXIT; exec sleep 600";
    Tmux({"new-session", "-d", "-s", "view", "-x", "100", "-y", "30", command});
  }
  std::string Pane() { return Tmux({"capture-pane", "-p", "-t", "view"}); }
  // The pane's text once it contains `text` (up to 20 s).
  std::string WaitFor(const std::string& text) {
    std::string pane;
    for (int tries = 0; tries < 200; ++tries) {
      pane = Pane();
      if (pane.find(text) != std::string::npos) return pane;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "no \"" << text << "\" in the pane:\n" << pane;
    return pane;
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      Tmux({"send-keys", "-t", "view", key});
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }

  std::string socket_;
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
  Tmux({"resize-window", "-t", "view", "-x", "30", "-y", "10"});
  pane = WaitFor("VIEW DEMO");
  EXPECT_EQ(pane.find("Bottom row"), std::string::npos) << pane;
  Tmux({"resize-window", "-t", "view", "-x", "100", "-y", "30"});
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
