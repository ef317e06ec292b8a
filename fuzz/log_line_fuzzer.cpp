// A log line of any bytes made into a record: whatever the record buffer held before, the line
// alone decides every byte (nothing of the previous record leaks into the next one); the Kind is
// "D", "U" or a blank, and "D" or "U" for a line that begins with "(D)" or "(U)"; the text fields
// hold only bytes of the line and blanks; both numbers are finite (saturated, never infinite or
// NaN); the Marker is "ZAQ"; and written to a database file the record takes exactly 62 bytes.
//
// Input: one byte, the value that fills the record buffer beforehand, then the line.

#include <sys/mman.h>
#include <unistd.h>

#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "database/log_line.h"
#include "database/transfer_database.h"
#include "fuzz_check.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"

namespace {

using vintrel::FieldSpan;
using vintrel::kRecordSize;
using vintrel::TransferRecord;

vintrel::TransferRecord Converted(const std::string& line, char fill) {
  TransferRecord record;
  record.bytes.fill(fill);
  vintrel::SetRecordFromLogLine(record, line);
  return record;
}

// A database on a file in memory, so that the record's way to the disk is checked too.
struct MemoryDatabase {
  int fd = -1;
  vintrel::TransferDatabase database;
};

MemoryDatabase& TheDatabase() {
  static MemoryDatabase memory = [] {
    MemoryDatabase opened;
    opened.fd = memfd_create("log_line_fuzzer", 0);
    FUZZ_CHECK(opened.fd >= 0);
    opened.database.file = vintrel::OpenFile("/proc/self/fd/" + std::to_string(opened.fd),
                                             vintrel::OpenMode::kReadWrite);
    return opened;
  }();
  return memory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const char fill = static_cast<char>(data[0]);
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);

  const TransferRecord record = Converted(line, fill);
  FUZZ_CHECK(Converted(line, '\0').bytes == record.bytes);
  FUZZ_CHECK(Converted(line, '\xff').bytes == record.bytes);

  const char kind = record.bytes[vintrel::kKindField.offset];
  FUZZ_CHECK(kind == 'D' || kind == 'U' || kind == ' ');
  if (line.starts_with("(D)")) FUZZ_CHECK(kind == 'D');
  if (line.starts_with("(U)")) FUZZ_CHECK(kind == 'U');

  std::bitset<256> inLine;
  for (char c : line) inLine.set(static_cast<unsigned char>(c));
  for (FieldSpan span : {vintrel::kUserNameField, vintrel::kDateField, vintrel::kTimeField,
                         vintrel::kFileNameField, vintrel::kExtraCharField}) {
    for (char c : vintrel::Field(record, span))
      FUZZ_CHECK(c == ' ' || inLine.test(static_cast<unsigned char>(c)));
  }
  FUZZ_CHECK(std::isfinite(vintrel::NumberField(record, vintrel::kExtraNumber1Field)));
  FUZZ_CHECK(std::isfinite(vintrel::NumberField(record, vintrel::kExtraNumber2Field)));
  FUZZ_CHECK(vintrel::Field(record, vintrel::kMarkerField) == "ZAQ");

  MemoryDatabase& memory = TheDatabase();
  FUZZ_CHECK(ftruncate(memory.fd, 0) == 0);
  vintrel::WriteRecord(memory.database, 1, record);
  vintrel::FlushFile(memory.database.file);
  char stored[kRecordSize + 1];
  FUZZ_CHECK(pread(memory.fd, stored, sizeof stored, 0) == static_cast<ssize_t>(kRecordSize));
  FUZZ_CHECK(std::memcmp(stored, record.bytes.data(), kRecordSize) == 0);
  return 0;
}
