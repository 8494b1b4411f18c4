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
        state.Progress.CheckCancel();
    }
}

// "1 alignment", "12 point strings".
std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Models(std::size_t count) {
    return Count(count, "model", "models");
}

} // namespace

std::string DescribeStrings(const std::map<std::string, std::size_t>& byType) {
    static const std::pair<const char*, const char*> Words[] = {
        {"3D", "design"}, {"5D", "interface cut"}, {"12D", "geometry"}, {"6D", "master alignment"}};
    std::string text;
    std::size_t total = 0;
    for (const auto& [code, word] : Words) {
        const auto found = byType.find(code);
        const std::size_t count = found == byType.end() ? 0 : found->second;
        total += count;
        if (count == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(count) + " " + word;
    }
    return total == 0 ? "no strings" : text + (total == 1 ? " string" : " strings");
}

std::string DescribeModelContents(const InputLines& lines, std::size_t headerLine) {
    // Point strings (2d, 3d, 4d), interface strings, alignments, super strings and super
    // alignments: the kinds the model selection tells apart.
    std::size_t points = 0, interfaces = 0, alignments = 0, supers = 0, superAlignments = 0;
    LineWords words;
    for (std::size_t j = headerLine + 1; j < lines.Count(); ++j) {
        const BlockStartLine line = ClassifyLine(lines, j, words);
        if (line.ModelHeader)
            break;
        if (!line.StringStart)
            continue;
        if (line.Convertible) {
            switch (line.Kind) {
            case skAlignment:
                ++alignments;
                break;
            case skSuper:
                ++supers;
                break;
            case skSuperAlignment:
                ++superAlignments;
                break;
            case skInterface:
                ++interfaces;
                break;
            default:
                ++points;
                break;
            }
        }
        const LineBlock block = StringBlockAt(lines, j);
        j = block.Closed ? block.Closing : lines.Count();
    }
    std::string text;
    const auto add = [&text](std::size_t count, const char* one, const char* many) {
        if (count == 0)
            return;
        if (!text.empty())
            text += ", ";
        text += Count(count, one, many);
    };
    add(points, "point string", "point strings");
    add(interfaces, "interface string", "interface strings");
    add(supers, "super string", "super strings");
    add(alignments, "alignment", "alignments");
    add(superAlignments, "super alignment", "super alignments");
    return text;
}

std::string DescribeSavedRun(const RunReport& report) {
    const AssemblySummary& summary = report.Summary;
    std::string text = "Wrote " + DescribeStrings(summary.StringsByType) + " from " +
                       Models(summary.ModelsWalked) + " to " + report.OutputFileName + "\n";
    const auto place = [](const std::string& model, const std::string& name, std::size_t line) {
        return "model \"" + Windows1252ToUtf8(model) + "\", string \"" + Windows1252ToUtf8(name) +
               "\", line " + std::to_string(line) + ": ";
    };
    if (!summary.Dropped.empty()) {
        text += "\n" + Count(summary.Dropped.size(), "string", "strings") + " wrote nothing:\n";
        for (const DroppedString& dropped : summary.Dropped)
            text +=
                place(dropped.Model, dropped.Name, dropped.Line) + Windows1252ToUtf8(dropped.Reason) + "\n";
    }
    if (!summary.Warnings.empty()) {
        text += "\n" + Count(summary.Warnings.size(), "warning", "warnings") + ":\n";
        for (const StringWarning& warning : summary.Warnings)
            text += place(warning.Model, warning.Name, warning.Line) + Windows1252ToUtf8(warning.Text) + "\n";
    }
    return text;
}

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
    state.Progress = ProgressMeter(ui, lines.Count(), state.Stop);
    state.ReadByPlaceNoted = false;
    const std::size_t namesBefore = state.Names.size();
    StringBlockTracker tracker;
    LineWords words;
    const std::size_t count = lines.Count();
    // A file changed under the walk (seen where it lies, see LoadInputLines) gives neither a result
    // nor the error its changed bytes led to, but says what happened.
    try {
        CheckBlocksClosed(lines);
        for (std::size_t i = lines.NextLineWith(0, BlockLineFlags); i < count;
             i = lines.NextLineWith(i + 1, BlockLineFlags)) {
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
    } catch (const RunError&) {
        if (lines.BytesLost())
            throw RunError(messages::FileChangedWhileRead);
        throw;
    }
    if (lines.BytesLost())
        throw RunError(messages::FileChangedWhileRead);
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
                    UserInterface* ui, PlanCollector* plan, bool uniqueLabels) {
    ConversionState state;
    state.Plan = plan;
    state.Labels = StringLabels(uniqueLabels);
    BeginOutput(inputFileName, output);
    AssembleStrings(lines, selection, state, output, summary, ui);
    FinishOutput(state, output);
    return true;
}

RunFailure FailureOf(const std::exception& error, const std::string& file) {
    RunFailure failure;
    failure.Message = error.what();
    failure.File = file;
    if (const auto* runError = dynamic_cast<const RunError*>(&error))
        failure.Line = runError->Line();
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        failure.Message = "Out of memory";
    return failure;
}

RunFailure ShowRunFailure(const std::exception& error, UserInterface& ui, const std::string& file) {
    RunFailure failure = FailureOf(error, file);
    ui.ShowFailure(failure);
    return failure;
}

std::optional<ModelSelection> ChooseModels(const InputLines& lines, UserInterface& ui, bool& cancelled,
                                           bool* nothingOffered) {
    if (lines.Empty())
        return std::nullopt;
    std::vector<ModelEntry> models;
    {
        BusyCursor busy(ui);
        models = ListModels(lines);
    }
    if (models.empty()) {
        if (nothingOffered)
            *nothingOffered = true;
        ui.ShowError(messages::NoSuitableModels);
        cancelled = true;
        return std::nullopt;
    }
    {
        BusyCursor busy(ui);
        for (std::size_t item = 0; item < models.size(); ++item) {
            ui.AddModel(models[item].Name,
                        models[item].HasAlignment ? ModelColourAlignment : ModelColourPlain);
            ui.DescribeModel(item, DescribeModelContents(lines, models[item].HeaderLine));
        }
    }
    // The dialog may draw what the models write while the user chooses; it lets go of the lines
    // however the choice ends.
    ui.OfferFilePlan(lines);
    struct SelectionEnd {
        UserInterface& Ui;
        ~SelectionEnd() { Ui.EndModelSelection(); }
    } selectionEnd{ui};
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
    RunReport localReport;
    RunReport& run = report ? *report : localReport;
    run.End = RunEnd::NothingSaved;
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
    ui.BeginRun(settings.InputFileName);
    std::string failedFile = settings.InputFileName;
    bool nothingOffered = false; // the file holds no convertible model (its box said so)
    try {
        InputLines lines = LoadInputLines(settings.InputFileName);
        OutputLines output;
        // Room for the usual output (point records are about twice their input lines) taken at
        // once: pages never written cost no memory, and the buffer is not copied while it grows.
        output.Reserve(lines.Text().size() * 3 + (1 << 20));
        ui.CreateModelSelection();
        selectionCreated = true;

        if (lines.Empty()) {
            // The caller says that the file could not be processed.
            run.End = RunEnd::Failed;
            run.Failure = RunFailure{{}, settings.InputFileName, -1, false};
        } else if (const std::optional<ModelSelection> selection =
                       ChooseModels(lines, ui, cancelled, &nothingOffered)) {
            result = AssembleOutput(lines, settings.InputFileName, *selection, output, &run.Summary, &ui,
                                    settings.Plan, settings.UniqueLabels);
            if (run.Summary.StringsByType.empty()) {
                // Every string of the chosen models was dropped (each one said why): a file
                // holding no string is not worth saving, and a script must be able to tell.
                ui.ShowError(messages::NothingConverted);
                cancelled = true;
                result = false;
            }
        } else if (!nothingOffered) {
            // The selection dialog was closed without OK.
            run.End = RunEnd::Cancelled;
        }

        if (result) {
            run.End = RunEnd::Cancelled; // until saved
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
            const auto saveProgress = [&ui](std::size_t written, std::size_t total) {
                ui.ShowSaveProgress(written, total);
                if (written < total && ui.CancelRequested())
                    throw RunCancelled{};
            };
            for (;;) {
                std::optional<std::string> name = ask();
                while (name && IsSameFile(*name, settings.InputFileName)) {
                    ui.ShowError(messages::OutputIsInput);
                    name = fixedName ? std::nullopt : ask();
                }
                // A name given beforehand (one of several files) replaces a file only when the
                // user agrees; the save dialog asks that itself.
                if (name && fixedName && FileExists(*name) && !ui.ConfirmReplace(*name))
                    name.reset();
                if (!name)
                    break;
                try {
                    failedFile = *name;
                    if (settings.CompanionText) {
                        // The companion first: it is the small one, whose old bytes are kept in
                        // case the output cannot go into place.
                        const std::string companion = settings.CompanionText();
                        SaveOutputFiles({{settings.CompanionFileName, companion}, {*name, output.Text()}},
                                        nullptr, saveProgress);
                    } else {
                        SaveOutputFile(*name, output.Text(), nullptr, saveProgress);
                    }
                } catch (const std::exception& error) {
                    // The output stays: where the user can choose another name, the box of the
                    // failed save is followed by the dialog again.
                    if (fixedName || !ui.AskAgainAfterFailedSave())
                        throw;
                    ui.ShowSaveProgress(0, 0);
                    RunFailure failure = FailureOf(error, *name);
                    failure.WhileSaving = true;
                    ui.ShowFailure(failure);
                    continue;
                }
                run.End = RunEnd::Saved;
                run.OutputFileName = *name;
                if (!outputNameDialog && !settings.OneOfSeveral)
                    ui.ShowSummary(messages::Completed, DescribeSavedRun(run));
                break;
            }
        }
        endOfRun();
    } catch (const RunCancelled&) {
        // Cancel while converting or saving: nothing saved, no box.
        ui.ShowProgress(0, 0);
        ui.ShowSaveProgress(0, 0);
        try {
            endOfRun();
        } catch (...) {
        }
        run.End = RunEnd::Cancelled;
        cancelled = true;
        result = false;
    } catch (const std::exception& error) {
        // The end of the run comes first, then the box.
        try {
            endOfRun();
        } catch (...) {
        }
        run.End = RunEnd::Failed;
        run.Failure = ShowRunFailure(error, ui, failedFile);
        run.Failure.WhileSaving = failedFile != settings.InputFileName;
        result = false;
    }
    return result;
}

bool ConvertRequested(const RunSettings& settings, UserInterface& ui, RunReport* report) {
    if (settings.InputFileName.empty() || !FileExists(settings.InputFileName)) {
        const char* message = settings.InputFileName.empty()     ? messages::NoFileSelected
                              : IsFolder(settings.InputFileName) ? messages::InputIsFolder
                                                                 : messages::FileNotFound;
        ui.ShowError(message);
        if (report) {
            report->End = RunEnd::Failed;
            report->Failure = RunFailure{message, settings.InputFileName, -1, false};
        }
        return false;
    }
    bool cancelled = false;
    RunReport localReport;
    RunReport& run = report ? *report : localReport;
    const bool result = ProcessFile(settings, ui, cancelled, &run);
    // A run that could not be carried out blames its input; a failed save said what failed.
    if (run.End == RunEnd::Failed && !run.Failure.WhileSaving)
        ui.ShowError(messages::ErrorProcessingFile(settings.InputFileName));
    return result;
}

} // namespace genioconv
