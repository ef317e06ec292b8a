#pragma once

// How many processors this process may run on (a container or taskset may allow fewer than the
// machine has), 0 when unknown.

namespace vintrel {

unsigned UsableProcessors();

}  // namespace vintrel
