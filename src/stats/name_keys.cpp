/*
 * Builds user and file keys from names given as text: outer blanks are trimmed, the rest is padded
 * to the key's width, and a name too long is refused.
 */
#include "stats/name_keys.h"

namespace vintrel {

namespace {

template <std::size_t Width>
bool PaddedKey(std::string_view text, std::array<char, Width>& key) {
  // Measured after the caller's trimming, so blanks dropped there do not count; on false `key` is
  // untouched.
  if (text.size() > Width) return false;
  key.fill(' ');
  for (std::size_t i = 0; i < text.size(); ++i) key[i] = UpperLetterOf(text[i]);
  return true;
}

}  // namespace

bool UserKeyOfArgument(std::string_view name, UserKey& key) {
  std::size_t last = name.find_last_not_of(' ');
  return PaddedKey(last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1),
                   key);
}

bool FileKeyOfArgument(std::string_view name, FileKey& key) {
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return PaddedKey(std::string_view(), key);
  std::size_t last = name.find_last_not_of(' ');
  return PaddedKey(name.substr(first, last - first + 1), key);
}

}  // namespace vintrel
