#include <string_view>
#include <vector>

#include "stats/stats_program.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return vintrel::RunStatsProgram(arguments);
}
