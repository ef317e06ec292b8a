/*
 * Makes the search key by trimming, then upper-casing: " abc.zip " gives "ABC.ZIP".
 */
#include "reports/file_name_match.h"

#include "platform/ascii_text.h"

namespace vintrel {

std::string FileNameKey(std::string_view searchName) {
  return UpperCased(WithoutBlanksAtEnds(searchName));
}

}  // namespace vintrel
