#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/failure.h"
#include "platform/platform_state.h"
#include "testing/failure_capture.h"
#include "testing/temp_directory.h"

// Tests of the file layer: each test gets a fresh directory (not made the current one) and a fresh
// platform state (no file open, no fault armed, nothing noted), and leaves one behind.

namespace vintrel {

class TempDirTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = MakeTempDir();
    FreshPlatform();
  }
  void TearDown() override {
    FreshPlatform();
    std::filesystem::remove_all(dir);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;
};

}  // namespace vintrel
