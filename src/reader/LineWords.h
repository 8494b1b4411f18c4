// The words of one 12d ASCII line: the keyword that says what the line is, and the values after it.
//
// A line is split once, left to right:
// - blanks (and the other characters of code 32 or less) separate words;
// - a double quote starts a quoted value that runs to the next double quote (two double quotes in
//   a row inside it stand for one); whatever it holds, a quoted value is one value and never a
//   keyword, a brace or a separator;
// - "{" and "}" outside quotes open and close a block and also end the word before them.
// Words are copied (upper-cased) at most 4096 characters long, and so is a quoted first value that
// holds doubled quotes: no keyword comes near that length, and a damaged line of one huge word costs
// no copy of its size.
// The keyword is the first word when it is not quoted. On a block line (one that opens a block
// outside quotes) the header words are every unquoted word before that "{"; on any other line,
// every unquoted word. So `string super_alignment {` has the keyword STRING and the header words
// "STRING SUPER_ALIGNMENT", and `name "string 7 {"` has the keyword NAME, the header word NAME and
// the value string 7 {, and opens nothing.
#pragma once

#include "reader/InputLines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace genioconv {

class LineWords {
public:
    LineWords() = default;
    explicit LineWords(std::string_view line) { Split(line); }

    // Splits another line, reusing this object's buffers.
    void Split(std::string_view line);

    // The line without its leading and trailing blanks, in its own letter case.
    std::string_view Text() const { return text_; }
    // The first word, upper-cased (ASCII letters only); empty when the line is blank or begins with
    // a quoted value or a brace.
    std::string_view Keyword() const { return keyword_; }
    // The unquoted words before the line's first "{" (all of them when it opens no block),
    // upper-cased and joined by single blanks.
    std::string_view HeaderWords() const { return headerWords_; }
    // The text after the first word, trimmed, in its own case: where a keyword line keeps its value.
    std::string_view Rest() const { return rest_; }
    // The first value after the keyword: the next word, or the text of a quoted value.
    std::string_view FirstValue() const { return firstValue_; }

    // A "{" / a "}" outside quotes. A line counts at most one of each.
    bool Opens() const { return opens_; }
    bool Closes() const { return closes_; }

    // True when the keyword is `word` (upper-case).
    bool Is(std::string_view word) const { return keyword_ == word; }
    // True when the line opens a block and its keyword is `word` (upper-case).
    bool OpensBlock(std::string_view word) const { return opens_ && keyword_ == word; }

private:
    std::string_view text_;
    std::string_view keyword_;
    std::string_view headerWords_;
    std::string_view rest_;
    std::string_view firstValue_;
    bool opens_ = false;
    bool closes_ = false;
    std::string upper_;  // upper-cased header words, keyword first
    std::string quoted_; // the first value when it is quoted and holds doubled quotes
};

// Whether a line opens and closes a block, counting only braces outside quotes.
struct LineBraces {
    bool Opens = false;
    bool Closes = false;
};
LineBraces BracesOf(std::string_view line);
// The braces of a line that the line index says holds one (`flags`), looked at again for quotes.
LineBraces BracesOfBraceLine(const InputLines& lines, std::size_t index, std::uint8_t flags);
// The braces of input line `index`: the line index already knows which lines hold a brace, so only
// those are looked at again. Inline: the walks over a file ask this of every line.
inline LineBraces BracesOf(const InputLines& lines, std::size_t index) {
    const std::uint8_t flags = lines.Flags(index);
    if ((flags & (InputLines::LineOpens | InputLines::LineCloses)) == 0)
        return {};
    return BracesOfBraceLine(lines, index, flags);
}

} // namespace genioconv
