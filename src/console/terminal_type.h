#pragma once

namespace vintrel {

// Whether the terminal library has a description of the terminal type TERM names (false also
// when it has no database at all).
bool TerminalTypeKnown();

}  // namespace vintrel
