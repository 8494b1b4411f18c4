// A folder of files for one test, named after the test inside the test program's own folder
// (ProgramFolder), made empty before the test and removed after it.
#pragma once

#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace genioconv::testing {

class ScratchFolder : public ::testing::Test {
protected:
    // `prefix` tells the test files apart from those of other test programs.
    explicit ScratchFolder(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        folder_ = FreshFolder(prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes a file into the folder; its path.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return PathOf(name);
    }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    static std::string Read(const std::string& path) { return ReadWhole(path); }

    std::filesystem::path folder_;

private:
    std::string prefix_;
};

} // namespace genioconv::testing
