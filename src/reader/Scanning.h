// The block structure of a 12d ASCII file: models, strings, their names and kinds.
#pragma once

#include "reader/InputLines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

enum TStringKind : std::uint8_t {
    skAlignment = 0,
    skSuper = 1,
    sk2D = 2,
    sk3D = 3,
    sk4D = 4,
    skInterface = 5,
    skSuperAlignment = 6,
};

// True when the line opens a string block: it holds "STRING " and not "TEXT", or it holds
// "FULL_TIN " and does not start with "//". The line is trimmed and upper-cased here.
bool IsStringStart(std::string_view line);
// Same test on a line that the caller has already trimmed and upper-cased.
bool IsStringStartUpper(std::string_view upperLine);

// True when a string header (upper-cased by the caller) names a string that is converted: it holds
// "STRING", one of "2D", "3D", "ALIGNMENT", "SUPER", "INTERFACE", and neither "TEXT" nor "TIN".
bool IsConvertibleString(std::string_view upperLine);

// The kind of a string from its header (trimmed and upper-cased by the caller); the strongest word
// wins: SUPER_ALIGNMENT, 2D, 3D, 4D, INTERFACE, SUPER, ALIGNMENT, and a 3d string when none is present.
TStringKind GetStringKind(std::string_view upperLine);

// Moves `index` from a block's opening line to its last line: the line that brings the brace count
// back to zero, or the last line of the file. A line without "{" is a block of its own.
// Returns true when the block holds both a "HIPDATA" and a "VIPDATA" line.
bool SkipBlock(const InputLines& lines, std::size_t& index);

// The name of the model whose header is at `headerIndex`; empty when none is found.
std::string GetModelName(const InputLines& lines, std::size_t headerIndex);

// The name of the string whose header is at `headerIndex`; empty when none is found.
std::string GetStringName(const InputLines& lines, std::size_t headerIndex);

// True when the model whose header is at `headerIndex` holds a convertible string; `hasAlignment`
// tells whether it holds a super alignment or a string with both HIPDATA and VIPDATA.
bool ScanModel(const InputLines& lines, std::size_t headerIndex, bool& hasAlignment);

// One model offered for selection. Models are told apart by their header line, so two models of
// the same name remain two separate choices.
struct ModelEntry {
    std::string Name;
    bool HasAlignment = false;
    std::size_t HeaderLine = 0;
};

// Tracks whether a whole-file walk is inside a string block, so that model headers are recognised
// only outside strings. Feed it every line after the line's own handling: whether the line opens a
// string, and the line's flags (its braces).
class StringBlockTracker {
public:
    bool InString() const { return inString_; }
    void Update(bool stringStart, std::uint8_t lineFlags) {
        if (stringStart) {
            inString_ = true;
            depth_ = 0;
        }
        if (inString_ && (lineFlags & InputLines::LineOpens))
            ++depth_;
        if (inString_ && (lineFlags & InputLines::LineCloses)) {
            --depth_;
            if (depth_ == 0)
                inString_ = false;
        }
    }

private:
    bool inString_ = false;
    long depth_ = 0;
};

// Upper-cased, trimmed text of a line that may hold a keyword, in `buffer`; empty for a line that
// cannot (a line of numbers), which no keyword test matches.
std::string_view KeywordText(const InputLines& lines, std::size_t index, std::string& buffer);
// The same for the walks that look only for model headers and string starts: empty also for a
// line that holds keywords but cannot be either (a line of label text, say).
std::string_view HeaderText(const InputLines& lines, std::size_t index, std::string& buffer);

// True when a trimmed, upper-cased line is a model header ("MODEL" then a blank, at the start).
inline bool IsModelHeader(std::string_view upperLine) {
    return upperLine.substr(0, 6) == "MODEL ";
}

// Every model that holds a convertible string, in file order.
std::vector<ModelEntry> ListModels(const InputLines& lines);

// The models ticked by the user, identified by their header lines.
class ModelSelection {
public:
    void Select(std::size_t headerLine);
    bool IsModelSelected(std::size_t headerLine) const;
    bool Empty() const { return headerLines_.empty(); }

private:
    std::vector<std::size_t> headerLines_; // sorted
};

} // namespace genioconv
