// --unique-labels: a string whose label another string of the output already holds is given one that
// no string of the output holds or asks for, so that every label that is unique in the output stays
// with its string. The labels below are worked by hand from the names.
#include "TestFiles.h"
#include "convert/Assembly.h"
#include "convert/Conversion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

// A road that fits: its geometry is of no account here.
const std::string Road =
    "  hipdata {\n   1000 1000 0\n   1000 1100 0\n   1050 1200 200\n   1050 1400 0\n  }\n"
    "  vipdata {\n   0 50\n   150 53 100 parabola\n   380 49\n  }\n";

// A string of the text: "3d NAME", "alignment NAME", "interface NAME"; NAME may be empty (unnamed).
std::string StringText(const std::string& string) {
    const std::size_t blank = string.find(' ');
    const std::string kind = string.substr(0, blank);
    const std::string name = blank == std::string::npos ? "" : string.substr(blank + 1);
    std::string text = " string " + kind + " {\n";
    if (!name.empty())
        text += "  name \"" + name + "\"\n";
    if (kind == "alignment")
        return text + Road + " }\n";
    return text + "  data {\n   1 2 3\n   4 5 6\n  }\n }\n";
}

// Models, each a list of strings.
std::string Text(const std::vector<std::vector<std::string>>& models) {
    std::string text;
    for (std::size_t m = 0; m < models.size(); ++m) {
        text += "model M" + std::to_string(m) + "\n{\n";
        for (const std::string& string : models[m])
            text += StringText(string);
        text += "}\n";
    }
    return text;
}

// The two labels of every string header written, in order: "Kerb/" for a point string, "GC01/MC01"
// for a 12D geometry string and "MC01/GC01" for its master string.
std::vector<std::string> HeaderLabels(const std::vector<std::string>& records) {
    std::vector<std::string> labels;
    for (const std::string& record : records) {
        if (record.rfind("080,", 0) != 0)
            continue;
        const std::size_t second = record.find(',', 4);
        const std::size_t third = record.find(',', second + 1);
        std::string other = record.substr(second + 1, third - second - 1);
        other.erase(other.find_last_not_of(' ') + 1);
        labels.push_back(record.substr(4, second - 4) + "/" + other);
    }
    return labels;
}

// The names listed in the names table, in order.
std::vector<std::string> TableNames(const std::vector<std::string>& records) {
    std::vector<std::string> names;
    for (const std::string& record : records)
        if (const std::size_t at = record.find(" Name=");
            record.rfind("000 Index=", 0) == 0 && at != std::string::npos)
            names.push_back(record.substr(at + 6));
    return names;
}

// Every input's chosen models into one output with unique labels, as a merge converts them.
std::vector<std::string> Convert(const std::vector<std::string>& texts,
                                 const std::vector<std::vector<std::size_t>>& chosen) {
    std::vector<InputLines> inputs;
    std::vector<ModelSelection> selections;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        inputs.push_back(InputLines::FromBytes(texts[k]));
        const std::vector<ModelEntry> models = ListModels(inputs.back());
        ModelSelection& selection = selections.emplace_back();
        for (std::size_t m = 0; m < models.size(); ++m)
            if (chosen.empty() || std::find(chosen[k].begin(), chosen[k].end(), m) != chosen[k].end())
                selection.Select(models[m].HeaderLine);
    }
    OutputAssembly assembly({true, nullptr, nullptr, false, {}}, "/x/Test.12da");
    for (std::size_t k = 0; k < inputs.size(); ++k)
        assembly.Foresee(inputs[k], selections[k]);
    for (std::size_t k = 0; k < inputs.size(); ++k)
        assembly.Add(inputs[k], selections[k]);
    return assembly.Finish().Records();
}

} // namespace

TEST(UniqueLabels, ARepeatTakesALabelThatNoStringOfTheOutputAsksFor) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::vector<std::string>>> inputs; // inputs, models, strings
        std::vector<std::vector<std::size_t>> chosen;              // per input; empty: every model
        std::vector<std::string> labels;
    } cases[] = {
        // The second MC01 would be MC02 (GC02/MC02), which the third alignment asks for: MC03.
        {"alignments MC01, MC01, MC02",
         {{{"alignment MC01", "alignment MC01", "alignment MC02"}}},
         {},
         {"GC01/MC01", "MC01/GC01", "GC03/MC03", "MC03/GC03", "GC02/MC02", "MC02/GC02"}},
        {"Kerb left, Kerb right, Ker2: Ker2 stays with its string",
         {{{"3d Kerb left", "3d Kerb right", "3d Ker2"}}},
         {},
         {"Kerb/", "Ker3/", "Ker2/"}},
        {"three of one label and the first two free numbers asked for",
         {{{"3d Kerb a", "3d Kerb b", "3d Kerb c", "3d Ker2", "3d Ker3"}}},
         {},
         {"Kerb/", "Ker4/", "Ker5/", "Ker2/", "Ker3/"}},
        {"across models", {{{"3d Kerb"}, {"3d Kerb"}, {"3d Ker2"}}}, {}, {"Kerb/", "Ker3/", "Ker2/"}},
        {"a model not chosen asks for nothing",
         {{{"3d Kerb"}, {"3d Kerb"}, {"3d Ker2"}}},
         {{0, 1}},
         {"Kerb/", "Ker2/"}},
        {"a point string holds MC01 first: the alignment MC01 takes the pair after MC02",
         {{{"3d MC01 edge", "alignment MC01", "alignment MC02"}}},
         {},
         {"MC01/", "GC03/MC03", "MC03/GC03", "GC02/MC02", "MC02/GC02"}},
        {"unnamed strings, and a name that asks for the first free label of theirs",
         {{{"3d", "3d", "3d Aut2 x"}}},
         {},
         {"Auto/", "Aut3/", "Aut2/"}},
        {"interface strings carry INT and ask for nothing",
         {{{"interface Kerb", "3d Kerb", "3d Kerb", "interface Ker2"}}},
         {},
         {"INT/", "Kerb/", "Ker2/", "INT/"}},
        {"merged: the second input's strings ask before the first input's are written",
         {{{"alignment MC01", "alignment MC01"}}, {{"alignment MC02", "3d Ker2"}}, {{"3d Kerb", "3d Kerb"}}},
         {},
         {"GC01/MC01", "MC01/GC01", "GC03/MC03", "MC03/GC03", "GC02/MC02", "MC02/GC02", "Ker2/", "Kerb/",
          "Ker3/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts;
        for (const auto& models : c.inputs)
            texts.push_back(Text(models));
        EXPECT_EQ(HeaderLabels(Convert(texts, c.chosen)), c.labels);
    }
}

// The names table lists the strings by their names as read, repeated masters numbered; the headers
// of the strings whose labels were unique carry the labels their names make.
TEST(UniqueLabels, TheNamesTableAndTheHeadersAgree) {
    const std::vector<std::string> records =
        Convert({Text({{"alignment MC01", "alignment MC01", "alignment MC02"}})}, {});
    EXPECT_EQ(TableNames(records), (std::vector<std::string>{"MC01 - Geometry", "MC01", "MC01 - Geometry",
                                                             "MC01-1", "MC02 - Geometry", "MC02"}));
    const std::vector<std::string> labels = HeaderLabels(records);
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[4], "GC02/MC02"); // MC02 - Geometry
    EXPECT_EQ(labels[5], "MC02/GC02"); // MC02
}

// The merge of the library call tells the assembly of every input before it converts the first.
TEST(UniqueLabels, AMergedConversionKnowsEveryInputsLabelsFirst) {
    const std::filesystem::path folder = genioconv::testing::FreshFolder("unique-merge");
    std::ofstream(folder / "a.12da") << Text({{"alignment MC01", "alignment MC01"}});
    std::ofstream(folder / "b.12da") << Text({{"alignment MC02"}});
    ConversionOptions options;
    options.Inputs = {(folder / "a.12da").string(), (folder / "b.12da").string()};
    options.Output = (folder / "ab.mos").string();
    options.Merge = true;
    options.UniqueLabels = true;
    const ConversionReport report = genioconv::Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten) << report.Failure.Message;
    std::vector<std::string> records;
    std::istringstream text(genioconv::testing::ReadWhole(folder / "ab.mos"));
    for (std::string line; std::getline(text, line);)
        records.push_back(line.substr(0, line.size() - 1)); // without the CR
    EXPECT_EQ(HeaderLabels(records), (std::vector<std::string>{"GC01/MC01", "MC01/GC01", "GC03/MC03",
                                                               "MC03/GC03", "GC02/MC02", "MC02/GC02"}));
}
