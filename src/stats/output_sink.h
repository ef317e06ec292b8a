#pragma once

#include <cstring>
#include <string>
#include <string_view>

// Buffered output to a file descriptor; a failed write raises the Failure of its errno.

namespace vintrel {

struct OutputSink {
  int descriptor = 1;
  std::string name = "standard output";
  std::string buffer;  // written out once it holds kSinkFlushSize bytes
};

inline constexpr std::size_t kSinkFlushSize = 1 << 20;

void FlushSink(OutputSink& sink);
// Writes `bytes` at once, after what the buffer holds.
void WriteToSink(OutputSink& sink, std::string_view bytes);

inline void MaybeFlushSink(OutputSink& sink) {
  if (sink.buffer.size() >= kSinkFlushSize) FlushSink(sink);
}

// Opens `path` for writing, replacing what it held.
OutputSink FileSink(const std::string& path);
// Flushes and closes a sink of FileSink.
void CloseSink(OutputSink& sink);

}  // namespace vintrel
