#include "stats/output_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "stats/stats_failure.h"

namespace vintrel {

namespace {

void WriteOut(OutputSink& sink, const char* data, std::size_t left) {
  while (left > 0) {
    ssize_t written = write(sink.descriptor, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      RaiseErrnoFailure(errno, sink.name);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void FlushSink(OutputSink& sink) {
  WriteOut(sink, sink.buffer.data(), sink.buffer.size());
  sink.buffer.clear();
}

void WriteToSink(OutputSink& sink, std::string_view bytes) {
  FlushSink(sink);
  WriteOut(sink, bytes.data(), bytes.size());
}

OutputSink FileSink(const std::string& path) {
  OutputSink sink;
  sink.name = path;
  sink.descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A missing directory is a path not found, not a missing file.
  if (sink.descriptor < 0)
    RaiseStatsFailure(errno == ENOENT ? kPathNotFound : FailureCodeOfErrno(errno), path);
  return sink;
}

void CloseSink(OutputSink& sink) {
  FlushSink(sink);
  int descriptor = sink.descriptor;
  sink.descriptor = -1;
  if (close(descriptor) != 0) RaiseErrnoFailure(errno, sink.name);
}

}  // namespace vintrel
