#include "genio/Records.h"

#include "base/Basics.h"
#include "geometry/Utils.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace genioconv;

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
