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

TEST(StringLabels, ALabelAskedForLaterIsNotGivenToARepeat) {
    StringLabels labels(true);
    labels.ForeseePointString("Ker2");
    labels.ForeseeAlignment("mc02 old"); // GC02 and MC02
    EXPECT_EQ(labels.PointString("Kerb", {"Design", "Kerb left", 3}).Label, "Kerb");
    EXPECT_EQ(labels.PointString("Kerb", {"Design", "Kerb right", 9}).Label, "Ker3");
    // A string that asked for its label gets it.
    EXPECT_EQ(labels.PointString("Ker2", {"Design", "Ker2", 15}).Label, "Ker2");
    EXPECT_EQ(labels.Alignment("MC01", {"Roads", "MC01", 20}).Label, "GC01");
    const StringLabels::Claim again = labels.Alignment("MC01", {"Roads", "MC01", 40});
    EXPECT_EQ(again.Label + "/" + again.MasterLabel, "GC03/MC03");
    const StringLabels::Claim old = labels.Alignment("MC02 old", {"Roads", "MC02 old", 60});
    EXPECT_EQ(old.Label + "/" + old.MasterLabel, "GC02/MC02");
    EXPECT_EQ(old.Note, "");

    // Without unique labels nothing is kept aside: a label asked for later is shared when it comes.
    StringLabels shared;
    shared.ForeseePointString("Kerb");
    EXPECT_EQ(shared.PointString("Kerb", {"Design", "Kerb left", 3}).Note, "");
}

TEST(StringLabels, EveryFreeLabelOfAFormIsGivenOnceThenRepeatsShare) {
    // Repeat k of "Kerb" (from 1) takes the number k + 1: Ker2 to Ker9, Ke10 to Ke99, K100 to K999,
    // 1000 to 9999; 9998 repeats in all. The next one finds every label of the form taken.
    StringLabels labels(true);
    EXPECT_EQ(labels.PointString("Kerb", {"Design", "Kerb", 1}).Label, "Kerb");
    const struct {
        unsigned repeat;
        const char* label;
    } expected[] = {{1, "Ker2"},  {8, "Ker9"},   {9, "Ke10"},   {98, "Ke99"},
                    {99, "K100"}, {998, "K999"}, {999, "1000"}, {9998, "9999"}};
    std::size_t next = 0;
    for (unsigned repeat = 1; repeat <= 9998; ++repeat) {
        const StringLabels::Claim claim = labels.PointString("Kerb", {"Design", "Kerb", repeat + 1});
        if (next < std::size(expected) && expected[next].repeat == repeat) {
            EXPECT_EQ(claim.Label, expected[next++].label) << repeat;
        }
        ASSERT_NE(claim.Label, "Kerb") << repeat;
    }
    const StringLabels::Claim last = labels.PointString("Kerb", {"Design", "Kerb", 10000});
    EXPECT_EQ(last.Label, "Kerb");
    EXPECT_EQ(last.Note,
              "its label 'Kerb' is also the label of string 'Kerb' of model 'Design' (line 1); a GENIO "
              "reader may take the two for one string");
    // "Kerx" numbers as "Kerb" does (Ker2, Ke10, K100, 1000): its repeat finds each of them taken.
    EXPECT_EQ(labels.PointString("Kerx", {"Design", "Kerx", 20000}).Label, "Kerx");
    EXPECT_EQ(labels.PointString("Kerx", {"Design", "Kerx", 20001}).Note.find("it was written as"),
              std::string::npos);
}
