#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

// For tests: the real program, started in the current directory without a terminal (plain mode,
// its screens to /dev/null), and waited for.

namespace vintrel {

inline pid_t StartProgram(std::initializer_list<std::string> arguments) {
  std::vector<std::string> words{VINTREL_BINARY};
  words.insert(words.end(), arguments);
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(VINTREL_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

// The exit status, or -1 when a signal ended the process.
inline int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The board writes a line as it does for every transfer: open for appending, write, close.
inline bool BoardWrites(const char* log, const std::string& line) {
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::string bytes = line + "\r\n";
  bool whole = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return whole;
}

}  // namespace vintrel
