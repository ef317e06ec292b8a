/*
 * Turns raw terminal input into whole keys and hands them out one at a time. KeyOfByte chooses by
 * the first byte: ESC goes to EscapeKey, bytes from 0x80 up go to CharacterKey, and the rest are
 * keys as they stand. Both of these read on through NextInput and return what they read too far to
 * `input.unread`, which NextInput empties before it reads the terminal again. NextQueuedKey works
 * on finished keys and limits how often polling reads the terminal.
 */
#include "console/key_reader.h"

#include <climits>
#include <cwchar>
#include <vector>

#include "console/key_decoder.h"
#include "platform/cp437.h"

namespace vintrel {

namespace {

constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);
constexpr std::size_t kIncomplete = static_cast<std::size_t>(-2);

// Inserts at the front in the original order, so these inputs come before any already waiting
// there.
void PutBack(TerminalInput& input, const std::vector<RawInput>& inputs, std::size_t from) {
  if (from >= inputs.size()) return;
  input.unread.insert(input.unread.begin(), inputs.begin() + static_cast<long>(from), inputs.end());
}

RawInput Byte(char byte) {
  return RawInput{InputKind::kByte, static_cast<unsigned char>(byte)};
}

// The bytes of one character of the locale's set. A sequence it cannot decode loses its first
// byte only; the bytes after it are read again as keys of their own.
std::string CharacterKey(TerminalInput& input, unsigned char first) {
  std::string bytes(1, static_cast<char>(first));
  std::vector<RawInput> inputs{Byte(bytes[0])};
  for (;;) {
    // The state starts fresh each round because the whole of `bytes` is decoded again, not just
    // the byte added last.
    std::mbstate_t shift{};
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, bytes.data(), bytes.size(), &shift);
    if (length == kIncomplete && bytes.size() < MB_LEN_MAX) {
      RawInput next = NextInput(input, kSequenceByteMilliseconds);
      if (next.kind != InputKind::kNone) inputs.push_back(next);
      if (next.kind == InputKind::kByte) {
        bytes.push_back(static_cast<char>(next.value));
        continue;
      }
    }
    // Only the first byte is dropped. In UTF-8, E9 followed by "C" becomes invalid once "C" is
    // read, so "C" goes back and is the next key.
    if (length == kInvalid || length == kIncomplete || length == 0) {
      PutBack(input, inputs, 1);
      return "";
    }
    PutBack(input, inputs, length);
    auto byte = Cp437Byte(static_cast<char32_t>(character));
    return byte ? std::string(1, static_cast<char>(*byte)) : "";
  }
}

}  // namespace

RawInput NextInput(TerminalInput& input, int milliseconds) {
  if (!input.unread.empty()) {
    RawInput next = input.unread.front();
    input.unread.pop_front();
    return next;
  }
  return input.read(milliseconds);
}

std::string EscapeKey(TerminalInput& input, std::string afterEscape) {
  std::vector<RawInput> inputs;
  // Bytes handed in by the caller are recorded too, since the decoder may leave some of them
  // unused and they must then be put back.
  for (char byte : afterEscape) inputs.push_back(Byte(byte));
  for (;;) {
    EscapeDecoding decoded = DecodeEscapeSequence(afterEscape);
    if (decoded.complete) {
      PutBack(input, inputs, decoded.used);
      return decoded.key;
    }
    RawInput next = NextInput(
        input, afterEscape.empty() ? kEscapeFollowMilliseconds : kSequenceByteMilliseconds);
    if (next.kind != InputKind::kByte) {
      // Escape alone, or a sequence cut short: still one key, never characters.
      if (next.kind != InputKind::kNone) inputs.push_back(next);
      // For ESC "Pab" and then a pause, "a" and "b" go back and arrive as keys after the unknown
      // one.
      PutBack(input, inputs, decoded.usedIfCutShort);
      return afterEscape.empty() ? "\x1b" : ExtendedKey(kUnknownScanCode);
    }
    afterEscape.push_back(static_cast<char>(next.value));
    inputs.push_back(next);
  }
}

std::string KeyOfByte(TerminalInput& input, unsigned char first) {
  if (first == 27) return EscapeKey(input, "");
  if (first >= 0x80) return CharacterKey(input, first);
  return std::string(1, static_cast<char>(first));
}

}  // namespace vintrel

namespace vintrel {

std::string NextQueuedKey(KeyQueue& queue, bool wait, std::chrono::steady_clock::time_point now,
                          const KeyReader& read) {
  // A waiting key is served without a read or a look at the clock, and a wait ignores the
  // interval.
  if (queue.keys.empty() && (wait || now - queue.lastRead >= kPollInterval)) {
    queue.lastRead = now;
    read(queue.keys, wait);
  }
  if (queue.keys.empty()) return "";
  std::string key = std::move(queue.keys.front());
  queue.keys.pop_front();
  return key;
}

}  // namespace vintrel
