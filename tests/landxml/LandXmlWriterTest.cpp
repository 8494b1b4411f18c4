/*
 * Checks the LandXML output by driving a LandXmlWriter over an in-memory sink and comparing the
 * text that arrives there. Small helpers build fitted alignments from intersection points, format
 * numbers as the writer does, and cut out or count pieces of the result. Each document follows the
 * same order: BeginModel, then point strings or alignments, EndModel, and Finish last, after which
 * the sink is read. The text tests come first and pin down numbers and names by literal values, so
 * the document tests can use the number helper in their expected text.
 */
#include "landxml/LandXmlWriter.h"

#include "TestFiles.h"
#include "landxml/XmlText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace genioconv {
namespace {

// Stands for a missing value: no radius, no level or no position, depending on the argument. Ip
// compares against it with ==, so it must be a value that equals itself, which NaN does not.
constexpr double N = NullValue;

// Gives the text the writer would put for a value, so expected strings can hold computed lengths
// and chainages without rounding. Tests that use it check which value is written; the form of the
// digits is checked by the literals in NumbersAreTheShortestTextThatReadsBack.
std::string Number(double value) {
    std::string text;
    AppendXmlNumber(text, value);
    return text;
}

std::string Attribute(std::string_view utf8) {
    std::string text;
    AppendXmlAttribute(text, utf8);
    return text;
}

// Everything between the first occurrence of `from` and the first `to` after it, both included.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    // A missing start or end gives an empty string, so a comparison with the expected text fails
    // with a message instead of substr throwing.
    if (start == std::string::npos)
        return "";
    const std::size_t end = text.find(to, start);
    // The length counts up to the end of the closing text: start 10, end 30 and a closing text of
    // 7 characters give 27 characters.
    return end == std::string::npos ? "" : text.substr(start, end + to.size() - start);
}

// Matches plain text, not elements, so the caller's punctuation matters. "<Line " with its space
// counts the lines of alignments, which carry attributes, and not the "<Line>" of point strings;
// "<Alignment name" does not match "<Alignments name".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A fixed version, date and time, so that whole documents can be compared byte for byte on any
// day.
LandXmlDocument Document() {
    LandXmlDocument d;
    d.Project = "site";
    d.ApplicationVersion = "1.2.3";
    d.Date = "2024-05-06";
    d.Time = "07:08:09";
    return d;
}

TIPElement Ip(double x, double y, double radius = N, double entry = 0, double exit = 0) {
    TIPElement ip;
    ip.X = x;
    ip.Y = y;
    ip.Radius = radius;
    ip.EntrySpiralLength = entry;
    ip.ExitSpiralLength = exit;
    // Without a radius the point is an angle point, whatever the spiral lengths. With one, a
    // single nonzero spiral length is enough for ipSpiralArc: radius 100 with 50 and 50 is a
    // spiral arc, radius 50 with the default lengths of 0 a plain arc.
    ip.Kind = radius == N ? ipNoCurve : (entry != 0 || exit != 0 ? ipSpiralArc : ipArc);
    return ip;
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a function
// that returns one. After a failed fit the test is marked as failed but goes on with whatever was
// built, so tests that index Elements check the size first.
THorizontalAlignment Fit(const TIPList& ips, double startChainage) {
    THorizontalAlignment a;
    EXPECT_TRUE(a.BuildFromIPs(ips, startChainage));
    return a;
}

// ---- text ------------------------------------------------------------------------------------

TEST(LandXmlTextTest, NumbersAreTheShortestTextThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {100, "100"},
        {0.1, "0.1"},
        {174.012648, "174.012648"},
        {-0.5, "-0.5"},
        {1.0 / 3, "0.3333333333333333"},
        {6998765.25, "6998765.25"},
        {1e21, "1e+21"},
        {0, "0"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Number(row.value), row.text) << row.text;

    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    // Dividing by 1 to 7 gives values with long fractions as well as varied sizes.
    std::mt19937_64 random(39);
    std::uniform_real_distribution<double> coordinate(-1e7, 1e7);
    for (int i = 0; i < 10000; ++i) {
        const double value = coordinate(random) / (1 + (i % 7));
        const std::string text = Number(value);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // Exact equality, not a tolerance: the text has to read back to the very same double.
        // ASSERT stops at the first mismatch, which avoids up to 10000 messages.
        ASSERT_EQ(back, value) << text;
    }
    // None of these has a decimal text that a reader could use, so the conversion must throw
    // rather than put a sentinel, "inf" or "nan" into the document.
    for (const double none : {N, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_THROW(Number(none), RunError);
}

TEST(LandXmlTextTest, NamesAreEscapedAndHoldOnlyWhatXmlMay) {
    // Tab, newline and return become character references because an XML parser turns the bare
    // characters into spaces inside an attribute. The apostrophe can stay, as attributes are
    // written in double quotes. Bytes that form no valid UTF-8 give one question mark each, so the
    // overlong pair gives two and the surrogate three, while U+FFFE is a well-formed sequence and
    // gives one for all its three bytes.
    const struct {
        const char* utf8;
        const char* written;
    } rows[] = {
        {"MC", "MC"},
        {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d'"},
        {"tab\there\nline\rend", "tab&#9;here&#10;line&#13;end"},
        {"bell\x07", "bell?"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"}, // é and € stay as they are
        {"cut \xc3", "cut ?"},                                    // a sequence cut short
        {"stray \x80 byte", "stray ? byte"},
        {"overlong \xc0\xaf", "overlong ??"},
        {"not a character \xef\xbf\xbe", "not a character ?"}, // U+FFFE
        {"surrogate \xed\xa0\x80", "surrogate ???"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Attribute(row.utf8), row.written) << row.utf8;

    // The program's names are Windows-1252: é is one byte there, € is 0x80.
    EXPECT_EQ(LandXmlName("caf\xe9 \x80"), "caf\xc3\xa9 \xe2\x82\xac");
}

// ---- the document ----------------------------------------------------------------------------

TEST(LandXmlWriterTest, EmptyDocumentHasTheHeaderOfTheMapping) {
    StringSink sink;
    LandXmlWriter writer(sink, Document());
    EXPECT_EQ(sink.Bytes, ""); // nothing before it is worth a write
    writer.Finish();
    // The whole text is compared, so a change to attribute order, indentation or line ends shows
    // here. Finishing without a model is allowed and gives the header and the closing tag.
    EXPECT_EQ(
        sink.Bytes,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.2 "
        "http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd\" version=\"1.2\" date=\"2024-05-06\" "
        "time=\"07:08:09\">\n"
        "  <Units>\n"
        "    <Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
        "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"radians\" "
        "directionUnit=\"radians\"/>\n"
        "  </Units>\n"
        "  <Application name=\"genioconv\" version=\"1.2.3\"/>\n"
        "  <Project name=\"site\"/>\n"
        "</LandXML>\n");
}

TEST(LandXmlWriterTest, DateAndTimeOfTheRunWhenNotGiven) {
    // Local time: 2024-05-06 07:08:09 made into a time and back.
    std::tm local{};
    // The fields of std::tm count from 1900 and from month 0, so 124 is 2024 and 4 is May.
    local.tm_year = 124;
    local.tm_mon = 4;
    local.tm_mday = 6;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    // Leaves it to mktime to find out whether summer time applies. With 0, a zone that has summer
    // time in May would give back 08:08:09.
    local.tm_isdst = -1;
    LandXmlDocument d;
    // mktime and the conversion back use the same local zone, so the expected text does not depend
    // on where the test runs.
    SetLocalDateTime(d, std::mktime(&local));
    EXPECT_EQ(d.Date, "2024-05-06");
    EXPECT_EQ(d.Time, "07:08:09");

    StringSink sink;
    LandXmlDocument undated = Document();
    // Only the date is cleared. The day of the run is not known here, so the check below asks for
    // one date beginning with 20 and one time, not for their values.
    undated.Date.clear();
    LandXmlWriter writer(sink, undated);
    writer.Finish();
    EXPECT_EQ(Count(sink.Bytes, " date=\"20"), 1u);
    EXPECT_EQ(Count(sink.Bytes, " time=\""), 1u);
}

TEST(LandXmlWriterTest, PointStringsWithAndWithoutLevelsAndOnePointStrings) {
    // Northing first; a level only where the point has one (never -999 or 0 for none).
    StringSink sink;
    LandXmlWriter writer(sink, Document());
    writer.BeginModel("Survey");
    writer.BeginPointString("kerb");
    // Arguments go easting, northing, level, and the text has northing first: 1000.5, 2000.25 is
    // written as "2000.25 1000.5". Three points give two lines, the end of one repeated as the
    // start of the next.
    writer.AddPoint(1000.5, 2000.25, 10);
    writer.AddPoint(1001.5, 2001.25, 10.125);
    // The level is decided for each point, so the second line has a level at its start and none at
    // its end.
    writer.AddPoint(1002, 2002);
    writer.EndPointString();
    // A string of one point cannot make a line and becomes a CgPoint. These are gathered in a
    // group of their own, which follows the plan features.
    writer.BeginPointString("spot");
    writer.AddPoint(7, 8, 9);
    writer.EndPointString();
    writer.BeginPointString("tree");
    writer.AddPoint(17, 18);
    writer.EndPointString();
    writer.BeginPointString("nothing");
    writer.AddPoint(N, N, 5); // a point without a position is passed over
    writer.EndPointString();
    writer.EndModel();
    writer.Finish();
    EXPECT_EQ(Between(sink.Bytes, "  <PlanFeatures", "</CgPoints>\n"),
              "  <PlanFeatures name=\"Survey\">\n"
              "    <PlanFeature name=\"kerb\">\n"
              "      <CoordGeom>\n"
              "        <Line><Start>2000.25 1000.5 10</Start><End>2001.25 1001.5 10.125</End></Line>\n"
              "        <Line><Start>2001.25 1001.5 10.125</Start><End>2002 1002</End></Line>\n"
              "      </CoordGeom>\n"
              "    </PlanFeature>\n"
              "  </PlanFeatures>\n"
              "  <CgPoints name=\"Survey\">\n"
              "    <CgPoint name=\"spot\">8 7 9</CgPoint>\n"
              "    <CgPoint name=\"tree\">18 17</CgPoint>\n"
              "  </CgPoints>\n");
    // A string left without a usable point leaves no trace, not even an empty element with its
    // name.
    EXPECT_EQ(Count(sink.Bytes, "nothing"), 0u);
}

TEST(LandXmlWriterTest, StraightArcAndSpiralsOfAnAlignment) {
    // IPs (1000, 5000), (1000, 5300) radius 100 with 50 long spirals, (1300, 5300), from chainage 1000:
    // the worked example moved 1000 east and 5000 north. A straight, an entry spiral from INF to
    // 100, the arc, an exit spiral from 100 to INF, a straight; all turning clockwise.
    const THorizontalAlignment a = Fit({Ip(1000, 5000), Ip(1000, 5300, 100, 50, 50), Ip(1300, 5300)}, 1000);
    // Asserted because the checks below index Elements up to 4: straight, entry spiral, arc, exit
    // spiral, straight.
    ASSERT_EQ(a.Elements.size(), 5u);
    StringSink sink;
    LandXmlWriter writer(sink, Document());
    writer.BeginModel("Design");
    writer.Alignment("MC", a, nullptr, 1000);
    writer.EndModel();
    writer.Finish();
    const std::string& xml = sink.Bytes;
    EXPECT_EQ(Count(xml, "<Alignments name=\"Design\">"), 1u);
    // The length is the end chainage of the last element less the start chainage. Here the
    // straights are about 174.01 each, the spirals 50 each, and the arc 100 x (pi/2 - 0.5), about
    // 107.08, which makes about 555.1 in all.
    EXPECT_EQ(Count(xml, "<Alignment name=\"MC\" length=\"" + Number(a.Elements[4].EndChainage - 1000) +
                             "\" staStart=\"1000\">"),
              1u);
    EXPECT_EQ(Between(xml, "<Line", "</Line>"),
              "<Line staStart=\"1000\" length=\"" + Number(a.Elements[0].Length) +
                  "\">\n"
                  "          <Start>5000 1000</Start>\n"
                  "          <End>" +
                  Number(a.Elements[0].EndY) + " 1000</End>\n        </Line>");
    // Cutting at the first ">" takes the opening tag alone, of the first spiral in the text, which
    // is the entry spiral.
    EXPECT_EQ(Between(xml, "<Spiral", ">"),
              "<Spiral rot=\"cw\" length=\"50\" radiusStart=\"INF\" radiusEnd=\"100\" "
              "spiType=\"clothoid\" staStart=\"" +
                  Number(a.Elements[1].StartChainage) + "\">");
    // The exit spiral has the radii the other way round: it leaves the arc at 100 and ends
    // straight.
    EXPECT_EQ(Count(xml, "radiusStart=\"100\" radiusEnd=\"INF\""), 1u);
    EXPECT_EQ(Between(xml, "<Curve", ">"), "<Curve rot=\"cw\" radius=\"100\" length=\"" +
                                               Number(a.Elements[2].Length) + "\" staStart=\"" +
                                               Number(a.Elements[2].StartChainage) + "\">");
    // Start, Center, End, PI in a Curve; Start, PI, End in a Spiral.
    const std::string curve = Between(xml, "<Curve", "</Curve>");
    EXPECT_LT(curve.find("<Start>"), curve.find("<Center>"));
    EXPECT_LT(curve.find("<Center>"), curve.find("<End>"));
    EXPECT_LT(curve.find("<End>"), curve.find("<PI>"));
    const std::string spiral = Between(xml, "<Spiral", "</Spiral>");
    EXPECT_LT(spiral.find("<Start>"), spiral.find("<PI>"));
    EXPECT_LT(spiral.find("<PI>"), spiral.find("<End>"));
    EXPECT_EQ(Count(xml, "<Line "), 2u);
    EXPECT_EQ(Count(xml, "<Spiral "), 2u);
    EXPECT_EQ(Count(xml, "<Curve "), 1u);
    EXPECT_EQ(Count(xml, "<Profile"), 0u); // no profile given
}

TEST(LandXmlWriterTest, AnglePointAndLeftTurnsAndTheProfile) {
    // IPs (0, 0), (0, 100), (100, 100) radius 50, (100, 300): the angle point's zero-length straight
    // is stretched to the arc, which turns left; the profile: a grade change, a parabola of 40 at
    // (100, 12), a circle of radius 1000 written negative at (160, 11.4), the end.
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 100), Ip(100, 100, 50), Ip(100, 300)}, 0);
    TVerticalAlignment v;
    // The grades are 2 %, -1 % and 1 %. The parabola of 40 reaches from 80 to 120 and the circle,
    // about 1000 x 0.02 = 20 long, from about 150 to 170, so the two curves do not overlap.
    v.AddIP(vkGradeChange, 0, 10, 0, N);
    v.AddIP(vkParabola, 100, 12, 40, N);
    v.AddIP(vkCircle, 160, 11.4, N, -1000);
    v.AddIP(vkGradeChange, 300, 12.8, 0, N);
    // BuildGeometry answers with an empty text on success; a failure would show its message here.
    ASSERT_EQ(v.BuildGeometry(), "");
    StringSink sink;
    LandXmlWriter writer(sink, Document());
    writer.BeginModel("Design");
    writer.Alignment("left", a, &v, 0);
    writer.EndModel();
    writer.Finish();
    const std::string& xml = sink.Bytes;
    EXPECT_EQ(Count(xml, "<Curve rot=\"ccw\" radius=\"50\""), 1u);
    // The straights are (0, 0) to (0, 100), then to (50, 100) where the arc of radius 50 begins,
    // and from (100, 150) to (100, 300).
    EXPECT_EQ(Count(xml, "<Line "), 3u);
    // The circle's length is not given as input but worked out from its radius and the grades, so
    // it is taken from the built profile. The radius goes in as -1000 and is written without its
    // sign.
    const TProfileElement circle = v.ProfileElement(2);
    EXPECT_EQ(Between(xml, "<Profile>", "</Profile>"),
              "<Profile>\n"
              "        <ProfAlign name=\"left\">\n"
              "          <PVI>0 10</PVI>\n"
              "          <ParaCurve length=\"40\">100 12</ParaCurve>\n"
              "          <CircCurve length=\"" +
                  Number(circle.Length) + "\" radius=\"1000\">" + Number(circle.Station) + " " +
                  Number(circle.Elevation) +
                  "</CircCurve>\n"
                  "          <PVI>300 12.8</PVI>\n"
                  "        </ProfAlign>\n"
                  "      </Profile>");
}

TEST(LandXmlWriterTest, ElementsOfNoLengthAreLeftOutUnlessNothingElseIsLeft) {
    // The last angle point keeps its zero-length straight: IPs (0, 0), (0, 100), (100, 100).
    const THorizontalAlignment angle = Fit({Ip(0, 0), Ip(0, 100), Ip(100, 100)}, 0);
    ASSERT_EQ(angle.Elements.size(), 3u);
    ASSERT_EQ(angle.Elements[1].Length, 0);
    THorizontalAlignment point;
    // Built by hand from the zero-length straight alone, so that leaving it out would leave the
    // alignment empty. It lies at chainage 100, which is why 100 is passed as its start below.
    point.Elements.push_back(angle.Elements[1]);
    StringSink sink;
    LandXmlWriter writer(sink, Document());
    writer.BeginModel("Design");
    writer.Alignment("angle", angle, nullptr, 0);
    writer.Alignment("point", point, nullptr, 100);
    // An alignment without elements is passed over entirely, name included.
    writer.Alignment("none", THorizontalAlignment(), nullptr, 0);
    writer.EndModel();
    writer.Finish();
    EXPECT_EQ(Count(Between(sink.Bytes, "<Alignment name=\"angle\"", "</Alignment>"), "<Line "), 2u);
    EXPECT_EQ(Count(Between(sink.Bytes, "<Alignment name=\"point\"", "</Alignment>"), "<Line "), 1u);
    EXPECT_EQ(Count(sink.Bytes, "name=\"none\""), 0u);
}

TEST(LandXmlWriterTest, GroupsOfAModelOnceEachInTheOrderFirstNeeded) {
    // Strings of three kinds interleaved: each kind in one group of the model, the first group as
    // the strings come, the others after it; a model with nothing writes nothing; the groups of the
    // next model start afresh. The same bytes with the gathered groups kept in files.
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 100)}, 0);
    // Runs the same calls with a given store for the gathered groups, so that the two results can
    // be compared byte for byte. An empty factory leaves the writer to its default store.
    const auto write = [&](SpillFactory spills) {
        StringSink sink;
        LandXmlWriter writer(sink, Document(), std::move(spills));
        writer.BeginModel("M1");
        for (const char* name : {"p1", "single", "MC", "p2", "single", "MC", "p3"}) {
            if (std::string(name) == "MC") {
                writer.Alignment(name, a, nullptr, 0);
                continue;
            }
            writer.BeginPointString(name);
            writer.AddPoint(1, 2, 3);
            // The second point makes the difference between a plan feature and a CgPoint.
            if (std::string(name) != "single")
                writer.AddPoint(4, 5, 6);
            writer.EndPointString();
        }
        writer.EndModel();
        writer.BeginModel("empty");
        writer.EndModel();
        // Here the alignment comes first, so Alignments precedes CgPoints, the reverse of their
        // order in M1.
        writer.BeginModel("M2");
        writer.Alignment("MC", a, nullptr, 0);
        writer.BeginPointString("single");
        writer.AddPoint(1, 2);
        writer.EndPointString();
        writer.EndModel();
        writer.Finish();
        return sink.Bytes;
    };
    const std::string xml = write({});
    const std::vector<std::string> order = {
        "<PlanFeatures name=\"M1\">",
        "<PlanFeature name=\"p1\">",
        "<PlanFeature name=\"p2\">",
        "<PlanFeature name=\"p3\">",
        "</PlanFeatures>",
        "<CgPoints name=\"M1\">",
        "<CgPoint name=\"single\">",
        "<CgPoint name=\"single-1\">",
        "</CgPoints>",
        "<Alignments name=\"M1\">",
        "<Alignment name=\"MC\"",
        "<Alignment name=\"MC-1\"",
        "</Alignments>",
        "<Alignments name=\"M2\">",
        "<Alignment name=\"MC\"",
        "</Alignments>",
        "<CgPoints name=\"M2\">",
        "<CgPoint name=\"single\">",
        "</CgPoints>",
    };
    // Each part is searched for from the end of the one before, which proves the order and lets
    // the same text, such as "</CgPoints>", stand for a later occurrence.
    std::size_t at = 0;
    for (const std::string& part : order) {
        const std::size_t found = xml.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at;
        at = found + part.size();
    }
    // M2 has no string of two points, so PlanFeatures occurs once and the other two groups once
    // for each of the two models.
    for (const char* group : {"<PlanFeatures ", "<CgPoints ", "<Alignments "})
        EXPECT_EQ(Count(xml, group), std::string(group) == "<PlanFeatures " ? 1u : 2u) << group;
    EXPECT_EQ(Count(xml, "empty"), 0u);

    const std::filesystem::path folder = testing::FreshFolder("spills");
    int made = 0;
    // The counter is captured by reference, which gives each store its own file and lets the
    // number of stores be checked afterwards. The mode "w+b" allows reading back what was written,
    // and binary keeps line ends unchanged on Windows.
    const std::string spilled = write([&] {
        const std::filesystem::path path = folder / ("spill" + std::to_string(++made));
        return std::make_unique<FileSpill>(std::fopen(path.string().c_str(), "w+b"));
    });
    EXPECT_EQ(spilled, xml);
    EXPECT_EQ(made, 2); // the two groups that gathered aside, each store kept for the next model
}

TEST(LandXmlWriterTest, RepeatedNamesWithinAGroupAreNumbered) {
    // Alignment and CgPoint names are unique within their group; plan features may repeat.
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 100)}, 0);
    StringSink sink;
    LandXmlWriter writer(sink, Document());
    writer.BeginModel("Design & \"Kerbs\"");
    // The second MC becomes MC-1. The third name, MC-1 as given, is then already taken and becomes
    // MC-1-1, so a numbered name counts as used like a given one.
    for (const char* name : {"MC", "MC", "MC-1", "A<1>"})
        writer.Alignment(name, a, nullptr, 0);
    for (int i = 0; i < 2; ++i) {
        writer.BeginPointString("kerb");
        writer.AddPoint(1, 2);
        writer.AddPoint(3, 4);
        writer.EndPointString();
    }
    writer.EndModel();
    writer.Finish();
    const std::string& xml = sink.Bytes;
    for (const char* name : {"MC", "MC-1", "MC-1-1", "A&lt;1&gt;"})
        EXPECT_EQ(Count(xml, "<Alignment name=\"" + std::string(name) + "\""), 1u) << name;
    EXPECT_EQ(Count(xml, "<PlanFeature name=\"kerb\">"), 2u);
    EXPECT_EQ(Count(xml, "<Alignments name=\"Design &amp; &quot;Kerbs&quot;\">"), 1u);
    EXPECT_EQ(Count(xml, "<ProfAlign"), 0u);
}

TEST(LandXmlWriterTest, BytesReachTheSinkWhileTheDocumentIsWritten) {
    // A long point string streams: most of it is in the sink before its model ends, in pieces of
    // about 64 KB, not one piece at the end.
    struct CountingSink : ByteSink {
        std::size_t bytes = 0, writes = 0, largest = 0;
        void Write(std::string_view b) override {
            bytes += b.size();
            ++writes;
            largest = std::max(largest, b.size());
        }
    } sink;
    LandXmlWriter writer(sink, Document());
    writer.BeginModel("Big");
    writer.BeginPointString("terrain");
    // Thirds and sevenths give coordinates with many digits. At well over 100 bytes a line the
    // string comes to more than 10 MB, enough for over 100 pieces of 64 KB.
    for (int i = 0; i < 100000; ++i)
        writer.AddPoint(512345.0 + i / 3.0, 6998765.0 - i / 7.0, 100 + i * 1e-3);
    // Read before EndPointString, so it counts only what was passed on while points were still
    // being added. A writer that held the string back until its end would fail the nine-tenths
    // check.
    const std::size_t before = sink.bytes;
    writer.EndPointString();
    writer.EndModel();
    writer.Finish();
    EXPECT_GT(before, sink.bytes * 9 / 10);
    EXPECT_GT(sink.writes, 100u);
    // The limit is a little above 65536, which leaves room for a piece to run over by the text
    // added last.
    EXPECT_LT(sink.largest, 70000u);
}

// One writer goes through all its states, with wrong calls tried in each. A refused call must
// leave the state as it was, since the correct calls after it have to succeed on the same writer.
// Misuse by the caller is std::logic_error, unlike the RunError for a number that cannot be
// written.
TEST(LandXmlWriterTest, CallsOutOfOrderAreRefused) {
    StringSink sink;
    LandXmlWriter writer(sink, Document());
    const THorizontalAlignment a = Fit({Ip(0, 0), Ip(0, 100)}, 0);
    EXPECT_THROW(writer.BeginPointString("p"), std::logic_error);
    EXPECT_THROW(writer.Alignment("a", a, nullptr, 0), std::logic_error);
    EXPECT_THROW(writer.EndModel(), std::logic_error);
    EXPECT_THROW(writer.AddPoint(1, 2), std::logic_error);
    writer.BeginModel("m");
    EXPECT_THROW(writer.BeginModel("n"), std::logic_error);
    // Finish does not close an open model by itself, and EndModel below does not close an open
    // point string.
    EXPECT_THROW(writer.Finish(), std::logic_error);
    writer.BeginPointString("p");
    EXPECT_THROW(writer.EndModel(), std::logic_error);
    writer.EndPointString();
    writer.EndModel();
    writer.Finish();
    // Finish is final: neither another model nor a second Finish is accepted.
    EXPECT_THROW(writer.BeginModel("late"), std::logic_error);
    EXPECT_THROW(writer.Finish(), std::logic_error);
}

} // namespace
} // namespace genioconv
