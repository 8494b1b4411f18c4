// genioconv as a library: the one conversion call and the listing of a file's models, used the way a
// program of its own would, with nothing of the command line or the desktop program linked.
#include "TestFiles.h"
#include "convert/Conversion.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace genioconv;

namespace {

const std::filesystem::path Source = GENIOCONV_SOURCE_DIR;

// A folder of the test's own, emptied first.
std::filesystem::path Scratch(const std::string& name) {
    return genioconv::testing::FreshFolder("library-" + name);
}

std::size_t Written(const AssemblySummary& summary, const std::string& type) {
    const auto found = summary.StringsByType.find(type);
    return found == summary.StringsByType.end() ? 0 : found->second;
}

} // namespace

TEST(Library, ConvertsTheExampleAndReportsWhatItWrote) {
    const std::filesystem::path folder = Scratch("example");
    ConversionOptions options;
    options.Inputs = {(Source / "examples" / "demo.12da").string()};
    options.Output = (folder / "demo.mos").string();
    const ConversionReport report = Convert(options);

    EXPECT_EQ(report.ExitStatus, ExitWritten);
    EXPECT_EQ(report.End, Outcome::Saved);
    ASSERT_EQ(report.Inputs.size(), 1u);
    const InputReport& input = report.Inputs[0];
    EXPECT_EQ(input.Output, options.Output);
    // SURVEY KERBS: two 2d strings and a 3d one (the text string is no point string); DESIGN SUPERS:
    // two super strings, an unnamed 3d string, and as interface cuts the super string named "IA cut
    // line" and the interface string; ROADS: an alignment and a super alignment, each written as a
    // 12D geometry and a master alignment string. The TIN model holds nothing convertible.
    EXPECT_EQ(Written(input.Summary, "3D"), 6u);
    EXPECT_EQ(Written(input.Summary, "5D"), 2u);
    EXPECT_EQ(Written(input.Summary, "12D"), 2u);
    EXPECT_EQ(Written(input.Summary, "6D"), 2u);
    EXPECT_EQ(input.Summary.ModelsWalked, 3u);
    EXPECT_TRUE(input.Summary.Dropped.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "demo.mos"));
}

TEST(Library, ReportsEachDroppedStringWithItsReasonAndLine) {
    const std::filesystem::path folder = Scratch("dropped");
    std::filesystem::copy_file(Source / "tests" / "e2e" / "dropped.12da", folder / "dropped.12da");
    ConversionOptions options;
    options.Inputs = {(folder / "dropped.12da").string()};
    const ConversionReport report = Convert(options);

    // The output goes beside the input under its name; the kerb is written, both roads are not.
    EXPECT_EQ(report.ExitStatus, ExitWritten);
    const InputReport& input = report.Inputs.at(0);
    EXPECT_EQ(input.Output, (folder / "dropped.mos").string());
    EXPECT_EQ(Written(input.Summary, "3D"), 1u);
    ASSERT_EQ(input.Summary.Dropped.size(), 2u);
    EXPECT_EQ(input.Summary.Dropped[0].Model, "Roads");
    EXPECT_EQ(input.Summary.Dropped[0].Name, "Lonely");
    EXPECT_EQ(input.Summary.Dropped[0].Line, 3u);
    EXPECT_EQ(input.Summary.Dropped[0].Reason,
              "it has fewer than two distinct horizontal intersection points");
    EXPECT_EQ(input.Summary.Dropped[1].Name, "Flat");
    EXPECT_EQ(input.Summary.Dropped[1].Line, 12u);
    EXPECT_EQ(input.Summary.Dropped[1].Reason, "it has no vertical intersection points");
}

TEST(Library, OutcomesAndExitStatusesOfTheCall) {
    const std::filesystem::path folder = Scratch("outcomes");
    const std::string e2e = (Source / "tests" / "e2e").string();
    const auto convert = [&](std::vector<std::string> inputs, const std::string& output, bool merge = false) {
        ConversionOptions options;
        options.Inputs = std::move(inputs);
        options.Output = output;
        options.Merge = merge;
        return Convert(options);
    };
    // A value that cannot be read: failed, with the file and the line; nothing written.
    const ConversionReport bad = convert({e2e + "/bad-number.12da"}, (folder / "bad.mos").string());
    EXPECT_EQ(bad.ExitStatus, ExitFailed);
    EXPECT_EQ(bad.Inputs.at(0).End, Outcome::Failed);
    EXPECT_EQ(bad.Inputs.at(0).Failure.Line, 7);
    EXPECT_EQ(bad.Inputs.at(0).Failure.Message, "'1,5' is not a valid floating point value");
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.mos"));
    // No convertible model: nothing to convert.
    const ConversionReport none = convert({e2e + "/no-models.12da"}, (folder / "none.mos").string());
    EXPECT_EQ(none.ExitStatus, ExitNothingToConvert);
    EXPECT_EQ(none.Inputs.at(0).End, Outcome::NothingToSave);
    // A merge is all or nothing: one input fails, the file is not written and the call says so.
    const ConversionReport merged =
        convert({e2e + "/points.12da", e2e + "/bad-number.12da"}, (folder / "all.mos").string(), true);
    EXPECT_EQ(merged.ExitStatus, ExitFailed);
    EXPECT_EQ(merged.Failure.File, (folder / "all.mos").string());
    EXPECT_FALSE(std::filesystem::exists(folder / "all.mos"));
    // An input is never replaced.
    const ConversionReport replace = convert({e2e + "/points.12da"}, e2e + "/points.12da");
    EXPECT_EQ(replace.ExitStatus, ExitUsage);
    // The models of a file and what each holds.
    const ModelsReport listed = ListFileModels(e2e + "/super.12da");
    EXPECT_EQ(listed.ExitStatus, ExitWritten);
    ASSERT_EQ(listed.Models.size(), 2u);
    EXPECT_EQ(listed.Models[0].Name, "Roads");
    EXPECT_TRUE(listed.Models[0].HasAlignment);
    EXPECT_EQ(listed.Models[0].Contents, "1 super alignment");
    EXPECT_EQ(listed.Models[1].Contents, "1 point string");
}

// A caller that lets someone tick models in a list chooses them by where they begin: two models of
// one name are then two choices, where a name would take both.
TEST(Library, ModelsChosenByWhereTheyBegin) {
    const std::filesystem::path folder = Scratch("models-at");
    const std::string input = (folder / "twice.12da").string();
    std::ofstream(input) << "model \"Kerbs\"\n{\n string 3d {\n  name west\n  data {\n   1 2 3\n  }\n }\n}\n"
                            "model \"Kerbs\"\n{\n string 3d {\n  name east\n  data {\n   4 5 6\n  }\n }\n}\n";
    const ModelsReport listed = ListFileModels(input);
    ASSERT_EQ(listed.Models.size(), 2u);
    EXPECT_EQ(listed.Models[1].HeaderLine, 9u); // 0-based: the tenth line
    const std::string output = (folder / "twice.mos").string();
    const auto read = [&] {
        std::ifstream file(output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    ConversionOptions options;
    options.Inputs = {input};
    options.Output = output;
    options.Force = true;
    options.ModelsAt = {ChosenModels{listed.Listed, {listed.Models[1]}}};
    ConversionReport report = Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten) << report.Inputs.at(0).Failure.Message;
    EXPECT_EQ(read().find("080,west,"), std::string::npos);
    EXPECT_NE(read().find("080,east,"), std::string::npos);
    // By name, both.
    options.ModelsAt.clear();
    options.Models = {"Kerbs"};
    report = Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten);
    EXPECT_NE(read().find("080,west,"), std::string::npos);
    EXPECT_NE(read().find("080,east,"), std::string::npos);

    // A line on which no model begins (any more): the file is not the one listed; nothing written.
    std::filesystem::remove(output);
    ModelListing moved = listed.Models[1];
    moved.HeaderLine += 1;
    options.ModelsAt = {ChosenModels{{}, {moved}}};
    report = Convert(options);
    EXPECT_EQ(report.ExitStatus, ExitFailed);
    EXPECT_EQ(report.Inputs.at(0).Failure.Message, messages::FileChangedSinceListed);
    EXPECT_FALSE(std::filesystem::exists(output));
    // One list for each input, none empty.
    for (const std::vector<ChosenModels>& lists :
         {std::vector<ChosenModels>{ChosenModels{{}, {listed.Models[0]}},
                                    ChosenModels{{}, {listed.Models[1]}}},
          std::vector<ChosenModels>{ChosenModels{listed.Listed, {}}}}) {
        options.ModelsAt = lists;
        EXPECT_EQ(Convert(options).ExitStatus, ExitUsage);
    }
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Models chosen from a listing are converted only from the file as it was listed: an export written
// anew in the meantime (another model now on the line ticked, the same models with other data, or
// the same bytes written again) fails as changed, and nothing is written.
TEST(Library, ModelsChosenFromAListingOfAFileSinceChanged) {
    const std::filesystem::path folder = Scratch("listed");
    const std::string input = (folder / "site.12da").string();
    const std::string roadsThenKerbs =
        "model \"Roads\"\n{\n string 3d {\n  name cl\n  data {\n   1 2 3\n  }\n }\n}\n"
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   4 5 6\n  }\n }\n}\n";
    const std::string kerbsThenRoads =
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   4 5 6\n  }\n }\n}\n"
        "model \"Roads\"\n{\n string 3d {\n  name cl\n  data {\n   1 2 3\n  }\n }\n}\n";
    const struct {
        const char* What;
        std::string Anew; // the export written after the listing
        bool Listed;      // whether the listing's identity of the file is handed over
    } cases[] = {
        {"the models in another order, with the listing's identity", kerbsThenRoads, true},
        {"the models in another order, by name alone", kerbsThenRoads, false},
        {"the same bytes written again", roadsThenKerbs, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::ofstream(input, std::ios::binary | std::ios::trunc) << roadsThenKerbs;
        const ModelsReport listed = ListFileModels(input);
        ASSERT_EQ(listed.ExitStatus, ExitWritten);
        ASSERT_EQ(listed.Models.at(0).Name, "Roads");
        EXPECT_FALSE(listed.Listed.empty());
        // Written again a moment later, as an export would be: its time of change moves on.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ofstream(input, std::ios::binary | std::ios::trunc) << c.Anew;
        ConversionOptions options;
        options.Inputs = {input};
        options.Output = (folder / "site.mos").string();
        options.ModelsAt = {ChosenModels{c.Listed ? listed.Listed : std::string(), {listed.Models[0]}}};
        const ConversionReport report = Convert(options);
        EXPECT_EQ(report.ExitStatus, ExitFailed);
        EXPECT_EQ(report.Inputs.at(0).Failure.Message, messages::FileChangedSinceListed);
        EXPECT_FALSE(std::filesystem::exists(folder / "site.mos"));
    }
    // Unchanged, it converts what was ticked.
    std::ofstream(input, std::ios::binary | std::ios::trunc) << roadsThenKerbs;
    const ModelsReport listed = ListFileModels(input);
    ConversionOptions options;
    options.Inputs = {input};
    options.Output = (folder / "site.mos").string();
    options.ModelsAt = {ChosenModels{listed.Listed, {listed.Models[1]}}};
    const ConversionReport report = Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten) << report.Inputs.at(0).Failure.Message;
    EXPECT_EQ(report.Inputs.at(0).Summary.StringsByType.at("3D"), 1u);
}

// Two inputs of one name, from two folders into one: the second would replace the first. Refused
// before anything is written; beside themselves they are two files.
TEST(Library, TwoInputsThatWouldWriteOneFileAreRefused) {
    const std::filesystem::path folder = Scratch("clash");
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "b");
    std::filesystem::create_directories(folder / "out");
    const char* const text = "model \"K\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n  }\n }\n}\n";
    std::ofstream(folder / "a" / "site.12da") << text;
    std::ofstream(folder / "b" / "site.12da") << text;
    ConversionOptions options;
    options.Inputs = {(folder / "a" / "site.12da").string(), (folder / "b" / "site.12da").string()};
    options.Output = (folder / "out").string();
    const ConversionReport into = Convert(options);
    EXPECT_EQ(into.ExitStatus, ExitUsage);
    EXPECT_NE(into.Failure.Message.find(" would both be written to "), std::string::npos)
        << into.Failure.Message;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
    options.Output.clear();
    EXPECT_EQ(Convert(options).ExitStatus, ExitWritten);
    EXPECT_TRUE(std::filesystem::exists(folder / "b" / "site.mos"));
}

// A callback of the caller's that throws stops the call as a cancel would, never the process (with
// several inputs side by side the calling thread waits on others: an exception out of it ended the
// program). Every input either is saved whole or fails with the callback's message and leaves
// nothing; the call's failure is the message; an input done before keeps what it came to.
TEST(Library, ACallbackThatThrowsStopsTheCallNotTheProcess) {
    const std::filesystem::path folder = Scratch("callback-throws");
    const std::vector<std::string> names = {"a", "b", "c"};
    for (const std::string& name : names) {
        std::ofstream input(folder / (name + ".12da"), std::ios::binary);
        input << "model \"Survey\"\n{\n string 3d {\n  name pts\n  data {\n";
        for (int k = 0; k < 300'000; ++k)
            input << "   " << 1000 + k << ".5 2000.25 50.125\n";
        input << "  }\n }\n}\n";
    }
    enum class Shape { One, SideBySide, Merged };
    enum class Thrower { InputDone, Progress, Cancelled };
    const struct {
        const char* What;
        Shape Call;
        Thrower Throws;
        int Status; // the call's exit status; -1: 1 when it stopped an input, 0 when all were done
    } cases[] = {
        {"one input, told it is done once saved", Shape::One, Thrower::InputDone, ExitWritten},
        {"one input, told of progress", Shape::One, Thrower::Progress, ExitFailed},
        {"one input, asked whether to stop", Shape::One, Thrower::Cancelled, ExitFailed},
        {"side by side, told the first is done", Shape::SideBySide, Thrower::InputDone, -1},
        {"side by side, told of progress", Shape::SideBySide, Thrower::Progress, -1},
        {"side by side, asked whether to stop", Shape::SideBySide, Thrower::Cancelled, -1},
        {"merged, told the first is done", Shape::Merged, Thrower::InputDone, ExitFailed},
        {"merged, told of progress", Shape::Merged, Thrower::Progress, ExitFailed},
    };
    const std::string trouble = "the caller's own trouble";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() != ".12da")
                std::filesystem::remove(entry.path());
        ConversionOptions options;
        options.Workers = 2;
        for (const std::string& name : c.Call == Shape::One ? std::vector<std::string>{"a"} : names)
            options.Inputs.push_back((folder / (name + ".12da")).string());
        if (c.Call == Shape::Merged) {
            options.Merge = true;
            options.Output = (folder / "all.mos").string();
        }
        int calls = 0;
        const auto raise = [&] {
            ++calls;
            throw std::runtime_error(trouble);
        };
        switch (c.Throws) {
        case Thrower::InputDone:
            options.InputDone = [&](const InputReport&) { raise(); };
            break;
        case Thrower::Progress:
            options.Progress = [&](const ConversionProgress&) { raise(); };
            break;
        case Thrower::Cancelled:
            options.Cancelled = [&]() -> bool {
                raise();
                return false;
            };
            break;
        }
        const ConversionReport report = Convert(options);
        EXPECT_EQ(calls, 1); // never called again once it threw
        EXPECT_EQ(report.Failure.Message, trouble);
        std::size_t saved = 0, failed = 0;
        for (const InputReport& input : report.Inputs) {
            const bool written = std::filesystem::exists(input.Output);
            if (input.End == Outcome::Saved && c.Call != Shape::Merged) {
                EXPECT_TRUE(written) << input.Input;
                ++saved;
            } else {
                EXPECT_FALSE(written) << input.Input;
                if (input.End == Outcome::Failed) {
                    EXPECT_EQ(input.Failure.Message, trouble) << input.Input;
                    ++failed;
                }
            }
        }
        // Saved alone when it threw after the save; otherwise something was stopped by it, unless
        // the others were done by then too.
        if (c.Status == ExitWritten) {
            EXPECT_EQ(saved, 1u);
        }
        if (c.Status == ExitFailed) {
            EXPECT_GE(failed, 1u);
        }
        EXPECT_EQ(report.ExitStatus, c.Status >= 0 ? c.Status : failed > 0 ? ExitFailed : ExitWritten);
        // Each input of its own output was saved or stopped; a merge saved nothing.
        if (c.Call != Shape::Merged) {
            EXPECT_EQ(saved + failed, report.Inputs.size());
        }
        // Nothing but the inputs and the outputs saved.
        EXPECT_EQ(genioconv::testing::EntriesIn(folder), names.size() + saved);
    }
}

// Every string that wrote nothing and every warning is told of as it arises, with its input, in the
// order of its lines; a summary keeps the first KeptNotices of each and counts them all. Of inputs
// side by side, each one's notices come together in its turn, before it is told it is done, also
// where they are more than are held in memory.
TEST(Library, EveryNoticeIsToldAndTheSummaryKeepsTheFirst) {
    const std::filesystem::path folder = Scratch("notices");
    // Strings named "Kerb 0", "Kerb 1", ... share the label "Kerb": every one after the first warns.
    // Every 10th string has no point and writes nothing.
    const std::size_t strings = 12'000;
    const std::vector<std::string> names = {"a", "b", "c"};
    for (const std::string& name : names) {
        std::ofstream input(folder / (name + ".12da"), std::ios::binary);
        input << "model \"Kerbs\"\n{\n";
        for (std::size_t k = 0; k < strings; ++k) {
            input << " string 3d {\n  name \"Kerb " << k << "\"\n  data {\n";
            if (k % 10 != 9)
                input << "   1 2 3\n";
            input << "  }\n }\n";
        }
        input << "}\n";
    }
    // Worked from the file: 1 in 10 dropped (1200); of the 10,800 written, all but the first share
    // the first one's label (10,799 warnings).
    const std::size_t dropped = strings / 10, warned = strings - dropped - 1;
    enum class Shape { One, SideBySide, Merged };
    for (const Shape shape : {Shape::One, Shape::SideBySide, Shape::Merged}) {
        SCOPED_TRACE(static_cast<int>(shape));
        ConversionOptions options;
        options.Force = true;
        options.Workers = 3;
        for (const std::string& name : shape == Shape::One ? std::vector<std::string>{"a"} : names)
            options.Inputs.push_back((folder / (name + ".12da")).string());
        if (shape == Shape::Merged) {
            options.Merge = true;
            options.Output = (folder / "all.mos").string();
        }
        struct Heard {
            std::size_t Dropped = 0, Warned = 0, LastLine = 0;
            bool InOrder = true;
            bool Done = false;
        };
        std::map<std::string, Heard> heard;
        std::string current;
        bool together = true;
        options.NoticeFound = [&](const std::string& input, const Notice& notice) {
            if (input != current) {
                // A new input's notices: the one before has had all of its.
                together = together && (current.empty() || heard[current].Done || shape == Shape::Merged) &&
                           heard[input].Dropped + heard[input].Warned == 0;
                current = input;
            }
            Heard& h = heard[input];
            const std::size_t line = notice.Dropped ? notice.Dropped->Line : notice.Warning->Line;
            h.InOrder = h.InOrder && line >= h.LastLine;
            h.LastLine = line;
            ++(notice.Dropped ? h.Dropped : h.Warned);
        };
        options.InputDone = [&](const InputReport& report) { heard[report.Input].Done = true; };
        const ConversionReport report = Convert(options);
        ASSERT_EQ(report.ExitStatus, ExitWritten) << report.Failure.Message;
        EXPECT_TRUE(together);
        for (std::size_t i = 0; i < report.Inputs.size(); ++i) {
            const InputReport& input = report.Inputs[i];
            SCOPED_TRACE(input.Input);
            const Heard& h = heard[input.Input];
            // In a merge the first input's label is held by then: every string of a later one warns.
            const std::size_t expectedWarnings = shape == Shape::Merged && i > 0 ? warned + 1 : warned;
            EXPECT_EQ(h.Dropped, dropped);
            EXPECT_EQ(h.Warned, expectedWarnings);
            EXPECT_TRUE(h.InOrder);
            EXPECT_EQ(input.Summary.DroppedCount, dropped);
            EXPECT_EQ(input.Summary.WarningCount, expectedWarnings);
            EXPECT_EQ(input.Summary.Dropped.size(), std::min(dropped, KeptNotices));
            EXPECT_EQ(input.Summary.Warnings.size(), std::min(expectedWarnings, KeptNotices));
            EXPECT_EQ(input.Summary.DroppedInTurn.size(),
                      input.Summary.Dropped.size() + input.Summary.Warnings.size());
            EXPECT_EQ(input.Summary.Dropped.front().Name, "Kerb 9");
            EXPECT_EQ(input.Summary.Dropped.front().Kind, DropKind::NoPoints);
            EXPECT_EQ(input.Summary.Warnings.front().Kind, WarningKind::LabelShared);
        }
    }
}
