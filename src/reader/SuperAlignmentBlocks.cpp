/*
 * Words the problems of super alignment elements for messages and matches transition type names
 * against the two clothoid spellings, keeping no state between calls.
 */
#include "reader/SuperAlignmentBlocks.h"

#include "geometry/Utils.h"

#include <charconv>
#include <cmath>

namespace genioconv::superalignment {

std::string NumberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so result.ptr marks the end; the longest shortest-form
    // double takes 24 characters, within the 32.
    return std::string(buffer, result.ptr);
}

std::string ArcProblem(const std::string& name, double radius, double chord) {
    if (radius == 0)
        return name + " has radius 0";
    return name + " cannot span the chord of " + NumberText(chord) + " between its points with radius " +
           NumberText(radius);
}

bool IsEulerSpiralType(std::string_view type) {
    // Upper-cased, with runs of blanks as one blank.
    std::string words;
    for (const char c : TrimLine(type)) {
        // The cast keeps bytes above 127 from turning negative and passing as blanks.
        if (static_cast<unsigned char>(c) <= 32) {
            // Only a run's first blank is kept, so "natural", two tabs, "clothoid" still matches.
            if (!words.empty() && words.back() != ' ')
                words.push_back(' ');
            continue;
        }
        words.push_back(UpperAscii(c));
    }
    return words == "CLOTHOID" || words == "NATURAL CLOTHOID";
}

} // namespace genioconv::superalignment
