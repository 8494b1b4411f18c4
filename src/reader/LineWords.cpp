#include "reader/LineWords.h"

#include "reader/TextPrimitives.h"

namespace genioconv {

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

bool EndsWord(char c) {
    return IsBlank(c) || c == '"' || c == '{' || c == '}';
}

// The most of one word or value that a split copies. Keywords and the words of headers are short;
// a damaged line can hold one "word" of gigabytes, and its copy would double the memory it takes.
constexpr std::size_t MaxCopied = 4096;

} // namespace

void LineWords::Split(std::string_view line) {
    text_ = TrimLine(line);
    keyword_ = headerWords_ = rest_ = firstValue_ = {};
    opens_ = closes_ = false;
    upper_.clear();

    const std::size_t n = text_.size();
    std::size_t i = 0;
    std::size_t token = 0;         // words and quoted values met so far
    std::size_t keywordLength = 0; // of the keyword at the front of upper_
    std::size_t firstTokenEnd = n; // where the first word or quoted value ends
    bool quotedFirstValue = false;
    std::size_t firstValueStart = 0, firstValueLength = 0;

    while (i < n) {
        const char c = text_[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == '{' || c == '}') {
            (c == '{' ? opens_ : closes_) = true;
            ++i;
            continue;
        }
        if (c == '"') {
            // A quoted value: to the next double quote, a doubled one standing for one.
            const std::size_t start = ++i;
            bool doubled = false;
            while (i < n) {
                if (text_[i] == '"') {
                    if (i + 1 < n && text_[i + 1] == '"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            const std::size_t end = i;
            if (i < n)
                ++i; // past the closing quote
            if (token == 0)
                firstTokenEnd = i;
            if (token == 1) {
                if (doubled) {
                    quoted_.clear();
                    for (std::size_t k = start; k < end && quoted_.size() < MaxCopied; ++k) {
                        quoted_.push_back(text_[k]);
                        if (text_[k] == '"')
                            ++k; // the second of a doubled pair
                    }
                    quotedFirstValue = true;
                } else {
                    firstValueStart = start;
                    firstValueLength = end - start;
                }
            }
            ++token;
            continue;
        }
        const std::size_t start = i;
        while (i < n && !EndsWord(text_[i]))
            ++i;
        const std::string_view word = text_.substr(start, i - start);
        if (!opens_) {
            if (!upper_.empty())
                upper_.push_back(' ');
            const std::size_t at = upper_.size();
            upper_.append(word.substr(0, MaxCopied));
            for (std::size_t k = at; k < upper_.size(); ++k)
                upper_[k] = UpperAscii(upper_[k]);
            if (token == 0 && !closes_)
                keywordLength = upper_.size() - at;
        }
        if (token == 0)
            firstTokenEnd = i;
        if (token == 1) {
            firstValueStart = start;
            firstValueLength = word.size();
        }
        ++token;
    }

    headerWords_ = upper_;
    keyword_ = headerWords_.substr(0, keywordLength);
    rest_ = TrimLine(text_.substr(firstTokenEnd));
    if (token > 1)
        firstValue_ =
            quotedFirstValue ? std::string_view(quoted_) : text_.substr(firstValueStart, firstValueLength);
}

LineBraces BracesOf(std::string_view line) {
    LineBraces braces;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted; // a doubled quote toggles twice
        else if (!quoted && c == '{')
            braces.Opens = true;
        else if (!quoted && c == '}')
            braces.Closes = true;
    }
    return braces;
}

LineBraces BracesOfBraceLine(const InputLines& lines, std::size_t index, std::uint8_t flags) {
    const std::string_view line = lines[index];
    if (line.find('"') == std::string_view::npos)
        return {(flags & InputLines::LineOpens) != 0, (flags & InputLines::LineCloses) != 0};
    return BracesOf(line);
}

} // namespace genioconv
