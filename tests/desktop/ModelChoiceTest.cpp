#include "desktop/ModelChoice.h"

#include "convert/UserInterface.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

ModelChoice ThreeModels() {
    ModelChoice choice;
    choice.Add("SURVEY KERBS", ModelColourPlain);
    choice.Add("Roads", ModelColourAlignment);
    choice.Add("Stra\xDF"
               "e Ost",
               ModelColourPlain); // Windows-1252: "Straße Ost"
    return choice;
}

} // namespace

// The filter shows the names that hold its text in any letter case, in the file's order; All and None
// act on what it shows; the ticks it hides are counted under the list.
TEST(ModelChoice, TheFilterDecidesWhatAllAndNoneTickAndCountsWhatItHides) {
    struct Case {
        const char* Filter;
        std::vector<std::size_t> Shown;
    };
    const Case cases[] = {
        {"", {0, 1, 2}},
        {"road", {1}},
        {"ROAD", {1}},
        {"s", {0, 1, 2}},
        {"STRASSE", {}},
        {"STRA\xC3\x9F"
         "E",
         {2}}, // "STRAßE" as typed (UTF-8)
        {"zz", {}},
    };
    for (const Case& c : cases) {
        ModelChoice choice = ThreeModels();
        choice.SetFilter(c.Filter);
        EXPECT_EQ(choice.ShownItems(), c.Shown) << c.Filter;
        choice.TickShown(true); // All
        EXPECT_EQ(choice.TickedCount(), c.Shown.size()) << c.Filter;
        EXPECT_EQ(choice.HiddenTickedCount(), 0u);
        // Every model ticked, then None: what the filter hides stays ticked, and is counted.
        choice.SetFilter({});
        choice.TickShown(true);
        choice.SetFilter(c.Filter);
        choice.TickShown(false);
        EXPECT_EQ(choice.TickedCount(), 3 - c.Shown.size()) << c.Filter;
        EXPECT_EQ(choice.HiddenTickedCount(), 3 - c.Shown.size()) << c.Filter;
    }
}

TEST(ModelChoice, TheLineUnderTheListSaysHowManyTickedModelsTheFilterHides) {
    ModelChoice choice = ThreeModels();
    EXPECT_EQ(choice.HiddenTicksText(), "");
    choice.SetTicked(0, true);
    choice.SetFilter("road");
    EXPECT_EQ(choice.HiddenTicksText(), "1 ticked model hidden by the filter is converted too");
    choice.SetTicked(2, true);
    EXPECT_EQ(choice.HiddenTicksText(), "2 ticked models hidden by the filter are converted too");
    choice.SetTicked(1, true); // shown: not counted
    EXPECT_EQ(choice.HiddenTickedCount(), 2u);
}

// Esc clears a filter that holds text, and goes on to cancel the window only from an empty one.
TEST(ModelChoice, EscClearsTheFilterBeforeItCancels) {
    ModelChoice choice = ThreeModels();
    choice.SetFilter("road");
    EXPECT_TRUE(choice.EscapeClearsFilter());
    EXPECT_EQ(choice.Filter(), "");
    EXPECT_EQ(choice.ShownItems().size(), 3u);
    EXPECT_FALSE(choice.EscapeClearsFilter());
}

// A file starts with its only model ticked, else with the models ticked when it was converted last
// (names that are no longer there count for nothing); the ticks of another file serve only where one
// of them is a model of this one.
TEST(ModelChoice, TheTicksAFileStartsWith) {
    ModelChoice one;
    one.Add("Only", ModelColourPlain);
    one.StartTicks({});
    EXPECT_TRUE(one.IsTicked(0));

    ModelChoice three = ThreeModels();
    three.StartTicks({"Roads", "Gone"});
    EXPECT_EQ(three.TickedKeys(), std::vector<std::string>{"Roads"});
    three.StartTicks({});
    EXPECT_EQ(three.TickedCount(), 0u);

    EXPECT_FALSE(three.TickOnly({"Gone"}));
    EXPECT_EQ(three.TickedCount(), 0u);
    EXPECT_TRUE(three.TickOnly({"SURVEY KERBS", "Gone"}));
    EXPECT_EQ(three.TickedKeys(), std::vector<std::string>{"SURVEY KERBS"});
}

TEST(ModelChoice, TheTitleNamesTheFileAndItsPlaceAmongSeveral) {
    const std::string title = "Select the 12d Model Data to be Written to GENIO Road File";
    EXPECT_EQ(ModelChoice::Title(), title);
    EXPECT_EQ(ModelChoice::Title("/data/site.12da"), title + " \xE2\x80\x93 site.12da");
    EXPECT_EQ(ModelChoice::Title("Z:\\data\\MC20.12da", 0, 3), title + " \xE2\x80\x93 MC20.12da (1 of 3)");
    EXPECT_EQ(ModelChoice::Title("MC30.12da", 2, 3), title + " \xE2\x80\x93 MC30.12da (3 of 3)");
}

TEST(ModelChoice, AlignmentModelsAreBold) {
    const ModelChoice choice = ThreeModels();
    EXPECT_FALSE(choice.Bold(0));
    EXPECT_TRUE(choice.Bold(1));
    EXPECT_EQ(choice.Item(2).Name, "Stra\xC3\x9F"
                                   "e Ost");
}

// What a model holds gets the room it needs at the row's end, as long as the name keeps a third of
// the row or what it needs where less.
TEST(ModelChoice, TheContentsColumnTakesWhatItNeedsAndLeavesTheNameAThird) {
    struct Case {
        int Row, Name, Contents, Expected;
    };
    const Case cases[] = {
        {600, 100, 300, 300},              // 600 - (100 + 12) = 488 of room: all 300
        {600, 300, 500, 600 - (200 + 12)}, // the name keeps a third: 200
        {600, 50, 700, 600 - (50 + 12)},   // the name needs less than a third
        {30, 100, 100, 30 - (10 + 12)},    // the name's third and the gap, the rest
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelChoice::ContentsWidth(c.Row, c.Name, c.Contents, 12), c.Expected)
            << c.Row << " " << c.Name << " " << c.Contents;
}

TEST(FoldCase, SmallLettersOfTheAlphabetsOfSiteNames) {
    EXPECT_EQ(FoldCase("KERB Left"), "kerb left");
    EXPECT_EQ(FoldCase("\xC3\x84\xC3\x96\xC3\x9C"), "\xC3\xA4\xC3\xB6\xC3\xBC");         // ÄÖÜ
    EXPECT_EQ(FoldCase("\xCE\xA9\xCE\x9C"), "\xCF\x89\xCE\xBC");                         // ΩΜ
    EXPECT_EQ(FoldCase("\xD0\x94\xD0\xBE\xD1\x80"), "\xD0\xB4\xD0\xBE\xD1\x80");         // Дор
    EXPECT_EQ(FoldCase("\xC5\x81\xC3\xB3\x64\xC5\xBA"), "\xC5\x82\xC3\xB3\x64\xC5\xBA"); // Łódź
}
