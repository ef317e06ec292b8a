#include "reports/user_name_match.h"

namespace vintrel {

namespace {

std::size_t LengthWithoutTrailingBlanks(std::string_view text) {
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}

}  // namespace

std::string NormalisedName(std::string_view name) {
  std::string result(name.substr(0, LengthWithoutTrailingBlanks(name)));
  for (char& c : result) c = UpperLetter(c);
  return result;
}

}  // namespace vintrel
