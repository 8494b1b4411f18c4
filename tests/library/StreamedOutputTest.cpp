// The GENIO file is written while the conversion goes on, never held whole: a run that does not
// finish (the disk fills, the user cancels, nothing is worth saving) leaves no file behind and
// never touches the file it would have replaced.
#include "TestFiles.h"
#include "convert/Conversion.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

using namespace genioconv;
namespace fs = std::filesystem;

namespace {

constexpr int PointCount = 200'000; // about 14 MB of GENIO records, many pieces of the stream

fs::path Scratch(const std::string& name) {
    return genioconv::testing::FreshFolder("streamed-" + name);
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One survey string of many points, converted into `survey.mos` over an existing file.
ConversionOptions SurveyOverAnExistingOutput(const fs::path& folder) {
    std::ofstream input(folder / "survey.12da", std::ios::binary);
    input << "model \"Survey\"\n{\n  string 3d {\n    name \"pts\"\n    data {\n";
    for (int k = 0; k < PointCount; ++k)
        input << "      " << 1000 + k << ".5 2000.25 50.125\n";
    input << "    }\n  }\n}\n";
    input.close();
    std::ofstream(folder / "survey.mos", std::ios::binary) << "the previous output";
    ConversionOptions options;
    options.Inputs = {(folder / "survey.12da").string()};
    options.Output = (folder / "survey.mos").string();
    options.Force = true;
    return options;
}

// Bytes in the folder's files other than the input and the output: what the stream wrote so far.
// On Linux the file being written has no name until it is put in place; it is found among this
// process's open files, as one in the folder that has no name ("/folder/#123 (deleted)").
std::uintmax_t BytesBeside(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "survey.12da" && name != "survey.mos")
            bytes += fs::file_size(entry.path());
    }
#if defined(__linux__)
    std::error_code error;
    const std::string prefix = fs::canonical(folder).string() + "/";
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.rfind(prefix, 0) == 0 && target.find(" (deleted)") != std::string::npos)
            bytes += fs::file_size(entry.path(), error);
    }
#endif
    return bytes;
}

void ExpectNothingLeftAndTheOldOutput(const fs::path& folder) {
    EXPECT_EQ(ReadWhole(folder / "survey.mos"), "the previous output");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

} // namespace

TEST(StreamedOutput, ACancelAfterPartOfTheFileWasWrittenRemovesIt) {
    const fs::path folder = Scratch("cancel");
    ConversionOptions options = SurveyOverAnExistingOutput(folder);
    // Cancelled only once the stream has put records on the disk.
    std::uintmax_t seen = 0;
    options.Cancelled = [&]() {
        seen = BytesBeside(folder);
        return seen > 0;
    };
    const ConversionReport report = Convert(options);
    EXPECT_EQ(report.Inputs.at(0).End, Outcome::Cancelled);
    EXPECT_GT(seen, 0u); // part of the output had gone out (how much depends on the pieces written)
    ExpectNothingLeftAndTheOldOutput(folder);
    fs::remove_all(folder);
}

TEST(StreamedOutput, AnInputThatWritesNothingLeavesNoFile) {
    const fs::path folder = Scratch("nothing");
    ConversionOptions options = SurveyOverAnExistingOutput(folder);
    // An alignment without vertical data writes nothing; the output's header had been written.
    std::ofstream(folder / "survey.12da", std::ios::binary)
        << "model \"Roads\"\n{\n  string alignment {\n    name \"Flat\"\n    hipdata {\n      0 0 0\n"
           "      100 0 0\n    }\n  }\n}\n";
    const ConversionReport report = Convert(options);
    EXPECT_EQ(report.ExitStatus, ExitNothingToConvert);
    EXPECT_EQ(report.Inputs.at(0).Summary.Dropped.size(), 1u);
    ExpectNothingLeftAndTheOldOutput(folder);
    fs::remove_all(folder);
}

#if !defined(_WIN32)
// The file system refuses the file past a size, as a full disk would: the records already written
// go, the failure is the output's, while saving.
TEST(StreamedOutput, AWriteThatFailsMidWayRemovesThePartWritten) {
    const fs::path folder = Scratch("full");
    const ConversionOptions options = SurveyOverAnExistingOutput(folder);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 3 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ConversionReport report = Convert(options);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    const InputReport& input = report.Inputs.at(0);
    EXPECT_EQ(report.ExitStatus, ExitFailed);
    EXPECT_EQ(input.End, Outcome::Failed);
    EXPECT_TRUE(input.Failure.WhileSaving);
    EXPECT_EQ(input.Failure.File, options.Output);
    EXPECT_EQ(input.Failure.Message.rfind("Cannot write file \"" + options.Output + "\"", 0), 0u)
        << input.Failure.Message;
    ExpectNothingLeftAndTheOldOutput(folder);
    fs::remove_all(folder);
}
#endif

TEST(StreamedOutput, AFinishedRunReplacesTheOldFileWhole) {
    const fs::path folder = Scratch("whole");
    const ConversionOptions options = SurveyOverAnExistingOutput(folder);
    const ConversionReport report = Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten);
    // Header, radius record, 3D format and order, string header, the points, the terminator, the
    // names table (3 records), end of data and finish: each record and its CR LF.
    const std::string written = ReadWhole(folder / "survey.mos");
    EXPECT_EQ(written.rfind("GENIO   SURVEY\r\n017,RADI\r\n", 0), 0u);
    EXPECT_EQ(written.substr(written.size() - 15), "999\r\nFINISH  \r\n");
    // 200,000 point records of three 23-character reals and CR LF, and more records around them.
    EXPECT_GT(written.size(), std::size_t{PointCount} * 71);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    fs::remove_all(folder);
}
