#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

// For tests: the real program, started in the current directory without a terminal (plain mode,
// its screens to /dev/null), and waited for.

namespace vintrel {

// The argument vector of the real program: its path, then `arguments`.
struct ProgramArguments {
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit ProgramArguments(std::initializer_list<std::string> arguments) : words{VINTREL_BINARY} {
    words.insert(words.end(), arguments);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
  }
};

// `screens` receives the screens the program writes (/dev/null when empty), and its standard
// error too unless `errors` names a file of its own; its keys come from `input`. Started with
// posix_spawn, which does not copy this (large, sanitized) process as fork would.
inline pid_t StartProgram(std::initializer_list<std::string> arguments,
                          const std::string& screens = "", const std::string& errors = "",
                          const std::string& input = "/dev/null") {
  ProgramArguments program(arguments);
  const char* out = screens.empty() ? "/dev/null" : screens.c_str();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errors.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, VINTREL_BINARY, &actions, nullptr, program.argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit status, or -1 when a signal ended the process.
inline int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Row `row` of the last screen that a plain-mode run wrote (each screen ends in a form feed line).
inline std::string LastScreenRow(const std::string& screens, int row) {
  std::size_t end = screens.rfind("\f\n");
  if (end == std::string::npos) return "";
  std::size_t start = screens.rfind("\f\n", end == 0 ? 0 : end - 1);
  start = start == std::string::npos ? 0 : start + 2;
  for (int i = 1; i < row && start < end; ++i) start = screens.find('\n', start) + 1;
  std::size_t stop = screens.find('\n', start);
  return start < end ? screens.substr(start, stop - start) : "";
}

// The board writes a line as it does for every transfer: open for appending, write, close.
// With a pause, the line goes out in two writes with the pause between them, as a board that is
// slow to finish a line (the import may claim the log meanwhile).
inline bool BoardWrites(const char* log, const std::string& line, int pauseMicroseconds = 0) {
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string bytes = line + "\r\n";
  const std::size_t first = pauseMicroseconds > 0 ? bytes.size() / 2 : bytes.size();
  bool whole = write(fd, bytes.data(), first) == static_cast<ssize_t>(first);
  if (whole && first < bytes.size()) {
    usleep(static_cast<useconds_t>(pauseMicroseconds));
    const std::size_t rest = bytes.size() - first;
    whole = write(fd, bytes.data() + first, rest) == static_cast<ssize_t>(rest);
  }
  close(fd);
  return whole;
}

}  // namespace vintrel
