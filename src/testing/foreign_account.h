#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "testing/unprivileged.h"

extern char** environ;

// For tests: a shell command run in the background as the user nobody (through setpriv), in a
// process group of its own, which is ended with all it started when the object goes. Its
// standard output goes to a file opened before the account is changed. Only root can start one.

namespace vintrel {

inline bool CanRunAsAnotherAccount() {
  return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0 &&
         access("/usr/bin/flock", X_OK) == 0;
}

struct ForeignCommand {
  pid_t pid = -1;

  ForeignCommand(const std::string& script, const std::string& output) {
    const std::string uid = "--reuid=" + std::to_string(UnprivilegedScope::kNobody);
    const std::string gid = "--regid=" + std::to_string(UnprivilegedScope::kNobody);
    const char* argv[] = {"/usr/bin/setpriv", uid.c_str(), gid.c_str(),    "--clear-groups",
                          "/bin/sh",          "-c",        script.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&pid, argv[0], &actions, &attributes, const_cast<char**>(argv), environ) != 0)
      pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ForeignCommand() {
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  ForeignCommand(const ForeignCommand&) = delete;
  ForeignCommand& operator=(const ForeignCommand&) = delete;
};

}  // namespace vintrel
