#include "shell/next_token.h"

#include <array>
#include <string>
#include <string_view>

namespace vintrel {

namespace {

template <typename IsDelimiter>
std::size_t FirstWhere(std::string_view text, std::size_t from, IsDelimiter isDelimiter,
                       bool delimiter) {
  while (from < text.size() && isDelimiter(text[from]) != delimiter) ++from;
  return from;
}

template <typename IsDelimiter>
void CutToken(std::string& text, IsDelimiter isDelimiter, std::string& token) {
  const std::string_view view = text;
  const std::size_t start = FirstWhere(view, 0, isDelimiter, false);
  if (start == view.size()) {
    text.clear();
    return;
  }
  const std::size_t end = FirstWhere(view, start, isDelimiter, true);
  token.assign(view.substr(start, end - start));
  const std::size_t rest = FirstWhere(view, end, isDelimiter, false);
  text.erase(0, rest);
}

}  // namespace

// The import cuts eight fields from every log line with one delimiter, so that case compares
// bytes directly; other sets go through a byte-indexed table.
void NextToken(std::string& text, std::string_view delimiters, std::string& token) {
  token.clear();
  if (delimiters.size() == 1) {
    const char delimiter = delimiters[0];
    CutToken(
        text, [delimiter](char c) { return c == delimiter; }, token);
    return;
  }
  std::array<bool, 256> contains{};
  for (unsigned char c : delimiters) contains[c] = true;
  CutToken(
      text, [&contains](char c) { return contains[static_cast<unsigned char>(c)]; }, token);
}

}  // namespace vintrel
