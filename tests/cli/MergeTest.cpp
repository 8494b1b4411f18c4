// Several inputs merged into one GENIO file: one header named after the output, the strings of
// every input in the order given (each as its own run writes them), one names table in which the
// numbering of unnamed strings and of repeated master names runs over the whole set.
#include "ScratchFolder.h"
#include "cli/CommandLineRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace genioconv;
using genioconv::testing::RunGenioconv;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Records(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        records.push_back(line);
    }
    return records;
}

int Genioconv(std::vector<std::string> words) {
    words.insert(words.begin(), "genioconv");
    return RunGenioconv(words).Status;
}

// The records of one input's strings as its own run writes them: from after the header up to the
// names table.
std::vector<std::string> Strings(const std::vector<std::string>& records) {
    std::vector<std::string> strings;
    for (std::size_t k = 2;
         k < records.size() && records[k] != "000 PLOV.STRING_NAMES" && records[k] != "999"; ++k)
        strings.push_back(records[k]);
    return strings;
}

std::vector<std::string> NamesTable(const std::vector<std::string>& records) {
    std::vector<std::string> table;
    for (const std::string& record : records)
        if (record.rfind("000 Index=", 0) == 0)
            table.push_back(record);
    return table;
}

class Merge : public genioconv::testing::ScratchFolder {
protected:
    Merge() : ScratchFolder("genioconv-merge-") {}
    void SetUp() override {
        ScratchFolder::SetUp();
        fs::create_directories(folder_ / "second");
        // Two exports that both hold an alignment named MC10, and one with an unnamed string.
        fs::copy_file(GENIOCONV_E2E_DIR "/alignment.12da", folder_ / "alignment.12da");
        fs::copy_file(GENIOCONV_E2E_DIR "/alignment.12da", folder_ / "second" / "alignment.12da");
        fs::copy_file(GENIOCONV_E2E_DIR "/points.12da", folder_ / "points.12da");
    }

    std::string In(const std::string& name) const { return PathOf(name); }
};

} // namespace

TEST_F(Merge, OneFileOfEveryInputInOrder) {
    const std::vector<std::string> inputs = {In("alignment.12da"), In("points.12da"),
                                             In("second/alignment.12da"), In("points.12da")};
    ASSERT_EQ(Genioconv({"--merge", "-o", In("Set 1.mos"), inputs[0], inputs[1], inputs[2], inputs[3]}),
              ExitWritten);
    const std::vector<std::string> merged = Records(folder_ / "Set 1.mos");

    // The strings of each input as a run on it alone writes them, one after another: each input
    // here begins with a string of another kind than the one before, so every format declaration
    // that a run alone writes is due in the merged file too. (The unnamed string of the second copy
    // of points.12da is Auto2, but its record carries only the first four characters, "Auto".)
    ASSERT_EQ(Genioconv({"-o", In("a.mos"), inputs[0]}), ExitWritten);
    ASSERT_EQ(Genioconv({"-o", In("p.mos"), inputs[1]}), ExitWritten);
    const std::vector<std::string> alignment = Strings(Records(folder_ / "a.mos"));
    const std::vector<std::string> points = Strings(Records(folder_ / "p.mos"));
    std::vector<std::string> expected = {"GENIO   SET 1", "017,RADI"};
    for (const auto* part : {&alignment, &points, &alignment, &points})
        expected.insert(expected.end(), part->begin(), part->end());
    const std::vector<std::string> body(merged.begin(),
                                        merged.begin() + static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(body, expected);

    // One names table: the entries of the inputs in order, the unnamed strings numbered over the
    // whole file, the second master string MC10 numbered as a repeated name.
    const std::vector<std::string> table = NamesTable(merged);
    std::size_t tables = 0;
    for (const std::string& record : merged)
        tables += record == "000 PLOV.STRING_NAMES";
    EXPECT_EQ(tables, 1u);
    ASSERT_EQ(table.size(), 2u + 7u + 2u + 7u);
    EXPECT_EQ(table[0], "000 Index=0 Type=Geometry Name=MC10 - Geometry");
    EXPECT_EQ(table[1], "000 Index=1 Type=Master Name=MC10");
    EXPECT_EQ(table[5], "000 Index=5 Type=Design Name=Auto1");
    EXPECT_EQ(table[10], "000 Index=10 Type=Master Name=MC10-1");
    EXPECT_EQ(table[14], "000 Index=14 Type=Design Name=Auto2");
    EXPECT_EQ(merged.back(), "FINISH  ");
}

TEST_F(Merge, NothingIsWrittenUnlessEveryInputConverts) {
    std::ofstream(folder_ / "empty.12da") << "model \"m\"\n{\n string text {\n }\n}\n";
    EXPECT_EQ(Genioconv({"--merge", "-o", In("all.mos"), In("points.12da"), In("empty.12da")}),
              ExitNothingToConvert);
    EXPECT_FALSE(fs::exists(folder_ / "all.mos"));
    EXPECT_EQ(Genioconv({"--merge", "-o", In("all.mos"), In("points.12da"), In("missing.12da")}), ExitUsage);
    EXPECT_FALSE(fs::exists(folder_ / "all.mos"));
    // The output may not be one of the inputs.
    EXPECT_EQ(Genioconv({"--merge", "-f", "-o", In("points.12da"), In("alignment.12da"), In("points.12da")}),
              ExitUsage);
}
