#include "reader/InputLines.h"

#include <gtest/gtest.h>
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

} // namespace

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
