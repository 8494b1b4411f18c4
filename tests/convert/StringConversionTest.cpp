#include "convert/ConversionRun.h"
#include "genio/Records.h"
#include "base/Basics.h"
#include "reader/Scanning.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;
using Records = std::vector<std::string>;

namespace {

// Assembles the output of every model of the text.
Records Assemble(const std::string& text, AssemblySummary* summary = nullptr) {
    const InputLines lines = InputLines::FromBytes(text);
    ModelSelection selection;
    for (const ModelEntry& model : ListModels(lines))
        selection.Select(model.HeaderLine);
    OutputLines output;
    AssembleOutput(lines, "/x/Test.12da", selection, output, summary);
    return output.Records();
}

std::string Reals(double a, double b, double c) {
    return FormatGenioReal(a) + FormatGenioReal(b) + FormatGenioReal(c);
}

const std::string Zeros = Reals(0, 0, 0);
const std::string Null = FormatGenioReal(1e308);
const std::string Missing = "-9.9900000000000000E+02";

} // namespace

TEST(StringConversion, PlainStringsLevelsAndLabels) {
    const Records records =
        Assemble("model m\n{\n"
                 " string 2d {\n  name Kerb9\n  z 12.5\n  data {\n   1 2\n   3 4 99\n  }\n }\n"
                 " string 2d {\n  name ab\n  data {\n   5 6\n  }\n }\n"
                 " string interface {\n  name \"CUT A\"\n  data {\n   7 8 9\n  }\n }\n"
                 " string 3d {\n  data {\n  }\n }\n"
                 "}\n");
    const Records expected = {
        "GENIO   TEST", "017,RADI", "001FORMAT(3D23.17)", "003,ORDR,4=1,1,2,3,",
        "080,Kerb,    ,5=       0.0,       0.0,    7703", Reals(1, 2, 12.5), Reals(3, 4, 12.5), Zeros,
        // A 2d string without a level writes the unset value itself.
        "080,ab,    ,5=       0.0,       0.0,    7703", FormatGenioReal(5) + FormatGenioReal(6) + Null, Zeros,
        "080,INT,    ,5=       0.0,       0.0,    7703", Reals(7, 8, 9), Zeros,
        // An unnamed string with an empty data block still writes its header and terminator.
        "080,Auto,    ,5=       0.0,       0.0,    7703", Zeros, "000 PLOV.STRING_NAMES",
        "000 Start string names", "000 Index=0 Type=Design Name=Kerb9", "000 Index=1 Type=Design Name=ab",
        "000 Index=2 Type=InterfaceCut Name=CUT A", "000 Index=3 Type=Design Name=Auto1",
        "000 End string names", "999", "FINISH  "};
    EXPECT_EQ(records, expected);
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
        EXPECT_EQ(error.Line(), 3);
    }
}

TEST(StringConversion, FileEndingInsideABlock) {
    // The last line opens the data block: the walk must still end.
    const Records open = Assemble("model a\n{\n string 3d {\n  data {");
    EXPECT_EQ(open[4], "080,Auto,    ,5=       0.0,       0.0,    7703");
    const Records cut = Assemble("model a\n{\n string 3d {\n  data {\n 1 2 3\n 4 5 6");
    EXPECT_EQ(cut[5], Reals(1, 2, 3));
    EXPECT_EQ(cut[6], Reals(4, 5, 6));
    EXPECT_EQ(cut[7], Zeros);
}
