#include "plan/Plan.h"

#include "base/Windows1252.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;

TEST(PlanText, Windows1252BecomesUtf8) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"MC01 - kerb", "MC01 - kerb"},
        {"\xE9", "\xC3\xA9"},     // e acute, U+00E9
        {"\xA0", "\xC2\xA0"},     // no-break space, U+00A0
        {"\xFF", "\xC3\xBF"},     // y diaeresis, U+00FF
        {"\x80", "\xE2\x82\xAC"}, // euro sign, U+20AC
        {"\x96", "\xE2\x80\x93"}, // en dash, U+2013
        {"\x9F", "\xC5\xB8"},     // Y diaeresis, U+0178
        {"\x8A", "\xC5\xA0"},     // S caron, U+0160
        {"\x81", "\xC2\x81"},     // unused byte: the C1 control U+0081
        {"\x9D", "\xC2\x9D"},     // unused byte: U+009D
        {"Caf\xE9 \x80 5", "Caf\xC3\xA9 \xE2\x82\xAC 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Windows1252ToUtf8(c.in), c.out) << c.in;
}

TEST(PlanCollector, KeepsStringsInOrderWithoutCopyingTheirPoints) {
    PlanCollector collector;
    std::vector<const PlanPoint*> buffers;
    for (int k = 0; k < 50; ++k) {
        PlanString s;
        s.Model = "Survey";
        s.Name = "S" + std::to_string(k);
        s.Points.assign(1000, PlanPoint{static_cast<double>(k), 2.0 * k});
        buffers.push_back(s.Points.data());
        collector.Add(std::move(s));
    }
    ASSERT_EQ(collector.Strings().size(), 50u);
    for (int k = 0; k < 50; ++k) {
        const PlanString& s = collector.Strings()[static_cast<std::size_t>(k)];
        EXPECT_EQ(s.Name, "S" + std::to_string(k));
        EXPECT_EQ(s.Points.data(), buffers[static_cast<std::size_t>(k)]);
        EXPECT_EQ(s.Points.back().Y, 2.0 * k);
    }
}
