#pragma once

#include <string>
#include <string_view>

#include "platform/file_layer.h"

// The printer: a device, a file or a command fed through a pipe (printer_pipe.cpp).

namespace vintrel {

// The printer command: `command` run by /bin/sh with the written bytes on its standard input.
// A command that has died is a printer fault.
FileId OpenPipe(std::string_view command);
// The printer, chosen by the environment variable VINTREL_PRINTER: unset or empty, the device
// /dev/lp0; "|command", OpenPipe(command); anything else, that file, appended (kAppendDevice).
// A file is appended as one whole report (kWholeReport).
FileId OpenPrinter();
// The file VINTREL_PRINTER names, or empty when the printer is the device or a command.
std::string PrinterFileName();

}  // namespace vintrel
