#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/import_fixture.h"
#include "testing/temp_directory.h"
#include "testing/terminal_table.h"
#include "testing/tmux_driver.h"
#include "testing/wait_until.h"

// Ctrl-Z and fg in an interactive shell: the program takes single keys again afterwards, in plain
// mode as in the full-screen view, and the shell gets its terminal mode back at the end.

namespace vintrel {
namespace {

class TerminalJobControlTest : public testing::TestWithParam<Terminal> {};

TEST_P(TerminalJobControlTest, SingleKeysAgainAfterCtrlZAndFg) {
  const Terminal terminal = GetParam();
  SKIP_WITHOUT_TERMINAL(terminal);
  TempDirectory directory;
  TmuxDriver tmux;
  tmux.Start(directory.path.string(),
             "env -i PATH=/usr/bin:/bin HOME=/ PS1='shell$ ' TERM=xterm "
             "bash --norc --noprofile -i");
  ASSERT_TRUE(tmux.WaitFor("shell$")) << tmux.Screen();
  std::string settings =
      terminal.term != nullptr ? "TERM=" + std::string(terminal.term) : "-u TERM";
  // A script of its own, as the job: the interactive shell would run the rest of a list as soon
  // as the program stops, a script's shell waits for the program's end.
  WriteWholeFile("job.sh", "env " + settings + " LC_ALL=C.UTF-8 " + VINTREL_BINARY +
                               "; echo exit-status=$? > status.txt; stty -a > stty.txt\n");
  tmux.Keys("-l 'sh job.sh'");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Please Enter your selection:")) << tmux.Screen();
  tmux.Keys("C-z");
  ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Screen();
  tmux.Keys("fg Enter");
  // The operator's pause after fg.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // One key without Enter opens the output menu, and no Enter is left over for its question.
  tmux.Keys("2");
  ASSERT_TRUE(tmux.WaitFor("4) Exit this menu", 3000)) << tmux.Screen();
  tmux.Keys("4");
  ASSERT_TRUE(WaitUntil([&] {
    const std::string screen = tmux.Screen();
    const std::size_t menu = screen.rfind("Please Enter your selection:");
    const std::size_t output = screen.rfind("4) Exit this menu");
    return menu != std::string::npos && (output == std::string::npos || menu > output);
  })) << tmux.Screen();
  tmux.Keys("9");
  WaitForFile("stty.txt");
  EXPECT_EQ(ReadWholeFile("status.txt"), "exit-status=0\n") << tmux.Screen();
  const std::string mode = ReadWholeFile("stty.txt");
  EXPECT_NE(mode.find(" icanon"), std::string::npos) << mode;
  EXPECT_NE(mode.find(" echo"), std::string::npos) << mode;
}

INSTANTIATE_TEST_SUITE_P(EveryTerminal, TerminalJobControlTest, testing::ValuesIn(kTerminals),
                         TerminalName);

}  // namespace
}  // namespace vintrel
