/*
 * Splits a command text at its slashes into eight slots, then runs the routine bound to each in
 * turn and closes the files after it. An unknown switch is passed over, while a slot holding just
 * "/" ends the run with status 0. Text left over after the eighth slot is reported, with status 2,
 * once the eight have been worked through.
 */
#include "shell/switch_run.h"

#include <array>

#include "console/next_token.h"
#include "console/screen_helpers.h"
#include "platform/ascii_text.h"
#include "platform/file_layer.h"
#include "shell/bindings.h"

namespace vintrel {

namespace {

constexpr int kSlotCount = 8;
constexpr std::size_t kValueWidth = 30;
constexpr int kNonValidSwitchStatus = 2;

std::string SwitchValue(const std::string& slot, std::size_t nameLength) {
  // The cut to 30 characters comes before the trim, so a blank after the name uses one up: "/U "
  // with 31 letters gives 29.
  std::string value = slot.size() > nameLength ? slot.substr(nameLength, kValueWidth) : "";
  return std::string(WithoutBlanksAtEnds(value));
}

const Binding* MatchSwitch(const std::string& slot, std::span<const Binding> bindings) {
  std::string_view test = WithoutTrailingBlanks(slot);
  for (const Binding& binding : bindings) {
    // The first binding whose name begins the slot wins: "/TODAY" matches "/T". Where one name
    // begins another, the table's order decides.
    if (test.compare(0, binding.switchName.size(), binding.switchName) == 0) return &binding;
  }
  return nullptr;
}

}  // namespace

int SwitchRun(Console& console, const std::string& commandText, std::span<const Binding> bindings) {
  Banner(console);
  SetCursor(console, 12, 1);
  std::string working = commandText;
  std::array<std::string, kSlotCount> slots;
  for (std::string& slot : slots) {
    std::string token;
    NextToken(working, "/", token);
    slot = "/" + token;
    PrintItem(console, slot, NewLine);
  }
  const std::string& leftover = working;

  for (const std::string& slot : slots) {
    Banner(console);
    if (const Binding* binding = MatchSwitch(slot, bindings)) {
      std::string argument =
          binding->passesWholeSlot ? slot : SwitchValue(slot, binding->switchName.size());
      binding->routine(console, argument);
    } else if (WithoutBlanksAtEnds(slot) == "/") {
      CloseAllFiles();
      return 0;
    }
    CloseAllFiles();
  }
  if (leftover.empty()) return 0;
  ClearWindow(console);
  Banner(console);
  SetCursor(console, 8, 1);
  PrintItem(console, "Error - non-valid switch ", Join);
  PrintItem(console, commandText, NewLine);
  return kNonValidSwitchStatus;
}

}  // namespace vintrel
