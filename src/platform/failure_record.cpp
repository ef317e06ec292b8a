#include "platform/failure_record.h"

#include <thread>
#include <utility>

#include "platform/errno_mapping.h"
#include "platform/failure.h"
#include "platform/platform_state.h"

namespace vintrel {

namespace {

// A thread other than the one the platform's record belongs to notes its failures in a record
// of its own: they travel in the Failure (its subject), and threads that read one file together
// (vintrel-stats counts so) share nothing they write.
FailureNotes& Notes() {
  PlatformState& platform = Platform();
  if (std::this_thread::get_id() == platform.thread) return platform.failures;
  thread_local FailureNotes own;
  return own;
}

const FileFailureNote* NewestWithCode(const FailureNotes& notes, int code) {
  std::size_t kept =
      notes.recentCount < notes.recent.size() ? notes.recentCount : notes.recent.size();
  for (std::size_t back = 1; back <= kept; ++back) {
    const FileFailureNote& note = notes.recent[(notes.recentCount - back) % notes.recent.size()];
    if (note.code == code) return &note;
  }
  return nullptr;
}

}  // namespace

void NoteFileFailure(FileOp op, int error, std::string_view given, std::string_view resolved,
                     bool isPrinter) {
  FailureNotes& notes = Notes();
  notes.pending =
      FileFailureNote{0, op, error, std::string(given), std::string(resolved), isPrinter, ""};
  notes.hasPending = true;
}

void BindFailureNote(int code) {
  FailureNotes& notes = Notes();
  if (!notes.hasPending) return;
  notes.hasPending = false;
  notes.pending.code = code;
  notes.recent[notes.recentCount++ % notes.recent.size()] = notes.pending;
}

void HoldFailureNote(int code, const char* reason) {
  FailureNotes& notes = Notes();
  if (notes.isHeld) return;
  if (reason != nullptr) {
    notes.held = FileFailureNote{};
    notes.held.code = code;
    notes.held.reason = reason;
    notes.isHeld = true;
    return;
  }
  const FileFailureNote* note = NewestWithCode(notes, code);
  notes.held = note != nullptr ? *note : FileFailureNote{};
  notes.held.code = note != nullptr ? code : 0;
  notes.isHeld = true;
}

const FileFailureNote* FileFailureNoteFor(int code) {
  const FailureNotes& notes = Notes();
  if (notes.isHeld) return notes.held.code == code ? &notes.held : nullptr;
  return NewestWithCode(notes, code);
}

void RaiseFailureSaying(int code, std::string reason) {
  // A Failure's reason lives as long as the run's notes; a run raises only a few.
  std::deque<std::string>& reasons = Notes().reasons;
  reasons.push_back(std::move(reason));
  RaiseFailure(code, reasons.back().c_str());
}

void RaiseStreamFailure(FileOp op, int error, std::string_view stream, int code) {
  NoteFileFailure(op, error, stream, "", false);
  RaiseFailure(code);
}

void NotePrinterCommandEnd(std::string_view command, int waitStatus, std::string_view lastLine) {
  Notes().printerCommand =
      PrinterCommandEnd{true, std::string(command), waitStatus, std::string(lastLine)};
}

const PrinterCommandEnd& LastPrinterCommandEnd() {
  return Notes().printerCommand;
}

}  // namespace vintrel
