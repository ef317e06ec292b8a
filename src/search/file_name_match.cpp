/*
 * Prepares the trimmed, upper-cased key that FileNameMatches compares byte for byte.
 */
#include "search/file_name_match.h"

#include "reports/user_name_match.h"

namespace vintrel {

std::string UpperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperLetter(c);
  return result;
}

std::string FileNameKey(std::string_view searchName) {
  std::size_t first = searchName.find_first_not_of(' ');
  // An empty or all-blank name gives an empty key, which matches only blank stored names.
  if (first == std::string_view::npos) return "";
  std::size_t last = searchName.find_last_not_of(' ');
  return UpperCased(searchName.substr(first, last - first + 1));
}

}  // namespace vintrel
