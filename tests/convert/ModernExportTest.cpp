// A file in the form of current 12d exports (see tests/e2e/make_modern_export.py): UTF-16 with CR LF,
// option comments, models without braces, super alignments with drawables, parts, geometry and
// radius blocks and additional geometry, null levels and hexadecimal numbers.
#include "convert/ConversionRun.h"
#include "convert/FileIO.h"
#include "reader/Scanning.h"
#include "reader/TextPrimitives.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

std::vector<std::string> Convert(const InputLines& lines) {
    ModelSelection selection;
    for (const ModelEntry& model : ListModels(lines))
        selection.Select(model.HeaderLine);
    OutputLines output;
    AssembleOutput(lines, "modern.12da", selection, output);
    return output.Records();
}

struct GeometryPoint {
    double x, y, chainage;
};

// The points of the first 12D geometry string whose header carries `label`.
std::vector<GeometryPoint> GeometryPoints(const std::vector<std::string>& records, const std::string& label) {
    std::vector<GeometryPoint> points;
    std::size_t k = 0;
    while (k < records.size() && records[k].rfind("080," + label + ",", 0) != 0)
        ++k;
    const auto real = [](const std::string& r, int field) { return std::stod(r.substr(field * 23, 23)); };
    // Three records a point, up to the first terminator record.
    for (k += 1; k + 2 < records.size() && records[k] != records::AlignmentEnd1; k += 3) {
        points.push_back({real(records[k], 0), real(records[k], 1), real(records[k + 1], 0)});
    }
    return points;
}

} // namespace

TEST(ModernExport, TangentPointsAreGeometryPointsAtTheirChainages) {
    const InputLines lines = InputLines::FromBytes(ReadInputBytes(GENIOCONV_E2E_DIR "/modern.12da"));
    const std::vector<std::string> records = Convert(lines);

    // The tangent points of the main data_2d block, as written in the file.
    std::vector<std::pair<double, double>> tangentPoints;
    std::size_t k = 0;
    while (TrimLine(lines[k]) != "horizontal_data {")
        ++k;
    while (TrimLine(lines[k]) != "data_2d {")
        ++k;
    for (++k; TrimLine(lines[k]) != "}"; ++k) {
        const PairRow point = ReadPair(TrimLine(lines[k]));
        tangentPoints.emplace_back(point.A, point.B);
    }
    ASSERT_EQ(tangentPoints.size(), 8u);

    // Elements, in order: straight 100, entry spiral 50, arc 60, exit spiral 50, straight 80,
    // arc 100, straight 50, from chainage -55. Two by hand: the left arc's chord c between its
    // tangent points spans 2 R asin(c / 2R) = 60 on R = 150; the straight after the exit spiral is
    // as long as the distance between its tangent points, 80.
    const auto distance = [&](int a, int b) {
        return std::hypot(tangentPoints[b].first - tangentPoints[a].first,
                          tangentPoints[b].second - tangentPoints[a].second);
    };
    EXPECT_NEAR(2 * 150 * std::asin(distance(2, 3) / 300), 60, 1e-6);
    EXPECT_NEAR(distance(4, 5), 80, 1e-6);
    const double chainages[] = {-55, 45, 95, 155, 205, 285, 385, 435};

    const std::vector<GeometryPoint> points = GeometryPoints(records, "GC56");
    for (std::size_t t = 0; t < tangentPoints.size(); ++t) {
        const auto found = std::find_if(points.begin(), points.end(), [&](const GeometryPoint& p) {
            return std::fabs(p.x - tangentPoints[t].first) < 1e-6 &&
                   std::fabs(p.y - tangentPoints[t].second) < 1e-6;
        });
        ASSERT_NE(found, points.end()) << "tangent point " << t;
        EXPECT_NEAR(found->chainage, chainages[t], 1e-6) << "tangent point " << t;
    }
}

TEST(ModernExport, NullLevelsAndHexadecimalNumbers) {
    const InputLines lines = InputLines::FromBytes(ReadInputBytes(GENIOCONV_E2E_DIR "/modern.12da"));
    const std::vector<std::string> records = Convert(lines);
    const auto header =
        std::find(records.begin(), records.end(), "080,Kerb,    ,5=       0.0,       0.0,    7703");
    ASSERT_NE(header, records.end());
    const std::string missing = "-9.9900000000000000E+02";
    EXPECT_EQ(header[1], FormatGenioReal(5010) + FormatGenioReal(2010) + FormatGenioReal(101.5));
    EXPECT_EQ(header[2], FormatGenioReal(5020) + FormatGenioReal(2015) + missing);
    // 0x1.39cp+12 = 4096 + 0x39c = 5020; 0x1.f54p+10 = 1024 + 0xf54 / 4 = 2005.
    EXPECT_EQ(header[3], FormatGenioReal(5020) + FormatGenioReal(2005) + missing);
}

// The additional geometry blocks (superelevation, widening) hold horizontal data of their own;
// the road is the same without them.
TEST(ModernExport, AdditionalGeometryChangesNothing) {
    const InputLines lines = InputLines::FromBytes(ReadInputBytes(GENIOCONV_E2E_DIR "/modern.12da"));
    std::string without;
    long skipDepth = 0;
    for (std::size_t k = 0; k < lines.Count(); ++k) {
        const std::string_view line = lines[k];
        if (skipDepth == 0 && TrimLine(line) == "additional_geometry {")
            skipDepth = 1;
        else if (skipDepth > 0) {
            skipDepth += line.find('{') != std::string_view::npos ? 1 : 0;
            skipDepth -= line.find('}') != std::string_view::npos ? 1 : 0;
        } else {
            without.append(line).append("\n");
        }
    }
    EXPECT_LT(without.size() + 100, lines.Text().size());
    EXPECT_EQ(Convert(lines), Convert(InputLines::FromBytes(without)));
}
