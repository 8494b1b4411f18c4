// The genioconv command line: converts 12d ASCII files without any window, through the library's
// one conversion call (convert/Conversion.h); its exit statuses are the call's.
#pragma once

#include <genioconv/genioconv.h>

#include <ostream>
#include <string>
#include <string_view>

namespace genioconv {

inline constexpr const char* Program = "genioconv";

// Runs the command line. `errIsTerminal` tells whether `err` goes to a terminal, where the
// progress of a large file is shown (and only there).
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errIsTerminal = false);

// Text of the report (names, messages that quote the input; UTF-8) as the terminal shows it:
// control characters escaped, so that no byte of a file acts on the terminal.
std::string Shown(std::string_view utf8);

} // namespace genioconv
