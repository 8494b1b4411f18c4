#include "reader/SuperAlignmentBlocks.h"

#include "base/Basics.h"
#include "geometry/Utils.h"
#include "reader/TextPrimitives.h"

#include <charconv>
#include <cmath>

namespace genioconv::superalignment {

namespace {

// Shortest text that reads back as the same double.
std::string NumberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

long LineNumber(std::size_t lineIndex) {
    return static_cast<long>(lineIndex) + 1;
}

} // namespace

std::string_view BlockLines::Line(std::size_t index) const {
    return index < lines_.Count() ? TrimLine(lines_[index]) : std::string_view();
}

bool BlockLines::Holds(std::size_t index, std::string_view keyword) {
    return Contains(UpperCaseInto(Line(index), upper_), keyword);
}

double BlockLines::Value(std::size_t index, double fallback) const {
    double value = 0;
    return TryReadNumber(RestAfterFirstBlank(Line(index)), value) ? value : fallback;
}

bool BlockLines::Flag(std::size_t index) const {
    return IsTrueText(RestAfterFirstBlank(Line(index)));
}

void ThrowListIndex(long index, std::size_t lineIndex) {
    throw RunError("List index out of bounds (" + std::to_string(index) + ")", LineNumber(lineIndex));
}

long double HalfCentralAngle(double radius, double chord, std::size_t lineIndex) {
    // The chord subtends 2a at the centre with sin(a) = (L/2) / R, so a = pi/2 - arccos(L/2/R).
    const long double magnitude = std::fabs(static_cast<long double>(radius));
    const long double ratio = magnitude == 0 ? 0 : static_cast<long double>(chord) / 2 / magnitude;
    if (magnitude == 0 || !(ratio >= -1 && ratio <= 1))
        throw RunError("Invalid floating point operation: an arc of radius " + NumberText(radius) +
                           " cannot span a chord of length " + NumberText(chord),
                       LineNumber(lineIndex));
    return HalfPi - std::acos(ratio);
}

} // namespace genioconv::superalignment
