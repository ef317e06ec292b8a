#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

// For tests: a named pipe fed with `bytes` in small pieces by a thread, so that a reader gets
// reads that cut records. A reader of its own holds the pipe open from the start, so the writer
// never waits for one, and drains it at the end, so the writer never waits to write when the
// reader under test has stopped early.

namespace vintrel {

class FifoFeeder {
 public:
  FifoFeeder(const std::string& path, const std::string& bytes) : bytes_(bytes) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    keeper_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    writer_ = std::thread([this, path] {
      std::ofstream out(path, std::ios::binary);
      for (std::size_t at = 0; at < bytes_.size(); at += 1000) {
        out.write(bytes_.data() + at,
                  static_cast<std::streamsize>(std::min<std::size_t>(1000, bytes_.size() - at)));
        out.flush();
      }
    });
  }
  ~FifoFeeder() {
    if (keeper_ >= 0) {
      fcntl(keeper_, F_SETFL, 0);
      char rest[4096];
      while (read(keeper_, rest, sizeof rest) > 0) {
      }
      close(keeper_);
    }
    if (writer_.joinable()) writer_.join();
  }
  bool Ready() const { return keeper_ >= 0; }
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

 private:
  std::string bytes_;
  int keeper_ = -1;
  std::thread writer_;
};

}  // namespace vintrel
