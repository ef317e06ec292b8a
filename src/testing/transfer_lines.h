#pragma once

#include <string>
#include <vector>

// Distinct log lines for tests that need many: line n of a board, a download or an upload.

namespace vintrel {

inline std::string TransferLine(int n, char board = 'A') {
  return std::string(n % 3 ? "(D)," : "(U),") + "USER " + board + std::to_string(n % 7) +
         ",03-15-2026,09:" + std::to_string(10 + n % 50) + ",F" + std::to_string(n) + ".ZIP,B," +
         std::to_string(n) + ",3";
}

// Lines from..to of a board.
inline std::vector<std::string> TransferLines(int from, int to, char board = 'A') {
  std::vector<std::string> lines;
  for (int n = from; n <= to; ++n) lines.push_back(TransferLine(n, board));
  return lines;
}

}  // namespace vintrel
