#include "platform/failure_record.h"

#include <array>
#include <deque>
#include <utility>

#include "platform/failure.h"

namespace vintrel {

namespace {

FileFailureNote pending;
bool hasPending = false;

// The newest notes, oldest overwritten first; a failure path raises only a few.
std::array<FileFailureNote, 8> recent;
std::size_t recentCount = 0;

FileFailureNote held;
bool isHeld = false;

PrinterCommandEnd printerCommand;

const FileFailureNote* NewestWithCode(int code) {
  std::size_t kept = recentCount < recent.size() ? recentCount : recent.size();
  for (std::size_t back = 1; back <= kept; ++back) {
    const FileFailureNote& note = recent[(recentCount - back) % recent.size()];
    if (note.code == code) return &note;
  }
  return nullptr;
}

}  // namespace

void NoteFileFailure(FileOp op, int error, std::string_view given, std::string_view resolved,
                     bool isPrinter) {
  pending = FileFailureNote{0, op, error, std::string(given), std::string(resolved), isPrinter, ""};
  hasPending = true;
}

void BindFailureNote(int code) {
  if (!hasPending) return;
  hasPending = false;
  pending.code = code;
  recent[recentCount++ % recent.size()] = pending;
}

void HoldFailureNote(int code, const char* reason) {
  if (isHeld) return;
  if (reason != nullptr) {
    held = FileFailureNote{};
    held.code = code;
    held.reason = reason;
    isHeld = true;
    return;
  }
  const FileFailureNote* note = NewestWithCode(code);
  held = note != nullptr ? *note : FileFailureNote{};
  held.code = note != nullptr ? code : 0;
  isHeld = true;
}

const FileFailureNote* FileFailureNoteFor(int code) {
  if (isHeld) return held.code == code ? &held : nullptr;
  return NewestWithCode(code);
}

void RaiseFailureSaying(int code, std::string reason) {
  // A Failure's reason lives as long as the program; a run raises only a few.
  static std::deque<std::string> reasons;
  reasons.push_back(std::move(reason));
  RaiseFailure(code, reasons.back().c_str());
}

void RaiseStreamFailure(FileOp op, int error, std::string_view stream, int code) {
  NoteFileFailure(op, error, stream, "", false);
  RaiseFailure(code);
}

void NotePrinterCommandEnd(std::string_view command, int waitStatus, std::string_view lastLine) {
  printerCommand = PrinterCommandEnd{true, std::string(command), waitStatus, std::string(lastLine)};
}

const PrinterCommandEnd& LastPrinterCommandEnd() {
  return printerCommand;
}

void ClearFailureRecord() {
  hasPending = false;
  recentCount = 0;
  isHeld = false;
  printerCommand = PrinterCommandEnd{};
}

}  // namespace vintrel
