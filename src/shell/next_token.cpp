#include "shell/next_token.h"

#include <string>
#include <string_view>

namespace vintrel {

void NextToken(std::string& text, std::string_view delimiters, std::string& token) {
  token.clear();
  const std::string_view view = text;
  // find_first_of with an empty set finds nothing, so an empty set makes the whole text one token.
  const std::size_t start = view.find_first_not_of(delimiters);
  if (start == std::string_view::npos) {
    text.clear();
    return;
  }
  const std::size_t end = view.find_first_of(delimiters, start);
  if (end == std::string_view::npos) {
    token = text.substr(start);
    text.clear();
    return;
  }
  token = text.substr(start, end - start);
  const std::size_t rest = view.find_first_not_of(delimiters, end);
  if (rest == std::string_view::npos) {
    text.clear();
  } else {
    text.erase(0, rest);
  }
}

}  // namespace vintrel
