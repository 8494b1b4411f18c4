// Damaged and hostile inputs: each gives a clear error or a correct output, never a crash, a hang
// or unbounded memory; through the conversion itself and through the genioconv command line.
#include "TestFiles.h"
#include "base/Basics.h"
#include "cli/CommandLine.h"
#include "convert/ConversionRun.h"
#include "reader/Scanning.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

// In rows where reading the bytes already fails, both counts keep their zeros and `error` alone
// tells what happened.
struct Converted {
    std::size_t models = 0;  // models offered for selection
    std::size_t strings = 0; // string blocks written
    std::string error;       // message of the run-ending error, empty when the run finished
};

// Takes the bytes through the conversion in memory, with each listed model selected. A RunError
// becomes part of the outcome; an exception of another type passes through to the test. The model
// count is taken before assembly, so a file cut off inside its model still gives models = 1 beside
// the error.
Converted Convert(const std::string& bytes) {
    Converted outcome;
    InputLines lines;
    try {
        lines = InputLines::FromBytes(bytes);
    } catch (const RunError& error) {
        outcome.error = error.what();
        // Without lines there is nothing to list or assemble, so the outcome goes back with 0
        // models and 0 strings.
        return outcome;
    }
    ModelSelection selection;
    const std::vector<ModelEntry> models = ListModels(lines);
    outcome.models = models.size();
    // Selection goes by header line, not by name, which keeps 100,000 models all called "k" apart.
    for (const ModelEntry& model : models)
        selection.Select(model.HeaderLine);
    OutputLines output;
    AssemblySummary summary;
    try {
        AssembleOutput(lines, "hostile.12da", selection, output, &summary);
    } catch (const RunError& error) {
        outcome.error = error.what();
    }
    // The summary counts strings by type; the test wants their total. This also runs after a
    // failed assembly, when the total covers whatever had been counted by then.
    for (const auto& [code, count] : summary.StringsByType)
        outcome.strings += count;
    return outcome;
}

struct CommandOutcome {
    int status;
    std::string err;
};

// The same bytes as a file handed to genioconv.
CommandOutcome RunGenioconv(const std::string& bytes) {
    // Every case uses the same folder name; FreshFolder empties it first, so an output left by an
    // earlier case cannot be taken for this one's.
    const std::filesystem::path folder = genioconv::testing::FreshFolder("hostile");
    const std::string input = (folder / "hostile.12da").string();
    const std::string output = (folder / "hostile.mos").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command line opens it. Binary mode keeps newlines, NUL bytes and UTF-16
    // exactly as the case made them.
    std::ofstream(input, std::ios::binary) << bytes;
    // The array holds pointers into `output` and `input`, so both strings must outlive the run.
    // The count 5 passed below has to match the number of entries here.
    const char* argv[] = {"genioconv", "-f", "-o", output.c_str(), input.c_str()};
    std::ostringstream out, err;
    const int status = RunCommandLine(5, argv, out, err);
    std::filesystem::remove_all(folder);
    return {status, err.str()};
}

std::string Repeat(const std::string& text, std::size_t times) {
    std::string result;
    // Reserving the full length first avoids reallocation while appending: 100,000 copies of the
    // 64-byte Kerb come to 6.4 million bytes.
    result.reserve(text.size() * times);
    for (std::size_t k = 0; k < times; ++k)
        result += text;
    return result;
}

// A complete file with one model holding one string, so n whole copies should give n models and n
// strings. One case cuts it at a fixed offset, so a change to its first two lines must be carried
// over there.
const std::string Kerb = "model \"k\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n  }\n }\n}\n";

// Puts `value` where the x of a single 3d point stands, leaving the rest valid, so that a failure
// can be laid to that number.
std::string Point(const std::string& value) {
    return "model \"k\"\n{\n string 3d {\n  data {\n   " + value + " 2 3\n  }\n }\n}\n";
}

// `hip` and `vip` are whole lines, each with its own newline, because the closing brace of their
// block follows directly.
std::string Alignment(const std::string& chainage, const std::string& hip, const std::string& vip) {
    return "model \"r\"\n{\n string alignment {\n  name mc\n  chainage " + chainage + "\n  hipdata {\n" +
           hip + "  }\n  vipdata {\n" + vip + "  }\n }\n}\n";
}

} // namespace

TEST(HostileInput, Table) {
    const auto invalid = [](const std::string& text) {
        return "'" + text + "' is not a valid floating point value";
    };
    // `input` is a function so that a large text is built when its turn comes and freed before the
    // next. `error` is a part of the expected message, or empty when the run should succeed;
    // `strings` is compared in the latter case, `models` in both.
    struct Case {
        const char* what;
        std::function<std::string()> input;
        std::size_t models, strings;
        std::string error;
    } cases[] = {
        // A file cut short (an export still being written) converts nothing.
        {"cut off inside a model",
         [] { return std::string("model \"k\"\n{\n string 3d {\n  data {\n   1 2 3\n  }\n }\n"); }, 1, 0,
         "The file ends inside the model that begins at line 1: it was cut short, or it is still being "
         "written"},
        {"cut off inside a string", [] { return std::string("model \"k\"\n{\n string 3d {\n  name kerb\n"); },
         1, 0, "The file ends inside the string that begins at line 3 and 1 block around it"},
        {"cut off inside a data block",
         [] { return std::string("model \"k\"\n{\n string 3d {\n  data {\n   1 2 3\n   4 5 6"); }, 1, 0,
         "The file ends inside the data block that begins at line 4 and 2 blocks around it"},
        {"cut off inside HIPDATA",
         [] { return std::string("model \"r\"\n{\n string alignment {\n  hipdata {\n   0 0 0\n   0 100 0"); },
         1, 0, "The file ends inside the hipdata block that begins at line 4"},
        {"cut off on a data block's opening line",
         [] { return std::string("model \"k\"\n{\n string 3d {\n  data {"); }, 1, 0,
         "The file ends inside the data block that begins at line 4"},
        {"more closing braces than opening", [] { return "}\n}\n" + Kerb + "}\n}\n" + Kerb; }, 2, 2, ""},
        {"more opening braces than closing", [] { return "{\n{\n" + Kerb; }, 1, 0,
         "The file ends inside the block that begins at line 2 and 1 block around it"},
        {"a string not closed before the next",
         [] {
             // Dropping 12 characters removes the model line (10) and the opening brace line (2),
             // so Kerb's string begins while a1 is still open.
             return std::string("model \"k\"\n{\n string 3d {\n  name a1\n  data {\n   1 2 3\n  }\n") +
                    Kerb.substr(12);
         },
         1, 0,
         "A string begins here inside the string that begins at line 3, which has no closing brace before "
         "it"},
        {"a brace on the same line as data",
         [] { return std::string("model \"k\"\n{\n string 3d {\n  data { 9 9 9\n   1 2 3\n  }\n }\n}\n"); },
         1, 1, ""},
        {"a 10 MB line", [] { return "// " + std::string(10'000'000, 'x') + "\n" + Kerb; }, 1, 1, ""},
        {"a million one-character lines", [] { return Repeat("x\n", 1'000'000); }, 0, 0, ""},
        {"a NUL byte ends the run", [] { return Kerb + std::string(1, '\0') + Kerb; }, 0, 0,
         "The line holds a NUL byte (character 0), which is not text"},
        {"UTF-16 with an odd byte count",
         [] {
             // A little-endian byte order mark, then each ASCII character followed by a zero byte.
             // With the final "x" that makes 2 + 2 * 64 + 1 = 131 bytes, leaving half a character
             // at the end.
             std::string bytes = "\xFF\xFE";
             for (char c : Kerb)
                 bytes += std::string{c, '\0'};
             return bytes + "x";
         },
         1, 1, ""},
        {"1e308", [] { return Point("1e308"); }, 1, 1, ""},
        {"-1e308", [] { return Point("-1e308"); }, 1, 1, ""},
        {"1e400", [&] { return Point("1e400"); }, 1, 0, invalid("1e400")},
        {"NaN", [&] { return Point("NaN"); }, 1, 0, invalid("NaN")},
        {"inf", [&] { return Point("inf"); }, 1, 0, invalid("inf")},
        {"a decimal comma", [&] { return Point("1,5"); }, 1, 0, invalid("1,5")},
        {"two signs", [&] { return Point("--1"); }, 1, 0, invalid("--1")},
        // At 1e300 a step of 5 changes nothing: the first station is already the end, so only the
        // geometry points are written.
        {"a chainage of 1e300", [] { return Alignment("1e300", "   0 0 0\n   0 100 0\n", "   1e300 10\n"); },
         1, 2, ""},
        {"an alignment of 10^9 units",
         [] { return Alignment("0", "   0 0 0\n   0 1000000000 0\n", "   0 10\n   1000000000 20\n"); }, 1, 0,
         "needs more than 1000000 master stations"},
        {"100,000 models of the same name", [] { return Repeat(Kerb, 100'000); }, 100'000, 100'000, ""},
        {"deeply nested blocks",
         [] {
             // The 200,000 blocks are opened and closed again before the data block, so the braces
             // balance and the point still belongs to the string.
             return "model \"k\"\n{\n string 3d {\n" + Repeat("{\n", 200'000) + Repeat("}\n", 200'000) +
                    "  data {\n   1 2 3\n  }\n }\n}\n";
         },
         1, 1, ""},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, since a failed EXPECT lets the loop go on.
        SCOPED_TRACE(c.what);
        const std::string bytes = c.input();
        const Converted outcome = Convert(bytes);
        EXPECT_EQ(outcome.models, c.models);
        if (c.error.empty()) {
            EXPECT_EQ(outcome.error, "");
            EXPECT_EQ(outcome.strings, c.strings);
        } else {
            EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        }
        // The command line: a run-ending error is exit 1 with its message, a file without a
        // convertible model or whose strings were all dropped exit 3, anything else a written file
        // and its summary.
        const CommandOutcome command = RunGenioconv(bytes);
        // Errors are tested first because the NUL byte case also has 0 models, yet must end with
        // ExitFailed and not with ExitNothingToConvert.
        if (!c.error.empty()) {
            EXPECT_EQ(command.status, ExitFailed);
            EXPECT_NE(command.err.find(c.error), std::string::npos) << command.err;
        } else if (c.models == 0) {
            EXPECT_EQ(command.status, ExitNothingToConvert);
            EXPECT_NE(command.err.find(messages::NoSuitableModels), std::string::npos) << command.err;
        } else if (c.strings == 0) {
            // Every string was dropped: nothing is saved, and the status says so.
            EXPECT_EQ(command.status, ExitNothingToConvert);
            EXPECT_NE(command.err.find(messages::NothingConverted), std::string::npos) << command.err;
        } else {
            EXPECT_EQ(command.status, ExitWritten) << command.err;
            // Warnings for strings that wrote nothing may come first; the summary ends the text.
            const std::size_t summary = command.err.rfind("genioconv: wrote ");
            ASSERT_NE(summary, std::string::npos) << command.err;
            // The first newline after the summary's start must be the last character of the text,
            // so the summary is one line and nothing follows it.
            EXPECT_EQ(command.err.find('\n', summary), command.err.size() - 1) << command.err;
        }
    }
}
