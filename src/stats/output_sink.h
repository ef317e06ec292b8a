#pragma once

#include <string>
#include <string_view>

#include "platform/file_layer.h"

// Where an output goes: standard output, or a page file. A page is written to a new file beside
// its target and renamed into place once it is whole, so a failure never leaves half a page or
// an emptied file; a data file is never a target, and neither is anything but a plain file (a
// rename would put a page in the place of a device, a FIFO or a link).

namespace vintrel {

struct OutputSink {
  FileId file = kNoFile;
  std::string target;     // the page file as named; empty for standard output
  std::string temporary;  // where the page is written until it is whole
};

// The name that stands for standard output where a file name is asked for.
inline constexpr std::string_view kStandardOutputName = "-";

OutputSink StandardOutputSink();

// Raises 75 ("a data file") when `target` is TALVEX.DAT, TALVEX.JNL or a log file of the current
// directory or of the directory of `database`, or `database` itself: by device and inode,
// whatever the path, letter case or link; or when its last name is that of a data file, in any
// directory. Raises 75 as well when `target` is there but is not a regular file: a symbolic
// link (the page would take the link's place, and what it points to is anyone's choice), a
// device, a FIFO or a directory. Nothing is written then.
void RefusePageTarget(const std::string& target, const std::string& database);

// A page file, to take the place of `target` at CloseSink. `target` passed RefusePageTarget;
// "-" is standard output.
OutputSink PageSink(const std::string& target);

// Buffered in the file layer.
void WriteToSink(OutputSink& sink, std::string_view bytes);

// Everything written out; a page file given the mode and owner of the file it replaces, synced
// and renamed into place. Where the target has become something else than a regular file, or its
// owner cannot be kept (only root may give a file away), 75 and the target as it was.
void CloseSink(OutputSink& sink);

// After a failure: the sink closed and a page's new file removed, the target as it was. A second
// failure here is not reported: the first one is.
void AbandonSink(OutputSink& sink);

}  // namespace vintrel
