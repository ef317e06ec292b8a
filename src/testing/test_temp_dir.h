#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/failure.h"
#include "platform/file_layer.h"
#include "testing/failure_capture.h"
#include "testing/temp_directory.h"

// Tests of the file layer: each test gets a fresh directory (not made the current one), and leaves
// no file open and no fault armed behind it.

namespace vintrel {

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
