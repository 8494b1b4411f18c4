// consumer INPUT OUTPUT: converts INPUT into OUTPUT through the library and says what it wrote.
#include "convert/Conversion.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    genioconv::ConversionOptions options;
    options.Inputs = {argv[1]};
    options.Output = argv[2];
    options.Force = true;
    const genioconv::ConversionReport report = genioconv::Convert(options);
    for (const genioconv::InputReport& input : report.Inputs)
        std::cout << input.Input << ": " << genioconv::DescribeStrings(input.Summary.StringsByType) << "\n";
    return report.ExitStatus;
}
