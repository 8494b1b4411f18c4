// Writes a LandXML document of every kind of string the writer knows, and beside it a manifest of
// what a reader must find in it, in document order: each name, and each number of a point, a
// station, a length or a radius as the exact double (hexadecimal), taken from the geometry and the
// points given, not from the document. read_back.py reads the document with an XML parser of its own
// and compares.
//
//   landxml_sample OUTPUT.xml MANIFEST.txt
//
// Manifest lines: "name TAG HEX-OF-UTF8" for a name attribute, "attr TAG ATTRIBUTE VALUE" for a
// number attribute, "text TAG VALUE..." for the numbers of an element's text, a value being a
// hexadecimal double or "inf".

#include "geometry/Chords.h"
#include "geometry/HorizontalElements.h"
#include "landxml/LandXmlWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {
namespace {

// Builds sample geometry, sends it to the LandXML writer, and notes in parallel the lines a reader
// of the result should find. Write drives a Sample, whose methods pass each string to the writer
// and then record the same data in the Manifest under one of three groups. BeginModel and EndModel
// must enclose the strings of a model, since the first empties the groups and the second moves
// their lines into the final list. The name asked for and the name expected in the document are
// separate arguments, because a repeated name comes out changed. main finishes and flushes the
// document before it writes the manifest.
std::string Hex(double value) {
    if (value == NullValue)
        return "inf";
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::hex).ptr;
    return std::string(text, end);
}

// Gives two lower-case digits per byte, so "é" in UTF-8 becomes c3a9, and blanks or quotes in a
// name can't break up a manifest line.
std::string HexBytes(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes must be unsigned: as a negative char, c3 would shift to an index outside the
    // digits.
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // An empty name still needs a word of its own, or the line would be one field short.
    return hex.empty() ? "-" : hex;
}

// The words with a blank between each two.
std::string Words(std::initializer_list<std::string_view> words) {
    std::string line;
    for (const std::string_view word : words) {
        if (!line.empty())
            line += ' ';
        line += word;
    }
    return line;
}

// What one model's groups hold, each in its own list, and the order in which they first held
// something: the writer writes them in that order.
class Manifest {
public:
    // The values index both groups_ and the tags in EndModel, so the three must keep the same
    // order and size.
    enum Group { Alignments, PlanFeatures, CgPoints };

    void BeginModel(const std::string& name) {
        model_ = name;
        for (auto& lines : groups_)
            lines.clear();
        order_.clear();
    }
    void Name(Group g, const char* tag, const std::string& name) {
        Add(g, Words({"name", tag, HexBytes(name)}));
    }
    void Attr(Group g, const char* tag, const char* attribute, double value) {
        Add(g, Words({"attr", tag, attribute, Hex(value)}));
    }
    void Text(Group g, const char* tag, const std::vector<double>& values) {
        std::string line = Words({"text", tag});
        for (const double v : values) {
            line += ' ';
            line += Hex(v);
        }
        Add(g, line);
    }
    // Appends the groups to out in the order of their first line, each headed by the model's name.
    // In "Survey" that is PlanFeatures (kerb), Alignments (ramp), CgPoints (spot), which differs
    // from the order of the enum. A group without lines is not in order_ and gets no heading, so
    // an empty model adds nothing.
    void EndModel(std::vector<std::string>& out) {
        static const char* const tags[] = {"Alignments", "PlanFeatures", "CgPoints"};
        for (const Group g : order_) {
            out.push_back(Words({"name", tags[g], HexBytes(model_)}));
            out.insert(out.end(), groups_[g].begin(), groups_[g].end());
        }
    }

private:
    void Add(Group g, std::string line) {
        // A group enters order_ just once, while it is still empty, so this test must come before
        // the push.
        if (groups_[g].empty())
            order_.push_back(g);
        groups_[g].push_back(std::move(line));
    }
    std::string model_;
    std::vector<std::string> groups_[3];
    std::vector<Group> order_;
};

// Keeps the writer and the manifest in step. The writer is held by reference and must outlive the
// sample; lines gathers the finished models.
struct Sample {
    LandXmlWriter& writer;
    Manifest manifest;
    std::vector<std::string> lines;

    void BeginModel(const std::string& name) {
        writer.BeginModel(name);
        manifest.BeginModel(name);
    }
    void EndModel() {
        writer.EndModel();
        manifest.EndModel(lines);
    }

    struct P {
        double x, y, z;
    };
    // A single point is expected as a CgPoint, more points as a PlanFeature of straight pieces.
    // Here written is the name the document should carry, such as "spot-1" for the second "spot".
    void PointString(const std::string& name, const std::string& written, const std::vector<P>& points) {
        writer.BeginPointString(name);
        for (const P& p : points)
            writer.AddPoint(p.x, p.y, p.z);
        writer.EndPointString();
        const auto values = [](const P& p) {
            // The document gives northing before easting, hence y before x. A null level is left
            // out altogether, so the text then has two numbers instead of three.
            std::vector<double> v = {p.y, p.x};
            if (p.z != NullValue)
                v.push_back(p.z);
            return v;
        };
        if (points.size() == 1) {
            manifest.Name(Manifest::CgPoints, "CgPoint", written);
            manifest.Text(Manifest::CgPoints, "CgPoint", values(points[0]));
            return;
        }
        manifest.Name(Manifest::PlanFeatures, "PlanFeature", written);
        // Each piece joins a point to the one before it, so inner points appear twice, as an End
        // and then as the next Start: the 4 points of "kerb" give 3 pairs.
        for (std::size_t i = 1; i < points.size(); ++i) {
            manifest.Text(Manifest::PlanFeatures, "Start", values(points[i - 1]));
            manifest.Text(Manifest::PlanFeatures, "End", values(points[i]));
        }
    }

    // Records the expected lines in document order, so the calls below can't be rearranged freely.
    // h must have at least one element, as its first and last are read without a test.
    // startChainage should be the chainage h was built from, because the elements carry their own.
    void Alignment(const std::string& name, const std::string& written, const THorizontalAlignment& h,
                   const TVerticalAlignment* v, double startChainage) {
        writer.Alignment(name, h, v, startChainage);
        const Manifest::Group g = Manifest::Alignments;
        manifest.Name(g, "Alignment", written);
        manifest.Attr(g, "Alignment", "length",
                      h.Elements.back().EndChainage - h.Elements.front().StartChainage);
        manifest.Attr(g, "Alignment", "staStart", startChainage);
        const auto at = [&](const char* tag, const TPlanPosition& p) { manifest.Text(g, tag, {p.Y, p.X}); };
        for (const THorizElement& e : h.Elements) {
            // Elements too short to matter get no lines, though the total length above still spans
            // them.
            if (e.Length < CoincidentTolerance)
                continue;
            const TElementDescription d = DescribeElement(e);
            switch (d.Kind) {
            case heStraight:
                manifest.Attr(g, "Line", "length", d.Length);
                manifest.Attr(g, "Line", "staStart", d.StartChainage);
                at("Start", d.Start);
                at("End", d.End);
                break;
            case heArc:
                manifest.Attr(g, "Curve", "length", d.Length);
                manifest.Attr(g, "Curve", "staStart", d.StartChainage);
                manifest.Attr(g, "Curve", "radius", d.StartRadius);
                at("Start", d.Start);
                // For a curve the centre stands between start and end, and the PI, if there is
                // one, comes last.
                at("Center", d.Centre);
                at("End", d.End);
                if (d.PI.IsSet())
                    at("PI", d.PI);
                break;
            // The remaining kinds are spirals. They have a radius at each end, a null one being
            // recorded as "inf", and their PI comes before the end point, unlike a curve's.
            default:
                manifest.Attr(g, "Spiral", "length", d.Length);
                manifest.Attr(g, "Spiral", "staStart", d.StartChainage);
                manifest.Attr(g, "Spiral", "radiusStart", d.StartRadius);
                manifest.Attr(g, "Spiral", "radiusEnd", d.EndRadius);
                at("Start", d.Start);
                if (d.PI.IsSet())
                    at("PI", d.PI);
                at("End", d.End);
                break;
            }
        }
        // Without a profile, or with an empty one, no ProfAlign is expected, not even its name.
        if (v == nullptr || v->ProfileElementCount() == 0)
            return;
        manifest.Name(g, "ProfAlign", written);
        for (std::size_t i = 0; i < v->ProfileElementCount(); ++i) {
            const TProfileElement p = v->ProfileElement(i);
            switch (p.Kind) {
            case pkParabola:
                manifest.Attr(g, "ParaCurve", "length", p.Length);
                manifest.Text(g, "ParaCurve", {p.Station, p.Elevation});
                break;
            case pkCircle:
                manifest.Attr(g, "CircCurve", "length", p.Length);
                manifest.Attr(g, "CircCurve", "radius", p.Radius);
                manifest.Text(g, "CircCurve", {p.Station, p.Elevation});
                break;
            // A plain grade change has neither length nor radius, so only its station and
            // elevation are recorded.
            default:
                manifest.Text(g, "PVI", {p.Station, p.Elevation});
                break;
            }
        }
    }
};

TIPElement Ip(double x, double y, double radius = NullValue, double entry = 0, double exit = 0) {
    TIPElement ip;
    ip.X = x;
    ip.Y = y;
    ip.Radius = radius;
    ip.EntrySpiralLength = entry;
    ip.ExitSpiralLength = exit;
    // The radius decides first: without one the point is a plain corner even if spiral lengths are
    // given. Ip(500, 700, 45) gives an arc, and Ip(1000, 5300, 100, 50, 50) an arc with spirals.
    ip.Kind = radius == NullValue ? ipNoCurve : (entry != 0 || exit != 0 ? ipSpiralArc : ipArc);
    return ip;
}

THorizontalAlignment Fitted(const TIPList& ips, double startChainage) {
    THorizontalAlignment a;
    // A failed fit stops the program through main's handler, so a bad sample isn't mistaken for a
    // fault of the writer.
    if (!a.BuildFromIPs(ips, startChainage))
        throw std::runtime_error("a sample alignment does not fit");
    return a;
}

TVerticalAlignment Profile(const std::vector<TVerticalIP>& vips) {
    TVerticalAlignment v;
    for (const TVerticalIP& ip : vips)
        v.AddIP(ip.Kind, ip.Chainage, ip.Level, ip.CurveLength, ip.Radius);
    // BuildGeometry reports trouble as text, and an empty text means the profile holds. It runs
    // after the last AddIP, when the neighbours of every point are known.
    if (const std::string problem = v.BuildGeometry(); !problem.empty())
        throw std::runtime_error("a sample profile does not hold: " + problem);
    return v;
}

// A curve is given by its length or by its radius: the parabola at 1100 passes 80 as length, the
// circle at 1250 passes a null length and the radius -3000.
TVerticalIP Vip(TVerticalIPKind kind, double chainage, double level, double length = 0,
                double radius = NullValue) {
    TVerticalIP ip;
    ip.Kind = kind;
    ip.Chainage = chainage;
    ip.Level = level;
    ip.CurveLength = length;
    ip.Radius = radius;
    return ip;
}

// A super alignment as its reader builds it from points and element records: a straight, an arc
// made on its chord, and a spiral between two arcs (radii 300 and 150) whose end point is where
// the spiral itself ends, then the bearings completed.
THorizontalAlignment SuperAlignment() {
    THorizontalAlignment a;
    // Chains the chainages: the straight runs from 250 to 330.125, and the next element starts
    // there. It reads Length and stores a copy, so an element must be complete before it is
    // appended.
    const auto append = [&](THorizElement e) {
        e.StartChainage = a.Elements.empty() ? 250 : a.Elements.back().EndChainage;
        e.EndChainage = e.StartChainage + e.Length;
        a.Elements.push_back(e);
    };
    THorizElement straight;
    straight.StartX = 2000;
    straight.StartY = 7000;
    straight.EndX = 2000;
    straight.EndY = 7080.125;
    straight.StartBearing = straight.EndBearing = 0;
    straight.Length = 80.125;
    append(straight);
    THorizElement arc;
    arc.StartX = 2000;
    arc.StartY = 7080.125;
    // The arc turns through 0.4 radians about (2300, 7080.125), 300 to the right of a straight
    // running along +Y, so its length is 300 * 0.4 = 120.
    arc.EndX = 2300 - 300 * std::cos(0.4);
    arc.EndY = 7080.125 + 300 * std::sin(0.4);
    double chord = 0;
    ArcOnChord(arc, 300, false, false, chord);
    append(arc);
    THorizElement spiral;
    spiral.Kind = heEntrySpiral;
    spiral.StartX = arc.EndX;
    spiral.StartY = arc.EndY;
    // Takes the bearing of the last element stored, so the arc must already be in the list and the
    // spiral not yet.
    spiral.StartBearing = a.Elements.back().EndBearing;
    spiral.StartRadius = 300;
    spiral.EndRadius = 150;
    spiral.Length = 45;
    spiral.RightHand = true;
    // Computes the end point from the start, bearing, radii, length and hand, so all of these are
    // set first.
    ElementPointAt(spiral, spiral.Length, spiral.EndX, spiral.EndY);
    append(spiral);
    CompleteBearings(a);
    return a;
}

void Write(Sample& s) {
    // Alignments first; a repeated name; a model name that needs escaping.
    s.BeginModel("Roads & <Ramps> \"é\"");
    const THorizontalAlignment mc = Fitted({Ip(1000, 5000), Ip(1000, 5300, 100, 50, 50), Ip(1300, 5300),
                                            Ip(1500, 5500, 200, 40, 60), Ip(1600, 5900)},
                                           1000);
    const TVerticalAlignment mcProfile =
        Profile({Vip(vkGradeChange, 1000, 10), Vip(vkParabola, 1100, 12, 80),
                 Vip(vkCircle, 1250, 10, NullValue, -3000), Vip(vkGradeChange, 1350, 11),
                 Vip(vkGradeChange, 1600, 10)});
    s.Alignment("MC", "MC", mc, &mcProfile, 1000);
    // The same name again, expected as "MC-1". The chainage 250 must match the one at which
    // SuperAlignment starts its first element.
    s.Alignment("MC", "MC-1", SuperAlignment(), nullptr, 250);
    s.EndModel();

    // Point strings first, so that the alignment and the single points gather aside.
    s.BeginModel("Survey");
    s.PointString("kerb", "kerb",
                  {{100.5, 200.25, 10}, {101.5, 201.25, 10.125}, {102.75, 202, 1.0 / 3}, {103, 203, -2}});
    // One arc and one corner without a curve. The alignment is about 260.7 long while its profile
    // ends at 150, so the two need not cover the same range.
    const THorizontalAlignment ramp =
        Fitted({Ip(500, 600), Ip(500, 700, 45), Ip(620, 700), Ip(620.5, 640)}, 0);
    const TVerticalAlignment rampProfile =
        Profile({Vip(vkGradeChange, 0, 50), Vip(vkGradeChange, 150, 51.5)});
    s.Alignment("ramp", "ramp", ramp, &rampProfile, 0);
    // Sevenths have no finite binary or decimal form, so digits lost in writing would show as a
    // different double. The null levels test points of two numbers.
    s.PointString("fence", "fence",
                  {{1.0 / 7, 2.0 / 7, NullValue}, {3.0 / 7, 4.0 / 7, NullValue}, {5, 6, NullValue}});
    s.PointString("spot", "spot", {{7, 8, 9}});
    // A single point that has both a repeated name and no level.
    s.PointString("spot", "spot-1", {{17, 18, NullValue}});
    s.PointString("Auto1", "Auto1", {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}});
    s.EndModel();

    // A model with nothing to write writes nothing.
    s.BeginModel("empty");
    s.EndModel();

    // A long string with digits to the last place.
    s.BeginModel("Big");
    std::vector<Sample::P> points;
    for (int i = 0; i < 20000; ++i)
        points.push_back({512345.0 + i / 3.0, 6998765.0 - i / 7.0, 100 + i * 1e-3});
    s.PointString("terrain", "terrain", points);
    s.EndModel();
}

} // namespace
} // namespace genioconv

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: landxml_sample OUTPUT.xml MANIFEST.txt\n";
        return 2;
    }
    try {
        // Binary mode keeps line ends as the writer gives them on every platform.
        std::ofstream xml(argv[1], std::ios::binary);
        struct FileSink : genioconv::ByteSink {
            std::ofstream& out;
            explicit FileSink(std::ofstream& o) : out(o) {}
            void Write(std::string_view bytes) override {
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
        } sink(xml);
        genioconv::LandXmlDocument document;
        // The é is spelled as its UTF-8 bytes, so it doesn't depend on the encoding of the source.
        // These header values are fixed, so they are the same on each run, and they have no lines
        // in the manifest.
        document.Project = "site \xc3\xa9";
        document.ApplicationVersion = "0.1.0";
        document.Date = "2024-05-06";
        document.Time = "07:08:09";
        genioconv::LandXmlWriter writer(sink, document);
        genioconv::Sample sample{writer, {}, {}};
        genioconv::Write(sample);
        // The writer must finish before the flush, so that what it adds at the end is covered by
        // the check.
        writer.Finish();
        // A stream stays failed once a write has failed, so this one test also catches errors from
        // earlier writes.
        if (!xml.flush())
            throw std::runtime_error("cannot write the document");
        // Opened only once the document is written, so a failure before this point leaves an
        // existing manifest untouched.
        std::ofstream manifest(argv[2], std::ios::binary);
        for (const std::string& line : sample.lines)
            manifest << line << '\n';
        if (!manifest.flush())
            throw std::runtime_error("cannot write the manifest");
    } catch (const std::exception& error) {
        std::cerr << "landxml_sample: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
