#pragma once

#include <unistd.h>

#include <filesystem>

// For tests of permissions: root may write anything, so a test run as root does the guarded part
// as the user nobody, over a tree handed to that user. Outside root it changes nothing.

namespace vintrel {

struct UnprivilegedScope {
  static constexpr uid_t kNobody = 65534;
  bool dropped = false;

  // Hands `tree` (and what lies below it) to nobody, then takes nobody's rights.
  explicit UnprivilegedScope(const std::filesystem::path& tree) {
    if (geteuid() != 0) return;
    Hand(tree);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
      Hand(entry.path());
    dropped = seteuid(kNobody) == 0;
  }
  ~UnprivilegedScope() {
    if (dropped && seteuid(0) != 0) std::abort();
  }
  UnprivilegedScope(const UnprivilegedScope&) = delete;
  UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

 private:
  static void Hand(const std::filesystem::path& path) {
    if (lchown(path.c_str(), kNobody, kNobody) != 0) std::abort();
  }
};

}  // namespace vintrel
