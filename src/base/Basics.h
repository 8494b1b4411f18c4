// What every layer of the converter shares: the error that ends a conversion run and the value
// of a real that has not been set.
#pragma once

#include <stdexcept>
#include <string>

namespace genioconv {

// The value of every real that has not been set, and the answer of a query that has none.
inline constexpr double NullValue = 1e308;

// The one exception that ends a conversion run. Readers pass the 1-based input line they were
// reading; code that works on no particular line (geometry, writers) leaves it at -1.
class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& message, long line = -1)
        : std::runtime_error(message), LineNumber(line) {}

    // 1-based input line, or -1 when the error belongs to no line.
    long Line() const { return LineNumber; }

private:
    long LineNumber;
};

// A failure to write an output, as opposed to one of reading or converting an input: the run
// fails while saving, and the file it names is the output. It belongs to no input line.
class SaveError : public RunError {
public:
    explicit SaveError(const std::string& message) : RunError(message) {}
};

} // namespace genioconv
