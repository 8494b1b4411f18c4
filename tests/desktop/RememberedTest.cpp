#include "desktop/Remembered.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

class MapStore : public SettingsStore {
public:
    std::map<std::string, std::string> Values;
    std::string Value(const std::string& key) const override {
        const auto found = Values.find(key);
        return found == Values.end() ? std::string() : found->second;
    }
    void SetValue(const std::string& key, const std::string& value) override { Values[key] = value; }
};

} // namespace

// The recent files: the latest first, a file named again moved to the front (on Windows whatever its
// letter case), eight at most.
TEST(Remembered, RecentFilesLatestFirstEightAtMost) {
    MapStore store;
    Remembered remembered(store);
    for (int k = 1; k <= 10; ++k)
        remembered.RememberRecentFile("/jobs/site" + std::to_string(k) + ".12da");
    std::vector<std::string> expected;
    for (int k = 10; k >= 3; --k)
        expected.push_back("/jobs/site" + std::to_string(k) + ".12da");
    EXPECT_EQ(remembered.RecentFiles(), expected);
    remembered.RememberRecentFile("/JOBS/SITE5.12DA", true);
    const std::vector<std::string> files = remembered.RecentFiles();
    EXPECT_EQ(files.front(), "/JOBS/SITE5.12DA");
    EXPECT_EQ(files.size(), 8u);
    EXPECT_EQ(std::count(files.begin(), files.end(), "/jobs/site5.12da"), 0);
}

// Ticks per file: any bytes in a model's name, an empty name keeping its place; each file its own.
TEST(Remembered, TicksPerFileKeepEveryName) {
    MapStore store;
    Remembered remembered(store);
    const std::vector<std::string> models = {"Roads, old", "",
                                             "Stra\xDF"
                                             "e=1",
                                             "[x]"};
    remembered.RememberTicks("/jobs/a.12da", models);
    remembered.RememberTicks("/jobs/b.12da", {"Other"});
    EXPECT_EQ(remembered.Ticks("/jobs/a.12da"), models);
    EXPECT_EQ(remembered.Ticks("/jobs/b.12da"), std::vector<std::string>{"Other"});
    EXPECT_TRUE(remembered.Ticks("/jobs/c.12da").empty());
    for (const auto& [key, value] : store.Values) // keys and values an INI file holds as they are
        EXPECT_EQ(key.find_first_of("=[]\n"), std::string::npos) << key;
}

TEST(Remembered, FoldersUniqueLabelsAndPlaces) {
    MapStore store;
    Remembered remembered(store);
    EXPECT_FALSE(remembered.UniqueLabels());
    remembered.SetUniqueLabels(true);
    EXPECT_TRUE(remembered.UniqueLabels());
    remembered.RememberFolder("save", "/out");
    remembered.RememberFolder("save", ""); // an empty folder forgets nothing
    EXPECT_EQ(remembered.LastFolder("save"), "/out");
    EXPECT_EQ(remembered.LastFolder("open"), "");
    EXPECT_FALSE(remembered.Place("modelSelection"));
    remembered.RememberPlace("modelSelection", {-20, 30, 900, 600});
    const std::optional<WindowPlace> place = remembered.Place("modelSelection");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->Left, -20);
    EXPECT_EQ(place->Top, 30);
    EXPECT_EQ(place->Width, 900);
    EXPECT_EQ(place->Height, 600);
    store.Values["windows/broken"] = "12,x";
    EXPECT_FALSE(remembered.Place("broken"));
}

// A place remembered on a larger screen, or half off this one, is put whole on the screen.
TEST(Remembered, APlaceIsPutWholeOnTheScreen) {
    struct Case {
        WindowPlace Place, Expected;
    };
    const WindowPlace screen{0, 0, 1280, 1024};
    const Case cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},
        {{900, 700, 800, 600}, {480, 424, 800, 600}},
        {{-300, -50, 800, 600}, {0, 0, 800, 600}},
        {{0, 0, 1920, 1080}, {0, 0, 1280, 1024}},
    };
    for (const Case& c : cases) {
        const WindowPlace fitted = FitPlaceInto(c.Place, screen);
        EXPECT_EQ(std::vector<int>({fitted.Left, fitted.Top, fitted.Width, fitted.Height}),
                  std::vector<int>({c.Expected.Left, c.Expected.Top, c.Expected.Width, c.Expected.Height}));
    }
}
