// Runs a command and writes what it cost: wall time, and the processor time of all its threads
// (user and system, from wait4's rusage of the child), in microseconds, and its peak resident
// memory in KB. Standard input is /dev/null; the command's output goes where `timed`'s goes.
//
//   vintrel_timed [-o FILE] COMMAND [ARG...]   ->   "WALL_US CPU_US MAXRSS_KB" in FILE (default
//                                                  the last line of standard error)
//
// It stands alone (no link to vintrel_core), as the other yardsticks do.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

long long Microseconds(const timeval& t) {
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

long long Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  const char* outName = nullptr;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-o") == 0) {
    outName = argv[2];
    first = 3;
  }
  if (argc <= first) {
    std::fprintf(stderr, "usage: %s [-o FILE] COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  const long long start = Now();
  const pid_t child = fork();
  if (child == -1) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    execvp(argv[first], argv + first);
    std::perror(argv[first]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) == -1) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 2;
    }
  }
  const long long wall = Now() - start;
  const long long cpu = Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime);
  std::FILE* out = outName != nullptr ? std::fopen(outName, "w") : stderr;
  if (out == nullptr) {
    std::perror(outName);
    return 2;
  }
  std::fprintf(out, "%lld %lld %ld\n", wall, cpu, usage.ru_maxrss);
  if (out != stderr) std::fclose(out);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
