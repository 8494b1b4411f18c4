#include "reader/InputLines.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

std::vector<std::string> LinesOf(const std::string& bytes) {
    const InputLines lines = InputLines::FromBytes(bytes);
    std::vector<std::string> result;
    for (std::size_t i = 0; i < lines.Count(); ++i)
        result.emplace_back(lines[i]);
    return result;
}

std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
}

using Lines = std::vector<std::string>;

// What a line holds, by the plain rules, one character at a time.
std::uint8_t ExpectedFlags(std::string_view line) {
    std::uint8_t flags = 0;
    for (const char c : line) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        if (c == '{')
            flags |= InputLines::LineOpens;
        if (c == '}')
            flags |= InputLines::LineCloses;
        if (lower >= 'a' && lower <= 'z' && std::string_view("abcdefpx").find(lower) == std::string_view::npos)
            flags |= InputLines::LineHasWordLetter;
        if (lower == 'm' || lower == 'g' || lower == 'u')
            flags |= InputLines::LineMayStartBlock;
        if (lower == 'h' || lower == 'v')
            flags |= InputLines::LineMayHoldPointData;
    }
    return flags;
}

// Random texts in which every kind of byte falls at every place of a 64-byte block, line breaks
// included, with lines from empty to a few hundred bytes.
std::vector<std::string> RandomPlainTexts() {
    std::mt19937 random(20261215);
    const std::string alphabet = "0123456789 .-+eE\"{}abcdfpxABCDFPXmgguMGUhvHVstrnSTRNZz_\t";
    std::vector<std::string> texts;
    for (int k = 0; k < 400; ++k) {
        std::string text;
        const std::size_t length = random() % 400;
        const unsigned breakEvery = 2 + random() % 90;
        for (std::size_t n = 0; n < length; ++n)
            text += random() % breakEvery == 0 ? '\n' : alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    return texts;
}

void ExpectIndexedAsSplit(const InputLines& lines, const std::string& text) {
    Lines expected;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        expected.push_back(text.substr(start, at - start));
    expected.push_back(text.substr(start));
    // A break at the very end adds no line; an empty text has none.
    if (text.empty() || text.back() == '\n')
        expected.pop_back();
    if (text == "\n")
        expected = {""};
    ASSERT_EQ(lines.Count(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]);
        EXPECT_EQ(lines.Flags(i), ExpectedFlags(expected[i])) << expected[i];
    }
}

} // namespace

TEST(InputLines, IndexAgreesWithAPlainSplitAtEveryPlaceOfTheBlocks) {
    for (const std::string& text : RandomPlainTexts()) {
        ExpectIndexedAsSplit(InputLines::FromBytes(text), text);
        // Bytes held by someone else are indexed where they lie, not copied.
        const auto owner = std::make_shared<std::string>(text);
        const InputLines shared = InputLines::FromSharedBytes(*owner, owner);
        ExpectIndexedAsSplit(shared, text);
        if (!text.empty())
            EXPECT_EQ(shared.Text().data(), owner->data());
    }
}

TEST(InputLines, ATextFoundNotPlainLateIsDecodedWhole) {
    // A CR LF, a UTF-8 letter or a Windows-1252 byte at any place, even after many plain blocks,
    // sends the whole text through decoding.
    const std::string plain = "1.0 2.0 3.0\nname \"kerb\"\n{\n";
    std::string text;
    while (text.size() < 300)
        text += plain;
    for (std::size_t at = 0; at <= text.size(); at += 7) {
        for (const auto& [insert, decoded] : {std::pair<std::string, std::string>{"\r\n", "\n"},
                                              {"\xC3\xA9", "\xE9"},
                                              {"\xE9", "\xE9"}}) {
            const std::string bytes = text.substr(0, at) + insert + text.substr(at);
            const std::string expected = text.substr(0, at) + decoded + text.substr(at);
            const auto owner = std::make_shared<std::string>(bytes);
            ExpectIndexedAsSplit(InputLines::FromBytes(bytes), expected);
            ExpectIndexedAsSplit(InputLines::FromSharedBytes(*owner, owner), expected);
        }
    }
}

TEST(InputLines, LineBreaks) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\n", {"a", ""}},
        {"a\xE2\x80\xA8"
         "b",
         {"a", "b"}},                               // U+2028 in UTF-8
        {std::string("a\nb\0c\nd", 7), {"a", "b"}}, // NUL ends the text
        {"  x  \t", {"  x  \t"}},                   // lines are not trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.bytes;
}

TEST(InputLines, Encodings) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n\xE2\x82\xAC",
         {"caf\xE9", "\x80"}},
        {"UTF-8 without mark",
         "Stra\xC3\x9F"
         "e",
         {"Stra\xDF"
          "e"}},
        {"Windows-1252",
         "Stra\xDF"
         "e \x80",
         {"Stra\xDF"
          "e \x80"}},
        {"UTF-16LE", Utf16(u"Ab\u00E9\r\n\u20AC\u2028x", false), {"Ab\xE9", "\x80", "x"}},
        {"UTF-16BE", Utf16(u"Ab\n\u4E2D", true), {"Ab", "?"}},
        {"UTF-16LE odd byte", Utf16(u"ab", false) + "c", {"ab"}},
        {"UTF-16LE NUL", Utf16(std::u16string(u"ab\0cd", 5), false), {"ab"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
}

TEST(InputLines, TextConversionsAtTheEdges) {
    EXPECT_EQ(Utf8ToWindows1252("Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"), "Caf\xE9 \x80 ?");
    EXPECT_EQ(Utf8ToWindows1252("Caf\xE9"), "Caf\xE9"); // not UTF-8: kept as it is
    EXPECT_EQ(Windows1252ToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
}
