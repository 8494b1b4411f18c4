// What the horizontal and vertical super alignment readers share: pair blocks, transition types,
// and how a problem with an element is worded.
#pragma once

#include "base/Basics.h"
#include "reader/ElementRecords.h"
#include "reader/InputLines.h"
#include "reader/LineBlock.h"
#include "reader/TextPrimitives.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace genioconv::superalignment {

// Walks a block of two-value lines: `onPair(a, b)` for every line inside it whose two values are
// both readable (lines with one value, more than two or an unreadable one give nothing).
template <typename OnPair>
void ReadPairBlock(const InputLines& lines, const LineBlock& block, OnPair onPair) {
    for (std::size_t k = block.First(); k < block.End(); ++k) {
        const PairRow pair = ReadPair(TrimLine(lines[k]));
        if (pair.A != NullValue && pair.B != NullValue)
            onPair(pair.A, pair.B);
    }
}

// Why an arc (`name`: "its arc at line 57") of this radius cannot span its chord, in the words of a
// dropped string's warning.
std::string ArcProblem(const std::string& name, double radius, double chord);

// Shortest text that reads back as the same double.
std::string NumberText(double value);

// True for the transition laws that are evaluated exactly, as Euler spirals (clothoids):
// "clothoid" and "natural clothoid", in any letter case.
bool IsEulerSpiralType(std::string_view type);

} // namespace genioconv::superalignment
