#include "reports/user_name_match.h"

namespace vintrel {

namespace {

char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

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

bool UserNameMatches(std::string_view stored, std::string_view normalisedName) {
  if (LengthWithoutTrailingBlanks(stored) != normalisedName.size()) return false;
  for (std::size_t i = 0; i < normalisedName.size(); ++i) {
    if (UpperLetter(stored[i]) != normalisedName[i]) return false;
  }
  return true;
}

}  // namespace vintrel
