/*
 * Builds the state record at first use; a reset closes open files before replacing it.
 */
#include "platform/platform_state.h"

#include "platform/file_layer.h"

namespace vintrel {

PlatformState& Platform() {
  static PlatformState state;
  return state;
}

void FreshPlatform() {
  CloseAllFilesQuietly();
  Platform() = PlatformState{};
}

}  // namespace vintrel
