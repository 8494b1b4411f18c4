// The genioconv command line: converts a 12d ASCII file without any window.
#pragma once

#include <ostream>

namespace genioconv {

// Exit statuses of the command line.
enum ExitStatus : int {
    ExitWritten = 0, // the output file was written
    ExitFailed = 1,  // the conversion failed
    ExitUsage = 2,   // usage error or unreadable input
    ExitNothingToConvert = 3,
};

// Runs the command line. `errIsTerminal` tells whether `err` goes to a terminal, where the
// progress of a large file is shown (and only there).
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errIsTerminal = false);

} // namespace genioconv
