// NextToken walked over a whole text: it comes to an end, hands out the runs of non-delimiter
// characters in order (so the tokens joined are the text without its delimiters), never an empty
// token before the text is used up, and never a token holding a delimiter.
//
// Input: one byte n, then n % 4 delimiter characters (none is allowed), then the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/next_token.h"
#include "fuzz_check.h"

namespace {

// The maximal runs of characters outside the delimiter set, in order.
std::vector<std::string> Runs(std::string_view text, std::string_view delimiters) {
  std::vector<std::string> runs;
  std::string run;
  for (char c : text) {
    if (delimiters.find(c) == std::string_view::npos) {
      run += c;
    } else if (!run.empty()) {
      runs.push_back(run);
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::size_t count = data[0] % 4;
  if (size < 1 + count) return -1;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view delimiters = input.substr(1, count);
  const std::string_view original = input.substr(1 + count);

  std::string text(original);
  std::string token;
  std::vector<std::string> tokens;
  while (!text.empty()) {
    // Every call that leaves text behind has cut at least one character off it.
    FUZZ_CHECK(tokens.size() <= original.size());
    const std::size_t before = text.size();
    vintrel::NextToken(text, delimiters, token);
    FUZZ_CHECK(text.size() < before);
    // What is left is the end of the original text and starts with a token character.
    FUZZ_CHECK(original.ends_with(text));
    FUZZ_CHECK(text.empty() || delimiters.find(text[0]) == std::string_view::npos);
    if (token.empty()) {
      FUZZ_CHECK(text.empty());
      break;
    }
    FUZZ_CHECK(token.find_first_of(delimiters) == std::string::npos);
    tokens.push_back(token);
  }
  FUZZ_CHECK(tokens == Runs(original, delimiters));

  std::string joined;
  for (const std::string& piece : tokens) joined += piece;
  std::string kept;
  for (char c : original)
    if (delimiters.find(c) == std::string_view::npos) kept += c;
  FUZZ_CHECK(joined == kept);

  // A used-up text stays used up.
  vintrel::NextToken(text, delimiters, token);
  FUZZ_CHECK(text.empty() && token.empty());
  return 0;
}
