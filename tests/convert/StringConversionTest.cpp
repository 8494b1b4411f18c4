#include "base/Basics.h"
#include "convert/ConversionRun.h"
#include "genio/Records.h"
#include "reader/Scanning.h"
#include "reader/TextPrimitives.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;
using Records = std::vector<std::string>;

namespace {

// Assembles the output of every model of the text.
Records Assemble(const std::string& text, AssemblySummary* summary = nullptr, bool uniqueLabels = false) {
    const InputLines lines = InputLines::FromBytes(text);
    ModelSelection selection;
    for (const ModelEntry& model : ListModels(lines))
        selection.Select(model.HeaderLine);
    OutputLines output;
    AssembleOutput(lines, "/x/Test.12da", selection, output, summary, nullptr, uniqueLabels);
    return output.Records();
}

std::string Reals(double a, double b, double c) {
    return FormatGenioReal(a) + FormatGenioReal(b) + FormatGenioReal(c);
}

const std::string Zeros = Reals(0, 0, 0);
const std::string Missing = "-9.9900000000000000E+02";

} // namespace

TEST(StringConversion, PlainStringsLevelsAndLabels) {
    AssemblySummary summary;
    const Records records =
        Assemble("model m\n{\n"
                 " string 2d {\n  name Kerb9\n  z 12.5\n  data {\n   1 2\n   3 4 99\n  }\n }\n"
                 " string 2d {\n  name ab\n  data {\n   5 6\n  }\n }\n"
                 " string interface {\n  name \"CUT A\"\n  data {\n   7 8 9\n  }\n }\n"
                 " string 3d {\n  data {\n  }\n }\n"
                 "}\n",
                 &summary);
    const Records expected = {
        "GENIO   TEST", "017,RADI", "001FORMAT(3D23.17)", "003,ORDR,4=1,1,2,3,",
        "080,Kerb,    ,5=       0.0,       0.0,    7703", Reals(1, 2, 12.5), Reals(3, 4, 12.5), Zeros,
        // A 2d string without a level writes the missing level, as every string kind does.
        "080,ab,    ,5=       0.0,       0.0,    7703", FormatGenioReal(5) + FormatGenioReal(6) + Missing,
        Zeros, "080,INT,    ,5=       0.0,       0.0,    7703", Reals(7, 8, 9), Zeros,
        // An unnamed string with an empty data block writes nothing (it still uses its number).
        "000 PLOV.STRING_NAMES", "000 Start string names", "000 Index=0 Type=Design Name=Kerb9",
        "000 Index=1 Type=Design Name=ab", "000 Index=2 Type=InterfaceCut Name=CUT A", "000 End string names",
        "999", "FINISH  "};
    EXPECT_EQ(records, expected);
    ASSERT_EQ(summary.Dropped.size(), 1u);
    EXPECT_EQ(summary.Dropped[0].Name, "Auto1");
    EXPECT_EQ(summary.Dropped[0].Line, 23u);
    EXPECT_EQ(summary.Dropped[0].Reason, "its data block at line 24 holds no point (a point needs x and y)");
}

// Point lines of the usual shape and of others, one after the other in a block: each is read for
// its own values, whichever way it is read, and the next line starts where it ends.
TEST(StringConversion, PointLinesOfEveryShapeInOneBlock) {
    const Records records = Assemble("model m\n{\n string 3d {\n  name p\n  data {\n"
                                     "   1 2 3\n"
                                     "   \n"
                                     "   4e1 5 6\n"
                                     "   +7 8 9\n"
                                     "\t10 11\t\n"
                                     "   12 13 null\n"
                                     "   14 15 16 and words after\n"
                                     "17 18 19\n"
                                     "  }\n }\n}\n");
    const Records points(records.begin() + 5, records.begin() + 12);
    const Records expected = {Reals(1, 2, 3),
                              Reals(40, 5, 6),
                              Reals(7, 8, 9),
                              FormatGenioReal(10) + FormatGenioReal(11) + Missing,
                              FormatGenioReal(12) + FormatGenioReal(13) + Missing,
                              Reals(14, 15, 16),
                              Reals(17, 18, 19)};
    EXPECT_EQ(points, expected);
    EXPECT_EQ(records[12], Zeros);
}

// A data block without a point to write is no string: a string of such blocks only is dropped with
// its reason, never written as a header and a terminator; a block without a point in a string that
// writes others is left out with a warning. Blocks of lines that are passed over count as empty.
TEST(StringConversion, BlocksWithoutAPointAreNotWritten) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t written;     // strings
        std::size_t dropped;     // strings
        std::size_t warnings;    // of the strings written
        std::string firstReason; // of the first string dropped
    } cases[] = {
        {"an empty data block", "model m\n{\n string 3d {\n  name e\n  data {\n  }\n }\n}\n", 0, 1, 0,
         "its data block at line 5 holds no point (a point needs x and y)"},
        {"blank lines only", "model m\n{\n string 3d {\n  name e\n  data {\n\n   \n  }\n }\n}\n", 0, 1, 0,
         "its data block at line 5 holds no point (a point needs x and y)"},
        {"one value a line",
         "model m\n{\n string 2d {\n  name e\n  z 4\n  data {\n   1\n   null 2\n  }\n }\n}\n", 0, 1, 0,
         "its data block at line 6 holds no point (a point needs x and y)"},
        {"an empty interface string",
         "model m\n{\n string interface {\n  name \"CUT A\"\n  data {\n  }\n }\n}\n", 0, 1, 0,
         "its data block at line 5 holds no point (a point needs x and y)"},
        {"an empty super string block",
         "model m\n{\n string super {\n  name s\n  data_3d {\n   1\n   2\n  }\n }\n}\n", 0, 1, 0,
         "its data block at line 5 holds no point (a point needs x and y)"},
        {"an empty block, then one with points",
         "model m\n{\n string 3d {\n  name e\n  data {\n  }\n  data {\n   1 2 3\n  }\n }\n}\n", 1, 0, 0, ""},
        {"a block with points, then an empty one",
         "model m\n{\n string 3d {\n  name e\n  data {\n   1 2 3\n  }\n  data {\n  }\n }\n}\n", 1, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssemblySummary summary;
        const Records records = Assemble(c.text, &summary);
        std::size_t written = 0;
        for (const auto& [code, count] : summary.StringsByType)
            written += count;
        EXPECT_EQ(written, c.written);
        // Every string block written holds a point between its header and its terminator.
        for (std::size_t k = 0; k + 1 < records.size(); ++k) {
            if (records[k].rfind("080,", 0) == 0) {
                EXPECT_NE(records[k + 1], Zeros);
            }
        }
        ASSERT_EQ(summary.Dropped.size(), c.dropped);
        if (c.dropped > 0) {
            EXPECT_EQ(summary.Dropped[0].Reason, c.firstReason);
        }
        EXPECT_EQ(summary.Warnings.size(), c.warnings);
    }
}

TEST(StringConversion, SuperStrings) {
    const Records records =
        Assemble("model m\n{\n"
                 " string super {\n  name ia_left\n  z 5\n  data_2d {\n   1 2\n   3 4\n  }\n }\n"
                 " string super {\n  name Intake\n  data_3d {\n   1 2 3\n   4 5\n  }\n }\n"
                 " string super {\n  name nolevel\n  data_2d {\n   1 2\n   3 4\n  }\n }\n"
                 " string super {\n  name short\n  data_3d {\n   1 2 3\n  }\n }\n"
                 " string super {\n  name drop\n  z -999\n  data_2d {\n   1 2\n   3 4\n  }\n }\n"
                 "}\n");
    const Records expected = {"GENIO   TEST",
                              "017,RADI",
                              "001FORMAT(3D23.17)",
                              "003,ORDR,4=1,1,2,3,",
                              "080,ia_l,    ,5=       0.0,       0.0,    7703",
                              Reals(1, 2, 5),
                              Reals(3, 4, 5),
                              Zeros,
                              "080,Inta,    ,5=       0.0,       0.0,    7703",
                              Reals(1, 2, 3),
                              FormatGenioReal(4) + FormatGenioReal(5) + Missing,
                              Zeros,
                              "000 PLOV.STRING_NAMES",
                              "000 Start string names",
                              "000 Index=0 Type=InterfaceCut Name=ia_left",
                              "000 Index=1 Type=InterfaceCut Name=Intake",
                              "000 End string names",
                              "999",
                              "FINISH  "};
    EXPECT_EQ(records, expected);
}

TEST(StringConversion, AutoNamesCountOverAllModelsAndDroppedStringsUseTheirNumber) {
    AssemblySummary summary;
    const Records records = Assemble("model a\n{\n string alignment {\n  chainage 0\n }\n string 3d\n"
                                     " string 3d {\n  data {\n   1 2 3\n  }\n }\n}\n"
                                     "model b\n{\n string 3d {\n  data {\n   1 2 3\n  }\n }\n}\n",
                                     &summary);
    EXPECT_NE(std::find(records.begin(), records.end(), "000 Index=0 Type=Design Name=Auto3"), records.end());
    EXPECT_NE(std::find(records.begin(), records.end(), "000 Index=1 Type=Design Name=Auto4"), records.end());
    ASSERT_EQ(summary.Dropped.size(), 2u);
    EXPECT_EQ(summary.Dropped[0].Name, "Auto1");
    EXPECT_EQ(summary.Dropped[1].Name, "Auto2");
    EXPECT_EQ(summary.ModelsWalked, 2u);
    EXPECT_EQ(summary.StringsByType["3D"], 2u);
}

TEST(StringConversion, ErrorsCarryTheLineOfTheBadNumber) {
    try {
        Assemble("model a\n{\n string 3d {\n  data {\n   1 2 3\n   1 x 3\n  }\n }\n}\n");
        FAIL();
    } catch (const RunError& error) {
        EXPECT_EQ(error.Line(), 6);
        EXPECT_STREQ(error.what(), "'x' is not a valid floating point value");
    }
    try {
        Assemble("model a\n{\n string 2d {\n  z high\n  data {\n  }\n }\n}\n");
        FAIL();
    } catch (const RunError& error) {
        EXPECT_EQ(error.Line(), 4); // the attribute's own line
    }
}

// A file that ends inside a block was cut short or is still being written: nothing of it is written,
// and the error names the file's last line and the block it ends in.
TEST(StringConversion, FileEndingInsideABlockEndsTheRun) {
    struct Case {
        std::string text;
        long line;
        std::string message;
    } cases[] = {
        {"model a\n{\n string 3d {\n  data {", 4,
         "The file ends inside the data block that begins at line 4 and 2 blocks around it: it was cut "
         "short, or it "
         "is still being written"},
        {"model a\n{\n string 3d {\n  data {\n 1 2 3\n 4 5 6.", 6,
         "The file ends inside the data block that begins at line 4 and 2 blocks around it: it was cut "
         "short, or it "
         "is still being written"},
        {"model a\n{\n string 3d {\n  data {\n 1 2 3\n }\n }\n", 7,
         "The file ends inside the model that begins at line 1: it was cut short, or it is still being "
         "written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Assemble(c.text);
            ADD_FAILURE() << "converted";
        } catch (const RunError& error) {
            EXPECT_EQ(error.Line(), c.line);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// Names are only names: a model or string named with a keyword, a brace or a quote, written before
// or after its data block, quoted or not, lists and converts exactly as one with a plain name.
TEST(StringConversion, NamesThatHoldKeywordsAreOnlyNames) {
    // `nameLine` writes the name line of a name; models are named on their header line.
    const auto file = [](const std::string& name, const auto& nameLine) {
        return "model \"" + name +
               "\"\n{\n"
               "  string 3d {\n    " +
               nameLine(name) +
               "\n    data {\n      1 2 3\n      4 5 6\n    }\n  }\n"
               "  string super {\n    data_3d {\n      7 8 9\n      10 11 12\n    }\n    " +
               nameLine(name) +
               "\n  }\n"
               "}\n"
               "model \"" +
               name +
               "\"\n{\n"
               "  string 2d {\n    " +
               nameLine(name) +
               "\n    z 3\n    data {\n      13 14\n    }\n  }\n"
               "}\n";
    };
    const auto quoted = [](const std::string& name) { return "name \"" + name + "\""; };
    const auto plain = [](const std::string& name) { return "name " + name; };
    // The output of the plain file with the plain name replaced: labels are the first four
    // characters of a name, the names table holds the whole name.
    const auto expectedFor = [&](const std::string& name) {
        Records records = Assemble(file("plain", quoted));
        for (std::string& record : records) {
            if (record.rfind("080,plai,", 0) == 0)
                record = "080," + name.substr(0, 4) + record.substr(8);
            const std::size_t at = record.find("Name=plain");
            if (at != std::string::npos)
                record = record.substr(0, at) + "Name=" + name;
            // A super string whose name begins with INT or IA is an interface cut.
            if (UpperCase(name).rfind("INT", 0) == 0 && record == "000 Index=1 Type=Design Name=" + name)
                record = "000 Index=1 Type=InterfaceCut Name=" + name;
        }
        return records;
    };
    const std::string names[] = {
        "string 7",  "model B", "text", "tin",       "full_tin",   "interface",
        "alignment", "super",   "data", "data_2d {", "chainage 5", "z 3",
        "hipdata",   "vipdata", "{",    "}",         "a{b}",       "string super_alignment {"};
    for (const std::string& name : names) {
        const bool plainForm = name.find_first_of("{}\"") == std::string::npos;
        for (const bool quotedForm : {true, false}) {
            if (!quotedForm && !plainForm)
                continue; // unquoted, a brace is structure
            SCOPED_TRACE(name + (quotedForm ? " (quoted)" : " (unquoted)"));
            const std::string text = quotedForm ? file(name, quoted) : file(name, plain);
            const std::vector<ModelEntry> models = ListModels(InputLines::FromBytes(text));
            ASSERT_EQ(models.size(), 2u);
            EXPECT_EQ(models[0].Name, name);
            EXPECT_EQ(models[1].Name, name);
            EXPECT_EQ(Assemble(text), expectedFor(name));
        }
    }
}

TEST(StringConversion, LabelsThatStringsShareAreReportedOrMadeUnique) {
    // Two kerbs, an interface string and two alignments of the same road whose names begin alike.
    const std::string alignment =
        "  hipdata {\n   1000 1000 0\n   1000 1100 0\n   1050 1200 200\n   1050 1400 0\n  }\n"
        "  vipdata {\n   0 50\n   150 53 100 parabola\n   380 49\n  }\n";
    const std::string text = "model Design\n{\n"
                             " string 3d {\n  name \"Kerb left\"\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n"
                             " string 3d {\n  name \"Kerb right\"\n  data {\n   1 3 3\n   4 6 6\n  }\n }\n"
                             " string interface {\n  name A\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n"
                             " string interface {\n  name B\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n"
                             "}\nmodel Roads\n{\n"
                             " string alignment {\n  name MC10\n" +
                             alignment +
                             " }\n"
                             " string alignment {\n  name \"MC10 old\"\n" +
                             alignment +
                             " }\n"
                             "}\n";
    AssemblySummary shared, unique;
    const Records plain = Assemble(text, &shared);
    const Records relabelled = Assemble(text, &unique, true);

    // Shared: each string that meets a label already held says so, naming the holder. The
    // interface strings all carry "INT" by their kind, which is no clash.
    ASSERT_EQ(shared.Warnings.size(), 2u);
    EXPECT_EQ(shared.Warnings[0].Name, "Kerb right");
    EXPECT_EQ(shared.Warnings[0].Line, 10u);
    EXPECT_EQ(shared.Warnings[0].Text,
              "its label 'Kerb' is also the label of string 'Kerb left' of model 'Design' "
              "(line 3); a GENIO reader may take the two for one string");
    EXPECT_EQ(shared.Warnings[1].Name, "MC10 old");
    EXPECT_EQ(shared.Warnings[1].Text, "its label 'GC10' is also the label of string 'MC10' of model 'Roads' "
                                       "(line 34); a GENIO reader may take the two for one string");
    ASSERT_EQ(unique.Warnings.size(), 2u);
    EXPECT_EQ(unique.Warnings[1].Text, "its label 'GC10' is also the label of string 'MC10' of model 'Roads' "
                                       "(line 34); it was written as 'GC12'");

    // The two outputs differ in the headers of the renamed strings alone: the names table, the
    // points and the geometry are the same.
    ASSERT_EQ(plain.size(), relabelled.size());
    std::vector<std::pair<std::string, std::string>> differences;
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != relabelled[i])
            differences.emplace_back(plain[i].substr(0, 14), relabelled[i].substr(0, 14));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"080,Kerb,    ,", "080,Ker2,    ,"},
        {"080,GC10,MC10,", "080,GC12,MC12,"}, // the 12D string names its master
        {"080,MC10,GC10,", "080,MC12,GC12,"}, // and the master its 12D string
    };
    EXPECT_EQ(differences, expected);
}

TEST(StringConversion, AnInterfaceStringIsListedByItsNameThenCarriesInt) {
    // Both blocks of an interface string are labelled INT; its first block is listed under the
    // string's own name, every later one under INT.
    const Records records = Assemble("model m\n{\n string interface {\n  name \"CUT A\"\n"
                                     "  data {\n   1 2 3\n  }\n  data {\n   4 5 6\n  }\n }\n}\n");
    const Records expected = {"GENIO   TEST",
                              "017,RADI",
                              "001FORMAT(3D23.17)",
                              "003,ORDR,4=1,1,2,3,",
                              "080,INT,    ,5=       0.0,       0.0,    7703",
                              Reals(1, 2, 3),
                              Zeros,
                              "080,INT,    ,5=       0.0,       0.0,    7703",
                              Reals(4, 5, 6),
                              Zeros,
                              "000 PLOV.STRING_NAMES",
                              "000 Start string names",
                              "000 Index=0 Type=InterfaceCut Name=CUT A",
                              "000 Index=1 Type=InterfaceCut Name=INT",
                              "000 End string names",
                              "999",
                              "FINISH  "};
    EXPECT_EQ(records, expected);
}

TEST(StringConversion, HorizontalDataNestedInAdditionalGeometryIsNotTheRoad) {
    // Current exports keep superelevation and widening as additional geometry inside a super
    // alignment, with horizontal data of their own: the road is its own horizontal_data alone.
    const std::string road = "  horizontal_data {\n   data_2d {\n    0 0\n    0 100\n   }\n  }\n"
                             "  vertical_data {\n   data_2d {\n    0 10\n    100 11\n   }\n  }\n";
    const std::string additional = "  additional_geometry {\n   name widening\n"
                                   "   horizontal_data {\n    data_2d {\n     500 500\n     900 900\n    }\n   }\n  }\n";
    const auto file = [](const std::string& body) {
        return "model m\n{\n string super_alignment {\n  name MC01\n" + body + " }\n}\n";
    };
    const Records plain = Assemble(file(road));
    EXPECT_EQ(Assemble(file(road + additional)), plain);
    EXPECT_EQ(Assemble(file(additional + road)), plain);
}
