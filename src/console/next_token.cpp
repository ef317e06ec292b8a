/*
 * Cuts delimiter-separated tokens off the front of a text. The view form does the work, with
 * direct loops for a single delimiter and a lookup table for any other set, and the string form
 * wraps it. Either way the delimiters after the token go too, so the rest is empty or starts with
 * a field.
 */
#include "console/next_token.h"

#include <array>
#include <string>
#include <string_view>

namespace vintrel {

namespace {

// Gives the first position at or after `from` whose character is a delimiter or not, as
// `delimiter` asks, or the text's size if there is none.
template <typename IsDelimiter>
std::size_t FirstWhere(std::string_view text, std::size_t from, IsDelimiter isDelimiter,
                       bool delimiter) {
  while (from < text.size() && isDelimiter(text[from]) != delimiter) ++from;
  return from;
}

template <typename IsDelimiter>
std::string_view CutToken(std::string_view& text, IsDelimiter isDelimiter) {
  const std::size_t start = FirstWhere(text, 0, isDelimiter, false);
  if (start == text.size()) {
    text = std::string_view();
    return std::string_view();
  }
  const std::size_t end = FirstWhere(text, start, isDelimiter, true);
  const std::string_view token = text.substr(start, end - start);
  text.remove_prefix(FirstWhere(text, end, isDelimiter, false));
  return token;
}

}  // namespace

// The import cuts eight short fields from every log line with one delimiter: that case runs plain
// byte loops, which beat both the generic cut and memchr on such short fields.
std::string_view NextToken(std::string_view& text, std::string_view delimiters) {
  if (delimiters.size() == 1) {
    const char delimiter = delimiters[0];
    const char* bytes = text.data();
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size && bytes[at] == delimiter) ++at;
    const std::size_t start = at;
    while (at < size && bytes[at] != delimiter) ++at;
    const std::string_view token = text.substr(start, at - start);
    while (at < size && bytes[at] == delimiter) ++at;
    text.remove_prefix(at);
    return token;
  }
  std::array<bool, 256> contains{};
  // Indexed as unsigned char, since a plain char may be negative. An empty set marks nothing, so
  // the whole text is one token.
  for (unsigned char c : delimiters) contains[c] = true;
  return CutToken(text, [&contains](char c) { return contains[static_cast<unsigned char>(c)]; });
}

void NextToken(std::string& text, std::string_view delimiters, std::string& token) {
  std::string_view rest = text;
  const std::string_view cut = NextToken(rest, delimiters);
  // The token is copied before the erase because `cut` points into `text`; `token` must therefore
  // be a different string.
  token.assign(cut);
  text.erase(0, text.size() - rest.size());
}

}  // namespace vintrel
