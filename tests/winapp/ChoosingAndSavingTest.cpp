// genioconv-gui.exe driven as a designer drives it through the model selection, the save dialog and
// the summary: an existing file is never replaced without a Yes, a name typed bare is saved as .mos (as
// LandXML by an .xml name or the type chosen),
// the summary fits the screen, the selection names its file and counts the ticks its filter hides,
// Esc in the filter clears it first, and the plan answers the keyboard.
#include "GuiDriver.h"
#include "TestFiles.h"
#include "winapp/TestHooks.h"

#include <dlgs.h>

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

fs::path Fixture(const char* name) {
    const fs::path own = fs::path(GENIOCONV_WINAPP_TEST_DIR) / name;
    return fs::exists(own) ? own : fs::path(GENIOCONV_E2E_DIR) / name;
}

// The model selection window once it has the keyboard, whatever file its title names; nullptr after
// the watchdog's minute.
HWND SelectionWindow() {
    for (int round = 0; round < 1200; ++round) {
        HWND window = ::GetForegroundWindow();
        if (window && TextOf(window).rfind(SelectionTitle, 0) == 0) {
            ::Sleep(150);
            return window;
        }
        ::Sleep(50);
    }
    return nullptr;
}

// The summary box, titled by its kind; nullptr after the watchdog's minute.
HWND SummaryWindow() {
    for (int round = 0; round < 1200; ++round) {
        for (const wchar_t* title : {L"Warning", L"Information"})
            if (HWND window = ::FindWindowW(nullptr, title); window && ::IsWindowVisible(window)) {
                ::Sleep(150);
                return window;
            }
        ::Sleep(50);
    }
    return nullptr;
}

constexpr LRESULT White = RGB(255, 255, 255);

// The colour the plan painted at plan point (x, y) once a drawing of the latest view is painted and
// `wanted` holds of it; the last colour seen when the watchdog's minute passes first.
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

class ChoosingAndSaving : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = genioconv::testing::FreshFolder(
            std::string("choose-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder / L"settings");
        Journal = Folder / L"journal.txt";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }
    fs::path Copy(const char* fixture, const std::wstring& name) {
        const fs::path to = Folder / name;
        fs::copy_file(Fixture(fixture), to, fs::copy_options::overwrite_existing);
        return to;
    }
    GuiProgram Start(const std::vector<std::wstring>& arguments) {
        return GuiProgram(arguments, Folder / L"settings", Journal);
    }
    // Lines of the journal that begin with `start`.
    int JournalCount(const std::string& start) {
        int count = 0;
        for (const std::string& line : JournalLines(Journal))
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }

    fs::path Folder;
    fs::path Journal;
};

// The save dialog proposes the input's name with .mos; where that file is there already, Enter
// (Save) brings the replace question, whose Enter is No: the dialog comes again, and the old file
// stays as it was.
TEST_F(ChoosingAndSaving, AnExistingFileIsNotReplacedWithoutAYes) {
    const fs::path input = Copy("Site_A.12da", L"Site_A.12da");
    {
        std::ofstream old(Folder / L"Site_A.mos", std::ios::binary);
        old << "an earlier conversion";
    }
    GuiProgram program = Start({input.wstring()});
    ASSERT_NE(SelectionWindow(), nullptr);
    Press(VK_RETURN);
    ASSERT_NE(program.WaitForWindow(SaveTitle), nullptr);
    Press(VK_RETURN); // Save, under the name proposed: the file that is there
    ASSERT_TRUE(WaitForJournal(Journal, "box|Confirm|"));
    HWND question = program.WaitForWindow(L"Confirm");
    ASSERT_NE(question, nullptr);
    Press(VK_RETURN); // No, the question's default
    ASSERT_TRUE(program.WindowGone(L"Confirm"));
    HWND again = program.WaitForWindow(SaveTitle);
    ASSERT_NE(again, nullptr);
    Activate(again);
    Press(VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(), 2);
    EXPECT_EQ(Bytes(Folder / L"Site_A.mos"), "an earlier conversion");
    EXPECT_EQ(JournalCount("window|Save GENIO File|"), 2);
}

// Two files merged into one: the save dialog is given the name of a GENIO file that is there (the
// first input's own conversion); nothing replaces it without a Yes.
TEST_F(ChoosingAndSaving, AMergeDoesNotReplaceAFileWithoutAYes) {
    const fs::path first = Copy("Site_A.12da", L"MC10.12da");
    const fs::path second = Copy("points.12da", L"MC20.12da");
    const fs::path existing = Folder / L"MC10.mos";
    {
        std::ofstream old(existing, std::ios::binary);
        old << "MC10 converted on its own";
    }
    GuiProgram program = Start({});
    HWND main = program.WaitForWindow(MainTitle);
    ASSERT_NE(main, nullptr);
    Activate(main);
    Type(L"\"" + first.wstring() + L"\" \"" + second.wstring() + L"\"");
    Press(VK_RETURN);
    ASSERT_TRUE(WaitForJournal(Journal, "box|Convert 2 Files|"));
    HWND question = program.WaitForWindow(L"Convert 2 Files");
    ASSERT_NE(question, nullptr);
    Press('M', true); // Merge into one
    for (int file = 0; file < 2; ++file) {
        HWND selection = SelectionWindow();
        ASSERT_NE(selection, nullptr);
        Press('A', true); // All
        Press(VK_RETURN);
        ASSERT_TRUE(program.WindowGone(TextOf(selection)));
    }
    HWND save = program.WaitForWindow(SaveTitle);
    ASSERT_NE(save, nullptr);
    Type(existing.wstring());
    Press(VK_RETURN);
    ASSERT_TRUE(WaitForJournal(Journal, "box|Confirm|"));
    ASSERT_NE(program.WaitForWindow(L"Confirm"), nullptr);
    Press(VK_RETURN); // No
    HWND again = program.WaitForWindow(SaveTitle);
    ASSERT_NE(again, nullptr);
    Activate(again);
    Press(VK_ESCAPE);
    ASSERT_TRUE(program.WindowGone(SaveTitle));
    // The summary says that nothing was saved; then the main window is ready again, and its Esc
    // ends the program.
    ASSERT_TRUE(WaitForJournal(Journal, "summary|Warning|Nothing was saved"));
    HWND summary = SummaryWindow();
    ASSERT_NE(summary, nullptr);
    Activate(summary);
    Press(VK_RETURN);
    for (int round = 0; round < 600 && !::IsWindowEnabled(main); ++round)
        ::Sleep(50);
    Activate(main);
    Press(VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_EQ(Bytes(existing), "MC10 converted on its own");
}

// A name typed in the save dialog without an extension is saved with .mos, the GENIO file's own.
TEST_F(ChoosingAndSaving, ANameTypedWithoutExtensionIsSavedAsMos) {
    const fs::path input = Copy("Site_A.12da", L"Site_A.12da");
    GuiProgram program = Start({input.wstring()});
    ASSERT_NE(SelectionWindow(), nullptr);
    Press(VK_RETURN);
    ASSERT_NE(program.WaitForWindow(SaveTitle), nullptr);
    Type((Folder / L"typed").wstring());
    Press(VK_RETURN);
    HWND summary = SummaryWindow();
    ASSERT_NE(summary, nullptr);
    Activate(summary);
    Press(VK_RETURN);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(fs::exists(Folder / L"typed.mos"));
    EXPECT_FALSE(fs::exists(Folder / L"typed.inp"));
    EXPECT_FALSE(fs::exists(Folder / L"typed"));
}

// A name typed with .xml is saved as LandXML 1.2; with the LandXML type chosen in the dialog, a name
// typed bare is given .xml.
TEST_F(ChoosingAndSaving, LandXmlByTheNameOrByTheTypeChosen) {
    const fs::path input = Copy("Site_A.12da", L"Site_A.12da");
    for (const bool byType : {false, true}) {
        SCOPED_TRACE(byType ? "the type chosen" : "the name typed");
        GuiProgram program = Start({input.wstring()});
        ASSERT_NE(SelectionWindow(), nullptr);
        Press(VK_RETURN);
        HWND dialog = program.WaitForWindow(SaveTitle);
        ASSERT_NE(dialog, nullptr);
        const std::wstring name = byType ? L"chosen" : L"typed.xml";
        if (byType) {
            // Save as type: the second of its list, chosen as the list tells the dialog of a choice.
            HWND types = GetDlgItem(dialog, cmb1);
            ASSERT_NE(types, nullptr);
            // The dialog sets its list up once it is shown: the choice is made after that.
            for (int tries = 0; tries < 50 && SendMessageW(types, CB_GETCOUNT, 0, 0) < 2; ++tries)
                Sleep(100);
            Sleep(300);
            SendMessageW(types, CB_SETCURSEL, 1, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), reinterpret_cast<LPARAM>(types));
            EXPECT_EQ(SendMessageW(types, CB_GETCURSEL, 0, 0), 1);
        }
        Type((Folder / name).wstring());
        Press(VK_RETURN);
        HWND summary = SummaryWindow();
        ASSERT_NE(summary, nullptr);
        Activate(summary);
        Press(VK_RETURN);
        EXPECT_EQ(program.WaitForExit(), 0);
        const fs::path saved = Folder / (byType ? L"chosen.xml" : L"typed.xml");
        EXPECT_EQ(Bytes(saved).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
        EXPECT_NE(Bytes(saved).find("<Project name=\"Site_A\"/>"), std::string::npos);
        EXPECT_FALSE(fs::exists(Folder / (byType ? L"chosen.mos" : L"typed.xml.mos")));
    }
}

// A summary of many warnings fits the screen: its details scroll inside it, and its OK button is on
// the screen.
TEST_F(ChoosingAndSaving, TheSummaryOfManyWarningsFitsTheScreen) {
    const fs::path input = Folder / L"zeros.12da";
    {
        // Each point at x = 0, y = 0 is written with a warning.
        std::ofstream out(input, std::ios::binary);
        out << "model \"Survey\"\n{\n";
        for (int k = 0; k < 400; ++k)
            out << "  string 3d {\n    name \"p" << k
                << "\"\n    data {\n      0 0 1\n      1 1 1\n    }\n  }\n";
        out << "}\n";
    }
    GuiProgram program = Start({input.wstring()});
    ASSERT_NE(SelectionWindow(), nullptr);
    Press(VK_RETURN);
    ASSERT_NE(program.WaitForWindow(SaveTitle), nullptr);
    Press(VK_RETURN);
    HWND summary = SummaryWindow();
    ASSERT_NE(summary, nullptr);
    RECT frame{};
    ::GetWindowRect(summary, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(summary, MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_GE(frame.top, monitor.rcWork.top);
    EXPECT_LE(frame.bottom, monitor.rcWork.bottom);
    HWND details = ChildWithText(summary, L"Edit", L"");
    ASSERT_NE(details, nullptr);
    EXPECT_NE(::GetWindowLongPtrW(details, GWL_STYLE) & WS_VSCROLL, 0);
    HWND ok = ChildWithText(summary, L"Button", L"OK");
    ASSERT_NE(ok, nullptr);
    RECT button{};
    ::GetWindowRect(ok, &button);
    EXPECT_LE(button.bottom, monitor.rcWork.bottom);
    Activate(summary);
    Press(VK_RETURN);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(WaitForJournal(Journal, "summary|Warning|File processing completed; 400 warnings"));
}

// Of several files, each selection names its file and its place; a line under the list counts the
// ticked models that the filter hides.
TEST_F(ChoosingAndSaving, TheSelectionNamesItsFileAndCountsTheTicksItsFilterHides) {
    const fs::path first = Copy("plan.12da", L"MC10.12da");
    const fs::path second = Copy("Site_A.12da", L"MC20.12da");
    GuiProgram program = Start({});
    HWND main = program.WaitForWindow(MainTitle);
    ASSERT_NE(main, nullptr);
    Activate(main);
    Type(L"\"" + first.wstring() + L"\" \"" + second.wstring() + L"\"");
    Press(VK_RETURN);
    ASSERT_NE(program.WaitForWindow(L"Convert 2 Files"), nullptr);
    Press('M', true);
    HWND selection = program.WaitForWindow(SelectionTitle + L" \u2013 MC10.12da (1 of 2)");
    ASSERT_NE(selection, nullptr);
    Press('A', true);        // All: "Road" and "Edges"
    Press('F', false, true); // to the filter box
    Type(L"edg");            // "Road" hidden, and ticked
    HWND hidden =
        ChildWithText(selection, L"Static", L"1 ticked model hidden by the filter is converted too");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hidden));
    Press(VK_ESCAPE); // clears the filter
    EXPECT_FALSE(::IsWindowVisible(hidden));
    Press(VK_ESCAPE); // cancels the run
    ASSERT_TRUE(program.WindowGone(TextOf(selection)));
    // The summary of the two files says that nothing was saved.
    HWND summary = SummaryWindow();
    ASSERT_NE(summary, nullptr);
    Activate(summary);
    Press(VK_RETURN);
    for (int round = 0; round < 600 && !::IsWindowEnabled(main); ++round)
        ::Sleep(50);
    Activate(main);
    Press(VK_ESCAPE); // the main window closes, and with it the program
    EXPECT_EQ(program.WaitForExit(), 0);
}

// Esc in the filter box clears the filter and leaves the selection open; only Esc in an empty
// filter cancels it.
TEST_F(ChoosingAndSaving, EscInTheFilterClearsItFirst) {
    const fs::path input = Copy("plan.12da", L"plan.12da");
    GuiProgram program = Start({input.wstring()});
    HWND selection = SelectionWindow();
    ASSERT_NE(selection, nullptr);
    Press('F', false, true);
    Type(L"zz");
    HWND filter = ChildWithText(selection, L"Edit", L"zz");
    ASSERT_NE(filter, nullptr);
    Press(VK_ESCAPE);
    ::Sleep(300);
    EXPECT_TRUE(::IsWindowVisible(selection));
    EXPECT_EQ(TextOf(filter), L"");
    Press(VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(), 2);
}

// With the keyboard in the plan, + zooms in about the middle (the edges 50 units north and south
// leave the picture), an arrow moves the view, - zooms out and Home fits the plan again.
TEST_F(ChoosingAndSaving, ThePlanAnswersTheKeyboard) {
    const fs::path input = Copy("plan.12da", L"plan.12da");
    GuiProgram program = Start({input.wstring()});
    HWND selection = SelectionWindow();
    ASSERT_NE(selection, nullptr);
    HWND plan = ::FindWindowExW(selection, nullptr, L"GenioconvPlan", nullptr);
    ASSERT_NE(plan, nullptr);
    Press('A', true);
    const auto drawn = [](LRESULT colour) { return colour != White; };
    ASSERT_NE(PlanColour(plan, 50, 50, drawn), White); // the north edge, fitted
    const LRESULT fitted = ::SendMessageW(plan, PlanViewQuery, 0, 0);
    Click(plan, 5, 5); // the keyboard to the plan
    for (int k = 0; k < 6; ++k)
        Press(VK_ADD);
    ASSERT_NE(PlanColour(plan, 50, 0, drawn), White); // the road through the middle stays
    EXPECT_EQ(::SendMessageW(plan, PlanColourAt, 50 * 100, 50 * 100), -1); // the edge is off the picture
    const double zoomed = 1.25 * 1.25 * 1.25 * 1.25 * 1.25 * 1.25;
    EXPECT_NEAR(static_cast<double>(::SendMessageW(plan, PlanViewQuery, 0, 0)), fitted * zoomed,
                fitted * 1e-3);
    const LRESULT left = ::SendMessageW(plan, PlanViewQuery, 1, 0);
    Press(VK_RIGHT);
    EXPECT_GT(::SendMessageW(plan, PlanViewQuery, 1, 0), left);
    Press(VK_SUBTRACT);
    EXPECT_NEAR(static_cast<double>(::SendMessageW(plan, PlanViewQuery, 0, 0)), fitted * zoomed / 1.25,
                fitted * 1e-3);
    Press(VK_HOME);
    EXPECT_NE(PlanColour(plan, 50, 50, drawn), White);
    EXPECT_NEAR(static_cast<double>(::SendMessageW(plan, PlanViewQuery, 0, 0)), static_cast<double>(fitted),
                fitted * 1e-3);
    Activate(selection);
    Press(VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(), 2);
}

} // namespace
} // namespace genioconv::testing
