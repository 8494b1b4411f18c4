#include "convert/SeveralFiles.h"

#include "base/Basics.h"
#include "convert/Conversion.h"
#include "convert/FileIO.h"
#include "convert/OutputName.h"
#include "convert/Progress.h"
#include "platform/Platform.h"
#include "reader/InputLines.h"

#include <algorithm>

namespace genioconv {

namespace {

// The name of a file without its folder, for the summary.
std::string FileNameOf(const std::string& path) {
    return path.substr(FolderOf(path).size());
}

// The folder of a file, to propose in the folder dialog.
std::string FolderToPropose(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder.empty()       ? std::string(".")
           : folder.size() == 1 ? folder
                                : folder.substr(0, folder.size() - 1);
}

} // namespace

std::string InFolder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    // One kind of separator in a name the user reads: the folder's own, else Windows's.
    const bool ended =
        !folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':');
    const char separator =
        folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos ? '/' : '\\';
#else
    const bool ended = !folder.empty() && folder.back() == '/';
    const char separator = '/';
#endif
    return folder.empty() || ended ? folder + name : folder + separator + name;
}

std::string MergedOutputName(const std::vector<std::string>& inputs) {
    // What the files' names begin with alike, without the blanks, dots, dashes and underscores that
    // part it from the rest ("MC10", "MC20": "MC"); the merge never proposes one file's own name.
    std::vector<std::string> names;
    for (const std::string& input : inputs)
        names.push_back(SplitFileName(FileNameOf(input)).Name);
    std::string common = names.empty() ? std::string() : names.front();
    for (const std::string& name : names) {
        std::size_t k = 0;
        while (k < common.size() && k < name.size() && common[k] == name[k])
            ++k;
        common.resize(k);
    }
    while (!common.empty() && std::string(" ._-").find(common.back()) != std::string::npos)
        common.pop_back();
    return (common.empty() ? std::string("merged") : common + " merged") + ".mos";
}

std::string DescribeOutcomes(const std::vector<FileOutcome>& outcomes) {
    std::string text;
    for (const FileOutcome& outcome : outcomes) {
        text += FileNameOf(outcome.Input) + ": ";
        const RunFailure& failure = outcome.Report.Failure;
        if (!outcome.Reached)
            text += "not converted (the run stopped before it)";
        else if (outcome.Report.Failed())
            // Why, as its box said it: the message and the line.
            text += "failed" + (failure.Message.empty()
                                    ? std::string()
                                    : ": " + failure.Message +
                                          (failure.Line > 0 ? " (line " + std::to_string(failure.Line) + ")"
                                                            : std::string()));
        else if (outcome.Report.End == RunEnd::Cancelled && outcome.Report.Summary.StringsByType.empty())
            text += "cancelled";
        else if (outcome.Report.Saved())
            text += "wrote " +
                    DescribeStrings(outcome.Report.Summary.StringsByType,
                                    FormatOfName(outcome.Report.OutputFileName)) +
                    " to " + outcome.Report.OutputFileName;
        else if (!outcome.Report.Summary.StringsByType.empty())
            text += DescribeStrings(outcome.Report.Summary.StringsByType) + ", not saved";
        else
            text += "nothing written";
        if (!outcome.Report.Summary.Dropped.empty())
            text += " (" + std::to_string(outcome.Report.Summary.Dropped.size()) + " strings not written)";
        text += "\n";
    }
    // Then every string that wrote nothing and every warning, file by file.
    for (const FileOutcome& outcome : outcomes)
        text += DescribeNotices(outcome.Report.Summary, FileNameOf(outcome.Input) + ": ");
    return text;
}

std::string OutcomesHeadline(const std::vector<FileOutcome>& outcomes) {
    std::size_t saved = 0, dropped = 0, warnings = 0;
    for (const FileOutcome& outcome : outcomes) {
        saved += outcome.Report.Saved() ? 1 : 0;
        dropped += outcome.Report.Summary.Dropped.size();
        for (const StringWarning& warning : outcome.Report.Summary.Warnings)
            warnings += IsFreeLabel(warning) ? 0 : 1;
    }
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text;
    if (saved == 0)
        text = "Nothing was saved";
    else if (saved < outcomes.size())
        text = std::to_string(saved) + " of " + count(outcomes.size(), "file", "files") + " saved";
    else
        text = messages::Completed;
    if (dropped > 0)
        text += "; " + count(dropped, "string", "strings") + " wrote nothing";
    if (warnings > 0)
        text += (dropped > 0 ? ", " : "; ") + count(warnings, "warning", "warnings");
    return text;
}

std::vector<FileOutcome> ConvertFilesOneByOne(const std::vector<std::string>& inputs,
                                              const std::string& folder, UserInterface& ui,
                                              bool uniqueLabels) {
    std::vector<FileOutcome> outcomes;
    for (const std::string& input : inputs)
        outcomes.push_back({input, {}, false, false});
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        FileOutcome& outcome = outcomes[k];
        const std::string& input = outcome.Input;
        outcome.Reached = true;
        ui.BeginRunOf(input, k, outcomes.size());
        RunSettings settings;
        settings.InputFileName = input;
        settings.OutputFileName = InFolder(folder, DefaultOutputName(input));
        settings.OneOfSeveral = true;
        settings.UniqueLabels = uniqueLabels;
        const bool result = ProcessFile(settings, ui, outcome.Cancelled, &outcome.Report);
        if (!result && !outcome.Cancelled && outcome.Report.Failed() &&
            outcome.Report.Failure.Message.empty())
            ui.ShowError(messages::ErrorProcessingFile(input));
        // Cancel while converting or saving stops the files still to come as well.
        if (outcome.Report.End == RunEnd::Cancelled && ui.CancelRequested())
            break;
    }
    return outcomes;
}

namespace {

// Every file of a merge that ends before it is saved: the merge is all or nothing.
void EndEvery(std::vector<FileOutcome>& outcomes, RunEnd end, const RunFailure& failure = {}) {
    for (FileOutcome& outcome : outcomes) {
        outcome.Cancelled = end == RunEnd::Cancelled;
        outcome.Report.End = end;
        outcome.Report.Failure = failure;
    }
}

// One file of a merge: its models chosen. Nothing when the merge stops there (its outcome says why;
// any box was shown).
// The file's lines, as the user chose from them, go to `listed`.
std::optional<ModelSelection> ChooseForMerge(FileOutcome& outcome, UserInterface& ui,
                                             std::vector<InputLines>& listed) {
    outcome.Reached = true;
    ui.BeginRun(outcome.Input);
    bool selectionCreated = false;
    try {
        const InputLines& lines =
            listed.emplace_back(LoadInputLines(outcome.Input, platform::UsableProcessors()));
        ui.CreateModelSelection();
        selectionCreated = true;
        bool nothingOffered = false;
        std::optional<ModelSelection> selection = ChooseModels(lines, ui, outcome.Cancelled, &nothingOffered);
        selectionCreated = false;
        ui.ReleaseModelSelection();
        // A file without a convertible model said so in its own box.
        if (!selection)
            outcome.Report.End = nothingOffered ? RunEnd::NothingSaved : RunEnd::Cancelled;
        return selection;
    } catch (const std::exception& error) {
        if (selectionCreated)
            ui.ReleaseModelSelection();
        outcome.Report.Failure = ShowRunFailure(error, ui, outcome.Input);
        outcome.Report.End = RunEnd::Failed;
        return std::nullopt;
    }
}

// What the conversion made of one file of a merge, its notices told and any box of its failure
// shown. False when the merged file may not be saved for it.
bool TakeMerged(FileOutcome& outcome, const InputReport& input, UserInterface& ui) {
    outcome.Report.Summary = input.Summary;
    TellNotices(ui, input.Summary);
    switch (input.End) {
    case Outcome::Saved:
        return true;
    case Outcome::NotReached:
        outcome.Reached = false;
        return false;
    case Outcome::Cancelled:
        ui.ShowProgress(0, 0);
        outcome.Cancelled = true;
        outcome.Report.End = RunEnd::Cancelled;
        return false;
    case Outcome::Failed:
        outcome.Report.Failure = ShowRunFailure(input.Failure, ui);
        outcome.Report.End = RunEnd::Failed;
        return false;
    case Outcome::NothingToSave:
        // Its strings were converted while another file failed or was cancelled, or every one of
        // them was dropped (each said why).
        if (input.Failure.Message == messages::NothingConverted) {
            ui.ShowError(messages::NothingConverted);
            outcome.Cancelled = true;
        }
        return false;
    }
    return false;
}

} // namespace

std::vector<FileOutcome> ConvertFilesMerged(const std::vector<std::string>& inputs, UserInterface& ui,
                                            bool uniqueLabels, WriteFunction scratchWrites) {
    std::vector<FileOutcome> outcomes;
    for (const std::string& input : inputs)
        outcomes.push_back({input, {}, false, false});
    // Every file's models are chosen first; then they are converted in one go, unattended.
    // The files' lines as listed stay until they are converted: one changed meanwhile is not what
    // the user chose from.
    std::vector<std::vector<std::size_t>> chosen;
    std::vector<InputLines> listed;
    listed.reserve(outcomes.size());
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        ui.BeginRunOf(outcomes[k].Input, k, outcomes.size());
        const std::optional<ModelSelection> selection = ChooseForMerge(outcomes[k], ui, listed);
        if (!selection) {
            for (std::size_t before = 0; before < k; ++before)
                outcomes[before].Reached = false; // chosen, never converted
            return outcomes;
        }
        chosen.push_back(selection->HeaderLines());
    }
    // Converted into a file of the run's own, saved under the name chosen at the end; where the
    // temporary folder cannot hold it, what the conversion comes to is seen first with nothing kept,
    // and it is converted into the file named.
    ScratchFile converted(scratchWrites);
    ConversionReport conversion;
    if (converted.Usable())
        conversion = ConvertChosen(inputs, chosen, MergedOutputName(inputs), uniqueLabels, ui, &converted);
    const bool straight = !converted.Usable() || (converted.OutOfRoom() && conversion.Failure.WhileSaving);
    if (straight) {
        ScratchFile nowhere{ScratchFile::Nowhere{}};
        conversion = ConvertChosen(inputs, chosen, MergedOutputName(inputs), uniqueLabels, ui, &nowhere);
    }
    bool complete = conversion.Inputs.size() == outcomes.size();
    for (std::size_t k = 0; k < conversion.Inputs.size() && k < outcomes.size(); ++k) {
        InputReport input = conversion.Inputs[k];
        if (listed[k].BytesLost() && input.End != Outcome::Cancelled && input.End != Outcome::NotReached) {
            input.End = Outcome::Failed;
            input.Failure = RunFailure{messages::FileChangedWhileRead, input.Input, -1, false};
        }
        complete = TakeMerged(outcomes[k], input, ui) && complete;
    }
    if (complete && conversion.End != Outcome::Saved) {
        // The merged file itself could not be written.
        const RunFailure failure = ShowRunFailure(conversion.Failure, ui);
        EndEvery(outcomes, RunEnd::Failed, failure);
        return outcomes;
    }
    if (!complete)
        return outcomes;
    std::string savedAs;
    try {
        const auto ask = [&] { return ui.AskSaveFileName(MergedOutputName(inputs)); };
        const auto save = [&](const std::string& name, const SaveProgress& progress, IfExists ifExists) {
            savedAs = name;
            // The header names the merged file by the name it is saved under.
            if (!straight && FormatOfName(name) == OutputFormat::Genio) {
                SaveCopyOf(converted, name, OutputHeader(name), progress, ifExists);
                return;
            }
            const ConversionReport into =
                ConvertChosen(inputs, chosen, name, uniqueLabels, ui, nullptr, ifExists);
            if (into.End == Outcome::Cancelled)
                throw RunCancelled{};
            if (into.End != Outcome::Saved)
                throw SaveError(into.Failure.Message);
        };
        const std::optional<std::string> name = SaveAsked(ui, inputs, false, ask, save);
        if (!name) {
            EndEvery(outcomes, RunEnd::Cancelled);
            return outcomes;
        }
    } catch (const RunCancelled&) {
        ui.ShowSaveProgress(0, 0);
        EndEvery(outcomes, RunEnd::Cancelled);
        return outcomes;
    } catch (const std::exception& error) {
        ui.ShowSaveProgress(0, 0);
        RunFailure failure = FailureOf(error, savedAs);
        failure.WhileSaving = true;
        ui.ShowFailure(failure);
        EndEvery(outcomes, RunEnd::Failed, failure);
        return outcomes;
    }
    for (FileOutcome& outcome : outcomes) {
        outcome.Report.End = RunEnd::Saved;
        outcome.Report.OutputFileName = savedAs;
    }
    return outcomes;
}

ConvertButtonResult ConvertButton(const std::string& text, bool batchMode,
                                  const std::string& commandLineOutputName, bool uniqueLabels,
                                  UserInterface& ui) {
    ConvertButtonResult result;
    // A name given on the command line is the file's whole name, whatever quotes it holds; typed or
    // dropped names may list several files in double quotes.
    const std::vector<std::string> files = batchMode ? std::vector<std::string>{text} : SplitFileNames(text);
    if (files.size() > 1) {
        const std::vector<FileOutcome> outcomes = ConvertSeveralRequested(files, ui, uniqueLabels);
        const auto any = [&](RunEnd end) {
            return std::any_of(outcomes.begin(), outcomes.end(),
                               [end](const FileOutcome& o) { return o.Report.End == end; });
        };
        result.Outcome = any(RunEnd::Saved)       ? RunOutcome::Saved
                         : any(RunEnd::Failed)    ? RunOutcome::Failed
                         : any(RunEnd::Cancelled) ? RunOutcome::Cancelled
                                                  : RunOutcome::NothingSaved;
        for (const FileOutcome& outcome : outcomes)
            if (outcome.Report.Saved())
                result.Saved.push_back(outcome.Input);
        return result;
    }
    // The name exactly as typed, blanks and all.
    RunSettings settings{files.front(), batchMode, commandLineOutputName};
    settings.UniqueLabels = uniqueLabels;
    RunReport report;
    ConvertRequested(settings, ui, &report);
    result.Outcome = OutcomeOf(report.End);
    if (!batchMode && report.Saved())
        result.Saved.push_back(files.front());
    return result;
}

std::vector<FileOutcome> ConvertSeveralRequested(const std::vector<std::string>& inputs, UserInterface& ui,
                                                 bool uniqueLabels) {
    std::vector<std::string> found;
    for (const std::string& input : inputs) {
        if (FileExists(input))
            found.push_back(input);
        else
            ui.ShowError(std::string(messages::FileNotFound) + " (" + input + ")");
    }
    if (found.empty())
        return {};
    const std::optional<bool> merge = ui.AskMergeFiles(found.size());
    if (!merge)
        return {};
    std::vector<FileOutcome> outcomes;
    if (*merge) {
        outcomes = ConvertFilesMerged(found, ui, uniqueLabels);
    } else {
        // Each is saved under its own name in one folder: two of the same name would overwrite each
        // other. Said before the folder is asked for.
        if (const auto clash = OutputsClash(found, FolderToPropose(found.front()))) {
            const std::string& first = found[clash->first];
            const std::string& second = found[clash->second];
            ui.ShowError(FileNameOf(first) + " and " + FileNameOf(second) + " would both be saved as " +
                         DefaultOutputName(second) + "; convert them one at a time, or merge them");
            return {};
        }
        const std::optional<std::string> folder = ui.AskOutputFolder(FolderToPropose(found.front()));
        if (!folder)
            return {};
        outcomes = ConvertFilesOneByOne(found, *folder, ui, uniqueLabels);
    }
    const std::string headline = OutcomesHeadline(outcomes);
    if (headline == messages::Completed)
        ui.ShowSummary(headline, DescribeOutcomes(outcomes));
    else
        ui.ShowWarningSummary(headline, DescribeOutcomes(outcomes));
    return outcomes;
}

} // namespace genioconv
