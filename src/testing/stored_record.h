#pragma once

#include "database/transfer_record.h"

// For tests: a record as the import stores one, from its text fields.

namespace vintrel {

// The five text fields a transfer has; the marker only when given (nullptr: left as a fresh
// record has it).
inline TransferRecord StoredRecord(const char* kind, const char* user, const char* date,
                                   const char* time, const char* file,
                                   const char* marker = nullptr) {
  TransferRecord record;
  SetTextField(record, kKindField, kind);
  SetTextField(record, kUserNameField, user);
  SetTextField(record, kDateField, date);
  SetTextField(record, kTimeField, time);
  SetTextField(record, kFileNameField, file);
  if (marker != nullptr) SetTextField(record, kMarkerField, marker);
  return record;
}

}  // namespace vintrel
