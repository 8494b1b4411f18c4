// The start of the desktop program.
#pragma once

#include <string>
#include <vector>

namespace genioconv {

// Runs the program with its command-line arguments (the program's own name left out); a
// QApplication must exist. Without arguments, or when the first one is not an existing file, the
// main window is shown and the program runs until it is closed (status 0). When the first names
// an existing file, that file is converted at once without the main window ever being shown, a
// non-empty second argument naming the output; the status then tells how the run ended.
int StartProgram(const std::vector<std::string>& arguments);

} // namespace genioconv
