// Notices held for later are given back whole and in order, however many: past what is held in
// memory they go to a scratch file, which leaves nothing in the temporary folder.
#include "convert/NoticeSpool.h"

#include "TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

void UnsetVariable(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

} // namespace

TEST(NoticeSpool, GivesBackEveryNoticeInOrderThroughItsScratchFile) {
    // Notices of every shape: texts empty and long, of every byte (a name is the file's bytes).
    std::string everyByte;
    for (int c = 0; c < 256; ++c)
        everyByte.push_back(static_cast<char>(c));
    const auto dropped = [&](std::size_t k) {
        return DroppedString{"Roads", "MC" + std::to_string(k), k + 1, k % 7 == 0 ? everyByte : "no points",
                             static_cast<DropKind>(k % 4)};
    };
    const auto warning = [&](std::size_t k) {
        return StringWarning{k % 5 == 0 ? std::string() : "Kerbs", std::string(k % 300, 'x'), k + 1,
                             "label shared", static_cast<WarningKind>(k % 7)};
    };
    for (const std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{40'000}}) {
        SCOPED_TRACE(count);
        NoticeSpool spool;
        for (std::size_t k = 0; k < count; ++k) {
            if (k % 3 == 0) {
                const DroppedString d = dropped(k);
                spool.Add(Notice{&d, nullptr});
            } else {
                const StringWarning w = warning(k);
                spool.Add(Notice{nullptr, &w});
            }
        }
        EXPECT_EQ(spool.Count(), count);
        std::size_t seen = 0;
        spool.Replay([&](const Notice& notice) {
            const std::size_t k = seen++;
            if (k % 3 == 0) {
                ASSERT_NE(notice.Dropped, nullptr);
                const DroppedString d = dropped(k);
                EXPECT_EQ(notice.Dropped->Model, d.Model);
                EXPECT_EQ(notice.Dropped->Name, d.Name);
                EXPECT_EQ(notice.Dropped->Line, d.Line);
                EXPECT_EQ(notice.Dropped->Reason, d.Reason);
                EXPECT_EQ(notice.Dropped->Kind, d.Kind);
            } else {
                ASSERT_NE(notice.Warning, nullptr);
                const StringWarning w = warning(k);
                EXPECT_EQ(notice.Warning->Model, w.Model);
                EXPECT_EQ(notice.Warning->Name, w.Name);
                EXPECT_EQ(notice.Warning->Line, w.Line);
                EXPECT_EQ(notice.Warning->Text, w.Text);
                EXPECT_EQ(notice.Warning->Kind, w.Kind);
            }
        });
        EXPECT_EQ(seen, count);
        EXPECT_EQ(spool.Count(), 0u);
    }
}

// The scratch file lies in the temporary folder without a name there, also while it is written.
TEST(NoticeSpool, LeavesNothingInTheTemporaryFolder) {
    const std::filesystem::path folder = genioconv::testing::FreshFolder("spool-temporary");
    // The temporary folder comes from the environment; it is given back as it was at the end.
#ifdef _WIN32
    const char* const names[] = {"TMP", "TEMP"};
#else
    const char* const names[] = {"TMPDIR"};
#endif
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        before.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        SetVariable(name, folder.string());
    }
    {
        NoticeSpool spool;
        const StringWarning w{"Kerbs", "Kerb", 1, std::string(1000, 'w'), WarningKind::LabelShared};
        for (int k = 0; k < 5000; ++k)
            spool.Add(Notice{nullptr, &w});
#ifndef _WIN32
        EXPECT_EQ(genioconv::testing::EntriesIn(folder), 0u);
#endif
        std::size_t seen = 0;
        spool.Replay([&](const Notice&) { ++seen; });
        EXPECT_EQ(seen, 5000u);
    }
    EXPECT_EQ(genioconv::testing::EntriesIn(folder), 0u);
    for (const auto& [name, value] : before) {
        if (value)
            SetVariable(name.c_str(), *value);
        else
            UnsetVariable(name.c_str());
    }
}
