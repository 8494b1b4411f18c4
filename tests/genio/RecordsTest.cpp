#include "genio/Records.h"

#include "base/Basics.h"
#include "geometry/Utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace genioconv;

namespace {

// 10^18: the smallest number of 19 digits.
constexpr std::uint64_t Smallest19Digits = 1000000000000000000ULL;

} // namespace

TEST(FormatGenioReal, Table) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1.5, "1.50000000000000000E+00"},
        {-1.5, "-1.5000000000000000E+00"},
        {0, "0.00000000000000000E+00"},
        {1234.5, "1.23450000000000000E+03"},
        {-0.02, "-2.0000000000000000E-02"},
        {-999, "-9.9900000000000000E+02"},
        // 999999.9 is 999999.900000000023283... as a double.
        {999999.9, "9.99999900000000023E+05"},
        // Three-digit exponents lose the "E"; negative ones a digit as well.
        {1.0e-100, "1.00000000000000002-100"},
        {NullValue, "1.00000000000000001+308"},
        {-1e200, "-9.9999999999999997+199"},
        // 0.1 is 0.1000000000000000055511151231257827...
        {0.1, "1.00000000000000006E-01"},
        {-0.0, "-0.0000000000000000E+00"},
        // A negative value loses its 18th digit by cutting, not rounding: 0.108 is
        // 0.10799999999999999816..., written -1.07999999999999998 and cut (found by fuzzing).
        {-0.108, "-1.0799999999999999E-01"},
        {5e-324, "4.94065645841246544-324"},
    };
    for (const Case& c : cases) {
        const std::string text = FormatGenioReal(c.value);
        EXPECT_EQ(text, c.text) << c.value;
        EXPECT_EQ(text.size(), 23u);
    }
}

// The digits of every value are those of the standard library's conversion, byte for byte: over
// random bit patterns of the whole range, the values a 12d file writes (three decimals), powers
// of ten and their neighbours, and exact ties at the 18th digit (a tie rounds to the even digit).
TEST(WriteScientific17, WritesWhatTheStandardConversionWrites) {
    const auto expect = [](double value) {
        char standard[40];
        const auto end =
            std::to_chars(standard, standard + sizeof standard, value, std::chars_format::scientific, 17);
        char fast[40];
        const std::size_t length = WriteScientific17(value, fast);
        ASSERT_EQ(std::string(fast, length), std::string(standard, end.ptr)) << std::hexfloat << value;
    };
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 2000000; ++i) {
        std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            expect(value);
        // The range of a road design, densely.
        expect(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 70));
        // Three decimals, as a 12d file writes coordinates and levels.
        const std::int64_t thousandths =
            static_cast<std::int64_t>(random() % 20000000000000ULL) - 10000000000000LL;
        expect(static_cast<double>(thousandths) / 1000.0);
    }
    for (int k = -30; k <= 30; ++k) {
        const double power = std::pow(10.0, k);
        for (double value : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300)})
            expect(value);
    }
    for (double value : {1e-5, 0.99999999999999999, 9.999999999999999e15, 4503599627370495.5,
                         4503599627370496.0, 1.0, 2.0, 0.5, 0.25, 0.125})
        expect(value);
    // Ties: i 2^-s whose exact decimal has 19 digits, the last a 5 (i odd, i 5^s of 19 digits).
    __extension__ typedef unsigned __int128 Wide;
    int ties = 0;
    for (int s = 1; s <= 26; ++s) {
        Wide five = 1;
        for (int n = 0; n < s; ++n)
            five *= 5;
        const Wide low = (static_cast<Wide>(Smallest19Digits) + five - 1) / five;
        const Wide high = static_cast<Wide>(Smallest19Digits) * 10 / five;
        if (low >= (static_cast<Wide>(1) << 53))
            continue;
        for (int n = 0; n < 2000; ++n) {
            Wide i = low + random() % static_cast<std::uint64_t>(std::min<Wide>(high - low, 1ULL << 52));
            i |= 1;
            if (i >= high || i >= (static_cast<Wide>(1) << 53))
                continue;
            expect(std::ldexp(static_cast<double>(static_cast<std::uint64_t>(i)), -s));
            ++ties;
        }
    }
    EXPECT_GT(ties, 20000);
}

TEST(FormatGenioReal, NonFiniteValuesNeverReachTheFile) {
    EXPECT_THROW(FormatGenioReal(std::nan("")), RunError);
    EXPECT_THROW(FormatGenioReal(INFINITY), RunError);
}

TEST(OutputValue, FillsUnsetValues) {
    EXPECT_EQ(FormatGenioReal(OutputValue(true, NullValue)), "-9.9900000000000000E+02");
    EXPECT_EQ(FormatGenioReal(OutputValue(false, NullValue)), "9.99999900000000023E+05");
    EXPECT_EQ(OutputValue(true, 12.5), 12.5);
    EXPECT_EQ(OutputValue(false, -3), -3);
}

TEST(Labels, GeometryAndMaster) {
    struct Case {
        const char* name;
        const char* geometry;
        const char* master;
    } cases[] = {
        {"road1", "ROAD", "MOAD"},     {"mc01", "GC01", "MC01"}, {"ab", "AB", "MB"},
        {"Main Road", "GAIN", "MAIN"}, {"x", "X", "M"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GeometryLabel(c.name), c.geometry);
        EXPECT_EQ(MasterLabel(c.name), c.master);
    }
}

TEST(Records, HeaderAndOutputBuffer) {
    EXPECT_EQ(HeaderRecord("/jobs/Site_A.12da"), "GENIO   SITE_A");
    EXPECT_EQ(HeaderRecord("C:\\jobs\\Road 1.12da"), "GENIO   ROAD 1");
    EXPECT_EQ(HeaderRecord("a.b.12da"), "GENIO   A.B");
    EXPECT_EQ(HeaderRecord("noext"), "GENIO   NOEXT");

    OutputLines output;
    output.Add("017,RADI");
    output.AddReals({1.5, 0, -999});
    output.AddReals({0, 0}, "PC  ");
    EXPECT_EQ(output.Count(), 3u);
    EXPECT_EQ(output.Text(), "017,RADI\r\n"
                             "1.50000000000000000E+000.00000000000000000E+00-9.9900000000000000E+02\r\n"
                             "0.00000000000000000E+000.00000000000000000E+00PC  \r\n");
    EXPECT_EQ(output.Records()[1].size(), 69u);

    // Counted, not kept.
    OutputLines discarding = OutputLines::Discarding();
    discarding.Add("017,RADI");
    discarding.AddReals({1.5, 0, -999});
    EXPECT_EQ(discarding.Count(), 2u);
    EXPECT_EQ(discarding.Text(), "");
}
