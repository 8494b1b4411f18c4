// What both desktop programs do through the run's UserInterface port, whatever their toolkit: the
// model selection's state and the ticks a file starts with (remembered, or the same as for the file
// before), the plan made on a thread of its own while the user chooses, the folder and name the save
// dialog opens with, the replace question's answers for several files, and the summary's content.
// A program derives from it and gives it only its windows: the hooks below.
#pragma once

#include "convert/FilePlan.h"
#include "convert/UserInterface.h"
#include "desktop/ModelChoice.h"
#include "desktop/Remembered.h"
#include "desktop/SummaryContent.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace genioconv {

// The line under the plan while a model whose strings end early is ticked: "The plan stops at ..."
// for the first such model ticked (or for a stop of the whole plan); empty when none is.
std::string PlanStopNote(const std::vector<FilePlanStop>& stops, const std::vector<std::string>& tickedKeys);

class DesktopInterface : public UserInterface {
public:
    // `ignoreCase`: the system does not tell file names apart by letter case.
    DesktopInterface(SettingsStore& store, bool ignoreCase);
    ~DesktopInterface() override;

    void BeginRun(const std::string& inputFileName) override;
    void BeginRunOf(const std::string& input, std::size_t index, std::size_t count) override;

    void CreateModelSelection() override;
    void AddModel(const std::string& name, std::uint32_t colour) override;
    void DescribeModel(std::size_t item, const std::string& contents) override;
    void OfferFilePlan(const InputLines& lines) override;
    void EndModelSelection() override;
    bool ShowModelSelection() override;
    std::size_t TickedCount() override { return Choice.TickedCount(); }
    bool IsTicked(std::size_t item) override { return Choice.IsTicked(item); }
    void ReleaseModelSelection() override;

    std::optional<std::string> AskSaveFileName(const std::string& defaultName) override;
    bool AskAgainAfterFailedSave() override { return true; }
    bool ConfirmReplace(const std::string& fileName) override;
    void SavedAs(const std::string& fileName) override;
    void ShowSummary(const std::string& text, const std::string& details) override;
    void ShowWarningSummary(const std::string& text, const std::string& details) override;

    // The answers to the replace question.
    enum class ReplaceAnswer { Yes, No, YesToAll, NoToAll };

    // The selection's state, which the model selection window shows and changes.
    ModelChoice Choice;
    // Of several files: the ticks of this file serve the files after it (the window's box).
    bool SameForOthers = false;

    // The replace question asked by the output file name window in its OK handling (it stays open on
    // a No): the run's own question, whose Yes the run then takes for that name without asking again.
    bool ConfirmReplaceFromOutputNameWindow(const std::string& fileName);

    // The title of the model selection window of the file under way: of several files, it names the
    // file and its place among them.
    std::string SelectionTitle() const;
    // The file under way is one of several with more to come: the window offers SameForOthers.
    bool MoreFilesToCome() const;
    // The files under way: the input of the run, which of several and how many.
    const std::string& InputFile() const { return Input; }
    Remembered Settings() { return Remembered(Store); }

protected:
    // The model selection window: made empty, shown modally as often as the run needs (true: OK),
    // told when the models or the plan's note change, let go of at the end of the run.
    virtual void MakeModelWindow() = 0;
    virtual bool RunModelWindow() = 0;
    virtual void ModelsChanged() {}
    virtual void DestroyModelWindow() = 0;
    // The plan made for the window: called on the plan's own thread (post it to the window's).
    virtual void DeliverPlan(std::shared_ptr<const std::vector<PlanString>> strings,
                             std::vector<FilePlanStop> stops) = 0;
    // The selection is done: the plan may let go of its strings.
    virtual void PlanNoLongerNeeded() {}

    // The replace question (No its default); `offerAll`: several files are still to come;
    // `outputNameWindow`: asked over the output file name window ("... already exists. Overwrite
    // file?", OK and Cancel).
    virtual ReplaceAnswer AskReplace(const std::string& fileName, bool offerAll, bool outputNameWindow) = 0;
    // What a save dialog gave: the name chosen, and the type of texts::SaveTypes selected in it.
    struct SaveChoice {
        std::string Name;
        std::size_t Type = 0;
    };
    // The save dialog, opening in `folder` with `name`; the name chosen, or none.
    virtual std::optional<SaveChoice> AskSaveFile(const std::string& folder, const std::string& name) = 0;
    virtual void PresentSummary(const SummaryContent& summary) = 0;
    // The key under which the ticks of a file are remembered: its absolute path, however spelled.
    virtual std::string FileKey(const std::string& file) const = 0;
    // The folder of a file's absolute path; empty when it has none.
    virtual std::string AbsoluteFolderOf(const std::string& file) const = 0;

private:
    void StopFilePlan();

    SettingsStore& Store;
    bool IgnoreCase;
    std::string Input;
    struct FileOfSeveral {
        std::string Input;
        std::size_t Index = 0;
        std::size_t Count = 0;
    } RunOf;
    bool SelectionShown = false;
    // The models ticked for the file before, when its window said they serve the files after it.
    std::optional<std::vector<std::string>> CarriedTicks;
    std::optional<bool> ReplaceAll;
    // A name the output file name window's question was answered Yes for.
    std::optional<std::string> ConfirmedInWindow;
    // The last name the save dialog gave in this run: after a failed save it opens there again.
    std::optional<std::string> LastSaveName;
    std::vector<std::string> SavedFiles;
    std::thread PlanThread;
    std::atomic<bool> StopPlan{false};
};

} // namespace genioconv
