/*
 * Checks how lines of text become models and strings, from single lines up to whole texts. Lines
 * are first classified as model headers or string starts; on top of that come the extent of a
 * string's block, the names, the kind, and the list of models that hold something convertible. The
 * last tests cover the refusal of texts with unclosed blocks and the cleaning of names. Scanning
 * calls take line indexes from 0, while the errors of CheckBlocksClosed count lines from 1.
 */
#include "reader/Scanning.h"

#include "base/Basics.h"
#include "reader/TextPrimitives.h"

#include <gtest/gtest.h>
#include <string>

using namespace genioconv;

namespace {
// A newline at the end of the text adds no further line: three lines ending in one give a count of
// 3, which the unclosed block in StringBlockAt depends on.
InputLines Text(const std::string& text) {
    return InputLines::FromBytes(text);
}
} // namespace

TEST(Scanning, StringStartAndConvertible) {
    // The two flags are independent. A text string is not even a start, a tin is a start that
    // cannot be converted, and "string2d {" has convertible header words without being a start.
    struct Case {
        const char* header;
        bool start;
        bool convertible;
    } cases[] = {
        {"string 3d {", true, true},
        {"  String Super {  ", true, true},
        {"string text {", false, false},
        {"string tin {", true, false},
        {"full_tin {", true, false},
        {"// full_tin {", false, false},
        {"string 4d {", true, false},
        {"string alignment {", true, true},
        {"string interface {", true, true},
        {"string super_alignment {", true, true},
        {"string2d {", false, true}, // the keyword is STRING2D: no string start
        // Only the keyword position counts: a comment or a name that mentions a string is none.
        {"// a comment about a string here", false, false},
        {"name \"string 3d {\"", false, false},
        {"string 3d \"tin\" {", true, true}, // quoted text is no header word
    };
    for (const Case& c : cases) {
        const LineWords words(c.header);
        const BlockStartLine line = ClassifyLine(words);
        EXPECT_EQ(line.StringStart, c.start) << c.header;
        EXPECT_EQ(IsConvertibleString(words.HeaderWords()), c.convertible) << c.header;
        // The classified line needs both conditions, so "string2d {" must come out false here
        // although IsConvertibleString accepts its words.
        EXPECT_EQ(line.Convertible, c.start && c.convertible) << c.header;
    }
}

TEST(Scanning, ModelHeaders) {
    // The keyword must be the whole first word, in either case, and something must follow it:
    // "models 3" and a bare "model" are no headers.
    struct Case {
        const char* line;
        bool header;
    } cases[] = {
        {"model \"Roads\"", true},   {"MODEL Plain {", true}, {"model", false},    {"  model  a", true},
        {"name \"model B\"", false}, {"// model b", false},   {"models 3", false}, {"note model b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyLine(LineWords(c.line)).ModelHeader, c.header) << c.line;
}

TEST(Scanning, GetStringKind) {
    // A dimension word decides over the other words, so SUPER 2D is sk2D and INTERFACE 3D is sk3D;
    // a header with no kind word falls back to sk3D. SUPER_ALIGNMENT must match as one word, not
    // as SUPER or ALIGNMENT.
    struct Case {
        const char* header;
        TStringKind kind;
    } cases[] = {
        {"STRING 2D {", sk2D},
        {"STRING SUPER {", skSuper},
        {"STRING ALIGNMENT {", skAlignment},
        {"STRING INTERFACE {", skInterface},
        {"STRING SUPER_ALIGNMENT {", skSuperAlignment},
        {"STRING 4D {", sk4D},
        {"STRING {", sk3D},
        {"STRING INTERFACE 3D {", sk3D},
        {"STRING SUPER 2D {", sk2D},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetStringKind(c.header), c.kind) << c.header;
}

TEST(Scanning, StringBlockAt) {
    const InputLines lines = Text("string alignment {\n hipdata {\n 1 2\n }\n VIPdata {\n }\n}\nnext\n"
                                  "string 3d\n{\n}\n"
                                  "string 3d {\n name \"a } b\"\n note \"hipdata vipdata\"\n}\n");
    // Starts as false, so the first check proves that the call sets it. The keywords are found in
    // any case, as in "VIPdata".
    bool hipAndVip = false;
    LineBlock block = StringBlockAt(lines, 0, &hipAndVip);
    EXPECT_TRUE(hipAndVip);
    EXPECT_EQ(block.Closing, 6u);
    // A header whose brace is on the next line is a block of one line.
    block = StringBlockAt(lines, 8, &hipAndVip);
    // The flag was still true from the first block, so this also proves that the call resets it.
    EXPECT_FALSE(hipAndVip);
    EXPECT_EQ(block.Closing, 8u);
    // Next is the line with the lone "{", since StringBlockAt does not look ahead for a brace as
    // NestedBlockAt does.
    EXPECT_EQ(block.Next(), 9u);
    // Braces and keywords inside quotes are text.
    block = StringBlockAt(lines, 11, &hipAndVip);
    EXPECT_EQ(block.Closing, 14u);
    EXPECT_FALSE(hipAndVip);
    const InputLines open = Text("string 3d {\n data {\n 1 2 3\n");
    block = StringBlockAt(open, 0);
    EXPECT_FALSE(block.Closed); // the file ends inside the block
    // An unclosed block runs to the line count, so a caller that steps on with Next stops there.
    EXPECT_EQ(block.Next(), 3u);
}

TEST(Scanning, GetModelName) {
    // Without a name in the header, a NAME line inside the braces supplies it. The search ends at
    // the closing brace, so "late" is not taken, and a text that stops at the header gives an
    // empty name.
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"model \"Design Roads\"\n{\n", "Design Roads"},
        {"model Plain\n", "Plain"},
        {"model {\n  name \"Kerbs\"\n}\n", "Kerbs"},
        {"model {\n  colour red\n}\n  name \"late\"\n", ""},
        {"model {", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetModelName(Text(c.text), 0), c.name) << c.text;
}

TEST(Scanning, GetStringName) {
    // Both NAME and STRING_NAME count, and an unquoted name is the whole rest of the line, as in
    // "kerb2 extra". Nested blocks are not searched: a name after the attributes is found, one
    // inside the data is not. The last two texts end early and must give an empty name instead of
    // reading past the end.
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"string 3d {\n  name \"Kerb 1\"\n}", "Kerb 1"},
        {"string 3d {\n  chainage 5\n  string_name kerb2 extra\n}", "kerb2 extra"},
        {"string 3d {\n  attributes {\n    x 1\n  }\n  name edge\n}", "edge"},
        {"string 3d {\n  attributes {\n  }\n  data {\n name inside\n }\n}", ""},
        {"string 3d {\n  data {\n    1 2 3\n  }\n}", ""},
        {"string 3d {", ""},
        {"string 3d {\n  attributes {\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetStringName(Text(c.text), 0), c.name) << c.text;
}

TEST(Scanning, ScanModelAndListModels) {
    const InputLines lines = Text("model \"Points\"\n"                                                 // 0
                                  "{\n"                                                                // 1
                                  "string text {\n}\n"                                                 // 2-3
                                  "string 3d {\n name a\n}\n"                                          // 4-6
                                  "}\n"                                                                // 7
                                  "model \"Only text\"\n{\n string text {\n }\n string tin {\n }\n}\n" // 8-14
                                  "model \"Roads\"\n{\n"                                            // 15-16
                                  "  string alignment {\n  hipdata {\n  }\n  vipdata {\n  }\n  }\n" // 17-22
                                  "}\n"                                                             // 23
                                  "model \"Supers\"\n{\n string super_alignment {\n }\n}\n"         // 24-28
                                  "model \"Points\"\n{\n string 2d {\n }\n}\n");                    // 29-33
    // Starts as true, so the false after the first call shows that ScanModel writes the flag even
    // when it finds no alignment.
    bool alignment = true;
    EXPECT_TRUE(ScanModel(lines, 0, alignment));
    EXPECT_FALSE(alignment);
    // Text and tin strings alone leave nothing to convert, which is why the five headers give only
    // four entries in the list below.
    EXPECT_FALSE(ScanModel(lines, 8, alignment));
    EXPECT_TRUE(ScanModel(lines, 15, alignment));
    EXPECT_TRUE(alignment);

    const auto models = ListModels(lines);
    // A fatal check, because the entries are indexed right after it.
    ASSERT_EQ(models.size(), 4u);
    EXPECT_EQ(models[0].Name, "Points");
    EXPECT_EQ(models[0].HeaderLine, 0u);
    EXPECT_EQ(models[1].Name, "Roads");
    EXPECT_TRUE(models[1].HasAlignment);
    EXPECT_EQ(models[2].Name, "Supers");
    // A super alignment counts by its header alone; this one has no hipdata or vipdata block.
    EXPECT_TRUE(models[2].HasAlignment);
    EXPECT_EQ(models[3].Name, "Points"); // a second model of the same name is a second entry
    EXPECT_EQ(models[3].HeaderLine, 29u);
}

// A line that mentions a model inside a model's content does not end the content: the strings
// after it still count.
TEST(Scanning, ContentEndsOnlyAtTheNextModelHeader) {
    const InputLines lines = Text("model \"Survey\" {\n"
                                  "  note \"see model B for kerbs\"\n"
                                  "  string 3d {\n  name k\n  }\n"
                                  "}\n");
    bool alignment = false;
    // The only string stands after the note line, so this is true only if the scan gets past that
    // line.
    EXPECT_TRUE(ScanModel(lines, 0, alignment));
    ASSERT_EQ(ListModels(lines).size(), 1u);
}

TEST(Scanning, ModelHeadersInsideStringsAreNotModels) {
    const InputLines lines = Text("model a {\n string 3d {\n model b\n }\n}\n");
    const auto models = ListModels(lines);
    // "model b" lies between the string's header at 1 and its closing brace at 3, so it belongs to
    // the string and adds no entry.
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].Name, ""); // a header with "{" takes the name from a later NAME line
}

TEST(Scanning, SelectionIsByHeaderLine) {
    // Keyed by header line because names can repeat: the list above has "Points" at both 0 and 29.
    ModelSelection selection;
    selection.Select(29);
    EXPECT_TRUE(selection.IsModelSelected(29));
    EXPECT_FALSE(selection.IsModelSelected(0));
}

// A file's blocks are whole or the file is refused at the line where they are not. Strings kept
// inside a string's own blocks (the drawables of current exports), braces in quotes, a "{" alone
// on the line after its header, stray closing braces and models without braces are whole.
TEST(Scanning, CheckBlocksClosed) {
    struct Case {
        const char* what;
        std::string text;
        long line; // 0 when the blocks are whole
        std::string message;
    } cases[] = {
        {"whole", "model a\n{\n string 3d {\n  data {\n   1 2 3\n  }\n }\n}\n", 0, ""},
        {"a string inside a string's block",
         "model a\n string super_alignment {\n  drawables {\n   string 2d {\n    data_2d {\n    }\n   }\n  "
         "}\n }\n",
         0, ""},
        {"braces in quotes", "model a\n{\n string 3d {\n  name \"{ string 3d {\"\n  data {\n  }\n }\n}\n", 0,
         ""},
        {"a header's brace on the next line",
         "model a\n{\n string 3d\n {\n  data {\n  }\n }\n}\nmodel b\n{\n}\n", 0, ""},
        {"a stray closing brace", "}\nmodel a\n{\n}\n}\n", 0, ""},
        {"an empty block on one line", "model a\n{\n string 3d { }\n}\n", 0, ""},
        {"models without braces", "model a\n string 3d {\n }\nmodel b\n string 3d {\n }\n", 0, ""},
        {"a string not closed before the next",
         "model a\n{\n string 3d {\n  data {\n  }\n string 3d {\n  data {\n  }\n }\n}\n", 6,
         "A string begins here inside the string that begins at line 3, which has no closing brace before "
         "it"},
        {"a string not closed, its brace on the next line",
         "model a\n{\n string 3d\n {\n  data {\n  }\n string 2d {\n }\n}\n", 7,
         "A string begins here inside the string that begins at line 3, which has no closing brace before "
         "it"},
        {"a string not closed before a model", "model a\n string 3d {\n  data {\n  }\nmodel b\n", 5,
         "A model begins here inside the string that begins at line 2, which has no closing brace before it"},
        {"a model not closed before the next", "model a\n{\n string 3d {\n }\nmodel b\n{\n}\n", 5,
         "A model begins here inside the model that begins at line 1, which has no closing brace before it"},
        {"the end inside a model", "model a\n{\n string 3d {\n }\n", 4,
         "The file ends inside the model that begins at line 1: it was cut short, or it is still being "
         "written"},
        {"the end inside a quoted brace's block", "model a\n{\n string 3d {\n  name \"}\"\n", 4,
         "The file ends inside the string that begins at line 3 and 1 block around it: it was cut short, or "
         "it is "
         "still being written"},
        {"the end inside blocks of blocks",
         "model a\n{\n string super_alignment {\n  horizontal_data {\n   x {\n", 5,
         "The file ends inside the x block that begins at line 5 and 3 blocks around it: it was cut short, "
         "or it "
         "is still being written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.line == 0) {
            EXPECT_NO_THROW(CheckBlocksClosed(Text(c.text)));
            continue;
        }
        try {
            CheckBlocksClosed(Text(c.text));
            // Not fatal, so the remaining cases still run; the trace set above names the case that
            // failed.
            ADD_FAILURE() << "no error";
        } catch (const RunError& error) {
            // For a header in the wrong place this is the line of the later header; for a text
            // that ends too soon it is the last line.
            EXPECT_EQ(error.Line(), c.line);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// Names are text of a sane length: control characters become "?" (character 1 would split the
// names table's entry), and a damaged file's name of megabytes is cut.
TEST(Scanning, NamesWithoutControlCharactersAndOfSaneLength) {
    const std::string soh(1, '\x01');
    const InputLines lines = Text("model \"A" + soh + "\x1B[31m\"\n{\n string 3d {\n  name \"MC02" + soh +
                                  "x\t\x7F\"\n  data {\n  }\n }\n}\n");
    // Each control character becomes one "?", so character 1 and the escape give two, while the
    // printable "[31m" stays.
    EXPECT_EQ(GetModelName(lines, 0), "A??[31m");
    // The tab and character 127 count as control characters too, which gives the two marks at the
    // end.
    EXPECT_EQ(GetStringName(lines, 2), "MC02?x??");
    const std::string huge(3'000'000, 'N');
    // The model name is unquoted and the string name quoted, so the cut is checked for both forms.
    const InputLines hugeNames =
        Text("model " + huge + "\n{\n string 3d {\n  name \"" + huge + "\"\n }\n}\n");
    // The cut keeps the first MaxNameLength characters and adds no mark to show that the name was
    // shortened.
    EXPECT_EQ(GetModelName(hugeNames, 0), std::string(MaxNameLength, 'N'));
    EXPECT_EQ(GetStringName(hugeNames, 2), std::string(MaxNameLength, 'N'));
}
