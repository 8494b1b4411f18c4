#include "reader/DataLines.h"

#include "base/Basics.h"
#include "geometry/Utils.h"
#include "reader/TextPrimitives.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>

using namespace genioconv;

namespace {
InputLines Text(const std::string& text) {
    return InputLines::FromBytes(text);
}
constexpr std::optional<double> None = std::nullopt;
} // namespace

TEST(DataLines, StringChainage) {
    struct Case {
        const char* text;
        std::optional<double> chainage;
    } cases[] = {
        {"string alignment {\n name a\n chainage 1250.5 m\n}", 1250.5},
        {"string alignment {\n start_chainage -20\n}", -20},
        {"string alignment {\n name a\n data {\n chainage 5\n }\n}", None}, // after the first block
        {"string alignment {\n name a\n}", None},
        {"string alignment {\n chainage 7 {\n}", 7}, // the line that opens a block is examined
        // A name that holds the word is not the chainage attribute.
        {"string alignment {\n name \"Chainage markers\"\n chainage 10\n}", 10},
        {"string alignment {\n name \"Chainage markers\"\n}", None},
        // A quoted value is one value, whatever it holds; a line that gives no value gives none.
        {"string alignment {\n name \"a {\"\n chainage 3\n}", 3},
        {"string alignment {\n chainage\n chainage 4\n}", None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadStringChainage(Text(c.text), 0), c.chainage) << c.text;
    try {
        ReadStringChainage(Text("string a {\n name b\n chainage abc\n}"), 0);
        ADD_FAILURE() << "an unreadable chainage must end the run";
    } catch (const RunError& error) {
        EXPECT_EQ(error.Line(), 3); // the line of the attribute
    }
}

TEST(DataLines, StringLevel) {
    struct Case {
        const char* text;
        std::optional<double> level;
    } cases[] = {
        {"string 2d {\n z 12.5\n}", 12.5},
        {"string 2d {\n Z -999\n}", None},
        {"string 2d {\n z -999.001\n}", -999.001},
        {"string 2d {\n name a\n}", None},
        {"string 2d {\n level_z 4\n}", 4},
        // A level of 1e308 is a number like any other, not a missing level.
        {"string 2d {\n z 1e308\n}", 1e308},
        // "z " inside another attribute's text is not the level.
        {"string 2d {\n name \"Lot z 5\"\n}", None},
        {"string 2d {\n name \"Lot z 5\"\n z 3\n}", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadStringLevel(Text(c.text), 0), c.level) << c.text;
}

TEST(DataLines, PointLine) {
    struct Case {
        const char* line;
        std::optional<double> x, y, z;
    } cases[] = {
        {"1 2 3 4 5", 1, 2, 3},
        {"10.5 20.25", 10.5, 20.25, None},
        // The word null stands for a missing value, as if the field were absent.
        {"10 20 null", 10, 20, None},
        {"NULL 0x1p4 5", None, 16, 5},
        {"7", 7, None, None},
        {"", None, None, None},
        // A value of 1e308 is a value.
        {"1 2 1e308", 1, 2, 1e308},
    };
    for (const Case& c : cases) {
        const PointValues p = ReadPointLine(c.line);
        EXPECT_EQ(p.X, c.x) << c.line;
        EXPECT_EQ(p.Y, c.y) << c.line;
        EXPECT_EQ(p.Z, c.z) << c.line;
    }
    EXPECT_THROW(ReadPointLine("1 two 3"), RunError);
}

TEST(DataLines, NullInAttributesAndIntersectionPoints) {
    EXPECT_EQ(ReadStringLevel(Text("string super {\n z null\n}"), 0), None);
    EXPECT_EQ(ReadStringChainage(Text("string super {\n chainage Null\n}"), 0), None);
    const HipRow hip = ReadHIPLine("1 2 null SPIL1 null");
    EXPECT_EQ(hip.Radius, NullValue);
    EXPECT_EQ(hip.Spiral1, 0);
    const VipRow vip = ReadVIPLine("100 null null");
    EXPECT_EQ(vip.Kind, vkGradeChange);
    EXPECT_EQ(vip.Level, NullValue);
    EXPECT_EQ(vip.CircleValue, NullValue);
    EXPECT_EQ(ReadVIPLine("null null").Kind, vkNone);
}

TEST(DataLines, HIPLine) {
    struct Case {
        const char* line;
        double x, y, radius, spiral1, spiral2;
    } cases[] = {
        {"1000 2000 0", 1000, 2000, NullValue, 0, 0},
        {"1000 2000 -150", 1000, 2000, -150, 0, 0},
        {"1000 2000", 1000, 2000, NullValue, 0, 0},
        {"1 2 300 SPIL1 40 SPIL2 40", 1, 2, 300, 40, 40},
        {"1 2 300 SPIL2 40", 1, 2, 300, 0, 0},
        {"1 2 300 SPIL1 40", 1, 2, 300, 40, 0},
        {"1 2 300 spil1 25 spil2 35", 1, 2, 300, 25, 35},
        {"1 2 300 SPIL1", 1, 2, 300, 0, 0},
        {"1 2 300 X SPIL2 30", 1, 2, 300, 0, 30},
    };
    for (const Case& c : cases) {
        const HipRow row = ReadHIPLine(c.line);
        EXPECT_EQ(row.X, c.x) << c.line;
        EXPECT_EQ(row.Y, c.y) << c.line;
        EXPECT_EQ(row.Radius, c.radius) << c.line;
        EXPECT_EQ(row.Spiral1, c.spiral1) << c.line;
        EXPECT_EQ(row.Spiral2, c.spiral2) << c.line;
    }
    EXPECT_THROW(ReadHIPLine("1 2 300 SPIL1 forty"), RunError);
}

// The circle value is the caller's, carried from one VIP line to the next: a row either sets it
// (a circle's size, or NullValue for a point without a size) or leaves it (nothing).
TEST(DataLines, VIPLine) {
    constexpr std::optional<double> Leaves = std::nullopt;
    struct Case {
        const char* line;
        std::uint8_t kind;
        double chainage, level, parabola;
        std::optional<double> circle;
    } cases[] = {
        {"100 50 120 parabola", 2, 100, 50, 120, Leaves},
        {"100 50 120", 2, 100, 50, 120, Leaves},
        {"100 50 2500 circle", 3, 100, 50, NullValue, 2500},
        {"100 50 0 circle", 1, 100, 50, NullValue, 0},
        {"100 50 0", 1, 100, 50, 0, Leaves},
        {"100 50", 1, 100, 50, NullValue, NullValue},
        {"100", 1, 100, NullValue, NullValue, NullValue},
        {"", 0, NullValue, NullValue, NullValue, Leaves},
        {"100 50 80 circle parabola", 2, 100, 50, 80, Leaves},
        // A sag circle keeps the sign the file gives it.
        {"100 50 -2500 CIRCLE", 3, 100, 50, NullValue, -2500},
    };
    for (const Case& c : cases) {
        const VipRow row = ReadVIPLine(c.line);
        EXPECT_EQ(row.Kind, c.kind) << c.line;
        EXPECT_EQ(row.Chainage, c.chainage) << c.line;
        EXPECT_EQ(row.Level, c.level) << c.line;
        EXPECT_EQ(row.ParabolaLength, c.parabola) << c.line;
        EXPECT_EQ(row.CircleValue, c.circle) << c.line;
    }
    EXPECT_THROW(ReadVIPLine("100 50 parabola 120"), RunError);
}

namespace {
// What the general reading makes of the line at `text` (up to its line break): blank, a point, or
// a failure.
struct GeneralReading {
    bool Blank = false;
    bool Fails = false;
    PointValues Values;
    std::size_t Length = 0; // of the line, without its break
};
GeneralReading ReadGenerally(std::string_view text) {
    GeneralReading reading;
    reading.Length = std::min(text.find('\n'), text.size());
    const std::string_view line = TrimLine(text.substr(0, reading.Length));
    reading.Blank = line.empty();
    try {
        reading.Values = ReadPointLine(line);
    } catch (const RunError&) {
        reading.Fails = true;
    }
    return reading;
}

// The values of a line read in one pass, as the general reading gives them.
PointValues Optionals(const PlainPointLine& line) {
    PointValues values;
    std::optional<double>* const fields[] = {&values.X, &values.Y, &values.Z};
    for (int k = 0; k < line.Count; ++k)
        *fields[k] = line.Values[k];
    return values;
}

// The same value, to the bit (the sign of a zero included), or both absent.
bool SameValue(std::optional<double> a, std::optional<double> b) {
    if (!a || !b)
        return !a && !b;
    return std::memcmp(&*a, &*b, sizeof(double)) == 0;
}
} // namespace

// The one-pass reading of usual point lines gives what the general reading gives, and leaves every
// other line to it.
TEST(DataLines, PlainPointLineReadsAsTheGeneralReading) {
    const struct {
        const char* Text;
        PlainPointLine::Kind Is;
        std::optional<double> X, Y, Z;
    } cases[] = {
        {"      302371.424 6203285.406 203.234\nnext", PlainPointLine::Point, 302371.424, 6203285.406,
         203.234},
        {"-12.5 0.125 7", PlainPointLine::Point, -12.5, 0.125, 7},
        {"1. .5 -.25  \n", PlainPointLine::Point, 1, 0.5, -0.25},
        {"\t 10 20", PlainPointLine::Point, 10, 20, None},
        {"7  \n", PlainPointLine::Point, 7, None, None},
        {"1 2 3 anything at all", PlainPointLine::Point, 1, 2, 3},
        {"9007199254740992 1 2", PlainPointLine::Point, 9007199254740992.0, 1, 2},
        {"  \t \n1 2 3", PlainPointLine::Blank, None, None, None},
        {"", PlainPointLine::Blank, None, None, None},
        // Left to the general reading: words, signs, exponents, tabs between or after values,
        // too many digits, a value cut short.
        {"10 20 null", PlainPointLine::Other, None, None, None},
        {"+1 2 3", PlainPointLine::Other, None, None, None},
        {"1 2 1e308", PlainPointLine::Other, None, None, None},
        {"1\t2 3", PlainPointLine::Other, None, None, None},
        {"1 2 3\t", PlainPointLine::Other, None, None, None},
        {"9007199254740993 1 2", PlainPointLine::Other, None, None, None},
        {"1234567890.123456789 1 2", PlainPointLine::Other, None, None, None},
        {"- 1 2", PlainPointLine::Other, None, None, None},
        {"1 2,5 3", PlainPointLine::Other, None, None, None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::string_view text = c.Text;
        const PlainPointLine line = ReadPlainPointLine(text.data(), text.data() + text.size());
        ASSERT_EQ(line.Is, c.Is);
        if (line.Is == PlainPointLine::Other)
            continue;
        EXPECT_EQ(line.End, text.data() + std::min(text.find('\n'), text.size()));
        const PointValues values = Optionals(line);
        EXPECT_TRUE(SameValue(values.X, c.X));
        EXPECT_TRUE(SameValue(values.Y, c.Y));
        EXPECT_TRUE(SameValue(values.Z, c.Z));
    }

    // Random lines of the characters that matter: whatever the one-pass reading takes, it reads
    // to the same values and the same line end as the general reading.
    std::mt19937_64 random(20261216);
    const std::string alphabet = "0123456789012345678901234567890123456789...--     \t\n+eEnx";
    std::size_t taken = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        const std::size_t length = random() % 40;
        for (std::size_t k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        const PlainPointLine line = ReadPlainPointLine(text.data(), text.data() + text.size());
        if (line.Is == PlainPointLine::Other)
            continue;
        ++taken;
        const GeneralReading general = ReadGenerally(text);
        ASSERT_FALSE(general.Fails) << '"' << text << '"';
        ASSERT_EQ(line.End, text.data() + general.Length) << '"' << text << '"';
        ASSERT_EQ(line.Is == PlainPointLine::Blank, general.Blank) << '"' << text << '"';
        if (line.Is == PlainPointLine::Point) {
            const PointValues values = Optionals(line);
            ASSERT_TRUE(SameValue(values.X, general.Values.X)) << '"' << text << '"';
            ASSERT_TRUE(SameValue(values.Y, general.Values.Y)) << '"' << text << '"';
            ASSERT_TRUE(SameValue(values.Z, general.Values.Z)) << '"' << text << '"';
        }
    }
    EXPECT_GT(taken, 1000u); // the random lines did reach the one-pass reading
}

// Decimals of twenty digits and more do not fit 64 bits: however a point line holding one is read,
// each value is the double nearest its decimal (strtod's, correctly rounded), never what is left of
// the digits after an overflow (18446744073709551617 is 2^64 + 1, which would wrap to 1).
TEST(DataLines, LongDecimalsReadToTheirNearestDouble) {
    for (const char* number : {"18446744073709551617", "-18446744073709551617", "12345678901234567890",
                               "99999999999999999999", "1844674407370955161.7", "184467440737095516170"}) {
        SCOPED_TRACE(number);
        const std::string text = std::string(number) + " 2 3";
        const PlainPointLine line = ReadPlainPointLine(text.data(), text.data() + text.size());
        const std::optional<double> x =
            line.Is == PlainPointLine::Point ? Optionals(line).X : ReadGenerally(text).Values.X;
        ASSERT_TRUE(x.has_value());
        EXPECT_EQ(*x, std::strtod(number, nullptr));
    }
}
