#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// For end-to-end tests: the real program in an 80x25 tmux terminal on a private tmux server.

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

struct TmuxDriver {
  std::string socket = "vintrel-test-" + std::to_string(getpid());

  std::string Tmux(const std::string& arguments) const {
    return RunCommand("tmux -L " + socket + " " + arguments + " 2>&1");
  }
  // Starts `command` (a shell command line, run by sh in `directory`) in a detached 80x25
  // session. The command goes through a script file so that no quoting reaches tmux.
  void Start(const std::string& directory, const std::string& command) const {
    if (FILE* script = fopen((directory + "/run.sh").c_str(), "w")) {
      fputs(command.c_str(), script);
      fclose(script);
    }
    Tmux("-f /dev/null new-session -d -s main -x 80 -y 25 -c '" + directory + "' 'sh run.sh'");
    Tmux("set-option -t main remain-on-exit on");
  }
  std::string Screen() const { return Tmux("capture-pane -p -t main"); }
  void Keys(const std::string& keys) const { Tmux("send-keys -t main " + keys); }
  // Waits until the screen shows `text`; false after the timeout.
  bool WaitFor(const std::string& text, int milliseconds = 10000) const {
    for (int waited = 0; waited < milliseconds; waited += 50) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  ~TmuxDriver() { Tmux("kill-server"); }
};

}  // namespace vintrel
