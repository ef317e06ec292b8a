#pragma once

#include <string>
#include <string_view>

// Letter case and blanks as the program compares names and switches: only the letters a to z change
// case and only the space character is a blank, whatever the locale. It sits on the lowest floor
// because the DOS path resolution compares names the same way.

namespace vintrel {

inline char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The letters a to z upper-cased, nothing else changed.
inline std::string UpperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperLetter(c);
  return result;
}

inline std::string_view WithoutLeadingBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

inline std::string_view WithoutBlanksAtEnds(std::string_view text) {
  return WithoutTrailingBlanks(WithoutLeadingBlanks(text));
}

}  // namespace vintrel
