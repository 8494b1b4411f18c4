// Where a block of the input lies, so that a reader and its caller agree on the lines it covers.
//
// Every block reader takes a LineBlock and reads the lines strictly between its opening line and
// its closing line; it never moves anything. Its caller goes on with Next(): the block's closing
// line itself (which still counts its "}" for the caller's own block), the line after a block of
// one line, or, when the file ends inside the block, the end of the input. Blocks are found in two
// ways:
// - a data block (points, intersection points, value lists) ends at the first line after its
//   opening line that holds a "}" outside quotes: data lines hold no braces;
// - a block of blocks (horizontal or vertical data, element lists, element records) ends at the
//   line that brings the brace depth, counted from its opening line, back to zero. An opening line
//   without "{" whose next line is a lone "{" opens the block on that next line; any other
//   opening line without "{" is a block of its own, with no lines inside.
#pragma once

#include "reader/InputLines.h"

#include <cstddef>

namespace genioconv {

struct LineBlock {
    std::size_t Opening = 0; // the line that holds the block's keyword
    std::size_t Closing = 0; // the line that closes it; the input's line count when it is not closed
    bool Closed = false;
    std::size_t Brace = 0; // the line that holds its "{": the opening line, or a lone "{" after it

    // The lines inside: [First(), End()).
    std::size_t First() const { return (Brace > Opening ? Brace : Opening) + 1; }
    std::size_t End() const { return Closing < First() ? First() : Closing; }
    // Where the caller goes on.
    std::size_t Next() const { return Closing > Opening ? Closing : Opening + 1; }
    // The first line after the block, its closing line included.
    std::size_t After() const { return Closed && Closing > Opening ? Closing + 1 : Next(); }
};

LineBlock DataBlockAt(const InputLines& lines, std::size_t opening);
LineBlock NestedBlockAt(const InputLines& lines, std::size_t opening);

} // namespace genioconv
