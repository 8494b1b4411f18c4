/*
 * Checks the reader's text primitives: splitting a line into fields, reading numbers, unquoting
 * values and recognising words. Tables of texts with their expected results run through loops that
 * print the text when a check fails. NextField shortens the line it is given, so its tests look
 * both at the field returned and at the text left over. Numbers are compared exactly, against
 * literals or strtod, and refused ones by the whole message of the RunError.
 */
#include "reader/TextPrimitives.h"

#include "base/Basics.h"
#include "geometry/Utils.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

// Calls NextField until it returns an empty field, so a pair of quotes with nothing inside ends
// the list just as the end of the line does.
std::vector<std::string> AllFields(std::string_view line) {
    std::vector<std::string> fields;
    std::string storage;
    for (;;) {
        const std::string_view field = NextField(line, ' ', storage);
        if (field.empty())
            break;
        // Copied at once, since the view may refer to storage, which the next call is handed
        // again.
        fields.emplace_back(field);
    }
    return fields;
}

} // namespace

TEST(NextField, SeveralBlanksActAsOne) {
    // Both ends are trimmed first, which removes the blank after 30.0; then 12.5 goes with one of
    // the three blanks behind it, leaving two.
    std::string_view line = "  12.5   30.0 ";
    std::string storage;
    EXPECT_EQ(NextField(line, ' ', storage), "12.5");
    // The rest keeps its blanks; the next call trims them.
    EXPECT_EQ(line, "  30.0");
    EXPECT_EQ(NextField(line, ' ', storage), "30.0");
    EXPECT_EQ(NextField(line, ' ', storage), "");
}

TEST(NextField, QuotedFieldWithDoubledQuotes) {
    std::string_view line = R"("Road ""A"" west" 5)";
    std::string storage;
    // Each doubled quote gives one quote, and the single one after west closes the field.
    EXPECT_EQ(NextField(line, ' ', storage), R"(Road "A" west)");
    EXPECT_EQ(line, "5");
}

TEST(NextField, UnterminatedQuoteGivesEmptyFieldAndKeepsTheText) {
    std::string_view line = "\"abc";
    std::string storage;
    // An empty field alone does not show that the line is used up: abc is left here, without its
    // opening quote.
    EXPECT_EQ(NextField(line, ' ', storage), "");
    EXPECT_EQ(line, "abc");
}

TEST(NextField, FieldCases) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"\"ab\"cd", {"ab", "cd"}}, // text after a closing quote is the next field
        {"1\t2 3", {"1\t2", "3"}},  // a tab does not separate
        {"\"\" 5", {}},             // an empty quoted field ends the fields
        {"", {}},
        {"   ", {}},
        {"a \"b c\" d", {"a", "b c", "d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllFields(c.line), c.fields) << c.line;
}

// A value too small for a double reads as 0 (1e-400), while one too large is refused (1E999
// below). The hexadecimal exponent is a power of two: 0x1.8p+3 is 1.5 * 8 = 12. Leading zeros do
// not mean octal.
TEST(ReadNumber, AcceptedForms) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1.5E3", 1500},
        {"-0.25", -0.25},
        {"7.", 7},
        {".5", 0.5},
        {"+2", 2},
        {"  3.25  ", 3.25},
        {"1e-400", 0},
        {"-1.5e-2", -0.015},
        {"1e308", 1e308},
        {"00012", 12},
        // Hexadecimal numbers of current exports, exactly: 0x1.7593eff21e508p+18 = 0x17593eff21e508 / 2^34.
        {"0x1.8p+3", 12},
        {"-0X10", -16},
        {"0x1.7593eff21e508p+18", 0x17593eff21e508 / 17179869184.0},
        {" 0x.8p1 ", 1},
        {"+0x1P-2", 0.25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
}

// 9007199254740993 is 2^53 + 1, halfway between two doubles; the tie goes to the even one,
// 9007199254740992.
TEST(ReadNumber, DecimalsReadAsTheNearestDouble) {
    // The C library's own reading rounds to the nearest double as well: every decimal form, short
    // (a survey's coordinates) or not, reads the same through both.
    std::vector<std::string> texts = {
        "9007199254740992",
        "9007199254740993",
        "9007199254740991e-5",
        "900719925474099.3",
        "9007199254740993e-22",
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "4.35e22",
        "123456789012345678",
        "1234567890123456789",
        "12345678901234567890",
        "0.1",
        "0.3",
        "-0.0",
        "0.000000000000000000001",
        "99999999999999999999e-20",
        "6203285.406",
        "302371.424",
        "2.2250738585072011e-308",
        "1.7976931348623157e308",
        "5e-324",
        "179769313486231570e291",
    };
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(20261216);
    for (int k = 0; k < 20000; ++k) {
        std::string digits = std::to_string(random() % 10'000'000'000'000'000'000u);
        // Keeps 1 to all of the at most 19 digits, so short and long mantissas both occur.
        digits = digits.substr(0, 1 + random() % digits.size());
        // One more than the size means no point: 123 becomes .123 for 0, 123. for 3, and stays 123
        // for 4.
        const std::size_t point = random() % (digits.size() + 2);
        if (point <= digits.size())
            digits.insert(point, ".");
        // Exponents run from -30 to 30. The cast comes before the subtraction because an unsigned
        // 5 - 30 would wrap to a huge number.
        if (random() % 3 == 0)
            digits += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        texts.push_back((random() % 2 == 0 ? "-" : "") + digits);
    }
    for (const std::string& text : texts) {
        // strtod follows the process locale, so this needs a point as the decimal separator.
        const double expected = std::strtod(text.c_str(), nullptr);
        double value = 0;
        ASSERT_TRUE(TryReadNumber(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
        // -0.0 == 0.0 holds, so the sign needs its own check.
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
}

TEST(ReadNumber, RejectedFormsGiveTheConversionMessage) {
    // A number cut short is no number: a mantissa without a digit, an exponent mark without digits.
    for (const char* text :
         {"",     "-",   "+",   "1E999", "1,5",  "abc",  "null",      "1.2.3", "--1", "1 2",
          "1e5x", "e5",  "0x",  "0xg",   "0x1p", "0x-1", "0x1.8p+3z", "x10",   ".",   "-.",
          "+.",   ".e5", " . ", "1E",    "1e",   "1e+",  "1e-",       "-2.5E", ".5e-"}) {
        try {
            ReadNumber(text);
            // Notes the failure and goes on to the next text, where FAIL would leave the test.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const RunError& error) {
            // The message shows the text untrimmed: ' . ' keeps its blanks.
            EXPECT_EQ(std::string(error.what()),
                      "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

// Blanks around a number are trimmed but a tab is not, even in front. The hint on tabs comes once,
// however many the text holds.
TEST(ReadNumber, ControlCharactersAreShownEscapedAndATabIsNamed) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"\t1",
         "'\\t1' is not a valid floating point value (a tab does not separate the values of a line: they "
         "must be separated by blanks)"},
        {"1\t2\t3",
         "'1\\t2\\t3' is not a valid floating point value (a tab does not separate the values of a "
         "line: they must be separated by blanks)"},
        {"\x1B[2J", "'\\x1B[2J' is not a valid floating point value"},
        {std::string("4\x01", 2), "'4\\x01' is not a valid floating point value"},
        {"\x7F\x9D\x80", "'\\x7F\\x9D\x80' is not a valid floating point value"}, // the euro sign is text
    };
    for (const Case& c : cases) {
        try {
            ReadNumber(c.text);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(ReadNumber, AHugeTextIsShownByItsStart) {
    // A million digits exceed the range of a double; the message shows 200 of them and then three
    // dots.
    const std::string text(1'000'000, '7');
    try {
        ReadNumber(text);
        FAIL();
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'" + text.substr(0, 200) + "...' is not a valid floating point value");
    }
}

TEST(ReadNumber, IgnoresAndKeepsTheProcessLocale) {
    // A locale whose decimal separator is a comma, where the machine has one.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = before ? before : "C";
    // Returns null and changes nothing where the locale is not installed; the checks then run
    // under the saved one.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(ReadNumber("1.5"), 1.5);
    EXPECT_THROW(ReadNumber("1,5"), RunError);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), german ? german : saved.c_str());
    // Under a comma locale strtod would read 1.5 as 1 in other tests. The checks above are
    // EXPECTs, so a failed one still gets here.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(IsNullWord, AnyLetterCase) {
    for (const char* text : {"null", "NULL", "Null", " null "})
        EXPECT_TRUE(IsNullWord(text)) << text;
    for (const char* text : {"nul", "nulls", "0", ""})
        EXPECT_FALSE(IsNullWord(text)) << text;
}

TEST(Unquote, Cases) {
    EXPECT_EQ(Unquote(" \"Main Road\" extra"), "Main Road");
    // An unquoted value ends at the first quote.
    EXPECT_EQ(Unquote("abc\"def"), "abc");
    // A doubled quote inside a quoted value stands for one, as in the line's words.
    EXPECT_EQ(Unquote("\"a\"\"b\""), "a\"b");
    EXPECT_EQ(Unquote("\"Kerbs \"\"North\"\" side\" x"), "Kerbs \"North\" side");
    EXPECT_EQ(Unquote("\"\"\"\""), "\"");
    // Unlike NextField, a missing closing quote gives the whole rest.
    EXPECT_EQ(Unquote("\"not closed"), "not closed");
    EXPECT_EQ(Unquote(""), "");
}

TEST(IsTrueText, Cases) {
    for (const char* text : {"true", "True", "yes", "Y", "1", "t"})
        EXPECT_TRUE(IsTrueText(text)) << text;
    // Neither a leading 1 nor being nonzero is enough: 10 and 2 are not true.
    for (const char* text : {"false", "0", "", "no", "10", "2"})
        EXPECT_FALSE(IsTrueText(text)) << text;
}

// Fields are appended, so x stays in the list; d, after the empty field, is not reached.
TEST(SplitFields, StopsAtTheFirstEmptyField) {
    std::vector<std::string> list{"x"};
    SplitFields("a  \"b c\" \"\" d", list);
    EXPECT_EQ(list, (std::vector<std::string>{"x", "a", "b c"}));
}

// A lone value is the second of the pair: 100.5 gives A null and B 100.5. An unreadable side
// becomes NullValue without an exception and leaves the other side as read.
TEST(ReadPair, Cases) {
    struct Case {
        const char* line;
        double a, b;
    } cases[] = {
        {"100.5 200.25", 100.5, 200.25}, {"100.5", NullValue, 100.5}, {"1 2 3", 1, NullValue},
        {"x 2", NullValue, 2},           {"1 y", 1, NullValue},       {"", NullValue, NullValue},
    };
    for (const Case& c : cases) {
        const PairRow pair = ReadPair(c.line);
        // Exact comparison needs NullValue to be an ordinary number, as a NaN would not equal
        // itself.
        EXPECT_EQ(pair.A, c.a) << c.line;
        EXPECT_EQ(pair.B, c.b) << c.line;
    }
}

TEST(Keywords, AreSubstringsOfTheUpperCasedLine) {
    EXPECT_TRUE(Contains(UpperCase("interchainage 5"), "CHAINAGE"));
    // The keyword includes its blank, and trimming has removed the one after the z.
    EXPECT_FALSE(Contains(UpperCase(std::string(TrimLine("level z  "))), "Z "));
    // Only a to z change: the bytes of ä stay, and so does {, the character right after z in
    // ASCII.
    EXPECT_EQ(UpperCase("aäz{"), "AäZ{");
}
