#include "reader/Scanning.h"

#include "reader/TextPrimitives.h"

#include <algorithm>

namespace genioconv {

namespace {

bool HasChar(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

// Case-insensitive substring test for the raw (not upper-cased) lines that some scans look at.
bool ContainsNoCase(std::string_view text, std::string_view upperKeyword) {
    thread_local std::string upper;
    return Contains(UpperCaseInto(text, upper), upperKeyword);
}

} // namespace

bool IsStringStartUpper(std::string_view upperLine) {
    if (Contains(upperLine, "STRING ") && !Contains(upperLine, "TEXT"))
        return true;
    return Contains(upperLine, "FULL_TIN ") && !StartsWith(upperLine, "//");
}

bool IsStringStart(std::string_view line) {
    std::string upper;
    return IsStringStartUpper(UpperCaseInto(TrimLine(line), upper));
}

bool IsConvertibleString(std::string_view upperLine) {
    if (!Contains(upperLine, "STRING"))
        return false;
    const bool kindWord = Contains(upperLine, "2D") || Contains(upperLine, "3D") ||
                          Contains(upperLine, "ALIGNMENT") || Contains(upperLine, "SUPER") ||
                          Contains(upperLine, "INTERFACE");
    return kindWord && !Contains(upperLine, "TEXT") && !Contains(upperLine, "TIN");
}

TStringKind GetStringKind(std::string_view upperLine) {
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
        if (Contains(upperLine, w.Word))
            kind = w.Kind;
    }
    return kind;
}

std::string_view KeywordText(const InputLines& lines, std::size_t index, std::string& buffer) {
    if (!lines.MayHoldKeyword(index))
        return {};
    return UpperCaseInto(TrimLine(lines[index]), buffer);
}

std::string_view HeaderText(const InputLines& lines, std::size_t index, std::string& buffer) {
    if (!lines.MayStartBlock(index))
        return {};
    return UpperCaseInto(TrimLine(lines[index]), buffer);
}

bool SkipBlock(const InputLines& lines, std::size_t& index) {
    bool hip = false;
    bool vip = false;
    long count = 0;
    thread_local std::string upper;
    do {
        if (lines.MayHoldPointData(index)) {
            const std::string_view line = UpperCaseInto(lines[index], upper);
            if (Contains(line, "HIPDATA"))
                hip = true;
            if (Contains(line, "VIPDATA"))
                vip = true;
        }
        if (lines.Opens(index))
            ++count;
        if (lines.Closes(index))
            --count;
        ++index;
    } while (index < lines.Count() && count != 0);
    --index;
    return hip && vip;
}

std::string GetModelName(const InputLines& lines, std::size_t headerIndex) {
    const std::string_view header = TrimLine(lines[headerIndex]);
    if (!HasChar(header, '{')) {
        const std::size_t blank = header.find(' ');
        return std::string(Unquote(blank == std::string_view::npos ? header : header.substr(blank + 1)));
    }
    // The name stands on a following line, before the line that closes the header's block.
    for (std::size_t k = headerIndex + 1; k < lines.Count(); ++k) {
        const std::string_view line = TrimLine(lines[k]);
        if (ContainsNoCase(line, "NAME")) {
            const std::size_t blank = line.find(' ');
            return std::string(Unquote(blank == std::string_view::npos ? line : line.substr(blank + 1)));
        }
        if (HasChar(line, '}'))
            break;
    }
    return {};
}

std::string GetStringName(const InputLines& lines, std::size_t headerIndex) {
    std::string upper;
    std::size_t k = headerIndex + 1;
    while (k < lines.Count()) {
        std::string_view line = TrimLine(lines[k]);
        if (HasChar(line, '{')) {
            // A nested block before the name line is passed over whole.
            long count = 1;
            ++k;
            while (k < lines.Count() && count != 0) {
                if (lines.Opens(k))
                    ++count;
                if (lines.Closes(k))
                    --count;
                ++k;
            }
            if (k >= lines.Count())
                return {};
            line = TrimLine(lines[k]);
        }
        const std::string_view upperLine = UpperCaseInto(line, upper);
        const std::size_t at = upperLine.find("NAME");
        if (at != std::string_view::npos) {
            const std::string_view afterKeyword = line.substr(at + 1);
            const std::size_t blank = afterKeyword.find(' ');
            const std::string_view value =
                blank == std::string_view::npos ? afterKeyword : afterKeyword.substr(blank + 1);
            return std::string(Unquote(TrimLine(value)));
        }
        ++k;
        // A block that opens right after a nested one ends the search; it is not entered.
        if (HasChar(line, '{'))
            break;
    }
    return {};
}

bool ScanModel(const InputLines& lines, std::size_t headerIndex, bool& hasAlignment) {
    bool result = false;
    hasAlignment = false;
    std::string upper;
    // The model's content ends at the next model header. Only a header ends it: a line that
    // merely mentions a model, such as a name or a note, is part of the content.
    for (std::size_t k = headerIndex + 1; k < lines.Count(); ++k) {
        const std::string_view upperTrimmed = HeaderText(lines, k, upper);
        if (IsModelHeader(upperTrimmed))
            break;
        if (Contains(upperTrimmed, "STRING")) {
            const std::string_view upperLine = upperTrimmed;
            if (IsConvertibleString(upperLine)) {
                result = true;
                if (Contains(upperLine, "SUPER_ALIGNMENT"))
                    hasAlignment = true;
            }
            if (SkipBlock(lines, k))
                hasAlignment = true;
        }
    }
    return result;
}

std::vector<ModelEntry> ListModels(const InputLines& lines) {
    std::vector<ModelEntry> models;
    StringBlockTracker tracker;
    std::string upper;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view upperLine = HeaderText(lines, i, upper);
        if (!tracker.InString() && IsModelHeader(upperLine)) {
            bool hasAlignment = false;
            if (ScanModel(lines, i, hasAlignment))
                models.push_back({GetModelName(lines, i), hasAlignment, i});
        }
        tracker.Update(IsStringStartUpper(upperLine), lines.Flags(i));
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
