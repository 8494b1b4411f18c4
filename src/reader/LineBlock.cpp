#include "reader/LineBlock.h"

#include "reader/LineWords.h"
#include "reader/TextPrimitives.h"

namespace genioconv {

LineBlock DataBlockAt(const InputLines& lines, std::size_t opening) {
    // Only a line that the index marks as holding a "}" can close the block.
    std::size_t k = lines.NextLineWith(opening + 1, InputLines::LineCloses);
    while (k < lines.Count() && !BracesOf(lines, k).Closes)
        k = lines.NextLineWith(k + 1, InputLines::LineCloses);
    return {opening, k, k < lines.Count(), opening};
}

LineBlock NestedBlockAt(const InputLines& lines, std::size_t opening) {
    std::size_t start = opening;
    if (!BracesOf(lines, opening).Opens) {
        // The brace may stand alone on the next line.
        if (opening + 1 < lines.Count() && TrimLine(lines[opening + 1]) == "{")
            start = opening + 1;
        else
            return {opening, opening, true, opening};
    }
    long depth = 0;
    for (std::size_t k = start; k < lines.Count(); ++k) {
        const LineBraces braces = BracesOf(lines, k);
        depth += static_cast<long>(braces.Opens) - static_cast<long>(braces.Closes);
        if (depth <= 0 && k > start)
            return {opening, k, true, start};
        if (depth <= 0 && k == start && braces.Closes)
            return {opening, k, true, start}; // "{ }" on one line: an empty block
    }
    return {opening, lines.Count(), false, start};
}

} // namespace genioconv
