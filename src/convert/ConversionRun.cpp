#include "convert/ConversionRun.h"

#include "base/Basics.h"
#include "convert/FileIO.h"
#include "convert/StringConversion.h"
#include "genio/StringNames.h"
#include "reader/LineWords.h"
#include "reader/TextPrimitives.h"

#include <exception>
#include <new>
#include <optional>

namespace genioconv {

namespace {

// Busy cursor for the length of a scope.
class BusyCursor {
public:
    explicit BusyCursor(UserInterface& ui) : ui_(ui) { ui_.SetBusy(true); }
    ~BusyCursor() { ui_.SetBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    UserInterface& ui_;
};

// The strings of one model, from the line after its header to the next model header or the end.
void WalkModel(const InputLines& lines, std::size_t header, const std::string& modelName,
               ConversionState& state, OutputLines& output, AssemblySummary* summary, UserInterface* ui) {
    LineWords words;
    for (std::size_t j = header + 1; j < lines.Count(); ++j) {
        state.Progress.AtLine(j);
        const BlockStartLine line = ClassifyLine(lines, j, words);
        if (line.ModelHeader)
            break;
        if (!line.StringStart)
            continue;
        if (!line.Convertible) {
            const LineBlock block = StringBlockAt(lines, j);
            j = block.Closed ? block.Closing : lines.Count();
            continue;
        }
        const std::size_t stringHeader = j;
        state.ModelName = modelName;
        StringOutcome outcome = ConvertString(lines, j, state, output);
        for (StringWarning& warning : outcome.Warnings) {
            warning.Model = modelName;
            if (ui)
                ui->ReportWarning(warning);
            if (summary)
                summary->Warnings.push_back(std::move(warning));
        }
        if (!outcome.Wrote) {
            DroppedString dropped{modelName, outcome.Name, stringHeader + 1, outcome.Reason};
            if (ui)
                ui->ReportDroppedString(dropped);
            if (summary)
                summary->Dropped.push_back(std::move(dropped));
        }
    }
}

} // namespace

std::string DefaultOutputName(const std::string& inputFileName) {
    return BaseName(inputFileName) + ".mos";
}

void BeginOutput(const std::string& fileName, OutputLines& output) {
    // File names arrive in the system's encoding (UTF-8); the header is Windows-1252 like all output.
    output.Add(HeaderRecord(Utf8ToWindows1252(fileName)));
    output.Add(records::RadiusRecord);
}

void AssembleStrings(const InputLines& lines, const ModelSelection& selection, ConversionState& state,
                     OutputLines& output, AssemblySummary* summary, UserInterface* ui) {
    state.Progress = ProgressMeter(ui, lines.Count());
    const std::size_t namesBefore = state.Names.size();
    StringBlockTracker tracker;
    LineWords words;
    const std::size_t count = lines.Count();
    for (std::size_t i = 0; i < count; ++i) {
        state.Progress.AtLine(i);
        const BlockStartLine line = ClassifyLine(lines, i, words);
        if (!tracker.InString() && line.ModelHeader && selection.IsModelSelected(i)) {
            const std::string modelName = GetModelName(lines, i);
            WalkModel(lines, i, modelName, state, output, summary, ui);
            if (summary)
                ++summary->ModelsWalked;
        }
        tracker.Update(line.StringStart, BracesOf(lines, i));
    }
    state.Progress.Finish();
    if (summary) {
        for (std::size_t k = namesBefore; k < state.Names.size(); ++k) {
            const std::string& entry = state.Names[k];
            const std::size_t separator = entry.find(StringNameSeparator);
            ++summary->StringsByType[entry.substr(separator + 1)];
        }
    }
}

void FinishOutput(ConversionState& state, OutputLines& output) {
    if (!state.Names.empty()) {
        MakeStringNamesUnique(state.Names);
        WriteStringNamesTable(state.Names, output);
    }
    output.Add(records::EndOfData);
    output.Add(records::Finish);
}

bool AssembleOutput(const InputLines& lines, const std::string& inputFileName,
                    const ModelSelection& selection, OutputLines& output, AssemblySummary* summary,
                    UserInterface* ui, PlanCollector* plan) {
    ConversionState state;
    state.Plan = plan;
    BeginOutput(inputFileName, output);
    AssembleStrings(lines, selection, state, output, summary, ui);
    FinishOutput(state, output);
    return true;
}

void ShowRunFailure(const std::exception& error, UserInterface& ui) {
    long line = -1;
    std::string message = error.what();
    if (const auto* runError = dynamic_cast<const RunError*>(&error))
        line = runError->Line();
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        message = "Out of memory";
    ui.ShowException(message, line);
}

std::optional<ModelSelection> ChooseModels(const InputLines& lines, UserInterface& ui, bool& cancelled) {
    if (lines.Empty())
        return std::nullopt;
    std::vector<ModelEntry> models;
    {
        BusyCursor busy(ui);
        models = ListModels(lines);
    }
    if (models.empty()) {
        ui.ShowError(messages::NoSuitableModels);
        cancelled = true;
        return std::nullopt;
    }
    {
        BusyCursor busy(ui);
        for (const ModelEntry& model : models)
            ui.AddModel(model.Name, model.HasAlignment ? ModelColourAlignment : ModelColourPlain);
    }
    for (;;) {
        if (!ui.ShowModelSelection()) {
            cancelled = true;
            return std::nullopt;
        }
        if (ui.TickedCount() == 0) {
            ui.ShowError(messages::NoModelsSelected);
            continue;
        }
        ModelSelection selection;
        for (std::size_t item = 0; item < models.size(); ++item) {
            if (ui.IsTicked(item))
                selection.Select(models[item].HeaderLine);
        }
        return selection;
    }
}

bool ProcessFile(const RunSettings& settings, UserInterface& ui, bool& cancelled, RunReport* report) {
    cancelled = false;
    bool result = false;
    bool selectionCreated = false;
    // The run's objects live in this scope; leaving it frees them.
    const auto endOfRun = [&]() {
        if (settings.BatchMode) {
            ui.RequestTerminate();
            return;
        }
        BusyCursor busy(ui);
        if (selectionCreated) {
            ui.ReleaseModelSelection();
            selectionCreated = false;
        }
    };
    try {
        InputLines lines = LoadInputLines(settings.InputFileName);
        OutputLines output;
        // Room for the usual output (point records are about twice their input lines) taken at
        // once: pages never written cost no memory, and the buffer is not copied while it grows.
        output.Reserve(lines.Text().size() * 3 + (1 << 20));
        ui.CreateModelSelection();
        selectionCreated = true;

        if (const std::optional<ModelSelection> selection = ChooseModels(lines, ui, cancelled)) {
            AssemblySummary localSummary;
            AssemblySummary& summary = report ? report->Summary : localSummary;
            result = AssembleOutput(lines, settings.InputFileName, *selection, output, &summary, &ui,
                                    settings.Plan);
            if (summary.StringsByType.empty()) {
                // Every string of the chosen models was dropped (each one said why): a file
                // holding no string is not worth saving, and a script must be able to tell.
                ui.ShowError(messages::NothingConverted);
                cancelled = true;
                result = false;
            }
        }

        if (result) {
            // The name to save under, asked again for as long as it names the input itself: the
            // conversion must never destroy what it converts.
            const bool outputNameDialog = settings.BatchMode && !settings.CommandLineOutputName.empty();
            const bool fixedName = !settings.OutputFileName.empty();
            const auto ask = [&]() -> std::optional<std::string> {
                if (fixedName)
                    return settings.OutputFileName;
                return outputNameDialog ? ui.AskOutputFileName(settings.CommandLineOutputName)
                                        : ui.AskSaveFileName(DefaultOutputName(settings.InputFileName));
            };
            std::optional<std::string> name = ask();
            while (name && IsSameFile(*name, settings.InputFileName)) {
                ui.ShowError(messages::OutputIsInput);
                name = fixedName ? std::nullopt : ask();
            }
            // A name given beforehand (one of several files) replaces a file only when the user
            // agrees; the save dialog asks that itself.
            if (name && fixedName && FileExists(*name) && !ui.ConfirmReplace(*name))
                name.reset();
            if (name) {
                SaveOutputFile(*name, output.Text());
                if (report) {
                    report->Saved = true;
                    report->OutputFileName = *name;
                }
                if (!outputNameDialog && !settings.OneOfSeveral)
                    ui.ShowInformation(messages::Completed);
            }
        }
        endOfRun();
    } catch (const std::exception& error) {
        // The end of the run comes first, then the box.
        try {
            endOfRun();
        } catch (...) {
        }
        ShowRunFailure(error, ui);
        if (report)
            report->Failed = true;
        result = false;
    }
    return result;
}

bool ConvertRequested(const RunSettings& settings, UserInterface& ui, RunReport* report) {
    if (settings.InputFileName.empty()) {
        ui.ShowError(messages::NoFileSelected);
        return false;
    }
    if (!FileExists(settings.InputFileName)) {
        ui.ShowError(messages::FileNotFound);
        return false;
    }
    bool cancelled = false;
    const bool result = ProcessFile(settings, ui, cancelled, report);
    if (!result && !cancelled)
        ui.ShowError(messages::ErrorProcessingFile(settings.InputFileName));
    return result;
}

} // namespace genioconv
