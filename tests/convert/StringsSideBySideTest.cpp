// Strings converted side by side on several threads and written in file order by one: the bytes,
// the summary, the notices in their order, the plan and the first failure are those of one thread,
// whatever the strings share across the threads' tasks (Auto numbering, labels, repeated master
// names, the format declaration in force, what is said once per input). One thread is the oracle:
// the values themselves are the conversion's own, checked elsewhere (and against the fixtures'
// checked outputs here).
#include "base/Basics.h"
#include "convert/Assembly.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace genioconv;
namespace fs = std::filesystem;

namespace {

// A 12d text made line by line, which knows the 1-based number of every line it holds.
class Text {
public:
    std::size_t Line(const std::string& line) {
        text_ += line;
        text_ += '\n';
        return ++lines_;
    }
    std::size_t Lines() const { return lines_; }
    const std::string& String() const { return text_; }

    void BeginModel(const std::string& name) {
        Line("model \"" + name + "\"");
        Line("{");
    }
    void EndModel() { Line("}"); }

    // A string of points of `kind` ("3d", "2d", "super", "interface"), named unless `name` is
    // empty; `odd` gives the text of point k when it is not a usual one (or ""). Gives the line of
    // the string's first point.
    std::size_t Points(const std::string& kind, const std::string& name, int count,
                       const std::function<std::string(int)>& odd = {}) {
        Line("  string " + kind + " {");
        if (!name.empty())
            Line("    name \"" + name + "\"");
        if (kind == "2d")
            Line("    z 12.5");
        Line(kind == "super" ? "    data_3d {" : "    data {");
        const std::size_t first = lines_ + 1;
        for (int k = 0; k < count; ++k) {
            const std::string special = odd ? odd(k) : std::string();
            Line(special.empty() ? "      " + std::to_string(1000 + k) + ".25 " +
                                       std::to_string(2000 + k % 89) + ".5 " + std::to_string(k % 11) + ".125"
                                 : special);
        }
        Line("    }");
        Line("  }");
        return first;
    }

    // An alignment that fits, or with a HIP line given by `hip` in the place of its third.
    std::size_t Alignment(const std::string& name, const std::string& hip = {}) {
        Line("  string alignment {");
        Line("    name \"" + name + "\"");
        Line("    hipdata {");
        Line("      1000 1000 0");
        Line("      1000 1100 0");
        const std::size_t third = Line(hip.empty() ? "      1050 1200 200" : hip);
        Line("      1050 1400 0");
        Line("    }");
        Line("    vipdata {");
        Line("      0 50");
        Line("      150 53 100 parabola");
        Line("      380 49");
        Line("    }");
        Line("  }");
        return third;
    }

    // A zigzag road of `ips` curved intersection points, arcs and spiralled arcs in turn, under
    // parabolas every 250 units: a few megabytes of records for a few hundred lines.
    void LongAlignment(const std::string& name, int ips) {
        Line("  string alignment {");
        Line("    name \"" + name + "\"");
        Line("    hipdata {");
        double x = 500000, y = 7000000;
        Line("      " + std::to_string(x) + " " + std::to_string(y) + " 0");
        for (int k = 0; k < ips; ++k) {
            x += 400;
            y += k % 2 ? 150 : -150;
            Line("      " + std::to_string(x) + " " + std::to_string(y) +
                 (k % 2 ? " 250 SPIL1 40 SPIL2 40" : " 300"));
        }
        Line("      " + std::to_string(x + 400) + " " + std::to_string(y) + " 0");
        Line("    }");
        Line("    vipdata {");
        Line("      0 100");
        const double length = (ips + 1) * 400.0;
        int k = 0;
        for (double chainage = 250; chainage + 300 < length * 0.95; chainage += 250)
            Line("      " + std::to_string(chainage) + (++k % 2 ? " 103" : " 97") + " 120 parabola");
        Line("      " + std::to_string(length * 0.95) + " 100");
        Line("    }");
        Line("  }");
    }

    // A super alignment of straights and a profile of grades.
    void SuperAlignment(const std::string& name) {
        Line("  string super_alignment {");
        Line("    name \"" + name + "\"");
        Line("    horizontal_data {");
        Line("      data_2d {");
        for (int j = 0; j < 8; ++j)
            Line("        " + std::to_string(600000 + j * 100) + " " +
                 std::to_string(7000000 + (j % 2) * 30));
        Line("      }");
        Line("    }");
        Line("    vertical_data {");
        Line("      data_2d {");
        Line("        0 50");
        Line("        300 60");
        Line("        690 55");
        Line("      }");
        Line("    }");
        Line("  }");
    }

private:
    std::string text_;
    std::size_t lines_ = 0;
};

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Describe(const DroppedString& dropped) {
    return "dropped " + Quote(dropped.Model) + " " + Quote(dropped.Name) + " " +
           std::to_string(dropped.Line) + " " + Quote(dropped.Reason) + " " +
           std::to_string(static_cast<int>(dropped.Kind));
}

std::string Describe(const StringWarning& warning) {
    return "warning " + Quote(warning.Model) + " " + Quote(warning.Name) + " " +
           std::to_string(warning.Line) + " " + Quote(warning.Text) + " " +
           std::to_string(static_cast<int>(warning.Kind));
}

std::string Describe(const AssemblySummary& summary) {
    std::string text = "models " + std::to_string(summary.ModelsWalked) + "; dropped " +
                       std::to_string(summary.DroppedCount) + "; warnings " +
                       std::to_string(summary.WarningCount) + ";";
    for (const auto& [type, count] : summary.StringsByType)
        text += " " + type + "=" + std::to_string(count);
    std::size_t dropped = 0, warnings = 0;
    for (const bool isDropped : summary.DroppedInTurn)
        text += "\n" + (isDropped ? Describe(summary.Dropped.at(dropped++))
                                  : Describe(summary.Warnings.at(warnings++)));
    return text;
}

// Two plan strings alike: the same model, name and kind, points, tangent points and chainages.
bool Alike(const PlanString& a, const PlanString& b) {
    const auto samePoints = [](const PlanPoint& p, const PlanPoint& q) { return p.X == q.X && p.Y == q.Y; };
    const auto sameTangents = [](const PlanTangentPoint& p, const PlanTangentPoint& q) {
        return p.X == q.X && p.Y == q.Y && p.Chainage == q.Chainage && p.Code == q.Code;
    };
    return a.Model == b.Model && a.Name == b.Name && a.Kind == b.Kind &&
           std::equal(a.Points.begin(), a.Points.end(), b.Points.begin(), b.Points.end(), samePoints) &&
           std::equal(a.TangentPoints.begin(), a.TangentPoints.end(), b.TangentPoints.begin(),
                      b.TangentPoints.end(), sameTangents) &&
           a.Chainages == b.Chainages;
}

bool Alike(const std::vector<PlanString>& a, const std::vector<PlanString>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PlanString& p, const PlanString& q) { return Alike(p, q); });
}

// What converting the inputs into one output came to.
struct Converted {
    std::string Output;
    std::vector<std::string> Summaries;
    std::vector<std::string> Notices;
    std::vector<PlanString> Plan;
    std::string Failure; // message and line
    bool NoticesOnCaller = true;
};

// Every model of every input into one output (the first input names it), by `workers` threads
// that start at the first string.
Converted Assemble(const std::vector<std::string>& texts, unsigned workers, bool uniqueLabels = false) {
    std::vector<InputLines> inputs;
    std::vector<ModelSelection> selections;
    for (const std::string& text : texts) {
        inputs.push_back(InputLines::FromBytes(text));
        ModelSelection& selection = selections.emplace_back();
        for (const ModelEntry& model : ListModels(inputs.back()))
            selection.Select(model.HeaderLine);
    }
    Converted run;
    PlanCollector plan(PlanCollector::EveryPoint{});
    const std::thread::id caller = std::this_thread::get_id();
    OutputAssembly::Settings settings;
    settings.UniqueLabels = uniqueLabels;
    settings.Plan = &plan;
    settings.Workers = workers;
    settings.AloneFor = std::chrono::microseconds(0);
    settings.NoticeFound = [&](const Notice& notice) {
        run.NoticesOnCaller = run.NoticesOnCaller && std::this_thread::get_id() == caller;
        run.Notices.push_back(notice.Dropped ? Describe(*notice.Dropped) : Describe(*notice.Warning));
    };
    OutputAssembly assembly(settings, "/x/Site.12da");
    for (std::size_t k = 0; k < inputs.size(); ++k)
        assembly.Foresee(inputs[k], selections[k]);
    try {
        for (std::size_t k = 0; k < inputs.size(); ++k)
            run.Summaries.push_back(Describe(assembly.Add(inputs[k], selections[k])));
        run.Output = assembly.Finish().Text();
    } catch (const RunError& error) {
        run.Failure = std::string(error.what()) + " at " + std::to_string(error.Line());
    }
    run.Plan = plan.Take();
    return run;
}

// The runs of several threads give what one gives.
void ExpectAsOneThreadGives(const std::vector<std::string>& texts, bool uniqueLabels = false) {
    const Converted one = Assemble(texts, 1, uniqueLabels);
    for (const unsigned workers : {2u, 3u, 8u}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const Converted several = Assemble(texts, workers, uniqueLabels);
        EXPECT_TRUE(several.Output == one.Output); // (megabytes: not printed)
        EXPECT_EQ(several.Summaries, one.Summaries);
        EXPECT_EQ(several.Notices, one.Notices);
        EXPECT_TRUE(Alike(several.Plan, one.Plan));
        EXPECT_EQ(several.Failure, one.Failure);
        EXPECT_TRUE(several.NoticesOnCaller);
    }
}

// Three models of strings of every kind, named and unnamed, some names repeated (shared labels,
// repeated master names in either case), blocks of 2 to 60 points: many tasks of strings.
std::string EveryKind() {
    Text text;
    for (int m = 0; m < 3; ++m) {
        text.BeginModel("Design " + std::to_string(m));
        for (int s = 0; s < 150; ++s) {
            const int points = 2 + (s * 7) % 59;
            switch (s % 9) {
            case 0:
                text.Points("3d", "Kerb " + std::to_string(s), points);
                break;
            case 1:
                text.Points("3d", "", points);
                break;
            case 2:
                text.Points("2d", "Edge " + std::to_string(s % 4), points);
                break;
            case 3:
                text.Points("super", "Line " + std::to_string(s), points);
                break;
            case 4:
                text.Points("interface", "Cut " + std::to_string(s), points);
                break;
            case 5:
                text.Points("3d", "INT " + std::to_string(s), points);
                break;
            case 6:
                text.Alignment(s % 2 ? "MC01" : "mc0" + std::to_string(s % 3));
                break;
            case 7:
                text.SuperAlignment(s % 4 == 3 ? "MC01" : "SA" + std::to_string(s));
                break;
            default:
                text.Points("super", "", points);
                break;
            }
        }
        text.EndModel();
    }
    return text.String();
}

// Strings that wrote nothing and strings with warnings, among plain ones.
std::string Noticed() {
    Text text;
    text.BeginModel("Survey");
    for (int s = 0; s < 240; ++s) {
        switch (s % 6) {
        case 0:
            text.Points("3d", "Origin " + std::to_string(s), 20,
                        [](int k) { return k == 3 ? "      0 0 5" : ""; });
            break;
        case 1:
            text.Points("3d", "", 12, [](int k) { return k % 5 == 2 ? "      12.5" : ""; });
            break;
        case 2:
            text.Points("3d", "Empty " + std::to_string(s), 0);
            break;
        case 3:
            text.Alignment("Bad" + std::to_string(s), "      1050 1200 200 SPIL1 -5");
            break;
        case 4:
            text.Points("super", "Short " + std::to_string(s), 1);
            break;
        default:
            text.Points("3d", "Kerb", 30);
            break;
        }
    }
    text.EndModel();
    return text.String();
}

// A string of points large enough to be shared in pieces, among small ones, with warnings in
// several of its pieces.
std::string LargeAmongSmall(std::vector<std::size_t>* warned = nullptr) {
    Text text;
    text.BeginModel("Survey");
    for (int s = 0; s < 40; ++s)
        text.Points("3d", s % 3 ? "" : "Small " + std::to_string(s), 25);
    const std::vector<int> odd = {100, 5000, 20000, 30000, 39999};
    const std::size_t first = text.Points("3d", "Large", 40000, [&](int k) {
        return k == 100 || k == 20000 || k == 39999 ? "      0 0 5"
               : k == 5000 || k == 30000            ? "      12.5"
                                                    : "";
    });
    if (warned)
        for (const int k : odd)
            warned->push_back(first + static_cast<std::size_t>(k));
    for (int s = 0; s < 40; ++s)
        text.Points("super", s % 2 ? "" : "After " + std::to_string(s), 30);
    text.EndModel();
    return text.String();
}

// A string whose conversion ends at its own closing brace while its block, counted brace by
// brace, runs on past the next string ("{" on a point line, which the reading of its block passes
// over): the conversion goes on after where it ended, and numbers the unnamed strings after it as
// one thread does.
std::string EndsBeforeItsBlock() {
    Text text;
    text.BeginModel("Survey");
    for (int s = 0; s < 60; ++s)
        text.Points("3d", s % 2 ? "" : "Before " + std::to_string(s), 20);
    text.Line("  string 3d {");
    text.Line("    name \"Damaged\"");
    text.Line("    data {");
    text.Line("      1 2 3 {");
    text.Line("    }");
    text.Line("  }");
    text.Line("  extra {");
    text.Points("3d", "", 5);
    text.Line("  }");
    text.Line("  }");
    for (int s = 0; s < 60; ++s)
        text.Points("3d", s % 2 ? "" : "After " + std::to_string(s), 20);
    text.EndModel();
    return text.String();
}

// Long roads among strings of points: more records than the window of strings ahead of the one
// written may hold, each road in several pieces.
std::string LongRoads() {
    Text text;
    text.BeginModel("Roads");
    for (int s = 0; s < 12; ++s) {
        text.LongAlignment("MC" + std::to_string(s % 5), 250);
        text.Points("3d", "", 40);
    }
    text.EndModel();
    return text.String();
}

// More strings with warnings than a summary keeps: each a point at the origin, under a label of
// its own (four digits).
std::string ManyWarnings() {
    Text text;
    text.BeginModel("Survey");
    for (int s = 0; s < 1200; ++s) {
        const std::string digits = std::to_string(10000 + s).substr(1);
        text.Points("3d", digits, 3, [](int k) { return k == 1 ? "      0 0 1" : ""; });
    }
    text.EndModel();
    return text.String();
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SideBySide, SeveralThreadsGiveWhatOneGives) {
    const struct {
        const char* What;
        std::vector<std::string> Inputs;
        bool UniqueLabels;
    } cases[] = {
        {"strings of every kind, names repeated across tasks", {EveryKind()}, false},
        {"strings of every kind with unique labels", {EveryKind()}, true},
        {"strings that wrote nothing, strings with warnings", {Noticed()}, false},
        {"a large string of points among small ones", {LargeAmongSmall()}, false},
        {"a string whose conversion ends before its block", {EndsBeforeItsBlock()}, false},
        {"more warnings than a summary keeps", {ManyWarnings()}, false},
        {"long roads, more records than the window holds", {LongRoads()}, false},
        {"two inputs merged, unique labels", {EveryKind(), Noticed()}, true},
        {"two inputs merged, the second with its large string", {Noticed(), LargeAmongSmall()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ExpectAsOneThreadGives(c.Inputs, c.UniqueLabels);
    }
}

// What the one-thread oracle says in these cases is worked out from the texts: the runs above
// compare like with like.
TEST(SideBySide, TheOracleSaysWhatTheTextsHold) {
    // The unnamed strings after the damaged one are numbered on from those before it: 30 before
    // it, then the one inside "extra" (Auto31), then 30 after.
    const Converted damaged = Assemble({EndsBeforeItsBlock()}, 3);
    EXPECT_NE(damaged.Output.find("Name=Damaged\r\n000 Index=61 Type=Design Name=Auto31\r\n"
                                  "000 Index=62 Type=Design Name=After 0\r\n"),
              std::string::npos);
    EXPECT_NE(damaged.Output.find("Name=Auto61\r\n"), std::string::npos);
    EXPECT_EQ(damaged.Output.find("Name=Auto62\r\n"), std::string::npos);

    // The warnings of the large string, in its line order, each with its line.
    std::vector<std::size_t> warned;
    const Converted large = Assemble({LargeAmongSmall(&warned)}, 3);
    std::vector<std::size_t> lines;
    for (const std::string& notice : large.Notices)
        if (notice.find(" \"Large\" ") != std::string::npos)
            lines.push_back(std::stoul(notice.substr(notice.find(" \"Large\" ") + 9)));
    EXPECT_EQ(lines, warned);

    // Every warning told; the first KeptNotices kept and all counted.
    const Converted many = Assemble({ManyWarnings()}, 3);
    EXPECT_EQ(many.Notices.size(), 1200u);
    EXPECT_EQ(many.Summaries.at(0).rfind("models 1; dropped 0; warnings 1200; 3D=1200", 0), 0u);
    EXPECT_EQ(std::count(many.Summaries.at(0).begin(), many.Summaries.at(0).end(), '\n'),
              static_cast<std::ptrdiff_t>(KeptNotices));
}

TEST(SideBySide, TheFirstFailingStringInFileOrderEndsTheRun) {
    const auto failing = [](int strings, std::vector<int> bad, int points, int badPoint, std::size_t& line) {
        Text text;
        text.BeginModel("Survey");
        line = 0;
        for (int s = 0; s < strings; ++s) {
            const bool isBad = std::find(bad.begin(), bad.end(), s) != bad.end();
            const std::size_t first =
                text.Points("3d", s % 2 ? "" : "S" + std::to_string(s), points,
                            [&](int k) { return isBad && k == badPoint ? "      10 20 3,5" : ""; });
            if (isBad && line == 0)
                line = first + static_cast<std::size_t>(badPoint);
        }
        text.Points("3d", "", 3);
        text.EndModel();
        return text.String();
    };
    const struct {
        const char* What;
        int Strings;
        std::vector<int> Bad;
        int Points;
        int BadPoint;
    } cases[] = {
        {"a failing value in a late string", 400, {330}, 12, 7},
        {"two failing strings: the first in file order", 400, {120, 95}, 12, 3},
        {"a failing value in a late piece of a large string", 2, {1}, 40000, 33000},
        {"a failing value in the first piece of a large string", 2, {1}, 40000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::size_t line = 0;
        const std::string input = failing(c.Strings, c.Bad, c.Points, c.BadPoint, line);
        // Of two bad strings, the first in file order holds the failing line.
        if (c.Bad.size() > 1) {
            std::size_t first = 0;
            failing(c.Strings, {*std::min_element(c.Bad.begin(), c.Bad.end())}, c.Points, c.BadPoint, first);
            line = first;
        }
        const Converted one = Assemble({input}, 1);
        ASSERT_FALSE(one.Failure.empty());
        EXPECT_NE(one.Failure.find(" at " + std::to_string(line)), std::string::npos) << one.Failure;
        ExpectAsOneThreadGives({input});
    }
}

TEST(SideBySide, TheFixturesAndTheExample) {
    const fs::path fixtures = GENIOCONV_E2E_DIR;
    std::vector<fs::path> inputs = {fixtures.parent_path().parent_path() / "examples" / "demo.12da"};
    for (const fs::directory_entry& entry : fs::directory_iterator(fixtures))
        if (entry.path().extension() == ".12da")
            inputs.push_back(entry.path());
    ASSERT_GT(inputs.size(), 8u);
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string text = ReadWhole(input);
        ExpectAsOneThreadGives({text});
        ExpectAsOneThreadGives({text}, true);
    }
    // Where a fixture has its output checked in, several threads give those bytes.
    for (const char* name : {"Site_A", "points", "point-lines"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> input = {ReadWhole(fixtures / (std::string(name) + ".12da"))};
        const std::string checked = ReadWhole(fixtures / (std::string(name) + ".mos"));
        std::string header = "GENIO   " + std::string(name);
        for (char& c : header)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        std::string output = Assemble(input, 3).Output;
        // The checked outputs are named after their fixture; the runs here after "Site".
        output.replace(0, output.find('\r'), header);
        EXPECT_TRUE(output == checked);
    }
}
