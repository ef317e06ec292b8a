#pragma once

#include <string>
#include <string_view>

#include "platform/ascii_text.h"

// The per-user reports compare names with only the letters a to z upper-cased and only trailing
// blanks dropped; leading blanks count.

namespace vintrel {

// A searched name in the form the record test compares.
std::string NormalisedName(std::string_view name);

// Whether a stored user name field matches a NormalisedName (which has no trailing blanks),
// without building a copy of the field: this runs once per record, so it is inline, and the
// first bytes, which decide almost every record, are compared before the trailing blanks.
inline bool UserNameMatches(std::string_view stored, std::string_view normalisedName) {
  if (normalisedName.size() > stored.size()) return false;
  for (std::size_t i = 0; i < normalisedName.size(); ++i) {
    if (UpperLetter(stored[i]) != normalisedName[i]) return false;
  }
  for (std::size_t i = normalisedName.size(); i < stored.size(); ++i) {
    if (stored[i] != ' ') return false;
  }
  return true;
}

// UserNameMatches for the field at `stored`, against FieldKeyOf(normalisedName), a word at a
// time: the field with a to z upper-cased equals the name padded with blanks exactly when it
// matches, as a blank upper-cases to itself and nothing else does. A name longer than the field
// matches nothing.
template <std::size_t Width>
inline bool UserFieldMatches(const char* stored, const FieldKey<Width>& key) {
  return key.fits && FieldEquals<true>(stored, key);
}

}  // namespace vintrel
