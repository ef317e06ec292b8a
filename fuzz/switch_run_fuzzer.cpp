// The switch run over any command text, with routines that only note their calls and a console
// without keys: no crash and no failure, at most eight routines, exit status 0 or 2, and every
// value handed over is the trimmed switch value of at most 30 characters, without a slash. The
// switch that gets its whole slot instead ("/T") gets a slot starting with its own name.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "platform/failure.h"
#include "shell/switch_run.h"
#include "testing/recording_bindings.h"
#include "testing/scripted_console.h"

namespace {

struct Call {
  std::size_t binding;
  std::string argument;
};

std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

template <std::size_t kIndex>
void Record(vintrel::Console&, const std::string& argument) {
  Calls().push_back({kIndex, argument});
}

constexpr std::size_t kBindingCount = std::size(vintrel::kRecordingBindings);

// The recording table's switches and test order, with routines that never raise a failure.
template <std::size_t... kIndex>
std::vector<vintrel::Binding> MakeBindings(std::index_sequence<kIndex...>) {
  std::vector<vintrel::Binding> bindings(std::begin(vintrel::kRecordingBindings),
                                         std::end(vintrel::kRecordingBindings));
  ((bindings[kIndex].routine = Record<kIndex>), ...);
  return bindings;
}

const std::vector<vintrel::Binding>& TheBindings() {
  static const std::vector<vintrel::Binding> bindings =
      MakeBindings(std::make_index_sequence<kBindingCount>());
  return bindings;
}

constexpr std::size_t kValueWidth = 30;
constexpr int kSlotCount = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string commandText(reinterpret_cast<const char*>(data), size);
  Calls().clear();
  vintrel::ScriptedConsole scripted;
  int status = -1;
  try {
    status = vintrel::SwitchRun(scripted.console, commandText, TheBindings());
  } catch (const vintrel::Failure& failure) {
    std::fprintf(stderr, "failure %d escaped the switch run\n", failure.code);
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(status == 0 || status == 2);
  FUZZ_CHECK(Calls().size() <= kSlotCount);
  FUZZ_CHECK(scripted.keys.empty() && scripted.waits.empty());
  for (const Call& call : Calls()) {
    const vintrel::Binding& binding = TheBindings()[call.binding];
    const std::string& argument = call.argument;
    if (binding.passesWholeSlot) {
      FUZZ_CHECK(argument.starts_with(binding.switchName));
      FUZZ_CHECK(argument.find('/', 1) == std::string::npos);
      continue;
    }
    FUZZ_CHECK(argument.size() <= kValueWidth);
    FUZZ_CHECK(argument.find('/') == std::string::npos);
    FUZZ_CHECK(argument.empty() || (argument.front() != ' ' && argument.back() != ' '));
  }
  return 0;
}
