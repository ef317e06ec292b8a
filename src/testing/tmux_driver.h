#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "testing/wait_until.h"

// For end-to-end tests: a program in a tmux terminal of a chosen size on a private tmux server.

namespace vintrel {

inline std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

inline bool TmuxAvailable() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// The shell command that runs the real program after `settings` (such as "TERM=xterm") with the
// command tail `arguments`, then notes its exit status in status.txt.
inline std::string ProgramCommand(const std::string& settings, const std::string& arguments = "") {
  return settings + " " + VINTREL_BINARY + arguments + "; echo exit-status=$? > status.txt";
}

struct TmuxDriver {
  std::string socket = "vintrel-test-" + std::to_string(getpid()) + "-" + std::to_string(Count()++);
  int columns = 80;
  int lines = 25;
  bool alternateScreen = true;  // off: as GNU screen by default, or tmux set that way

  static int& Count() {
    static int count = 0;
    return count;
  }
  std::string Tmux(const std::string& arguments) const {
    return RunCommand("tmux -L " + socket + " " + arguments + " 2>&1");
  }
  // Starts `command` (a shell command line, run by sh in `directory`) in a detached session. The
  // command and tmux's settings go through files so that no quoting reaches tmux.
  void Start(const std::string& directory, const std::string& command) const {
    if (FILE* script = fopen((directory + "/run.sh").c_str(), "w")) {
      fputs(command.c_str(), script);
      fclose(script);
    }
    std::string settings = directory + "/tmux.conf";
    if (FILE* conf = fopen(settings.c_str(), "w")) {
      fputs("set-option -g remain-on-exit on\n", conf);
      if (!alternateScreen) fputs("set-option -g alternate-screen off\n", conf);
      fclose(conf);
    }
    Tmux("-f '" + settings + "' new-session -d -s main -x " + std::to_string(columns) + " -y " +
         std::to_string(lines) + " -c '" + directory + "' 'sh run.sh'");
  }
  // What the terminal shows now; with history, what scrolled off its top before it.
  std::string Screen(bool history = false) const {
    return Tmux(std::string("capture-pane -p -t main") + (history ? " -S -" : ""));
  }
  // Keys by tmux's names, or literal text.
  void Keys(const std::string& keys) const { Tmux("send-keys -t main " + keys); }
  // Bytes as the terminal would send them, in hex ("1b 5b 31 31 7e").
  void Bytes(const std::string& hex) const { Tmux("send-keys -t main -H " + hex); }
  void Resize(int newColumns, int newLines) const {
    Tmux("resize-window -t main -x " + std::to_string(newColumns) + " -y " +
         std::to_string(newLines));
  }
  // Waits until the screen shows `text`; false after the timeout.
  bool WaitFor(const std::string& text, int milliseconds = 10000) const {
    return WaitUntil([&] { return Screen().find(text) != std::string::npos; },
                     std::chrono::milliseconds(milliseconds));
  }
  // A program still running in the pane is killed outright first: the hang-up that ending the
  // server sends would leave it to end on its own, after the test, on a terminal that is gone
  // (a sanitizer's leak search at that end was seen spinning for good).
  ~TmuxDriver() {
    const std::string pane = Tmux("display-message -p -t main '#{pane_dead} #{pane_pid}'");
    int dead = 1;
    long pid = 0;
    if (std::sscanf(pane.c_str(), "%d %ld", &dead, &pid) == 2 && dead == 0 && pid > 1)
      kill(-static_cast<pid_t>(pid), SIGKILL);  // the pane's shell leads the program's group
    Tmux("kill-server");
  }
};

}  // namespace vintrel
