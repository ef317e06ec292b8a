#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/failure.h"
#include "console/file_layer.h"

// Tests of the file layer: each test gets a fresh directory under TMPDIR (or /tmp), and leaves no
// file open and no fault armed behind it.

namespace vintrel {

inline std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vintrel-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline void AppendBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The FailureCode that `action` raises, or 0 when it raises none.
template <typename Action>
int FailureOf(Action action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

class TempDirTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = MakeTempDir();
    InjectFileFault(0, 0);
  }
  void TearDown() override {
    InjectFileFault(0, 0);
    CloseAllFilesQuietly();
    std::filesystem::remove_all(dir);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;
};

}  // namespace vintrel
