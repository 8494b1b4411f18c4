// consumer INPUT OUTPUT: converts INPUT into OUTPUT through the library and says what it wrote.
// Written against the public header alone, in C++17.
#include <genioconv/genioconv.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    genioconv::ConversionOptions options;
    options.Inputs = {argv[1]};
    options.Output = argv[2];
    options.Force = true;
    std::size_t notices = 0;
    options.NoticeFound = [&notices](const std::string&, const genioconv::Notice&) { ++notices; };
    const genioconv::ConversionReport report = genioconv::Convert(options);
    for (const genioconv::InputReport& input : report.Inputs) {
        std::size_t strings = 0;
        for (const auto& [type, count] : input.Summary.StringsByType)
            strings += count;
        std::cout << input.Input << ": " << strings << " strings, " << notices << " notices (genioconv "
                  << genioconv::Version() << ")\n";
    }
    return report.ExitStatus;
}
