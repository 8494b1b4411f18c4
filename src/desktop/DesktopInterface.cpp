#include "desktop/DesktopInterface.h"

#include "convert/OutputName.h"
#include "convert/Progress.h"
#include "desktop/Texts.h"
#include "reader/InputLines.h"

#include <algorithm>

namespace genioconv {

std::string PlanStopNote(const std::vector<FilePlanStop>& stops, const std::vector<std::string>& tickedKeys) {
    // The plan says where it stops only where it draws: a model left unticked is not converted, and
    // its unreadable value stops nothing.
    for (const FilePlanStop& stop : stops) {
        if (stop.Model.empty() ||
            std::find(tickedKeys.begin(), tickedKeys.end(), stop.Model) != tickedKeys.end())
            return texts::PlanStopsAt + stop.Message;
    }
    return {};
}

DesktopInterface::DesktopInterface(SettingsStore& store, bool ignoreCase)
    : Store(store), IgnoreCase(ignoreCase) {}

DesktopInterface::~DesktopInterface() {
    StopFilePlan();
}

void DesktopInterface::BeginRun(const std::string& inputFileName) {
    Input = inputFileName;
    LastSaveName.reset();
}

void DesktopInterface::BeginRunOf(const std::string& input, std::size_t index, std::size_t count) {
    RunOf = {input, index, count};
    if (index == 0)
        CarriedTicks.reset();
}

std::string DesktopInterface::SelectionTitle() const {
    // A file converted on its own keeps the window's own title; of several, each names its file.
    if (RunOf.Count < 2 || RunOf.Input != Input)
        return ModelChoice::Title();
    return ModelChoice::Title(Input, RunOf.Index, RunOf.Count);
}

bool DesktopInterface::MoreFilesToCome() const {
    return RunOf.Count > 1 && RunOf.Input == Input && RunOf.Index + 1 < RunOf.Count;
}

void DesktopInterface::CreateModelSelection() {
    Choice = ModelChoice();
    SameForOthers = false;
    SelectionShown = false;
    MakeModelWindow();
}

void DesktopInterface::AddModel(const std::string& name, std::uint32_t colour) {
    Choice.Add(name, colour);
    ModelsChanged();
}

void DesktopInterface::DescribeModel(std::size_t item, const std::string& contents) {
    Choice.Describe(item, contents);
    ModelsChanged();
}

void DesktopInterface::OfferFilePlan(const InputLines& lines) {
    StopFilePlan();
    // The window opens at once; the plan follows when the models are converted, on a thread of its
    // own.
    StopPlan = false;
    PlanThread = std::thread([this, &lines]() {
        std::shared_ptr<const std::vector<PlanString>> strings;
        std::vector<FilePlanStop> stops;
        try {
            FilePlan plan = CollectFilePlan(lines, StopPlan);
            strings = std::make_shared<const std::vector<PlanString>>(std::move(plan.Strings));
            // A value that cannot be read: what came before it is drawn, and the plan says where it
            // stops while its model is ticked (the conversion will end there too).
            stops = std::move(plan.Stops);
        } catch (const RunCancelled&) {
            return; // no longer wanted
        } catch (const std::exception&) {
            // No plan to show; the conversion itself says what is wrong with the file.
            strings = std::make_shared<const std::vector<PlanString>>();
        }
        DeliverPlan(std::move(strings), std::move(stops));
    });
}

void DesktopInterface::StopFilePlan() {
    StopPlan = true;
    if (PlanThread.joinable())
        PlanThread.join();
}

void DesktopInterface::EndModelSelection() {
    // The run goes on with the lines the plan reads, and lets go of them afterwards.
    StopFilePlan();
    // The conversion needs the memory more than the hidden window needs its plan.
    PlanNoLongerNeeded();
}

bool DesktopInterface::ShowModelSelection() {
    const std::string key = FileKey(Input);
    if (!SelectionShown) {
        SelectionShown = true;
        // The models chosen for the file before, where they serve this one too; else the models
        // ticked when this file was converted last, or its only model.
        if (CarriedTicks && Choice.TickOnly(*CarriedTicks)) {
            ModelsChanged();
            return true;
        }
        Choice.StartTicks(Settings().Ticks(key));
        ModelsChanged();
    }
    const bool accepted = RunModelWindow();
    if (accepted && Choice.TickedCount() > 0) {
        Settings().RememberTicks(key, Choice.TickedKeys());
        if (SameForOthers && MoreFilesToCome())
            CarriedTicks = Choice.TickedKeys();
    }
    return accepted;
}

void DesktopInterface::ReleaseModelSelection() {
    StopFilePlan();
    DestroyModelWindow();
}

std::optional<std::string> DesktopInterface::AskSaveFileName(const std::string& defaultName) {
    // Where the user chose last in this run (a save that failed there: another name beside it), else
    // beside the input, as the command line saves by default.
    std::string folder = AbsoluteFolderOf(Input);
    std::string name = defaultName;
    if (LastSaveName) {
        const FileNameParts parts = SplitFileName(*LastSaveName);
        folder = AbsoluteFolderOf(*LastSaveName);
        name = parts.Name + parts.Extension;
    }
    const std::optional<SaveChoice> choice = AskSaveFile(folder, name);
    if (!choice)
        return std::nullopt;
    // A name typed without an extension is given the selected type's.
    std::string chosen = choice->Name;
    const FileNameParts parts = SplitFileName(chosen);
    if (parts.Extension.empty() && !parts.Name.empty())
        chosen.append(".").append(texts::SaveTypes[std::min(choice->Type, texts::SaveTypes.size() - 1)].Extension);
    LastSaveName = chosen;
    return chosen;
}

bool DesktopInterface::ConfirmReplaceFromOutputNameWindow(const std::string& fileName) {
    ConfirmedInWindow.reset();
    if (AskReplace(fileName, false, true) != ReplaceAnswer::Yes)
        return false;
    ConfirmedInWindow = fileName;
    return true;
}

bool DesktopInterface::ConfirmReplace(const std::string& fileName) {
    // Asked already, over the window that named the file.
    if (ConfirmedInWindow == fileName) {
        ConfirmedInWindow.reset();
        return true;
    }
    if (ReplaceAll)
        return *ReplaceAll;
    // Of several files, one answer may do for the rest. Enter never replaces: No is the default.
    switch (AskReplace(fileName, MoreFilesToCome(), false)) {
    case ReplaceAnswer::Yes:
        return true;
    case ReplaceAnswer::YesToAll:
        ReplaceAll = true;
        return true;
    case ReplaceAnswer::NoToAll:
        ReplaceAll = false;
        return false;
    case ReplaceAnswer::No:
        return false;
    }
    return false;
}

void DesktopInterface::SavedAs(const std::string& fileName) {
    SavedFiles.push_back(fileName);
}

void DesktopInterface::ShowSummary(const std::string& text, const std::string& details) {
    PresentSummary(MakeSummary(text, details, false, SavedFiles));
}

void DesktopInterface::ShowWarningSummary(const std::string& text, const std::string& details) {
    PresentSummary(MakeSummary(text, details, true, SavedFiles));
}

} // namespace genioconv
