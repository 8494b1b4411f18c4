/*
 * Feeds single lines and a small block text to the line splitter and the block finder and compares
 * the results. A table runs each line through LineWords, whose keyword and header words come back
 * in upper case while the rest keeps its own, and then through BracesOf, which must report the
 * same braces. The block test relies on the same reading of quotes, and its line indexes start at
 * 0.
 */
#include "reader/LineWords.h"

#include "reader/LineBlock.h"

#include <gtest/gtest.h>
#include <string>

using namespace genioconv;

TEST(LineWords, KeywordHeaderWordsValuesAndBraces) {
    // A brace ends a word even without a blank, so "data_2d{" gives DATA_2D. It is no value
    // either: "arc { radius 5" passes over it and gives radius.
    struct Case {
        const char* line;
        const char* keyword;
        const char* header;
        const char* rest;
        const char* firstValue;
        bool opens, closes;
    } cases[] = {
        {"  string super_alignment {  ", "STRING", "STRING SUPER_ALIGNMENT", "super_alignment {",
         "super_alignment", true, false},
        {"name \"string 7\"", "NAME", "NAME", "\"string 7\"", "string 7", false, false},
        // Quoted text is one value whatever it holds: keywords, braces, blanks.
        {"name \"a {b} \"\"c\"\"\"", "NAME", "NAME", "\"a {b} \"\"c\"\"\"", "a {b} \"c\"", false, false},
        {"model \"B\" {", "MODEL", "MODEL", "\"B\" {", "B", true, false},
        {"data_2d{", "DATA_2D", "DATA_2D", "{", "", true, false},
        {"}", "", "", "", "", false, true},
        {"straight { }", "STRAIGHT", "STRAIGHT", "{ }", "", true, true},
        // Words after the "{" of a block line are no header words.
        {"arc { radius 5", "ARC", "ARC", "{ radius 5", "radius", true, false},
        {"\"\"", "", "", "", "", false, false},
        {"1.5 -2 3e4", "1.5", "1.5 -2 3E4", "-2 3e4", "-2", false, false},
        {"chainage\t100", "CHAINAGE", "CHAINAGE 100", "100", "100", false, false},
        {"name \"unclosed {", "NAME", "NAME", "\"unclosed {", "unclosed {", false, false},
        {"", "", "", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LineWords words(c.line);
        EXPECT_EQ(words.Keyword(), c.keyword);
        EXPECT_EQ(words.HeaderWords(), c.header);
        EXPECT_EQ(words.Rest(), c.rest);
        EXPECT_EQ(words.FirstValue(), c.firstValue);
        EXPECT_EQ(words.Opens(), c.opens);
        EXPECT_EQ(words.Closes(), c.closes);
        // Both ways of reading braces share one expectation, so they cannot drift apart, even on
        // an unclosed quote that swallows its "{".
        const LineBraces braces = BracesOf(c.line);
        EXPECT_EQ(braces.Opens, c.opens);
        EXPECT_EQ(braces.Closes, c.closes);
    }
}

TEST(LineWords, SplittingAgainReusesNothingOfTheLastLine) {
    LineWords words;
    // This line leaves a longer keyword, a value with doubled quotes and an open brace behind;
    // anything kept from it would show in one of the three checks on "z 5".
    words.Split("name \"a \"\"long\"\" name\" {");
    words.Split("z 5");
    EXPECT_EQ(words.Keyword(), "Z");
    EXPECT_EQ(words.FirstValue(), "5");
    EXPECT_FALSE(words.Opens());
}

TEST(LineBlock, DataAndNestedBlocks) {
    const InputLines lines = InputLines::FromBytes("data {\n"          // 0
                                                   " 1 2\n"            // 1
                                                   " \"}\" 3\n"        // 2: a quoted brace is text
                                                   "}\n"               // 3
                                                   "horizontal_data\n" // 4
                                                   "{\n"               // 5: the brace on its own line
                                                   " arc {\n"          // 6
                                                   "  radius 5\n"      // 7
                                                   " }\n"              // 8
                                                   "}\n"               // 9
                                                   "lonely\n"          // 10
                                                   "cut {\n"           // 11
                                                   " {\n");            // 12
    // The quoted brace at 2 ends nothing, so the block closes at 3, its content starts at 1 and
    // reading goes on at 4.
    const LineBlock data = DataBlockAt(lines, 0);
    EXPECT_EQ(data.Closing, 3u);
    EXPECT_EQ(data.First(), 1u);
    EXPECT_EQ(data.After(), 4u);
    const LineBlock nested = NestedBlockAt(lines, 4);
    EXPECT_EQ(nested.Brace, 5u);
    EXPECT_EQ(nested.First(), 6u);
    EXPECT_EQ(nested.Closing, 9u);
    EXPECT_EQ(NestedBlockAt(lines, 6).Closing, 8u);
    // The next line, "cut {", has a brace too, but behind a word, so it is not taken as the brace
    // of "lonely".
    const LineBlock single = NestedBlockAt(lines, 10); // no brace: a block of one line
    EXPECT_EQ(single.First(), single.End());
    EXPECT_EQ(single.Next(), 11u);
    // Two braces open and none closes. Next is then the line count, 13, which ends a walk over the
    // lines.
    const LineBlock cut = NestedBlockAt(lines, 11);
    EXPECT_FALSE(cut.Closed);
    EXPECT_EQ(cut.Next(), lines.Count());
}
