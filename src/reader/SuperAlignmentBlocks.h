// Helpers shared by the horizontal and vertical super alignment readers: lines taken by position
// inside an element block, lenient values, and the faults that end a run.
#pragma once

#include "geometry/Utils.h"
#include "reader/InputLines.h"
#include "reader/TextPrimitives.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace genioconv::superalignment {

// Reads the lines of element blocks by position. A line is trimmed before use; a position beyond
// the end of the input reads as an empty line (a block cut short by the end of the file).
class BlockLines {
public:
    explicit BlockLines(const InputLines& lines) : lines_(lines) {}

    std::size_t Count() const { return lines_.Count(); }

    std::string_view Line(std::size_t index) const;

    // True when the upper-cased line holds the keyword (upper-case, as written in the file format).
    bool Holds(std::size_t index, std::string_view keyword);

    // The number after the first blank of the line, or `fallback` when that text is not a number.
    double Value(std::size_t index, double fallback) const;

    // Whether the value after the first blank of the line is a true flag (1, T..., Y...).
    bool Flag(std::size_t index) const;

private:
    const InputLines& lines_;
    std::string upper_;
};

// True when the trimmed line holds a closing brace.
inline bool ClosesBlock(std::string_view line) {
    return line.find('}') != std::string_view::npos;
}

// Walks a block of two-value lines from its opening line: `onPair(a, b)` for every line before the
// closing line whose two values are both readable (lines with one value, more than two or an
// unreadable one give nothing). Returns with `lineIndex` on the closing line (or the last line).
template <typename OnPair> void ReadPairBlock(const InputLines& lines, std::size_t& lineIndex, OnPair onPair);

// The error of an element that needs the last element of an empty list. `lineIndex` is the
// 0-based input line being read.
[[noreturn]] void ThrowListIndex(long index, std::size_t lineIndex);

// Half the central angle of the minor arc of radius |radius| on a chord of length `chord`:
// pi/2 - arccos(chord / 2 / |radius|). A zero radius, or a chord longer than the diameter, has no
// such arc and throws RunError naming both values.
long double HalfCentralAngle(double radius, double chord, std::size_t lineIndex);

template <typename OnPair>
void ReadPairBlock(const InputLines& lines, std::size_t& lineIndex, OnPair onPair) {
    const std::size_t count = lines.Count();
    ++lineIndex;
    bool closed = false;
    while (lineIndex < count && !closed) {
        const std::string_view line = TrimLine(lines[lineIndex]);
        closed = ClosesBlock(line);
        if (!closed) {
            double a = NullValue, b = NullValue;
            ReadPair(line, a, b);
            if (a != NullValue && b != NullValue)
                onPair(a, b);
        }
        ++lineIndex;
    }
    --lineIndex;
}

} // namespace genioconv::superalignment
