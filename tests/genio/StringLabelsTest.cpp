#include "genio/StringLabels.h"

#include <gtest/gtest.h>
#include <string>

using namespace genioconv;

TEST(StringLabels, NumberedLabelsKeepTheFormOfALabel) {
    // The label's first characters, then the number: four characters at most.
    const struct {
        const char* label;
        unsigned n;
        const char* expected;
    } cases[] = {
        {"Kerb", 2, "Ker2"}, {"Kerb", 10, "Ke10"}, {"Kerb", 123, "K123"}, {"Kerb", 1000, "1000"},
        {"AB", 2, "AB2"},    {"ABC", 2, "ABC2"},   {"ABC", 10, "AB10"},   {"K", 5, "K5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberedLabel(c.label, c.n), c.expected) << c.label << " " << c.n;
}

TEST(StringLabels, ASharedLabelIsReportedWithTheStringThatHoldsIt) {
    StringLabels labels;
    EXPECT_EQ(labels.PointString("Kerb", {"Design", "Kerb left", 3}).Note, "");
    const StringLabels::Claim second = labels.PointString("Kerb", {"Design", "Kerb right", 9});
    EXPECT_EQ(second.Label, "Kerb");
    EXPECT_EQ(second.Note,
              "its label 'Kerb' is also the label of string 'Kerb left' of model 'Design' (line 3); "
              "a GENIO reader may take the two for one string");
    // Labels differ by case: "KERB" is a label of its own.
    EXPECT_EQ(labels.PointString("KERB", {"Design", "KERB", 15}).Note, "");
    // An alignment holds two labels; either one shared is reported.
    EXPECT_EQ(labels.Alignment("MC10", {"Roads", "MC10", 20}).Note, "");
    const StringLabels::Claim old = labels.Alignment("mc10 old", {"Roads", "mc10 old", 40});
    EXPECT_EQ(old.Label, "GC10");
    EXPECT_EQ(old.MasterLabel, "MC10");
    EXPECT_EQ(old.Note, "its label 'GC10' is also the label of string 'MC10' of model 'Roads' (line 20); "
                        "a GENIO reader may take the two for one string");
    // A point string named like a master label shares it too.
    EXPECT_NE(labels.PointString("MC10", {"Design", "MC10 edge", 50}).Note, "");
}

TEST(StringLabels, UniqueLabelsAreFreeAndKeepAnAlignmentsPair) {
    StringLabels labels(true);
    EXPECT_EQ(labels.PointString("Kerb", {"Design", "Kerb left", 3}).Label, "Kerb");
    // Ker2 is held already by a string of that name: the next free one is Ker3.
    EXPECT_EQ(labels.PointString("Ker2", {"Design", "Ker2", 5}).Label, "Ker2");
    const StringLabels::Claim right = labels.PointString("Kerb", {"Design", "Kerb right", 9});
    EXPECT_EQ(right.Label, "Ker3");
    EXPECT_EQ(right.Note,
              "its label 'Kerb' is also the label of string 'Kerb left' of model 'Design' (line 3); "
              "it was written as 'Ker3'");
    // A later string whose own label is one given away gets a free one in turn.
    EXPECT_EQ(labels.PointString("Ker3", {"Design", "Ker3", 12}).Label, "Ker4");

    EXPECT_EQ(labels.Alignment("MC10", {"Roads", "MC10", 20}).Label, "GC10");
    const StringLabels::Claim old = labels.Alignment("MC10 old", {"Roads", "MC10 old", 40});
    EXPECT_EQ(old.Label, "GC12");
    EXPECT_EQ(old.MasterLabel, "MC12");
    // A name whose first letter is not M keeps it in the geometry label, as its name makes it.
    EXPECT_EQ(labels.Alignment("XC10", {"Roads", "XC10", 60}).MasterLabel, "MC13");
    const StringLabels::Claim x = labels.Alignment("XC10", {"Roads", "XC10", 60});
    EXPECT_EQ(x.Label, "XC14");
    EXPECT_EQ(x.MasterLabel, "MC14");
}
