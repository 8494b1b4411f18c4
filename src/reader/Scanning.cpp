#include "reader/Scanning.h"

#include "base/Basics.h"
#include "reader/TextPrimitives.h"

#include <algorithm>

namespace genioconv {

namespace {

bool HasWord(std::string_view words, std::string_view part) {
    return words.find(part) != std::string_view::npos;
}

} // namespace

BlockStartLine ClassifyLine(const LineWords& words) {
    BlockStartLine line;
    const std::string_view keyword = words.Keyword();
    const std::string_view header = words.HeaderWords();
    // A model header names its model after the keyword: "model" alone is not one.
    line.ModelHeader = keyword == "MODEL" && !words.Rest().empty();
    line.StringStart = (keyword == "STRING" && !HasWord(header, "TEXT")) || keyword == "FULL_TIN";
    if (line.StringStart && IsConvertibleString(header)) {
        line.Convertible = true;
        line.Kind = GetStringKind(header);
    }
    return line;
}

BlockStartLine ClassifyLine(const InputLines& lines, std::size_t index, LineWords& words) {
    if (!lines.MayStartBlock(index))
        return {};
    words.Split(lines[index]);
    return ClassifyLine(words);
}

bool IsConvertibleString(std::string_view headerWords) {
    if (!HasWord(headerWords, "STRING"))
        return false;
    const bool kindWord = HasWord(headerWords, "2D") || HasWord(headerWords, "3D") ||
                          HasWord(headerWords, "ALIGNMENT") || HasWord(headerWords, "SUPER") ||
                          HasWord(headerWords, "INTERFACE");
    return kindWord && !HasWord(headerWords, "TEXT") && !HasWord(headerWords, "TIN");
}

TStringKind GetStringKind(std::string_view headerWords) {
    // Later words override earlier ones, which gives the precedence of the header words.
    static constexpr struct {
        std::string_view Word;
        TStringKind Kind;
    } Words[] = {{"ALIGNMENT", skAlignment},
                 {"SUPER", skSuper},
                 {"INTERFACE", skInterface},
                 {"4D", sk4D},
                 {"3D", sk3D},
                 {"2D", sk2D},
                 {"SUPER_ALIGNMENT", skSuperAlignment}};
    TStringKind kind = sk3D;
    for (const auto& w : Words) {
        if (HasWord(headerWords, w.Word))
            kind = w.Kind;
    }
    return kind;
}

LineBlock StringBlockAt(const InputLines& lines, std::size_t index, bool* hasHipAndVip) {
    bool hip = false;
    bool vip = false;
    long count = 0;
    LineWords words;
    std::size_t k = index;
    // Only lines with a brace or a possible HIPDATA/VIPDATA change anything; the others are
    // passed over (a point block may be millions of lines).
    constexpr std::uint8_t WhatCounts =
        InputLines::LineOpens | InputLines::LineCloses | InputLines::LineMayHoldPointData;
    do {
        if (lines.MayHoldPointData(k)) {
            words.Split(lines[k]);
            hip = hip || words.Is("HIPDATA");
            vip = vip || words.Is("VIPDATA");
        }
        const LineBraces braces = BracesOf(lines, k);
        count += static_cast<long>(braces.Opens) - static_cast<long>(braces.Closes);
        ++k;
        if (count != 0)
            k = lines.NextLineWith(k, WhatCounts);
    } while (k < lines.Count() && count != 0);
    if (hasHipAndVip)
        *hasHipAndVip = hip && vip;
    // k is one past the last line consumed: the line that brought the count back to zero.
    if (count != 0)
        return {index, lines.Count(), false, index};
    return {index, k - 1, true, index};
}

namespace {

// The name on a name line: its value, without quotes, at most MaxNameLength characters, each
// control character made "?" (the names table separates a name from its type with character 1, and
// GENIO readers and terminals would act on the others).
std::string NameValue(const LineWords& words) {
    std::string name = Unquote(words.Rest().substr(0, 2 * MaxNameLength + 2));
    if (name.size() > MaxNameLength)
        name.resize(MaxNameLength);
    for (char& c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127)
            c = '?';
    }
    return name;
}

// A name attribute: a line whose keyword holds NAME ("name", "string_name").
bool IsNameLine(const LineWords& words) {
    return HasWord(words.Keyword(), "NAME");
}

} // namespace

std::string GetModelName(const InputLines& lines, std::size_t headerIndex) {
    LineWords words(lines[headerIndex]);
    if (!words.Opens())
        return NameValue(words);
    // The name stands on a following line, before the line that closes the header's block.
    for (std::size_t k = headerIndex + 1; k < lines.Count(); ++k) {
        words.Split(lines[k]);
        if (IsNameLine(words))
            return NameValue(words);
        if (words.Closes())
            break;
    }
    return {};
}

std::string GetStringName(const InputLines& lines, std::size_t headerIndex) {
    LineWords words;
    std::size_t k = headerIndex + 1;
    while (k < lines.Count()) {
        words.Split(lines[k]);
        bool afterNestedBlock = false;
        if (words.Opens()) {
            // A nested block before the name line is passed over whole.
            long count = 1;
            ++k;
            while (k < lines.Count() && count != 0) {
                const LineBraces braces = BracesOf(lines, k);
                count += static_cast<long>(braces.Opens) - static_cast<long>(braces.Closes);
                ++k;
            }
            if (k >= lines.Count())
                return {};
            words.Split(lines[k]);
            afterNestedBlock = true;
        }
        if (IsNameLine(words) && !words.Opens())
            return NameValue(words);
        ++k;
        // A block that opens right after a nested one ends the search; it is not entered.
        if (afterNestedBlock && words.Opens())
            break;
    }
    return {};
}

bool ScanModel(const InputLines& lines, std::size_t headerIndex, bool& hasAlignment) {
    bool result = false;
    hasAlignment = false;
    LineWords words;
    // The model's content ends at the next model header. Only a header ends it: a line that
    // merely mentions a model, such as a name or a note, is part of the content.
    for (std::size_t k = headerIndex + 1; k < lines.Count(); ++k) {
        const BlockStartLine line = ClassifyLine(lines, k, words);
        if (line.ModelHeader)
            break;
        if (line.StringStart) {
            if (line.Convertible) {
                result = true;
                if (line.Kind == skSuperAlignment)
                    hasAlignment = true;
            }
            bool hipAndVip = false;
            const LineBlock block = StringBlockAt(lines, k, &hipAndVip);
            hasAlignment = hasAlignment || hipAndVip;
            k = block.Closed ? block.Closing : lines.Count();
        }
    }
    return result;
}

namespace {

enum class BlockKind { Model, String, Other };

// "the model", "the string", "the data block": the block that begins at input line `line`.
std::string BlockWord(const InputLines& lines, std::size_t line, BlockKind kind) {
    if (kind != BlockKind::Other)
        return kind == BlockKind::Model ? "the model" : "the string";
    const LineWords words(lines[line]);
    std::string keyword(words.Keyword().substr(0, 40));
    for (char& c : keyword)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    return keyword.empty() ? "the block" : "the " + EscapeControls(keyword) + " block";
}

struct OpenBlock {
    std::size_t Line; // 0-based line of the keyword (a header whose "{" stands on the next line)
    BlockKind Kind;
};

std::string LineNumber(std::size_t index) {
    return std::to_string(index + 1);
}

} // namespace

void CheckBlocksClosed(const InputLines& lines) {
    std::vector<OpenBlock> open;
    LineWords words;
    // A header whose "{" stands alone on the next line: that line opens the header's block.
    std::size_t headerLine = lines.Count();
    BlockKind headerKind = BlockKind::Other;
    for (std::size_t i = lines.NextLineWith(0, BlockLineFlags); i < lines.Count();
         i = lines.NextLineWith(i + 1, BlockLineFlags)) {
        const BlockStartLine line = ClassifyLine(lines, i, words);
        const LineBraces braces = BracesOf(lines, i);
        if ((line.StringStart || line.ModelHeader) && !open.empty()) {
            const OpenBlock& inner = open.back();
            const bool unclosed =
                inner.Kind == BlockKind::String || (line.ModelHeader && inner.Kind == BlockKind::Model);
            if (unclosed)
                throw RunError(std::string("A ") + (line.ModelHeader ? "model" : "string") +
                                   " begins here inside " + BlockWord(lines, inner.Line, inner.Kind) +
                                   " that begins at line " + LineNumber(inner.Line) +
                                   ", which has no closing brace before it",
                               static_cast<long>(i) + 1);
        }
        BlockKind kind = line.ModelHeader   ? BlockKind::Model
                         : line.StringStart ? BlockKind::String
                                            : BlockKind::Other;
        std::size_t opening = i;
        if (i == headerLine + 1 && kind == BlockKind::Other && TrimLine(lines[i]) == "{") {
            kind = headerKind;
            opening = headerLine;
        }
        headerLine = lines.Count();
        if (braces.Opens && braces.Closes)
            continue;
        if (braces.Opens) {
            open.push_back({opening, kind});
        } else if (braces.Closes) {
            // A closing brace with nothing open closes nothing.
            if (!open.empty())
                open.pop_back();
        } else if (kind != BlockKind::Other) {
            headerLine = i;
            headerKind = kind;
        }
    }
    if (!open.empty()) {
        const OpenBlock& inner = open.back();
        std::string message = "The file ends inside " + BlockWord(lines, inner.Line, inner.Kind) +
                              " that begins at line " + LineNumber(inner.Line);
        if (open.size() > 1)
            message += " and " + std::to_string(open.size() - 1) + (open.size() == 2 ? " block" : " blocks") +
                       " around it";
        message += ": it was cut short, or it is still being written";
        throw RunError(message, static_cast<long>(lines.Count()));
    }
}

std::vector<ModelEntry> ListModels(const InputLines& lines) {
    std::vector<ModelEntry> models;
    StringBlockTracker tracker;
    LineWords words;
    // Lines that can neither start a block nor hold a brace change nothing here.
    for (std::size_t i = lines.NextLineWith(0, BlockLineFlags); i < lines.Count();
         i = lines.NextLineWith(i + 1, BlockLineFlags)) {
        const BlockStartLine line = ClassifyLine(lines, i, words);
        if (!tracker.InString() && line.ModelHeader) {
            bool hasAlignment = false;
            if (ScanModel(lines, i, hasAlignment))
                models.push_back({GetModelName(lines, i), hasAlignment, i});
        }
        tracker.Update(line.StringStart, BracesOf(lines, i));
    }
    return models;
}

void ModelSelection::Select(std::size_t headerLine) {
    const auto at = std::lower_bound(headerLines_.begin(), headerLines_.end(), headerLine);
    if (at == headerLines_.end() || *at != headerLine)
        headerLines_.insert(at, headerLine);
}

bool ModelSelection::IsModelSelected(std::size_t headerLine) const {
    return std::binary_search(headerLines_.begin(), headerLines_.end(), headerLine);
}

} // namespace genioconv
