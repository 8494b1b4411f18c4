/*
 * Checks which two inputs would be written to one output file. OutputsClash takes the inputs in
 * order and an output folder, where an empty one means beside each input, and gives the indexes,
 * from zero, of the earlier and the later input, or nullopt when no two outputs meet.
 */
#include "convert/Conversion.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace genioconv;

using Pair = std::optional<std::pair<std::size_t, std::size_t>>;

// Inputs written under their own names with ".mos", beside themselves or into one folder: the first
// input whose output another before it writes, with the first of those.
TEST(OutputsClash, TheFirstInputThatWouldReplaceAnEarlierOnesOutput) {
    // The later index decides: with a, b, b, a the second b at 2 comes before the second a at 3,
    // so the pair is {1, 2} and not {0, 3}.
    const struct Case {
        const char* what;
        std::vector<std::string> inputs;
        std::string folder;
        Pair expected;
    } cases[] = {
        {"one name in two folders, each beside itself", {"a/site.12da", "b/site.12da"}, "", std::nullopt},
        {"one name in two folders, into one", {"a/site.12da", "b/site.12da"}, "out", Pair({0, 1})},
        {"the folder with its separator", {"a/site.12da", "b/site.12da"}, "out/", Pair({0, 1})},
        {"an archive and a file of one name", {"x.12da", "y.12da", "x.12daz"}, "", Pair({0, 2})},
        {"the same file twice, spelled apart", {"a/site.12da", "a/../a/./site.12da"}, "", Pair({0, 1})},
        {"doubled separators", {"a//site.12da", "a/site.12da"}, "", Pair({0, 1})},
        {"the earliest second of a pair, with the first of its name",
         {"a.12da", "b.12da", "b.12da", "a.12da"},
         "",
         Pair({1, 2})},
        {"a name three times", {"c.12da", "a.12da", "c.12da", "c.12da"}, "out", Pair({0, 2})},
        {"names that differ", {"a.12da", "b.12da", "c.12da"}, "out", std::nullopt},
        {"no inputs", {}, "out", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OutputsClash(c.inputs, c.folder), c.expected);
    }

    // Many inputs: 10,000 names, the one at 9000 repeated last.
    std::vector<std::string> many;
    for (int k = 0; k < 10000; ++k)
        many.push_back("in/F" + std::to_string(k) + ".12da");
    EXPECT_EQ(OutputsClash(many, "out"), std::nullopt);
    many.push_back("elsewhere/F9000.12da");
    // The added input has index 10000, and "out" brings both F9000 outputs together.
    EXPECT_EQ(OutputsClash(many, "out"), Pair({9000, 10000}));
    // Beside their inputs they stay apart, under "in" and "elsewhere".
    EXPECT_EQ(OutputsClash(many, ""), std::nullopt);
}
