// A terminal's bytes read as keys, as both views read them: the reading comes to an end, every
// key is one byte or an extended key (byte 0 and a scan code), there are never more keys than
// bytes, and without an escape sequence in the input no printable ASCII key is lost or reordered,
// whatever the bytes the locale cannot decode around them. (Code page 437 gives glyphs to the
// control bytes, so a character such as U+263A may well be the key 1: only printable ones count.)
//
// Input: one byte whose lowest bit chooses the locale (C or C.UTF-8), then the terminal's bytes.

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/key_reader.h"
#include "fuzz_check.h"

namespace {

void UseLocale(bool utf8) {
  static int current = -1;
  if (current == static_cast<int>(utf8)) return;
  current = utf8;
  std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  UseLocale(data[0] & 1);
  std::deque<std::uint8_t> bytes(data + 1, data + size);
  const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());

  vintrel::TerminalInput terminal;
  terminal.read = [&bytes](int) {
    if (bytes.empty()) return vintrel::RawInput{};
    vintrel::RawInput next{vintrel::InputKind::kByte, bytes.front()};
    bytes.pop_front();
    return next;
  };
  std::vector<std::string> keys;
  std::size_t rounds = 0;
  for (;;) {
    vintrel::RawInput first = vintrel::NextInput(terminal, 0);
    if (first.kind == vintrel::InputKind::kNone) break;
    FUZZ_CHECK(first.kind == vintrel::InputKind::kByte);
    // Each round takes at least the byte it starts with.
    FUZZ_CHECK(++rounds <= input.size());
    std::string key = vintrel::KeyOfByte(terminal, static_cast<unsigned char>(first.value));
    if (key.empty()) continue;
    FUZZ_CHECK(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
    keys.push_back(key);
  }
  FUZZ_CHECK(keys.size() <= input.size());

  bool escapes = false;
  std::string ascii;
  for (std::uint8_t byte : input) {
    if (byte == 27) escapes = true;
    if (byte >= 0x20 && byte < 0x7F) ascii.push_back(static_cast<char>(byte));
  }
  if (!escapes) {
    std::string typed;
    for (const std::string& key : keys) {
      const auto byte = static_cast<unsigned char>(key[0]);
      if (key.size() == 1 && byte >= 0x20 && byte < 0x7F) typed += key;
    }
    FUZZ_CHECK(typed == ascii);
  }
  return 0;
}
