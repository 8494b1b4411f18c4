/*
 * Checks how coded string names become type names, how repeated names are told apart, and how the
 * result is written as "000" records. Lists built by Entries are changed in place by
 * MakeStringNamesUnique; the table test then passes such a list to WriteStringNamesTable, which
 * adds its records to an OutputLines.
 */
#include "genio/StringNames.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

// Builds inputs and expected lists alike, so a change in MakeStringNameEntry can alter both sides
// of a MakeUnique comparison unnoticed; the literal records in the Table test do not share that
// dependence.
StringNames Entries(std::initializer_list<std::pair<const char*, const char*>> list) {
    StringNames names;
    for (const auto& [name, code] : list)
        names.push_back(MakeStringNameEntry(name, code));
    return names;
}

} // namespace

TEST(StringNames, TypeNames) {
    EXPECT_EQ(StringTypeName("3D"), "Design");
    EXPECT_EQ(StringTypeName("5D"), "InterfaceCut");
    EXPECT_EQ(StringTypeName("6D"), "Master");
    EXPECT_EQ(StringTypeName("12D"), "Geometry");
    // Codes match by case: "6d" is not "6D" and falls back to Design, as the empty code does.
    EXPECT_EQ(StringTypeName("6d"), "Design");
    EXPECT_EQ(StringTypeName(""), "Design");
}

// Only repeated 6D names change here, compared without case among 6D entries; 3D and 12D repeats
// stay. Earlier entries keep their names: in a, A-1, A the last finds A-1 held and becomes A-2,
// while in A, A, A-1 the second takes A-1, so the third becomes A-1-1.
TEST(StringNames, MakeUnique) {
    struct Case {
        StringNames in;
        StringNames out;
    } cases[] = {
        {Entries({{"MC - Geometry", "12D"}, {"MC", "6D"}, {"MC - Geometry", "12D"}, {"MC", "6D"}}),
         Entries({{"MC - Geometry", "12D"}, {"MC", "6D"}, {"MC - Geometry", "12D"}, {"MC-1", "6D"}})},
        {Entries({{"Mc", "6D"}, {"MC", "6D"}}), Entries({{"Mc", "6D"}, {"MC-1", "6D"}})},
        {Entries({{"A", "6D"}, {"A", "6D"}, {"A", "6D"}}),
         Entries({{"A", "6D"}, {"A-1", "6D"}, {"A-2", "6D"}})},
        {Entries({{"A", "6D"}, {"A", "6D"}, {"A-1", "6D"}}),
         Entries({{"A", "6D"}, {"A-1", "6D"}, {"A-1-1", "6D"}})},
        {Entries({{"A", "3D"}, {"A", "6D"}, {"A", "3D"}}), Entries({{"A", "3D"}, {"A", "6D"}, {"A", "3D"}})},
        {Entries({{"a", "6D"}, {"A-1", "6D"}, {"A", "6D"}}),
         Entries({{"a", "6D"}, {"A-1", "6D"}, {"A-2", "6D"}})},
    };
    for (Case& c : cases) {
        MakeStringNamesUnique(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(StringNames, Table) {
    StringNames names = Entries({{"kerb", "3D"},
                                 {"CUT A", "5D"},
                                 {"MC - Geometry", "12D"},
                                 {"MC", "6D"},
                                 {"MC - Geometry", "12D"},
                                 {"MC", "6D"}});
    MakeStringNamesUnique(names);
    OutputLines output;
    WriteStringNamesTable(names, output);
    EXPECT_EQ(output.Records(), (std::vector<std::string>{
                                    "000 PLOV.STRING_NAMES",
                                    "000 Start string names",
                                    "000 Index=0 Type=Design Name=kerb",
                                    "000 Index=1 Type=InterfaceCut Name=CUT A",
                                    "000 Index=2 Type=Geometry Name=MC - Geometry",
                                    "000 Index=3 Type=Master Name=MC",
                                    "000 Index=4 Type=Geometry Name=MC - Geometry",
                                    "000 Index=5 Type=Master Name=MC-1",
                                    "000 End string names",
                                }));
    // An empty list writes no records, not even the heading and the start and end lines.
    OutputLines empty;
    WriteStringNamesTable({}, empty);
    EXPECT_TRUE(empty.Empty());
}
