#include "cli/CommandLine.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    return genioconv::RunCommandLine(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
