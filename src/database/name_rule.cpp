/*
 * Turns typed names into trimmed, upper-cased search keys; only a user name keeps leading blanks.
 */
#include "database/name_rule.h"

namespace vintrel {

std::string NormalisedName(std::string_view name) {
  return UpperCased(WithoutTrailingBlanks(name));
}

std::string FileNameKey(std::string_view searchName) {
  return UpperCased(WithoutBlanksAtEnds(searchName));
}

}  // namespace vintrel
