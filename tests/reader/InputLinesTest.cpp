#include "reader/InputLines.h"

#include "base/Basics.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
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
        if (lower >= 'a' && lower <= 'z' &&
            std::string_view("abcdefpx").find(lower) == std::string_view::npos)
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
    // Long runs of number lines, the bulk of a real file, between a few lines that hold words and
    // braces: many whole blocks with line breaks and nothing else to see, lines that span blocks.
    for (int k = 0; k < 12; ++k) {
        std::string text;
        const int lines = 100 + static_cast<int>(random() % 1200);
        for (int n = 0; n < lines; ++n) {
            if (random() % 500 == 0)
                text += "    string 3d {";
            else if (random() % 700 == 0)
                text += std::string(random() % 200, ' ') + "}";
            else
                text += std::to_string(random() % 100000) + "." + std::to_string(random() % 1000) + " " +
                        std::string(random() % 90, ' ') + "-12.5";
            text += '\n';
        }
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
    // Lines asked for out of order: backwards, and at random, with another index asked in between.
    const InputLines other = InputLines::FromBytes("x\n1 2 3\n{\n");
    std::mt19937 random(static_cast<unsigned>(text.size()));
    for (std::size_t n = 0; n < 2 * expected.size(); ++n) {
        const std::size_t i = n < expected.size() ? expected.size() - 1 - n : random() % expected.size();
        ASSERT_EQ(lines[i], expected[i]) << "line " << i;
        ASSERT_EQ(lines.Flags(i), ExpectedFlags(expected[i])) << "line " << i;
        ASSERT_EQ(other[n % other.Count()], std::string_view(n % 3 == 0 ? "x" : n % 3 == 1 ? "1 2 3" : "{"));
    }
    // The next line with given flags, from every line (and from the end), as a plain search finds it.
    for (const std::uint8_t wanted :
         {std::uint8_t{InputLines::LineOpens},
          std::uint8_t{InputLines::LineOpens | InputLines::LineCloses | InputLines::LineMayStartBlock},
          std::uint8_t{InputLines::LineMayHoldPointData}}) {
        for (std::size_t from = 0; from <= expected.size(); ++from) {
            std::size_t next = from;
            while (next < expected.size() && (ExpectedFlags(expected[next]) & wanted) == 0)
                ++next;
            ASSERT_EQ(lines.NextLineWith(from, wanted), next) << text << " from " << from;
        }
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
        if (!text.empty()) {
            EXPECT_EQ(shared.Text().data(), owner->data());
        }
    }
}

// Reads `bytes` from where it is asked to in pieces of random size (as a pipe or a network file
// system may hand them out), and delivers nothing at or after `stopAt` (a file that cannot be read
// further or was shortened). May be asked from several threads at once; `done` counts the bytes
// delivered.
struct PieceReader {
    std::string bytes;
    std::size_t stopAt = std::string::npos;
    std::size_t done = 0;
    std::mt19937 random{7};
    std::mutex mutex;
    explicit PieceReader(std::string text, std::size_t stop = std::string::npos)
        : bytes(std::move(text)), stopAt(stop) {}
    std::size_t Read(std::uint64_t offset, char* into, std::size_t size) {
        const std::lock_guard<std::mutex> lock(mutex);
        const std::size_t end = std::min(stopAt, bytes.size());
        if (offset >= end)
            return 0;
        const std::size_t piece = std::min({size, 1 + std::size_t{random() % 3000}, end - offset});
        std::copy_n(bytes.data() + offset, piece, into);
        done += piece;
        return piece;
    }
    InputLines::ReadAt Reader() {
        return
            [this](std::uint64_t offset, char* into, std::size_t size) { return Read(offset, into, size); };
    }
};

// A text of about `size` bytes of number lines with a word or a brace now and then.
std::string NumberLines(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) {
        if (random() % 300 == 0)
            text += "  string 3d {";
        else if (random() % 300 == 0)
            text += "}";
        else if (random() % 500 == 0)
            text += std::string(random() % 5000, ' ') + "1.5 \"label\"";
        else
            text += std::to_string(random() % 1000000) + "." + std::to_string(random() % 1000) + " -12.25";
        text += '\n';
    }
    return text;
}

// Every line of `lines` against a plain split of `text`, with its flags and the next line with a
// brace from every line.
void ExpectLargeIndexedAsSplit(const InputLines& lines, const std::string& text) {
    Lines expected;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        expected.push_back(text.substr(start, at - start));
    if (start < text.size())
        expected.push_back(text.substr(start));
    ASSERT_EQ(lines.Count(), expected.size());
    const std::uint8_t braces = InputLines::LineOpens | InputLines::LineCloses;
    std::vector<std::size_t> nextBrace(expected.size() + 1, expected.size());
    for (std::size_t i = expected.size(); i-- > 0;)
        nextBrace[i] = (ExpectedFlags(expected[i]) & braces) != 0 ? i : nextBrace[i + 1];
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(lines[i], expected[i]) << "line " << i;
        ASSERT_EQ(lines.Flags(i), ExpectedFlags(expected[i])) << "line " << i;
        ASSERT_EQ(lines.NextLineWith(i, braces), nextBrace[i]) << "line " << i;
    }
    // Lines asked for out of order, found from the starts that the index keeps.
    std::mt19937 random(static_cast<unsigned>(text.size()));
    for (int n = 0; n < 3000; ++n) {
        const std::size_t i = random() % expected.size();
        ASSERT_EQ(lines[i], expected[i]) << "line " << i;
    }
}

TEST(InputLines, BytesReadFromTheirFileIndexAsTheBytesWhereTheyLie) {
    // Texts smaller than one buffer of reads and texts of several, lines across the buffers' ends;
    // with and without a final line break.
    std::vector<std::string> texts = RandomPlainTexts();
    for (const std::size_t size : {std::size_t{300'000}, std::size_t{1'100'000}})
        texts.push_back(NumberLines(size, static_cast<unsigned>(size)));
    texts.push_back(texts.back() + "}");
    for (const std::string& text : texts) {
        const auto owner = std::make_shared<std::string>(text);
        PieceReader reader{text};
        const InputLines lines = InputLines::FromSharedBytes(*owner, owner, {}, reader.Reader());
        // The bytes are read, not the final line break, and the lines are seen where they lie.
        EXPECT_EQ(reader.done, text.empty() || text.back() != '\n' ? text.size() : text.size() - 1);
        if (!text.empty()) {
            EXPECT_EQ(lines.Text().data(), owner->data());
        }
        if (text.size() > 10'000)
            ExpectLargeIndexedAsSplit(lines, text);
        else
            ExpectIndexedAsSplit(lines, text);
    }
}

// Every read that fills the buffer from its start (the first of each buffer's reads) gets a place
// on a page boundary: the system copies into it at full speed.
TEST(InputLines, TheReadsGoIntoABufferOnAPage) {
    const std::string text = NumberLines(1'100'000, 11);
    const auto owner = std::make_shared<std::string>(text);
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "each read as asked" : "reads in pieces");
        PieceReader reader{text};
        std::vector<std::uintptr_t> starts;
        std::size_t left = 0; // of the part the last read that began a buffer asked for
        const InputLines lines = InputLines::FromSharedBytes(
            *owner, owner, {}, [&](std::uint64_t offset, char* into, std::size_t size) {
                if (left == 0) {
                    starts.push_back(reinterpret_cast<std::uintptr_t>(into));
                    left = size;
                }
                const std::size_t got =
                    whole ? std::min(size, text.size() - reader.done) : reader.Read(offset, into, size);
                if (whole) {
                    std::copy_n(text.data() + reader.done, got, into);
                    reader.done += got;
                }
                left -= std::min(left, got);
                if (got == 0)
                    left = 0;
                return got;
            });
        ASSERT_GE(starts.size(), 4u); // 1.1 MB through a buffer of 256 KB
        for (const std::uintptr_t start : starts)
            EXPECT_EQ(start % 4096, 0u);
        ExpectLargeIndexedAsSplit(lines, text);
    }
}

TEST(InputLines, WhatTheReadsDoNotDeliverIsIndexedWhereItLies) {
    const std::string text = NumberLines(800'000, 3);
    const auto owner = std::make_shared<std::string>(text);
    for (const std::size_t stopAt :
         {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{262'143},
          std::size_t{262'144}, std::size_t{262'145}, std::size_t{700'001}, text.size() - 2}) {
        PieceReader reader{text, stopAt};
        const InputLines lines = InputLines::FromSharedBytes(*owner, owner, {}, reader.Reader());
        EXPECT_EQ(reader.done, stopAt);
        ExpectLargeIndexedAsSplit(lines, text);
    }
}

// A large text is indexed by several threads, each over a part of whole lines: the index is the
// one a single pass builds, whatever falls on the parts' ends (a line across them, a part with no
// line break of its own), the reads that stop part-way, and a text found not plain in a late part.
TEST(InputLines, ATextIndexedInPartsIsIndexedAsInOnePass) {
    const std::string numbers = NumberLines(40'000'000, 29);
    // A line longer than a part's share: the parts it covers have no line start of their own.
    std::string longLine =
        NumberLines(6'000'000, 31) + std::string(23'000'000, '7') + "\n" + NumberLines(12'000'000, 37);
    const struct {
        const char* What;
        const std::string& Text;
        unsigned Threads;
        std::size_t StopAt; // where the reads stop delivering; npos: never
    } cases[] = {
        {"four parts, read", numbers, 4, std::string::npos},
        {"three parts where the bytes lie", numbers, 3, 0},
        {"five parts, the reads stop in the fourth", numbers, 5, 27'000'001},
        {"a line longer than a part", longLine, 4, std::string::npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto owner = std::make_shared<std::string>(c.Text);
        PieceReader reader{c.Text, c.StopAt};
        const InputLines lines = InputLines::FromSharedBytes(
            *owner, owner, {}, c.StopAt == 0 ? InputLines::ReadAt() : reader.Reader(), c.Threads);
        EXPECT_EQ(lines.Text().data(), owner->data());
        ExpectLargeIndexedAsSplit(lines, c.Text);
    }
    // A CR LF in the last part: the whole text is decoded, as one pass finds.
    std::string crLf = numbers;
    crLf.insert(crLf.find('\n', 38'000'000), "\r");
    const auto owner = std::make_shared<std::string>(crLf);
    const InputLines decoded = InputLines::FromSharedBytes(*owner, owner, {}, {}, 4);
    EXPECT_NE(decoded.Text().data(), owner->data());
    ExpectLargeIndexedAsSplit(decoded, numbers);
}

TEST(InputLines, ATextReadFromItsFileAndFoundNotPlainIsDecodedWhole) {
    // The reads find a CR LF after several buffers of plain text: the bytes where they lie are
    // decoded as a copy.
    const std::string plain = NumberLines(600'000, 5);
    for (const std::size_t at : {std::size_t{10}, std::size_t{262'150}, std::size_t{599'000}}) {
        const std::size_t lineEnd = plain.find('\n', at);
        std::string bytes = plain;
        bytes.insert(lineEnd, "\r");
        const auto owner = std::make_shared<std::string>(bytes);
        PieceReader reader{bytes};
        const InputLines lines = InputLines::FromSharedBytes(*owner, owner, {}, reader.Reader());
        EXPECT_NE(lines.Text().data(), owner->data());
        ExpectLargeIndexedAsSplit(lines, plain);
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
        for (const auto& [insert, decoded] :
             {std::pair<std::string, std::string>{"\r\n", "\n"}, {"\xC3\xA9", "\xE9"}, {"\xE9", "\xE9"}}) {
            const std::string bytes = text.substr(0, at) + insert + text.substr(at);
            const std::string expected = text.substr(0, at) + decoded + text.substr(at);
            const auto owner = std::make_shared<std::string>(bytes);
            ExpectIndexedAsSplit(InputLines::FromBytes(bytes), expected);
            ExpectIndexedAsSplit(InputLines::FromSharedBytes(*owner, owner), expected);
        }
    }
}

// A text of words on short lines (notes, a log: anything but a model's numbers) would need an
// index many times its own size if every such line were kept; the index then keeps only what each
// group of lines holds, and finds every line, its flags and the next line with a brace as ever.
// Some 2.5 million lines of words, among braces and numbers.
TEST(InputLines, ATextOfWordsOnShortLinesIsIndexedAsEver) {
    const auto wordsText = [](int lineCount, const std::vector<const char*>& words) {
        std::mt19937 random(2026);
        std::string text;
        for (int line = 0; line < lineCount; ++line) {
            const unsigned pick = random() % 1000;
            if (pick == 0)
                text += "string text {";
            else if (pick == 1)
                text += "}";
            else if (pick < 50)
                text += "12.5 40.25";
            else
                text += words[random() % words.size()];
            text += '\n';
        }
        return text;
    };
    const std::string text = wordsText(3'500'000, {"xy", "note", "Kerb", "mu", "gh", "v", "ab", "7"});
    ExpectLargeIndexedAsSplit(InputLines::FromBytes(text), text);
    // Indexed in two parts that each keep their marks, too many together: the index keeps the
    // groups alone, as one pass does.
    const std::string longer = wordsText(2'900'000, {"notes", "kerbs", "xyzzy", "edges"});
    const auto owner = std::make_shared<std::string>(longer);
    ExpectLargeIndexedAsSplit(InputLines::FromSharedBytes(*owner, owner, {}, {}, 2), longer);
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
        {"a\r\r\nb", {"a", "b"}},       // CR CR LF: one break, as CR LF
        {"a\r\r\r\nb", {"a", "", "b"}}, // CR, then CR CR LF
        {"a\r\rb", {"a", "", "b"}},     // two CRs not followed by LF are two breaks
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\r", {"a", ""}},
        {"\r\r\n", {""}},
        {"a\n\n", {"a", ""}},
        {"a\xE2\x80\xA8"
         "b",
         {"a", "b"}},             // U+2028 in UTF-8
        {"  x  \t", {"  x  \t"}}, // lines are not trimmed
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
}

TEST(InputLines, TextConversionsAtTheEdges) {
    EXPECT_EQ(Utf8ToWindows1252("Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"), "Caf\xE9 \x80 ?");
    EXPECT_EQ(Utf8ToWindows1252("Caf\xE9"), "Caf\xE9"); // not UTF-8: kept as it is
    EXPECT_EQ(Windows1252ToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
}

namespace {

// The bytes of `text` (LF line breaks, Windows-1252 letters) with each LF written as `lineBreak`,
// in one of the encodings a file may come in.
enum class Encoding { Plain, Utf8, Utf8Mark, Utf16Le, Utf16Be };

std::string Encode(const std::string& text, const std::string& lineBreak, Encoding encoding) {
    // The letters used below, with their code points, written out by hand.
    const auto codePoint = [](unsigned char c) -> char16_t {
        switch (c) {
        case 0xC4:
            return u'\u00C4'; // A with diaeresis
        case 0xDF:
            return u'\u00DF'; // sharp s
        case 0x80:
            return u'\u20AC'; // euro sign
        default:
            return c;
        }
    };
    std::u16string units;
    for (const char c : text) {
        if (c == '\n') {
            for (const char b : lineBreak)
                units += static_cast<char16_t>(b);
        } else {
            units += codePoint(static_cast<unsigned char>(c));
        }
    }
    if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be)
        return Utf16(units, encoding == Encoding::Utf16Be);
    std::string bytes = encoding == Encoding::Utf8Mark ? "\xEF\xBB\xBF" : "";
    for (const char16_t u : units) {
        if (u < 0x80) {
            bytes += static_cast<char>(u);
        } else if (u < 0x800) {
            bytes += static_cast<char>(0xC0 | (u >> 6));
            bytes += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | (u >> 12));
            bytes += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return bytes;
}

void ExpectSameLines(const InputLines& actual, const InputLines& expected) {
    ASSERT_EQ(actual.Count(), expected.Count());
    for (std::size_t i = 0; i < expected.Count(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "line " << i;
        EXPECT_EQ(actual.Flags(i), expected.Flags(i)) << "line " << i;
    }
}

} // namespace

TEST(InputLines, CrCrLfReadsAsItsCrLfForm) {
    const std::string plain = "model \"Roads\"\n{\n\n  string 3d {\n    data {\n      1 2 3\n    }\n  }\n}\n";
    const std::string letters = "model \"Stra\xDF"
                                "e \xC4\"\n{\n\n  name \"\x80\"\n}";
    const struct Case {
        const char* what;
        const std::string& text;
        Encoding encoding;
    } cases[] = {
        {"ASCII", plain, Encoding::Plain},           {"UTF-8", letters, Encoding::Utf8},
        {"UTF-8 mark", letters, Encoding::Utf8Mark}, {"UTF-16LE", letters, Encoding::Utf16Le},
        {"UTF-16BE", letters, Encoding::Utf16Be},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InputLines crLf = InputLines::FromBytes(Encode(c.text, "\r\n", c.encoding));
        const InputLines crCrLf = InputLines::FromBytes(Encode(c.text, "\r\r\n", c.encoding));
        // The CR LF form reads as the text split at its LFs.
        const std::string unbroken = c.text.back() == '\n' ? c.text.substr(0, c.text.size() - 1) : c.text;
        ExpectIndexedAsSplit(crLf, unbroken);
        ExpectSameLines(crCrLf, crLf);
        const auto owner = std::make_shared<std::string>(Encode(c.text, "\r\r\n", c.encoding));
        ExpectSameLines(InputLines::FromSharedBytes(*owner, owner), crLf);
    }
}

TEST(InputLines, WithoutAMarkEachLineIsUtf8OrWindows1252OnItsOwn) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"one Windows-1252 byte among UTF-8 lines",
         "Stra\xC3\x9F"
         "e \xC3\x84\n"
         "Caf\xE9 \xC3\x84\r\n"
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA \xE2\x82\xAC",
         {"Stra\xDF"
          "e \xC4",
          // Read as Windows-1252, the UTF-8 A with diaeresis of this line is two letters.
          "Caf\xE9 \xC3\x84",
          // L with stroke and z with acute are not in Windows-1252.
          "?\xF3"
          "d? \x80"}},
        {"the Windows-1252 line first",
         "\x96 x\nStra\xC3\x9F"
         "e",
         {"\x96 x", "Stra\xDF"
                    "e"}},
        {"a UTF-8 sequence cut by a line break",
         "Stra\xC3\n\x9F"
         "e\n\xC3\x84",
         {"Stra\xC3",
          "\x9F"
          "e",
          "\xC4"}},
        {"a UTF-8 sequence cut by a CR LF", "\xE2\x82\r\n\xAC\n\xC3\x84", {"\xE2\x82", "\xAC", "\xC4"}},
        {"a UTF-8 sequence cut by the end of the text", "\xC3\x84\n\xC3", {"\xC4", "\xC3"}},
        {"an overlong sequence and a surrogate are not UTF-8",
         "\xC0\xAF\n\xED\xA0\x80\n\xC3\x84",
         {"\xC0\xAF", "\xED\xA0\x80", "\xC4"}},
        {"a Windows-1252 line after a U+2028", "\xC3\x84\xE2\x80\xA8\xE9", {"\xC4", "\xE9"}},
        // Once a line is not UTF-8, its bytes E2 80 A8 are three Windows-1252 letters.
        {"U+2028 bytes in a Windows-1252 line", "\xE9\xE2\x80\xA8x\n\xC3\x84", {"\xE9\xE2\x80\xA8x", "\xC4"}},
        {"CR CR LF after a Windows-1252 line", "\xE9\r\r\n\xC3\x84\r\r\n", {"\xE9", "\xC4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOf(c.bytes), c.lines);
        const auto owner = std::make_shared<std::string>(c.bytes);
        const InputLines shared = InputLines::FromSharedBytes(*owner, owner);
        ASSERT_EQ(shared.Count(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(shared[i], c.lines[i]);
            EXPECT_EQ(shared.Flags(i), ExpectedFlags(c.lines[i]));
        }
    }
}

TEST(InputLines, AByteOrderMarkStillDecidesForTheWholeText) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        // With a UTF-8 mark a malformed byte is an unreadable character, not a Windows-1252 line.
        {"UTF-8 mark, a stray byte",
         "\xEF\xBB\xBF"
         "Caf\xE9 \xC3\x84\n\xC3\x84",
         {"Caf? \xC4", "\xC4"}},
        {"UTF-8 mark, a sequence cut by a line break", "\xEF\xBB\xBF\xC3\n\x84", {"?", "?"}},
        // In UTF-16 the bytes C3 84 are the one character U+84C3, which Windows-1252 lacks.
        {"UTF-16LE", Utf16(u"\u00C4\n\u84C3", false), {"\xC4", "?"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
}

TEST(InputLines, RandomMixturesOfUtf8AndWindows1252Lines) {
    // Letters as UTF-8 bytes with the Windows-1252 byte each must become, by hand.
    const std::pair<std::string, char> utf8Letters[] = {
        {"a", 'a'},
        {"Z", 'Z'},
        {"7", '7'},
        {" ", ' '},
        {"{", '{'},
        {"\xC3\x9F", '\xDF'},
        {"\xC3\x84", '\xC4'},
        {"\xC3\xA9", '\xE9'},
        {"\xE2\x82\xAC", '\x80'},
        {"\xC5\xA0", '\x8A'},
        {"\xC2\xA0", '\xA0'},
        {"\xC5\x81", '?'},
        {"\xE4\xB8\xAD", '?'},
        {"\xF0\x9F\x98\x80", '?'},
    };
    // Windows-1252 bytes, read as themselves. A byte from 80 to BF right after an ASCII letter
    // cannot be UTF-8, which makes sure that a Windows-1252 line is not valid UTF-8 by chance.
    const std::string windowsLetters = "aZ7 {}\xDF\xC4\xE9\x80\x96\xA0\xFF\xC3\x84";
    const std::string lineBreaks[] = {"\n", "\r\n", "\r", "\r\r\n"};
    std::mt19937 random(20261216);
    for (int k = 0; k < 300; ++k) {
        std::string bytes;
        Lines expected;
        const int lineCount = 1 + static_cast<int>(random() % 12);
        for (int n = 0; n < lineCount; ++n) {
            std::string line;
            const std::size_t length = 1 + random() % 20;
            const bool windows = random() % 3 == 0;
            if (windows) {
                for (std::size_t i = 0; i < length; ++i)
                    line += windowsLetters[random() % windowsLetters.size()];
                const std::size_t at = random() % (line.size() + 1);
                line.insert(at, std::string("x") + static_cast<char>(0x80 + random() % 0x40));
                bytes += line;
                expected.push_back(line);
            } else {
                for (std::size_t i = 0; i < length; ++i) {
                    const auto& [encoded, decoded] = utf8Letters[random() % std::size(utf8Letters)];
                    bytes += encoded;
                    line += decoded;
                }
                expected.push_back(line);
            }
            // A U+2028 breaks only a line that is UTF-8.
            const std::size_t kinds = windows ? std::size(lineBreaks) : std::size(lineBreaks) + 1;
            const std::size_t kind = random() % kinds;
            if (n + 1 < lineCount || random() % 2 == 0)
                bytes += kind < std::size(lineBreaks) ? lineBreaks[kind] : std::string("\xE2\x80\xA8");
        }
        SCOPED_TRACE(bytes);
        EXPECT_EQ(LinesOf(bytes), expected);
        const auto owner = std::make_shared<std::string>(bytes);
        const InputLines shared = InputLines::FromSharedBytes(*owner, owner);
        ASSERT_EQ(shared.Count(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(shared.Flags(i), ExpectedFlags(expected[i]));
    }
}

// A NUL byte is not text: reading ends with an error that names its line, in every encoding and
// wherever the NUL stands (a text is never cut short in silence).
TEST(InputLines, ANulByteEndsTheReadingNamingItsLine) {
    struct Case {
        const char* what;
        std::string bytes;
        long line;
    } cases[] = {
        {"plain text", std::string("a\nb\0c\nd", 7), 2},
        {"first byte", std::string("\0model", 6), 1},
        {"a line of its own after CR LF", std::string("a\r\nb\r\n\0\r\nc", 10), 3},
        {"after a Windows-1252 line", std::string("\xC3\x84\n\xE9\0\xC3\x84", 7), 2},
        {"UTF-8 with its mark", std::string("\xEF\xBB\xBFx\ny\0", 7), 2},
        {"UTF-16LE with its mark", Utf16(std::u16string(u"ab\ncd\0e", 6), false), 2},
        {"UTF-16BE with its mark", Utf16(std::u16string(u"\0ab", 3), true), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            InputLines::FromBytes(c.bytes);
            ADD_FAILURE() << "read without an error";
        } catch (const RunError& error) {
            EXPECT_EQ(error.Line(), c.line);
            EXPECT_EQ(std::string(error.what()), NulByteMessage());
        }
        // The same where the bytes lie.
        const auto owner = std::make_shared<std::string>(c.bytes);
        EXPECT_THROW(InputLines::FromSharedBytes(*owner, owner), RunError);
    }
}

// Bytes that hold a NUL because they are not 12d ASCII text at all say what they are.
TEST(InputLines, BytesThatAreNotTextSayWhatTheyAre) {
    const auto raw16 = [](const std::string& text, bool bigEndian) {
        std::string bytes;
        for (const char c : text)
            bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    const std::string text = "model \"A\"\n{\n  string 3d {\n    data {\n      1 2 3\n    }\n  }\n}\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::string start; // of the message; empty when the bytes are nothing recognisable
    } cases[] = {
        {"UTF-16LE without a mark", raw16(text, false),
         "The file is UTF-16 text (little-endian) without a byte-order mark"},
        {"UTF-16BE without a mark", raw16(text, true),
         "The file is UTF-16 text (big-endian) without a byte-order mark"},
        {"a ZIP archive after other bytes", "mail\r\nPK\x03\x04" + std::string(20, '\0'),
         "The file is not 12d ASCII text: it holds a ZIP archive that begins 6 bytes into the file"},
        {"text, then a NUL", text + std::string(1, '\0'), ""},
        {"text without a NUL", text, ""},
        {"UTF-16 with its mark", Utf16(u"ab", false), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> why = WhyNotText(c.bytes);
        if (c.start.empty()) {
            EXPECT_FALSE(why) << *why;
            continue;
        }
        ASSERT_TRUE(why);
        EXPECT_EQ(why->rfind(c.start, 0), 0u) << *why;
        try {
            InputLines::FromBytes(c.bytes);
            ADD_FAILURE() << "read without an error";
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), *why);
        }
    }
}
