#pragma once

#include <string>

// The line a failed run leaves on standard error, after the terminal is restored, in the form of
// every Unix tool: what failed, on which file (as given and as found), the system's reason and
// the code, e.g.
//   vintrel: cannot open BOARD\DOWNLOAD.TXT (board/DOWNLOAD.TXT): No such file or directory
//   (failure 53)
// The screen shows only the message of the error trap; cron and the operator's shell see this.

namespace vintrel {

// The diagnostic for a run that ends with `status` (not 0), from what the file layer noted.
std::string FailureDiagnostic(int status);
// Writes it, with a line end, to standard error; does nothing for status 0.
void WriteFailureDiagnostic(int status);

}  // namespace vintrel
