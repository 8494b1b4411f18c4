// genioconv-gui.exe driven from outside as a designer at the keyboard drives it: its windows found
// by their titles, keys typed into whatever has the focus, what it saved compared with what
// genioconv.exe writes for the same input.
#include "GuiDriver.h"
#include "TestFiles.h"
#include "winapp/TestHooks.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace genioconv::testing {
namespace {

namespace fs = std::filesystem;

const std::wstring MainTitle = L"Convert 12d ASCII File to Mx Road GENIO file";
const std::wstring SelectionTitle = L"Select the 12d Model Data to be Written to GENIO Road File";
const std::wstring SaveTitle = L"Save GENIO File";
const std::wstring OutputNameTitle = L"Specify output file name";

fs::path Fixture(const char* name) {
    const fs::path own = fs::path(GENIOCONV_WINAPP_TEST_DIR) / name;
    return fs::exists(own) ? own : fs::path(GENIOCONV_E2E_DIR) / name;
}

constexpr LRESULT White = RGB(255, 255, 255);

// The colour the plan painted at plan point (x, y), once a drawing of the latest ticks is
// painted and `wanted` holds of it; the last colour seen when the watchdog's minute passes first.
template <typename Wanted> LRESULT PlanColour(HWND plan, double x, double y, Wanted wanted) {
    LRESULT colour = -1;
    for (int round = 0; round < 1200; ++round) {
        colour = ::SendMessageW(plan, PlanColourAt, static_cast<WPARAM>(static_cast<std::int32_t>(x * 100)),
                                static_cast<LPARAM>(static_cast<std::int32_t>(y * 100)));
        if (colour != -1 && wanted(colour))
            return colour;
        ::Sleep(50);
    }
    return colour;
}

// What genioconv.exe writes for `input`, with every model.
std::string CommandLineOutput(const fs::path& input, const fs::path& output) {
    std::wstring commandLine = L"\"" + std::wstring(GENIOCONV_CLI_EXE) + L"\" -q -f -o \"" +
                               output.wstring() + L"\" \"" + input.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process))
        return {};
    ::WaitForSingleObject(process.hProcess, 60000);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return Bytes(output);
}

class DesktopProgram : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = genioconv::testing::FreshFolder(
            std::string("gui-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder / L"settings");
        Journal = Folder / L"journal.txt";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    // Copies a fixture into the test's folder under `name`.
    fs::path Copy(const char* fixture, const std::wstring& name) {
        const fs::path to = Folder / name;
        fs::copy_file(Fixture(fixture), to, fs::copy_options::overwrite_existing);
        return to;
    }

    GuiProgram Start(const std::vector<std::wstring>& arguments,
                     const std::vector<std::wstring>& environment = {}) {
        return GuiProgram(arguments, Folder / L"settings", Journal, environment);
    }

    fs::path Folder;
    fs::path Journal;
};

// A file named in the main window by typing, converted with Enter at every step and saved where the
// save dialog proposes: beside the input, under its name with .mos, the bytes the command line writes.
TEST_F(DesktopProgram, ConvertsByKeyboardAloneWhatTheCommandLineWrites) {
    const fs::path input = Copy("Site_A.12da", L"Site_A.12da");
    GuiProgram program = Start({});
    HWND main = program.WaitForWindow(MainTitle);
    ASSERT_NE(main, nullptr);
    Activate(main);
    Type(input.wstring());
    Press(VK_RETURN); // Convert
    HWND selection = program.WaitForWindow(SelectionTitle);
    ASSERT_NE(selection, nullptr);
    Press(VK_RETURN); // OK: the file's one model starts ticked
    ASSERT_NE(program.WaitForWindow(SaveTitle), nullptr);
    Press(VK_RETURN); // Save, under the name proposed
    ASSERT_TRUE(WaitForJournal(Journal, "summary|Information|File processing completed"));
    HWND summary = program.WaitForWindow(L"Information");
    ASSERT_NE(summary, nullptr);
    Press(VK_RETURN);
    ASSERT_TRUE(program.WindowGone(L"Information"));
    // The main window is ready for the next file; Esc closes it, and with it the program.
    Activate(main);
    Press(VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(), 0);

    const std::string saved = Bytes(Folder / L"Site_A.mos");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved, CommandLineOutput(input, Folder / L"reference.mos"));
    // The save dialog opened in the input's folder, proposing the input's name with .mos.
    EXPECT_TRUE(WaitForJournal(Journal, "window|Save GENIO File|" + Utf8(Folder.wstring()) + "|Site_A.mos"));
}

// The models that hold alignments are drawn in bold red, the others in black.
TEST_F(DesktopProgram, ListsAlignmentModelsInBoldRed) {
    const fs::path input = Copy("super.12da", L"super.12da");
    GuiProgram program = Start({input.wstring()});
    HWND selection = program.WaitForWindow(SelectionTitle);
    ASSERT_NE(selection, nullptr);
    // "Roads" holds a super alignment, "Kerbs" point strings alone.
    ASSERT_TRUE(WaitForJournal(Journal, "Roads / Kerbs"));
    EXPECT_EQ(::SendMessageW(selection, ModelItemLook, 0, 0),
              static_cast<LRESULT>(RGB(255, 0, 0)) + ModelItemBold);
    EXPECT_EQ(::SendMessageW(selection, ModelItemLook, 1, 0), static_cast<LRESULT>(RGB(0, 0, 0)));
    Activate(selection);
    Press(VK_ESCAPE); // Cancel: nothing is saved
    EXPECT_EQ(program.WaitForExit(), 2);
    EXPECT_FALSE(fs::exists(Folder / L"super.mos"));
}

// A value that cannot be read: the box names the message, the file and its line; then the run's
// error box names the file.
TEST_F(DesktopProgram, ShowsTheFailureBoxWithFileAndLine) {
    const fs::path input = Copy("bad-number.12da", L"bad-number.12da");
    GuiProgram program = Start({input.wstring()});
    ASSERT_NE(program.WaitForWindow(SelectionTitle), nullptr);
    Press(VK_RETURN);
    HWND box = program.WaitForWindow(L"genioconv-gui");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(
        WaitForJournal(Journal, "box|genioconv-gui|Exception '1,5' is not a valid floating point value"));
    EXPECT_TRUE(WaitForJournal(Journal, "In bad-number.12da, line 7."));
    Activate(box);
    Press(VK_RETURN);
    // Then the run's own word on the file.
    HWND error = program.WaitForWindow(L"Error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(WaitForJournal(Journal, "box|Error|Error processing file (" + Utf8(input.wstring()) + ")"));
    Activate(error);
    Press(VK_RETURN);
    EXPECT_EQ(program.WaitForExit(), 1);
    EXPECT_FALSE(fs::exists(Folder / L"bad-number.mos"));
}

// The plan beside the buttons draws the ticked models: a road's line where it runs, the background
// between the strings, and no road once its model is unticked (through the filter and None).
TEST_F(DesktopProgram, DrawsTheTickedModelsInPlan) {
    const fs::path input = Copy("plan.12da", L"plan.12da");
    GuiProgram program = Start({input.wstring()});
    HWND selection = program.WaitForWindow(SelectionTitle);
    ASSERT_NE(selection, nullptr);
    HWND plan = ::FindWindowExW(selection, nullptr, L"GenioconvPlan", nullptr);
    ASSERT_NE(plan, nullptr);
    Activate(selection);
    Press('A', true); // All: "Road" and "Edges"
    const auto drawn = [](LRESULT colour) { return colour != White; };
    const auto background = [](LRESULT colour) { return colour == White; };
    EXPECT_NE(PlanColour(plan, 50, 0, drawn), White);       // on the road
    EXPECT_NE(PlanColour(plan, 50, 50, drawn), White);      // on the north edge
    EXPECT_EQ(PlanColour(plan, 50, 25, background), White); // between them
    EXPECT_EQ(PlanColour(plan, 50, -25, background), White);

    Press('F', false, true); // to the filter box
    Type(L"road");
    Press('N', true); // None: the models the filter shows, "Road" alone
    EXPECT_EQ(PlanColour(plan, 50, 0, background), White);
    EXPECT_NE(PlanColour(plan, 50, 50, drawn), White); // "Edges" stays ticked and drawn
    EXPECT_NE(PlanColour(plan, 50, -50, drawn), White);

    Press(VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(), 2);
}

// Cancel in the progress window of a large file: nothing is saved, no save dialog opens, and the
// main window is ready for the next file. The progress window shows at once, and the run waits at
// its first showing for the Cancel, so that the key always comes in time.
TEST_F(DesktopProgram, CancelWhileConvertingSavesNothingAndLeavesTheWindowReady) {
    const fs::path input = Folder / L"large.12da";
    {
        // More lines than one step of progress reports, several times over.
        std::ofstream out(input, std::ios::binary);
        out << "model \"Survey\"\n{\n  string 3d {\n    name \"pts\"\n    data {\n";
        for (int k = 0; k < 300000; ++k)
            out << "      " << k << " " << (k % 977) << " 1.5\n";
        out << "    }\n  }\n}\n";
    }
    GuiProgram program = Start({}, {L"GENIOCONV_GUI_PROGRESS_DELAY=0", L"GENIOCONV_GUI_HOLD_PROGRESS=1"});
    HWND main = program.WaitForWindow(MainTitle);
    ASSERT_NE(main, nullptr);
    Activate(main);
    Type(input.wstring());
    Press(VK_RETURN);
    ASSERT_NE(program.WaitForWindow(SelectionTitle), nullptr);
    Press(VK_RETURN);
    ASSERT_TRUE(WaitForJournal(Journal, "window|Progress|Converting the chosen models..."));
    HWND progress = program.WaitForWindow(L"genioconv-gui");
    ASSERT_NE(progress, nullptr);
    Activate(progress);
    Press(VK_ESCAPE);
    ASSERT_TRUE(program.WindowGone(L"genioconv-gui"));
    // No save dialog, no box: the main window takes the keyboard again, and converts the next file.
    HWND selection = nullptr;
    for (int round = 0; round < 1200 && !::IsWindowEnabled(main); ++round)
        ::Sleep(50);
    ASSERT_TRUE(::IsWindowEnabled(main));
    Activate(main);
    Press(VK_RETURN);
    selection = program.WaitForWindow(SelectionTitle);
    ASSERT_NE(selection, nullptr);
    Press(VK_ESCAPE);
    ASSERT_TRUE(program.WindowGone(SelectionTitle));
    Activate(main);
    Press(VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(), 0);
    for (const std::string& line : JournalLines(Journal)) {
        EXPECT_EQ(line.find("Save GENIO File"), std::string::npos) << line;
        EXPECT_EQ(line.rfind("box|", 0), std::string::npos) << line;
    }
    EXPECT_FALSE(fs::exists(Folder / L"large.mos"));
}

// "genioconv-gui INPUT OUT.mos" with letters beyond Latin-1 in both names: the output file name
// window shows the bare name, and the file is saved under it.
TEST_F(DesktopProgram, ConvertsNamesBeyondLatin1ThroughTheOutputNameWindow) {
    const fs::path input = Copy("Site_A.12da", L"Łódź Ωμέγα Straße.12da");
    const fs::path output = Folder / L"Дорога 1.mos";
    GuiProgram program = Start({input.wstring(), output.wstring()});
    ASSERT_NE(program.WaitForWindow(SelectionTitle), nullptr);
    Press(VK_RETURN);
    HWND window = program.WaitForWindow(OutputNameTitle);
    ASSERT_NE(window, nullptr);
    HWND edit = ChildWithText(window, L"Edit", L"");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(TextOf(edit), L"Дорога 1");
    Press(VK_RETURN);
    EXPECT_EQ(program.WaitForExit(), 0);
    const std::string saved = Bytes(output);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved, CommandLineOutput(input, Folder / L"reference.mos"));
}

// A name typed into the output file name window that may never be saved under (here b.mos, a 12d
// file under another extension) is refused at once with a box that names it: nobody is asked to
// replace it, and it stays as it was.
TEST_F(DesktopProgram, AnOutputNameThatIsA12dFileIsRefusedBeforeAnyReplaceQuestion) {
    const fs::path input = Copy("Site_A.12da", L"a.12da");
    const fs::path other = Copy("Site_A.12da", L"b.mos");
    const std::string before = Bytes(other);
    GuiProgram program = Start({input.wstring(), (Folder / L"out.mos").wstring()});
    ASSERT_NE(program.WaitForWindow(SelectionTitle), nullptr);
    Press(VK_RETURN);
    HWND window = program.WaitForWindow(OutputNameTitle);
    ASSERT_NE(window, nullptr);
    Type(L"b"); // in place of "out"; the extension .mos is kept
    Press(VK_RETURN);
    ASSERT_TRUE(WaitForJournal(Journal, "box|Error|"));
    HWND box = program.WaitForWindow(L"Error");
    ASSERT_NE(box, nullptr);
    Press(VK_RETURN);
    ASSERT_TRUE(program.WindowGone(L"Error"));
    // The window stays for another name; Esc gives up.
    Activate(window);
    Press(VK_ESCAPE);
    program.WaitForExit();
    bool refusedNamingIt = false;
    for (const std::string& line : JournalLines(Journal)) {
        if (line.rfind("box|Error|", 0) == 0 && line.find("b.mos") != std::string::npos)
            refusedNamingIt = true;
        EXPECT_EQ(line.find("Overwrite"), std::string::npos) << line;
    }
    EXPECT_TRUE(refusedNamingIt);
    EXPECT_EQ(Bytes(other), before);
    EXPECT_FALSE(fs::exists(Folder / L"out.mos"));
}

} // namespace
} // namespace genioconv::testing
