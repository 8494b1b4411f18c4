// A conversion into LandXML 1.2 through the library call: the format an output is written in, what
// reaches the document from each kind of string, and the rules every output follows.
#include "TestFiles.h"
#include "convert/Conversion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace genioconv;
namespace fs = std::filesystem;

namespace {

// An alignment due north from (1000, 2000), 100 m long from chainage 100, rising from 10 to 12; two
// kerbs sharing the label "Kerb", the first with a point without a level and one at the origin; a
// mark of one point; an interface string.
const char* const Site = R"(model "Roads"
{
  string alignment {
    name "Straight"
    chainage 100
    hipdata {
      1000 2000 0
      1000 2100 0
    }
    vipdata {
      100 10
      200 12
    }
  }
}
model "Survey"
{
  string 3d {
    name "Kerb left"
    data {
      5000 2010 100.1
      5010 2015
      0 0 5
    }
  }
  string 3d {
    name "Kerb right"
    data {
      5000 2000 100.5
      5010 2005 100.5
    }
  }
  string 3d {
    name "Mark"
    data {
      7 8 9
    }
  }
  string interface {
    name "Cut"
    data {
      10 20 30
      11 21 31
    }
  }
}
)";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path Folder(const std::string& name) {
    const fs::path folder = genioconv::testing::FreshFolder("library-landxml-" + name);
    std::ofstream(folder / "site.12da", std::ios::binary) << Site;
    return folder;
}

bool IsLandXml(const std::string& text) { return text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0) == 0; }
bool IsGenio(const std::string& text) { return text.rfind("GENIO   ", 0) == 0; }

// The text between `from` and the first `to` after it, from the first `from` on; empty without it.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t begin = text.find(from);
    if (begin == std::string::npos)
        return {};
    const std::size_t end = text.find(to, begin);
    return end == std::string::npos ? std::string() : text.substr(begin, end + to.size() - begin);
}

} // namespace

TEST(LandXml, TheFormatIsTheOneAskedForOrTheOneTheNameSays) {
    const struct {
        const char* What;
        const char* Output; // in the folder; "" for the folder itself
        std::optional<OutputFormat> Format;
        const char* Written; // the file that must be there
        bool LandXml;
    } cases[] = {
        {"a name ending .xml", "site.xml", std::nullopt, "site.xml", true},
        {"a name ending .XML", "SITE.XML", std::nullopt, "SITE.XML", true},
        {"a name ending .mos", "site.mos", std::nullopt, "site.mos", false},
        {"GENIO asked for under an .xml name", "genio.xml", OutputFormat::Genio, "genio.xml", false},
        {"LandXML asked for under a .mos name", "landxml.mos", OutputFormat::LandXml, "landxml.mos", true},
        {"LandXML asked for into a folder", "", OutputFormat::LandXml, "out/site.xml", true},
        {"nothing asked for into a folder", "", std::nullopt, "out/site.mos", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const fs::path folder = Folder("format");
        fs::create_directories(folder / "out");
        ConversionOptions options;
        options.Inputs = {(folder / "site.12da").string()};
        options.Output = *c.Output ? (folder / c.Output).string() : (folder / "out").string();
        options.Format = c.Format;
        const ConversionReport report = Convert(options);
        ASSERT_EQ(report.ExitStatus, ExitWritten) << report.Failure.Message;
        ASSERT_EQ(report.Inputs.size(), 1u);
        EXPECT_EQ(report.Inputs[0].Output, (folder / c.Written).string());
        EXPECT_EQ(report.Inputs[0].Format, c.LandXml ? OutputFormat::LandXml : OutputFormat::Genio);
        const std::string text = Read(folder / c.Written);
        EXPECT_TRUE(c.LandXml ? IsLandXml(text) : IsGenio(text)) << text.substr(0, 60);
        // The strings of the GENIO file are counted either way.
        EXPECT_EQ(report.Inputs[0].Summary.StringsByType.at("6D"), 1u);
        EXPECT_EQ(report.Inputs[0].Summary.StringsByType.at("3D"), 3u);
        EXPECT_EQ(report.Inputs[0].Summary.StringsByType.at("5D"), 1u);
    }
}

TEST(LandXml, EachStringReachesTheDocumentUnderItsModel) {
    const fs::path folder = Folder("strings");
    ConversionOptions options;
    options.Inputs = {(folder / "site.12da").string()};
    options.Output = (folder / "site.xml").string();
    std::vector<WarningKind> warnings;
    options.NoticeFound = [&](const std::string&, const Notice& notice) {
        if (notice.Warning)
            warnings.push_back(notice.Warning->Kind);
    };
    const ConversionReport report = Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten) << report.Failure.Message;
    const std::string text = Read(folder / "site.xml");

    EXPECT_NE(text.find("<Project name=\"site\"/>"), std::string::npos);
    // The alignment: one Line from chainage 100, northing before easting, and its two VIPs.
    const std::string roads = Between(text, "<Alignments name=\"Roads\">", "</Alignments>");
    ASSERT_FALSE(roads.empty()) << text;
    EXPECT_NE(roads.find("<Alignment name=\"Straight\" length=\"100\" staStart=\"100\">"), std::string::npos) << roads;
    EXPECT_NE(roads.find("<Line staStart=\"100\" length=\"100\">"), std::string::npos) << roads;
    EXPECT_NE(roads.find("<Start>2000 1000</Start>"), std::string::npos) << roads;
    EXPECT_NE(roads.find("<End>2100 1000</End>"), std::string::npos) << roads;
    EXPECT_NE(roads.find("<PVI>100 10</PVI>"), std::string::npos) << roads;
    EXPECT_NE(roads.find("<PVI>200 12</PVI>"), std::string::npos) << roads;

    // The point strings of the survey: a point without a level has no elevation, the point at the
    // origin is a point like any other; the interface string keeps its own name.
    const std::string survey = Between(text, "<PlanFeatures name=\"Survey\">", "</PlanFeatures>");
    ASSERT_FALSE(survey.empty()) << text;
    const std::string left = Between(survey, "<PlanFeature name=\"Kerb left\">", "</PlanFeature>");
    EXPECT_NE(left.find("<Line><Start>2010 5000 100.1</Start><End>2015 5010</End></Line>"), std::string::npos)
        << left;
    EXPECT_NE(left.find("<Line><Start>2015 5010</Start><End>0 0 5</End></Line>"), std::string::npos) << left;
    EXPECT_NE(survey.find("<PlanFeature name=\"Kerb right\">"), std::string::npos);
    EXPECT_NE(Between(survey, "<PlanFeature name=\"Cut\">", "</PlanFeature>")
                  .find("<Line><Start>20 10 30</Start><End>21 11 31</End></Line>"),
              std::string::npos)
        << survey;
    EXPECT_NE(Between(text, "<CgPoints name=\"Survey\">", "</CgPoints>").find("<CgPoint name=\"Mark\">8 7 9</CgPoint>"),
              std::string::npos)
        << text;

    // Labels and points at the origin are a GENIO reader's concern: no warning of them here.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(report.Inputs[0].Summary.WarningCount, 0u);
    // The GENIO file of the same input does warn of both.
    options.Output = (folder / "site.mos").string();
    warnings.clear();
    ASSERT_EQ(Convert(options).ExitStatus, ExitWritten);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), WarningKind::LabelShared), warnings.end());
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), WarningKind::PointAtOrigin), warnings.end());
}

TEST(LandXml, MergedInputsMakeOneDocumentNamedAfterIt) {
    const fs::path folder = Folder("merged");
    std::ofstream(folder / "more.12da", std::ios::binary)
        << "model \"Survey\"\n{\n  string 3d {\n    name \"Fence\"\n    data {\n      1 2 3\n      4 5 6\n"
           "    }\n  }\n}\n";
    ConversionOptions options;
    options.Inputs = {(folder / "site.12da").string(), (folder / "more.12da").string()};
    options.Output = (folder / "both.xml").string();
    options.Merge = true;
    const ConversionReport report = Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten) << report.Failure.Message;
    const std::string text = Read(folder / "both.xml");
    EXPECT_NE(text.find("<Project name=\"both\"/>"), std::string::npos);
    // The second input's model of the same name follows the first's: one group of them.
    const std::string survey = Between(text, "<PlanFeatures name=\"Survey\">", "</PlanFeatures>");
    EXPECT_NE(survey.find("<PlanFeature name=\"Kerb left\">"), std::string::npos) << text;
    EXPECT_NE(survey.find("<PlanFeature name=\"Fence\">"), std::string::npos) << text;
    EXPECT_EQ(text.find("</LandXML>\n"), text.size() - 11);
}

TEST(LandXml, AFailedConversionLeavesTheFileThatWasThere) {
    const fs::path folder = Folder("failed");
    // A value that cannot be read, after the strings before it were written.
    std::ofstream(folder / "site.12da", std::ios::binary | std::ios::app)
        << "model \"Late\"\n{\n  string 3d {\n    name \"Bad\"\n    data {\n      1 2 abc\n    }\n  }\n}\n";
    std::ofstream(folder / "site.xml", std::ios::binary) << "keep me";
    ConversionOptions options;
    options.Inputs = {(folder / "site.12da").string()};
    options.Output = (folder / "site.xml").string();
    options.Force = true;
    const ConversionReport report = Convert(options);
    EXPECT_EQ(report.ExitStatus, ExitFailed);
    EXPECT_EQ(Read(folder / "site.xml"), "keep me");
    // Nothing else is left beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 2u);
}
