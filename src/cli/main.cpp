#include "cli/CommandLine.h"
#include "platform/Platform.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace genioconv;
    // The arguments as UTF-8, whatever form the system hands them over in.
    const std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
    std::vector<const char*> words;
    for (const std::string& argument : arguments)
        words.push_back(argument.c_str());
    platform::SetUpTerminal();
    // Stopped from outside (Ctrl+C, kill, a closed terminal), the program leaves no temporary file
    // and no progress line behind.
    platform::EndCleanlyWhenStopped();
    const int status = RunCommandLine(static_cast<int>(words.size()), words.data(), std::cout, std::cerr,
                                      platform::StandardErrorIsTerminal());
    // Out before the terminal gets its own settings back.
    std::cout.flush();
    return status;
}
