#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// For tests: fresh directories under TMPDIR (or /tmp), and whole files read and written.

namespace vintrel {

// A new empty directory; the caller removes it.
inline std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vintrel-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// A fresh directory that is the current directory while the object lives (the database always
// lies in the current directory), removed afterwards.
struct TempDirectory {
  std::filesystem::path path;
  std::filesystem::path previous;

  TempDirectory() {
    path = MakeTempDir();
    previous = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline void AppendToFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
}

}  // namespace vintrel
