// The block structure of a 12d ASCII file: models, strings, their names and kinds.
#pragma once

#include "reader/InputLines.h"
#include "reader/LineBlock.h"
#include "reader/LineWords.h"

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

// How the walks over the file see a line: as a model header, as the start of a string block (and
// whether that string is converted and of which kind), or as neither. Only the line's keyword
// position counts (see LineWords): a name or note that holds "string 7" or "model B" is neither.
struct BlockStartLine {
    bool ModelHeader = false; // keyword MODEL with something after it
    bool StringStart = false; // keyword STRING (no TEXT among its header words), or FULL_TIN
    bool Convertible = false; // a string start whose header words name a converted kind
    TStringKind Kind = sk3D;  // of a convertible string
};
BlockStartLine ClassifyLine(const LineWords& words);
// The same for input line `index`; lines that cannot be either (a line of numbers) are not split.
BlockStartLine ClassifyLine(const InputLines& lines, std::size_t index, LineWords& words);

// True when a string's header words (upper-case) name a string that is converted: they hold
// "STRING", one of "2D", "3D", "ALIGNMENT", "SUPER", "INTERFACE", and neither "TEXT" nor "TIN".
bool IsConvertibleString(std::string_view headerWords);

// The kind of a string from its header words (upper-case); the strongest word wins:
// SUPER_ALIGNMENT, 2D, 3D, 4D, INTERFACE, SUPER, ALIGNMENT, and a 3d string when none is present.
TStringKind GetStringKind(std::string_view headerWords);

// The block that starts at `index` (a string header), to the line that brings its brace depth
// back to zero, or the last line of the file. A line without "{" is a block of its own.
// `hasHipAndVip` tells whether the block holds both a "HIPDATA" and a "VIPDATA" line.
LineBlock StringBlockAt(const InputLines& lines, std::size_t index, bool* hasHipAndVip = nullptr);

// Names are cut to this many characters where they are read: a damaged file can hold a "name" of
// gigabytes, and every string written keeps copies of its name. A longer name is no name a road
// designer gave.
inline constexpr std::size_t MaxNameLength = 1000;

// Names as the two functions below give them: at most MaxNameLength characters, and every control
// character (codes below 32 and 127) replaced by "?".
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
// string, and the line's braces.
// The lines a walk over the file's blocks needs to see: those that may start a model or a string
// and those with a brace. Every other line leaves ClassifyLine and StringBlockTracker as they are.
inline constexpr std::uint8_t BlockLineFlags =
    InputLines::LineMayStartBlock | InputLines::LineOpens | InputLines::LineCloses;

class StringBlockTracker {
public:
    bool InString() const { return inString_; }
    void Update(bool stringStart, LineBraces braces) {
        if (stringStart) {
            inString_ = true;
            depth_ = 0;
        }
        if (inString_ && braces.Opens)
            ++depth_;
        if (inString_ && braces.Closes) {
            --depth_;
            if (depth_ == 0)
                inString_ = false;
        }
    }

private:
    bool inString_ = false;
    long depth_ = 0;
};

// Checks that the file's blocks are whole, as a complete export's are, and throws RunError naming
// the line where they are not:
// - a string header straight inside a string (not inside one of its blocks, where current exports
//   keep strings of their own), or a model header straight inside a string or a model: the block
//   before it lacks its closing brace, and its strings would take what follows for their own;
// - the end of the file inside a block: the file was cut short, or is still being written.
// Braces inside quotes do not count; a line with both braces opens and closes nothing.
void CheckBlocksClosed(const InputLines& lines);

// Every model that holds a convertible string, in file order.
std::vector<ModelEntry> ListModels(const InputLines& lines);

// The models ticked by the user, identified by their header lines.
class ModelSelection {
public:
    void Select(std::size_t headerLine);
    bool IsModelSelected(std::size_t headerLine) const;
    bool Empty() const { return headerLines_.empty(); }
    // The header lines of the models selected, in file order.
    const std::vector<std::size_t>& HeaderLines() const { return headerLines_; }

private:
    std::vector<std::size_t> headerLines_; // sorted
};

} // namespace genioconv
