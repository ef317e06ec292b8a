// TALVEX.JNL of any bytes: the decoder never reads past its input and tells three cases apart.
// Whole marks hold consistent numbers (each saved tail is exactly the bytes from its mark to its
// length) and encode back to marks that decode to the same journal; a commit is only ever read
// from a whole commit record, and the same marks with that record behind them commit the same
// way. Marks that are not whole leave the journal untouched, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "database/import_journal.h"
#include "fuzz_check.h"

namespace {

using vintrel::ImportJournal;
using vintrel::JournalRead;

bool SameMark(const vintrel::FileMark& a, const vintrel::FileMark& b) {
  return a.from == b.from && a.length == b.length && a.tail == b.tail && a.identity == b.identity;
}

bool Same(const ImportJournal& a, const ImportJournal& b) {
  return a.claimName == b.claimName && a.claim == b.claim && a.archiveName == b.archiveName &&
         SameMark(a.archive, b.archive) && SameMark(a.database, b.database) &&
         a.committed == b.committed &&
         (!a.committed || (a.claimLength == b.claimLength && a.claimHead == b.claimHead));
}

bool Consistent(const vintrel::FileMark& mark) {
  return mark.from >= 0 && mark.from <= mark.length &&
         mark.length - mark.from == static_cast<std::int64_t>(mark.tail.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ImportJournal journal;
  journal.claimName = "untouched";
  const JournalRead read = vintrel::DecodeJournal(bytes, journal);
  if (read != JournalRead::kWhole) {
    FUZZ_CHECK(journal.claimName == "untouched");
    return 0;
  }
  FUZZ_CHECK(Consistent(journal.archive) && Consistent(journal.database));
  const std::string marks = vintrel::EncodeJournal(journal);
  ImportJournal again;
  FUZZ_CHECK(vintrel::DecodeJournal(marks, again) == JournalRead::kWhole);
  FUZZ_CHECK(!again.committed);
  if (journal.committed) {
    const std::string record = vintrel::CommitRecord(journal.claimLength, journal.claimHead);
    FUZZ_CHECK(vintrel::DecodeJournal(marks + record, again) == JournalRead::kWhole);
    FUZZ_CHECK(Same(again, journal));
    // Cut anywhere, the record commits nothing.
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
      ImportJournal cutShort;
      FUZZ_CHECK(vintrel::DecodeJournal(marks + record.substr(0, cut), cutShort) ==
                 JournalRead::kWhole);
      FUZZ_CHECK(!cutShort.committed);
    }
  } else {
    ImportJournal copy = journal;
    FUZZ_CHECK(Same(again, copy));
  }
  return 0;
}
