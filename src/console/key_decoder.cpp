#include "console/key_decoder.h"

namespace vintrel {

namespace {

// PC scan codes.
constexpr int kF1 = 59;  // F1 to F10 are 59 to 68
constexpr int kF11 = 133;
constexpr int kF12 = 134;
constexpr int kHome = 71;
constexpr int kUp = 72;
constexpr int kPageUp = 73;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kEnd = 79;
constexpr int kDown = 80;
constexpr int kPageDown = 81;
constexpr int kInsert = 82;
constexpr int kDelete = 83;
constexpr int kShiftTab = 15;

bool IsParameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// Arrows, Home, End and F1 to F4 share their final letters between CSI and SS3.
int LetterKey(char letter) {
  switch (letter) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kF1 + (letter - 'P');
    default:
      return kUnknownScanCode;
  }
}

// ESC [ n ~, as VT220, xterm, PuTTY, rxvt, tmux and GNU screen send them.
int TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kF1 + (number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kF1 + 5 + (number - 17);
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return kUnknownScanCode;
  }
}

// The key of a whole CSI sequence: its first parameter (modifiers after ";" do not change the key)
// and its final byte.
std::string CsiKey(std::string_view parameters, char final) {
  int number = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    if (number < 1000) number = number * 10 + (c - '0');
  }
  if (final == '~') return ExtendedKey(TildeKey(number));
  if (final == 'Z') return ExtendedKey(kShiftTab);
  return ExtendedKey(LetterKey(final));
}

// The application keypad sends ESC O and a letter for each key.
std::string Ss3Key(char byte) {
  if (byte >= 'p' && byte <= 'y') return std::string(1, static_cast<char>('0' + (byte - 'p')));
  switch (byte) {
    case 'M':
      return "\r";
    case 'k':
      return "+";
    case 'm':
      return "-";
    case 'j':
      return "*";
    case 'o':
      return "/";
    case 'n':
      return ".";
    case 'l':
      return ",";
    case 'X':
      return "=";
    case 'I':
      return "\t";
    case ' ':
      return " ";
    default:
      return ExtendedKey(LetterKey(byte));
  }
}

EscapeDecoding Complete(std::string key, std::size_t used) {
  return EscapeDecoding{true, std::move(key), used, 0};
}

EscapeDecoding Unknown(std::size_t used) {
  return Complete(ExtendedKey(kUnknownScanCode), used);
}

EscapeDecoding Incomplete(std::size_t usedIfCutShort) {
  EscapeDecoding decoding;
  decoding.usedIfCutShort = usedIfCutShort;
  return decoding;
}

bool IsPrintable(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x7E;
}

// OSC, DCS, SOS, PM and APC: a string up to BEL or ST (ESC \), as a terminal answers a query.
bool StartsString(char introducer) {
  return introducer == ']' || introducer == 'P' || introducer == 'X' || introducer == '^' ||
         introducer == '_';
}

// Another ESC in a string ends it too, and starts a key of its own.
EscapeDecoding StringKey(std::string_view afterEscape) {
  for (std::size_t at = 1; at < afterEscape.size(); ++at) {
    if (afterEscape[at] == '\a') return Unknown(at + 1);
    if (afterEscape[at] != '\x1b') continue;
    if (at + 1 == afterEscape.size()) return Incomplete(1);
    return Unknown(afterEscape[at + 1] == '\\' ? at + 2 : at);
  }
  if (afterEscape.size() >= kLongestString) return Unknown(afterEscape.size());
  return Incomplete(1);
}

// ESC O, parameter bytes (a modifier, as in old xterms' ESC O 2 P), one final byte.
EscapeDecoding Ss3Sequence(std::string_view afterEscape) {
  std::size_t at = 1;
  while (at < afterEscape.size() && IsParameter(static_cast<unsigned char>(afterEscape[at]))) ++at;
  if (at == afterEscape.size()) return Incomplete(at);
  const auto byte = static_cast<unsigned char>(afterEscape[at]);
  if (at == 1 && byte == ' ') return Complete(" ", 2);  // the keypad's space
  if (!IsFinal(byte)) return Unknown(at);
  return Complete(Ss3Key(static_cast<char>(byte)), at + 1);
}

EscapeDecoding CsiSequence(std::string_view afterEscape) {
  if (afterEscape.size() < 2) return Incomplete(afterEscape.size());
  if (afterEscape[1] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (afterEscape.size() < 3) return Incomplete(afterEscape.size());
    char letter = afterEscape[2];
    int scanCode = letter >= 'A' && letter <= 'E' ? kF1 + (letter - 'A') : kUnknownScanCode;
    return Complete(ExtendedKey(scanCode), 3);
  }
  if (afterEscape[1] == 'M') {
    // An X10 mouse report: button, column and row, one byte each, whatever their values.
    if (afterEscape.size() < 5) return Incomplete(afterEscape.size());
    return Unknown(5);
  }
  std::size_t at = 1;
  while (at < afterEscape.size() && IsParameter(static_cast<unsigned char>(afterEscape[at]))) ++at;
  const std::size_t parametersEnd = at;
  while (at < afterEscape.size() && IsIntermediate(static_cast<unsigned char>(afterEscape[at]))) {
    ++at;
  }
  if (at == afterEscape.size()) {
    if (at >= kLongestString) return Unknown(at);
    return Incomplete(at);
  }
  const auto byte = static_cast<unsigned char>(afterEscape[at]);
  if (!IsFinal(byte)) return Unknown(at);
  const bool intermediates = parametersEnd != at;
  if (intermediates) return Unknown(at + 1);
  // An SGR mouse report (ESC [ < ... M or m) names no key either.
  return Complete(CsiKey(afterEscape.substr(1, parametersEnd - 1), static_cast<char>(byte)),
                  at + 1);
}

}  // namespace

std::string ExtendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

EscapeDecoding DecodeEscapeSequence(std::string_view afterEscape) {
  if (afterEscape.empty()) return Incomplete(0);
  const char introducer = afterEscape[0];
  if (introducer == 'O') return Ss3Sequence(afterEscape);
  if (introducer == '[') return CsiSequence(afterEscape);
  if (StartsString(introducer)) return StringKey(afterEscape);
  if (IsPrintable(static_cast<unsigned char>(introducer))) return Unknown(1);  // Alt and a key
  return Complete("\x1b", 0);
}

}  // namespace vintrel
