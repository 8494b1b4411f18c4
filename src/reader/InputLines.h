// The input file as 8-bit lines: one buffer plus the start of each line.
#pragma once

#include "base/Windows1252.h" // Windows1252ToUtf8, for names read from the input
#include "memory/LargeBlocks.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// Decoded 12d ASCII text, held as a single Windows-1252 buffer in which every line break has
// become one '\n', and the offset at which each line starts. A line is a view into the buffer,
// untrimmed; no line owns memory of its own.
class InputLines {
public:
    // What a line holds, found once when the text is indexed, so that the walks over the file can
    // pass over number lines (the bulk of a file) without looking at their text again.
    enum LineFlag : std::uint8_t {
        LineOpens = 1,            // holds "{"
        LineCloses = 2,           // holds "}"
        LineHasWordLetter = 4,    // holds a letter that some keyword needs (not just digits, signs,
                                  // blanks and the letters of numbers: a to f, p, x and their capitals)
        LineMayStartBlock = 8,    // holds an m, g or u of either case, as every model header ("MODEL")
                                  // and string start ("STRING", "FULL_TIN") does
        LineMayHoldPointData = 16 // holds an h or a v, as "HIPDATA" and "VIPDATA" do
    };

    InputLines() = default;

    // Decodes raw file bytes (see DecodeText) and indexes the lines. Takes the bytes by value so
    // that a caller that no longer needs them can move them in and the text is decoded in place.
    // Bytes that are not text end the reading with RunError: a NUL byte (naming its line), UTF-16
    // without a byte-order mark, a ZIP archive after other bytes (see WhyNotText).
    static InputLines FromBytes(std::string bytes);

    // Reads bytes of a file from `offset` on into `into`: the number of bytes read, at most `size`;
    // 0 at the end or when the file cannot be read further. Asked from several threads at once
    // when the index is built in parts.
    using ReadAt = std::function<std::size_t(std::uint64_t offset, char* into, std::size_t size)>;

    // Indexes bytes that the caller keeps alive through `owner` (a file mapped into memory). Plain
    // ASCII text, by far the usual case, is its own decoding and is used where it lies, without a
    // copy; any other text is copied and decoded as FromBytes does. `lost`, when given, tells
    // whether the file that the bytes came from stayed as it was (see BytesLost); a decoded copy
    // keeps asking it.
    //
    // `read`, when given, reads the same bytes from their file, from the first on. The index is
    // then built from reads into a small buffer that stays in the processor's cache, and the bytes
    // where they lie are only touched where a line is asked for: the first touch of each page of a
    // mapping costs more than the read of its bytes (most of all under virtualisation), and a walk
    // that passes over most of a file never touches most of its pages. Bytes that the reads do not
    // deliver (an error, a file shortened meanwhile) are indexed where they lie.
    //
    // `threads`: how many threads may build the index at once (the calling thread among them),
    // each over a part of a large text.
    static InputLines FromSharedBytes(std::string_view bytes, std::shared_ptr<const void> owner,
                                      std::function<bool()> lost = {}, const ReadAt& read = {},
                                      unsigned threads = 1);

    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

    // The line's text, without its line break. Lines are found where they lie: the index keeps
    // the start of every 64th line and of every line that holds more than numbers, and the line
    // asked for last on each thread, so that a walk from one line to the next costs one search for
    // the next line break.
    std::string_view operator[](std::size_t index) const;

    std::string_view Text() const { return text_; }

    // True when the file that the text came from has since been changed or shortened by another
    // program: text seen where it lies may then be a mix of old and new (a lost part reads as NUL
    // bytes), and text read into memory no longer stands for the file. Asked once a walk over the
    // lines is done, so that its result is not trusted.
    bool BytesLost() const { return lost_ && lost_(); }

    // What the line holds (LineFlag bits); 0 for a line of numbers and blanks.
    std::uint8_t Flags(std::size_t index) const;
    bool Opens(std::size_t index) const { return (Flags(index) & LineOpens) != 0; }
    bool Closes(std::size_t index) const { return (Flags(index) & LineCloses) != 0; }
    // False when the line cannot hold any keyword: every keyword has a letter outside a-f, p, x.
    bool MayHoldKeyword(std::size_t index) const { return (Flags(index) & LineHasWordLetter) != 0; }
    // False when the line can be neither a model header nor the start of a string.
    bool MayStartBlock(std::size_t index) const { return (Flags(index) & LineMayStartBlock) != 0; }
    // False when the line cannot hold "HIPDATA" or "VIPDATA".
    bool MayHoldPointData(std::size_t index) const { return (Flags(index) & LineMayHoldPointData) != 0; }

    // The first line at or after `index` whose flags share a bit with `flags`; Count() when none.
    // A walk that has nothing to do on other lines goes from one such line to the next, past the
    // runs of number lines in between at the speed of memory.
    std::size_t NextLineWith(std::size_t index, std::uint8_t flags) const;

private:
    // Decodes the raw bytes in place (see DecodeText) and indexes the decoded lines.
    static InputLines FromDecoded(std::shared_ptr<std::string> bytes);

    // Finds the lines of text_, which holds at least one line, and what each holds, over as many
    // parts as `threads` makes worth it. With plainOnly, stops and returns false at the first byte
    // that shows the text is not plain ASCII. With `read`, reads the bytes of text_ from their
    // file (see FromSharedBytes).
    bool IndexLines(bool plainOnly, const ReadAt& read = {}, unsigned threads = 1);

    // The index of one part of the text, made on its own.
    struct PartIndex;
    // Indexes the lines of `part`, which begins at the start of a line and, unless it is the last,
    // ends with a line break. `allMarks` counts the marked lines of all the parts together.
    void IndexPart(PartIndex& part, bool plainOnly, const ReadAt& read,
                   std::atomic<std::size_t>& allMarks) const;
    // Where the parts of an index built in `count` parts of about the same size begin: each at the
    // start of a line, the first at 0. Fewer where a part would hold no line break.
    std::vector<std::size_t> PartStarts(std::size_t count, const ReadAt& read) const;

    // The flags of a line's text.
    static std::uint8_t FlagsOfText(std::string_view line);

    // The group of lines that holds line `index`: its number, its first line, and the first line
    // after it.
    struct Group {
        std::size_t Number;
        std::size_t FirstLine;
        std::size_t End;
    };
    Group GroupOf(std::size_t index) const;

    // The first entry of marks_ whose line is at or after `index` (marks_.size() when none).
    std::size_t MarkAtOrAfter(std::size_t index) const;
    // The offset in text_ at which line `index` starts.
    std::size_t StartOf(std::size_t index) const;

    // Whatever holds the bytes of text_: a decoded string of our own or the caller's mapping.
    std::shared_ptr<const void> owner_;
    std::function<bool()> lost_;
    std::string_view text_;
    // A line that holds more than numbers and blanks: its number, and its start in text_ (above
    // the low 8 bits) with its flags (the low 8 bits). In a file of points these are the few lines
    // of headers, names and braces; the number lines, the bulk of a file, take no room at all.
    struct MarkedLine {
        std::uint64_t Line;
        std::uint64_t StartAndFlags;
        std::size_t Start() const { return static_cast<std::size_t>(StartAndFlags >> 8); }
        std::uint8_t Flags() const { return static_cast<std::uint8_t>(StartAndFlags); }
    };
    // The lines of each part of the index go in groups of 64 from the part's first line (the last
    // group of a part may hold fewer): group g starts at checkpoints_[g], and groupFlags_[g] holds
    // what any of its lines holds (their flags together). An index built in one part has group
    // line / 64 for each line.
    static constexpr std::size_t CheckpointEvery = 64;
    struct Part {
        std::size_t FirstLine;
        std::size_t FirstGroup;
    };
    std::vector<Part> parts_;
    // The most marked lines kept. A text whose lines are mostly words (notes, a log, anything but a
    // model's numbers) would need room for every one of them, many times the text itself where its
    // lines are short; beyond this many the marks are dropped (marksDropped_), the groups alone
    // tell which lines to look at, and a line's flags are read from its text when asked.
    static constexpr std::size_t MostMarks = std::size_t{1} << 21; // 32 MB of marks

    std::vector<MarkedLine, LargeBlockAllocator<MarkedLine>> marks_;
    std::vector<std::size_t, LargeBlockAllocator<std::size_t>> checkpoints_;
    std::vector<std::uint8_t, LargeBlockAllocator<std::uint8_t>> groupFlags_;
    bool marksDropped_ = false;
    std::size_t count_ = 0;
    // Tells this index from every other, for the place of the last line each thread looked at.
    std::uint64_t id_ = 0;
};

// Turns raw file bytes into Windows-1252 text with '\n' line breaks, in place:
// - a UTF-8 byte-order mark, or a UTF-16 one of either byte order, selects that encoding for the
//   whole text;
// - without a mark, each line is read on its own: a line that is valid UTF-8 as UTF-8, any other
//   line as Windows-1252 (one stray byte spoils only its own line);
// - characters that Windows-1252 cannot hold become '?';
// - CR, LF, CR LF, CR CR LF and U+2028 each become one '\n' (CR CR LF is what a CR LF text
//   becomes when it goes through a text conversion twice);
// - a NUL character is not text: decoding stops there, and `nulLine`, when given, is set to the
//   1-based line that holds it (0 when the text holds none);
// - a line break at the very end is dropped, so it adds no empty line.
// Returns true when the text holds at least one line: a text made of one line break alone is
// one empty line, an empty text none.
bool DecodeText(std::string& bytes, std::size_t* nulLine = nullptr);

// What raw file bytes that hold a NUL and no byte-order mark are, when they are recognisably not
// 12d ASCII text: UTF-16 text without its mark (either byte order), or a ZIP archive with other
// bytes before it. Nothing for any other bytes.
std::optional<std::string> WhyNotText(std::string_view bytes);

// The message of a line that holds a NUL byte.
std::string NulByteMessage();

// Converts UTF-8 text (file names, command-line words) to Windows-1252; text that is not valid
// UTF-8 is taken to be Windows-1252 already and returned unchanged.
std::string Utf8ToWindows1252(std::string_view text);

// Maps a Unicode code point to its Windows-1252 byte, or '?' when the code page has none.
char ToWindows1252(std::uint32_t codePoint);

} // namespace genioconv
