#pragma once

#include <string>
#include <string_view>

#include "platform/errno_mapping.h"

// What the one-line diagnostic at the end of a failed run names: the file operation behind the
// Failure that reached the error trap, and how the printer command ended.
//
// The file layer notes an operation just before it raises; RaiseFailure binds the note to the
// code it raises. The trap's Failure is not always the last one raised: a roll-back or the
// closing of files may fail too, and a failed flush at closing is raised again by the close. So
// the last few notes are kept, the trap's code picks the newest note with that code, and once the
// trap holds it, later failures (closing files quietly) no longer change it.

namespace vintrel {

struct FileFailureNote {
  int code = 0;  // the FailureCode raised with the note
  FileOp op = FileOp::kOpen;
  int error = 0;         // errno
  std::string given;     // the name as the program or the operator gave it
  std::string resolved;  // the name the file layer used on disk
  bool isPrinter = false;
  std::string reason;  // why, for a failure with no failed system call behind it
};

struct PrinterCommandEnd {
  bool ended = false;  // no printer command has ended yet
  std::string command;
  int waitStatus = 0;         // as waitpid gives it; -1: it could not be waited for
  std::string lastErrorLine;  // the last line the command wrote to its standard error
};

void NoteFileFailure(FileOp op, int error, std::string_view given, std::string_view resolved,
                     bool isPrinter);
// Called by RaiseFailure: the pending note, if any, now belongs to `code`.
void BindFailureNote(int code);
// Called by the error trap with the code it reports and the Failure's reason, if it has one.
void HoldFailureNote(int code, const char* reason = nullptr);
// The note for a failure with `code`: the held one, else the newest with that code; or nullptr.
const FileFailureNote* FileFailureNoteFor(int code);

// Raises `code` with a reason made at run time (it names a file, a directory): the diagnostic
// shows it as it shows a Failure's own reason.
[[noreturn]] void RaiseFailureSaying(int code, std::string reason);

// A failed read or write of standard input or output (the screen, the keys), raised with `code`
// and noted under the stream's name, so the diagnostic says which one failed.
[[noreturn]] void RaiseStreamFailure(FileOp op, int error, std::string_view stream, int code);

void NotePrinterCommandEnd(std::string_view command, int waitStatus, std::string_view lastLine);
const PrinterCommandEnd& LastPrinterCommandEnd();

}  // namespace vintrel
