/*
 * Tests the SVG text written for a plan drawing by parsing it back instead of comparing it with
 * stored output. Apart from the escaping table, each test sends plan strings through
 * BuildPlanDrawing and WriteSvg and hands the text to ReadSvg, whose strict reader turns malformed
 * XML into a test failure and otherwise returns a tree of elements. StringElements picks the drawn
 * strings out of that tree, their titles tie them to the input, and the drawing's own transform
 * takes written pixels back to plan coordinates. The root owns the whole tree, so the element
 * pointers a test gathers are good only while its root lives.
 */
#include "plan/Svg.h"

#include "PlanStrings.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

// ---- a small XML reader: enough to hold the writer to well-formed XML -----------------------

struct Element {
    std::string Name;
    std::map<std::string, std::string> Attributes; // values with entities resolved
    std::string Text;                              // character data directly inside, resolved
    // Held by pointer, so an element keeps its address when this vector grows, and Collect and
    // Child can hand out plain pointers into the tree.
    std::vector<std::unique_ptr<Element>> Children;

    // Walks depth first and tests the element itself before its children, so matches come in
    // document order and the starting element can be among them.
    void Collect(const std::string& name, std::vector<const Element*>& found) const {
        if (Name == name)
            found.push_back(this);
        for (const auto& child : Children)
            child->Collect(name, found);
    }
    std::vector<const Element*> All(const std::string& name) const {
        std::vector<const Element*> found;
        Collect(name, found);
        return found;
    }
    // Looks at direct children only and returns the first match. A title found this way belongs to
    // the element itself, not to something nested deeper.
    const Element* Child(const std::string& name) const {
        for (const auto& child : Children) {
            if (child->Name == name)
                return child.get();
        }
        return nullptr;
    }
    // A missing attribute and an empty one both give an empty string. The tests use that to ask
    // whether a class or a dash pattern is there at all.
    std::string Attribute(const std::string& name) const {
        const auto found = Attributes.find(name);
        return found == Attributes.end() ? std::string() : found->second;
    }
};

// Reads a whole document: an optional declaration, one root element, nothing after it but white
// space. Every element closed in order, attribute values quoted and unique, '<' never in text or
// values, '&' only as one of the five named entities or a character reference, every byte part of
// valid UTF-8 and every character one that XML 1.0 allows. Throws std::runtime_error with the
// offset at the first fault.
class XmlReader {
public:
    // Keeps a reference, not a copy, so the text must outlive the reader.
    explicit XmlReader(const std::string& text) : Text(text) {}

    std::unique_ptr<Element> Document() {
        // Runs over the whole text before any parsing, so the reading methods can go byte by byte
        // without checking encoding again.
        CheckCharacters();
        // A declaration counts only at offset 0. After leading space it would reach ReadElement,
        // which fails on the '?' because no name can start there.
        if (Text.compare(0, 5, "<?xml") == 0) {
            const auto end = Text.find("?>");
            if (end == std::string::npos)
                Fail("unclosed declaration");
            At = end + 2;
        }
        SkipSpace();
        if (At >= Text.size() || Text[At] != '<')
            Fail("no root element");
        auto root = ReadElement();
        SkipSpace();
        // Catches a second root or stray text, which ReadElement can't see because it stops at the
        // end tag of the first.
        if (At != Text.size())
            Fail("content after the root element");
        return root;
    }

private:
    const std::string& Text;
    std::size_t At = 0;

    // Reports the place where At stands, with up to 40 characters from there. It never returns, so
    // callers need no branch after it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + " at offset " + std::to_string(At) + ": '" + Text.substr(At, 40) +
                                 "'");
    }

    void CheckCharacters() {
        for (std::size_t i = 0; i < Text.size();) {
            const auto c = static_cast<unsigned char>(Text[i]);
            std::uint32_t cp = c;
            std::size_t n = 1;
            if (c >= 0x80) {
                // The lead byte tells the length of the sequence. 0x80 to 0xBF are continuation
                // bytes and 0xC0 and 0xC1 could only start overlong forms, so these give 0 and are
                // refused, as is a sequence cut off by the end of the text.
                n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
                if (n == 0 || i + n > Text.size()) {
                    // The scan counts with its own index and moves At only to report a fault;
                    // after a good scan At is still 0, where Document starts reading.
                    At = i;
                    Fail("invalid UTF-8");
                }
                // Strips the length bits from the lead byte. For the euro sign E2 82 AC, n is 3
                // and the mask 0x0F, leaving 2; the next bytes add six bits each: 2 * 64 + 2 =
                // 130, then 130 * 64 + 44 = 8364, which is U+20AC.
                cp = c & (0x7F >> n);
                for (std::size_t k = 1; k < n; ++k) {
                    const auto t = static_cast<unsigned char>(Text[i + k]);
                    // Each following byte must have the form 10xxxxxx.
                    if ((t & 0xC0) != 0x80) {
                        At = i;
                        Fail("invalid UTF-8");
                    }
                    cp = (cp << 6) | (t & 0x3F);
                }
            }
            // Besides most control characters this shuts out the surrogates U+D800 to U+DFFF and
            // the noncharacters U+FFFE and U+FFFF.
            const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                                 (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
            if (!allowed) {
                At = i;
                Fail("a character XML does not allow");
            }
            i += n;
        }
    }

    static bool NameCharacter(char c) {
        // The cast matters: isalnum is undefined for a negative value, which a plain char above
        // 0x7F can have.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
    }

    void SkipSpace() {
        while (At < Text.size() &&
               (Text[At] == ' ' || Text[At] == '\n' || Text[At] == '\t' || Text[At] == '\r'))
            ++At;
    }

    std::string ReadName() {
        const std::size_t start = At;
        while (At < Text.size() && NameCharacter(Text[At]))
            ++At;
        // An empty name is a fault, which is also how markup such as "<!" or "<?" inside an
        // element gets refused.
        if (At == start)
            Fail("a name expected");
        return Text.substr(start, At - start);
    }

    // Text up to (not including) `stop`, with its entities resolved.
    std::string ReadCharacters(char stop) {
        std::string out;
        // Also ends when the text runs out, without failing. The callers check At afterwards and
        // report what was left open.
        while (At < Text.size() && Text[At] != stop) {
            const char c = Text[At];
            // Can only be met in attribute values, since for element text '<' is the stop
            // character and ends the loop first.
            if (c == '<')
                Fail("'<' in text or a value");
            if (c != '&') {
                out += c;
                ++At;
                continue;
            }
            const auto end = Text.find(';', At);
            // The limit keeps a bare '&' from pairing with a semicolon far along. The longest
            // reference needed still fits: in "&#x10FFFF;" the semicolon is 9 after the '&'.
            if (end == std::string::npos || end - At > 10)
                Fail("a bare '&'");
            const std::string entity = Text.substr(At + 1, end - At - 1);
            static const std::map<std::string, std::string> named = {
                {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
            if (named.count(entity))
                out += named.at(entity);
            else if (entity.size() > 1 && entity[0] == '#')
                out += "?"; // character references are well-formed; their value does not matter here
            else
                Fail("an unknown entity");
            At = end + 1;
        }
        return out;
    }

    // Expects At on the '<' of a start tag and leaves it just past the element's end. Children are
    // read by recursion, so nesting is checked by the call stack: each call accepts only its own
    // end tag.
    std::unique_ptr<Element> ReadElement() {
        ++At; // '<'
        auto element = std::make_unique<Element>();
        element->Name = ReadName();
        for (;;) {
            // Remembered to tell whether SkipSpace moved. The tag's end is tested first, so "<g>"
            // and "<g/>" need no space, but a second attribute directly after a closing quote
            // fails.
            const std::size_t before = At;
            SkipSpace();
            if (At >= Text.size())
                Fail("unclosed start tag");
            if (Text.compare(At, 2, "/>") == 0) {
                At += 2;
                return element;
            }
            if (Text[At] == '>') {
                ++At;
                break;
            }
            if (At == before)
                Fail("no space before an attribute");
            const std::string name = ReadName();
            if (At >= Text.size() || Text[At] != '=')
                Fail("'=' expected");
            ++At;
            if (At >= Text.size() || (Text[At] != '"' && Text[At] != '\''))
                Fail("an unquoted attribute value");
            // The value runs to the same kind of quote that opened it, so the other kind may stand
            // inside unescaped.
            const char quote = Text[At++];
            std::string value = ReadCharacters(quote);
            if (At >= Text.size())
                Fail("an unclosed attribute value");
            ++At;
            // emplace leaves the map alone and returns false when the name is already there.
            if (!element->Attributes.emplace(name, value).second)
                Fail("a repeated attribute");
        }
        for (;;) {
            // Appends, so text on both sides of a child or comment is joined: "a<b/>c" gives "ac".
            element->Text += ReadCharacters('<');
            if (At >= Text.size())
                Fail("element " + element->Name + " not closed");
            if (Text.compare(At, 2, "</") == 0) {
                At += 2;
                if (ReadName() != element->Name)
                    Fail("end tag does not match " + element->Name);
                SkipSpace();
                if (At >= Text.size() || Text[At] != '>')
                    Fail("unclosed end tag");
                ++At;
                return element;
            }
            if (Text.compare(At, 4, "<!--") == 0) {
                const auto end = Text.find("-->", At);
                if (end == std::string::npos)
                    Fail("unclosed comment");
                At = end + 3;
                continue;
            }
            // Whatever else starts with '<' has to be a child element, and At is still on its '<'
            // as ReadElement needs.
            element->Children.push_back(ReadElement());
        }
    }
};

// Returns null after recording the failure, so callers must assert the result before using it. A
// wrong root name or namespace is recorded too, but the tree is still returned.
std::unique_ptr<Element> ReadSvg(const std::string& svg) {
    std::unique_ptr<Element> root;
    try {
        root = XmlReader(svg).Document();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return nullptr;
    }
    EXPECT_EQ(root->Name, "svg");
    // Without this namespace a viewer opening the file by itself treats it as plain XML and draws
    // nothing.
    EXPECT_EQ(root->Attribute("xmlns"), "http://www.w3.org/2000/svg");
    return root;
}

// Splits a points attribute at white space and each pair at its comma: "12.5,40 13,41" gives
// (12.5, 40) and (13, 41).
std::vector<PlanPixel> ParsePoints(const std::string& text) {
    std::vector<PlanPixel> points;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        const auto comma = pair.find(',');
        points.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
    return points;
}

// PointString with the kind ahead of the points, so the long point lists come last in the calls.
PlanString Make(std::string model, std::string name, PlanStringKind kind, std::vector<PlanPoint> points) {
    return genioconv::testing::PointString(std::move(model), std::move(name), std::move(points), kind);
}

// Strings with names that need escaping and Windows-1252 letters, an interface cut, a dot and an
// alignment with tangent points.
std::vector<PlanString> SmallSet() {
    // The tests rely on this order: 0 is the kerb, 1 the cut, 2 the single point and 3 the
    // alignment added below.
    std::vector<PlanString> strings = {
        Make("Survey & <Co>", "kerb \"A\" 'left'", PlanStringKind::Design,
             {{1000, 2000}, {1130, 2090}, {1170, 2010}, {1300, 2200}}),
        Make("Caf\xE9 \x80", "cut>1", PlanStringKind::InterfaceCut,
             {{1250, 1900}, {1010, 1950}, {1100, 2240}}),
        Make("Survey & <Co>", "tree", PlanStringKind::Design, {{1200, 2100}}),
    };
    PlanString road = Make("Roads", "MC01", PlanStringKind::Alignment, {});
    // 41 points on a straight line from (1000, 1920) to (1300, 2120), about 9.01 m apart, with
    // chainages equal to the distance along it. Being straight, it may be drawn with far fewer
    // points.
    for (int i = 0; i <= 40; ++i) {
        road.Points.push_back({1000.0 + 7.5 * i, 1920.0 + 5 * i});
        road.Chainages.push_back(std::hypot(7.5, 5.0) * i);
    }
    // The codes are padded with blanks to four characters; the picture is expected to show them
    // trimmed, as "TS" and "SC".
    road.TangentPoints = {{road.Points[10].X, road.Points[10].Y, road.Chainages[10], "TS  "},
                          {road.Points[25].X, road.Points[25].Y, road.Chainages[25], "SC  "}};
    strings.push_back(road);
    return strings;
}

// The class attribute marks what was drawn for a string and sets it apart from other polylines and
// circles in the picture. All polylines come before all circles, so the order isn't that of the
// input and tests match by title.
std::vector<const Element*> StringElements(const Element& root) {
    std::vector<const Element*> found;
    for (const std::string name : {"polyline", "circle"}) {
        for (const Element* e : root.All(name)) {
            if (!e->Attribute("class").empty())
                found.push_back(e);
        }
    }
    return found;
}

} // namespace

// Text that already looks escaped is escaped again, so "&amp;" reads back as typed. Control
// characters XML 1.0 forbids become U+FFFD (EF BF BD), while a tab is allowed and stays. The NUL
// case gives its length, as the literal would otherwise end at the NUL.
TEST(SvgText, EscapesWhatXmlReserves) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"a&b", "a&amp;b"},
        {"<x>", "&lt;x&gt;"},
        {"\"'", "&quot;&apos;"},
        {"&amp;", "&amp;amp;"},
        {"tab\there", "tab\there"},
        {"bell\x07", "bell\xEF\xBF\xBD"},
        {std::string("nul\0", 4), "nul\xEF\xBF\xBD"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlEscaped(c.in), c.out) << c.in;
}

TEST(Svg, IsWellFormedUtf8WithEveryStringOnceUnderItsName) {
    const std::vector<PlanString> strings = SmallSet();
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    const std::string svg = WriteSvg(drawing);
    const auto root = ReadSvg(svg);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Attribute("width"), "1200");
    EXPECT_EQ(root->Attribute("height"), "900");
    EXPECT_EQ(root->Attribute("viewBox"), "0 0 1200 900");

    // Each string once, titled "name (model)" in UTF-8.
    std::multiset<std::string> titles;
    // Gathered in a multiset so that a string drawn twice shows up as a difference.
    for (const Element* e : StringElements(*root)) {
        ASSERT_NE(e->Child("title"), nullptr);
        titles.insert(e->Child("title")->Text);
    }
    // The reader has resolved the entities, so names compare as they were given, with the
    // Windows-1252 bytes E9 and 80 now in UTF-8.
    EXPECT_EQ(titles, (std::multiset<std::string>{"kerb \"A\" 'left' (Survey & <Co>)",
                                                  "cut>1 (Caf\xC3\xA9 \xE2\x82\xAC)", "tree (Survey & <Co>)",
                                                  "MC01 (Roads)"}));
    // Looks in the raw text, because the letters should be written as UTF-8 bytes and not as
    // character references.
    EXPECT_NE(svg.find("Caf\xC3\xA9 \xE2\x82\xAC"), std::string::npos);

    // Labels are text: the tangent point codes, the alignment's name, the legend, the scale bar.
    std::set<std::string> texts;
    // A set, so this asks only that each label is present; one that is written more than once
    // still passes.
    for (const Element* e : root->All("text"))
        texts.insert(e->Text);
    for (const char* expected : {"TS", "SC", "MC01", "N", "Survey & <Co>", "Caf\xC3\xA9 \xE2\x82\xAC",
                                 "interface cut", "MC01 (Roads)"})
        EXPECT_EQ(texts.count(expected), 1u) << expected;
    // Taken from the drawing, since the length on the bar depends on the scale.
    EXPECT_EQ(texts.count(drawing.ScaleBar.Label.Text), 1u);

    // Interface cuts dashed, the others not; a string of one point is a dot.
    for (const Element* e : StringElements(*root)) {
        const std::string cls = e->Attribute("class");
        // Compares two truths, so it fails both for a cut without dashes and for another string
        // with them.
        EXPECT_EQ(e->Attribute("stroke-dasharray").empty(), cls != "interface") << cls;
        if (e->Child("title")->Text.starts_with("tree")) {
            EXPECT_EQ(e->Name, "circle");
        }
    }
}

TEST(Svg, StringCoordinatesMapBackToTheInputWithinHalfAPixel) {
    const std::vector<PlanString> strings = SmallSet();
    const PlanDrawing drawing = BuildPlanDrawing(strings);
    const auto root = ReadSvg(WriteSvg(drawing));
    ASSERT_NE(root, nullptr);
    std::map<std::string, const Element*> byTitle;
    for (const Element* e : StringElements(*root))
        byTitle[e->Child("title")->Text] = e;

    const std::string titles[] = {"kerb \"A\" 'left' (Survey & <Co>)", "cut>1 (Caf\xC3\xA9 \xE2\x82\xAC)"};
    for (std::size_t k = 0; k < 2; ++k) {
        // Checked before the lookup, because operator[] would add a null pointer for a missing
        // title.
        ASSERT_EQ(byTitle.count(titles[k]), 1u);
        const std::vector<PlanPixel> points = ParsePoints(byTitle[titles[k]]->Attribute("points"));
        // The corners lie tens of metres apart, so thinning must drop none of them, and point i of
        // the picture can be compared with point i of the input.
        ASSERT_EQ(points.size(), strings[k].Points.size()) << titles[k];
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PlanPoint back = drawing.Transform.ToPlan(points[i]);
            // The error comes out in metres; times the scale in pixels a metre it can be held to
            // half a pixel.
            const double offPixels =
                std::hypot(back.X - strings[k].Points[i].X, back.Y - strings[k].Points[i].Y) *
                drawing.Transform.Scale;
            EXPECT_LE(offPixels, 0.5) << titles[k] << " " << i;
        }
    }
    const Element* dot = byTitle["tree (Survey & <Co>)"];
    const PlanPoint tree =
        drawing.Transform.ToPlan({std::stod(dot->Attribute("cx")), std::stod(dot->Attribute("cy"))});
    EXPECT_LE(std::hypot(tree.X - 1200, tree.Y - 2100) * drawing.Transform.Scale, 0.5);

    // The alignment drawn along its points: none farther than half a pixel from the polyline.
    const std::vector<PlanPixel> road = ParsePoints(byTitle["MC01 (Roads)"]->Attribute("points"));
    ASSERT_GE(road.size(), 2u);
    // Measured from each input point to the nearest segment, not point to point, because points
    // along the straight may have been left out.
    for (const PlanPoint& p : strings[3].Points) {
        const PlanPixel q = drawing.Transform.ToPixel(p.X, p.Y);
        double d = 1e9;
        for (std::size_t i = 1; i < road.size(); ++i) {
            const double dx = road[i].X - road[i - 1].X;
            const double dy = road[i].Y - road[i - 1].Y;
            // How far along the segment the nearest place lies, from 0 at its start to 1 at its
            // end. Clamping keeps it on the segment, so a point beyond an end is measured to that
            // end.
            const double t = std::clamp(
                ((q.X - road[i - 1].X) * dx + (q.Y - road[i - 1].Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            d = std::min(d, std::hypot(q.X - road[i - 1].X - t * dx, q.Y - road[i - 1].Y - t * dy));
        }
        EXPECT_LE(d, 0.5);
    }
}

// No strings, one point, a hundred points at one place and a string without points: none has a
// width or height to derive a scale from.
TEST(Svg, EmptyAndDegenerateInputsGiveValidPictures) {
    const std::vector<std::vector<PlanString>> inputs = {
        {},
        {Make("M", "one", PlanStringKind::Design, {{5, 5}})},
        {Make("M", "same", PlanStringKind::Design, std::vector<PlanPoint>(100, {7, 7}))},
        {Make("M", "empty", PlanStringKind::Design, {})},
    };
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const std::string svg = WriteSvg(BuildPlanDrawing(inputs[k]));
        const auto root = ReadSvg(svg);
        ASSERT_NE(root, nullptr) << k;
        // A division by a zero extent would be printed as one of these words. The search covers
        // the whole text, so names used in the inputs must not contain them.
        EXPECT_EQ(svg.find("nan"), std::string::npos) << k;
        EXPECT_EQ(svg.find("inf"), std::string::npos) << k;
        const auto strings = StringElements(*root);
        // Inputs 1 and 2 each have a single place to show and give one dot; the other two have
        // nothing to draw.
        const bool drawn = k == 1 || k == 2;
        EXPECT_EQ(strings.size(), drawn ? 1u : 0u) << k;
        if (drawn) {
            EXPECT_EQ(strings[0]->Name, "circle") << k;
        }
    }
}

TEST(Svg, ControlCharactersInNamesStayOutOfTheXml) {
    // The name is split into two literals because a hex escape takes every hex digit that follows,
    // and the "b" would become part of it.
    const std::vector<PlanString> strings = {Make("M\x01",
                                                  "a\x1F"
                                                  "b",
                                                  PlanStringKind::Design, {{0, 0}, {10, 10}})};
    const std::string svg = WriteSvg(BuildPlanDrawing(strings));
    // The reader's character check fails on a raw control byte, so a readable picture proves that
    // neither name let one through.
    ASSERT_NE(ReadSvg(svg), nullptr);
    EXPECT_NE(svg.find("a\xEF\xBF\xBD"
                       "b"),
              std::string::npos);
}
