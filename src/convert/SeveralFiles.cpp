#include "convert/SeveralFiles.h"

#include "base/Basics.h"
#include "convert/FileIO.h"
#include "reader/InputLines.h"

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

std::string DescribeOutcomes(const std::vector<FileOutcome>& outcomes) {
    std::string text;
    for (const FileOutcome& outcome : outcomes) {
        text += FileNameOf(outcome.Input) + ": ";
        if (outcome.Report.Failed)
            text += "failed";
        else if (outcome.Report.Saved)
            text += "wrote " + DescribeStrings(outcome.Report.Summary.StringsByType) + " to " +
                    outcome.Report.OutputFileName;
        else if (!outcome.Report.Summary.StringsByType.empty())
            text += DescribeStrings(outcome.Report.Summary.StringsByType) + ", not saved";
        else
            text += "nothing written";
        if (!outcome.Report.Summary.Dropped.empty())
            text += " (" + std::to_string(outcome.Report.Summary.Dropped.size()) + " strings not written)";
        text += "\n";
    }
    return text;
}

std::vector<FileOutcome> ConvertFilesOneByOne(const std::vector<std::string>& inputs,
                                              const std::string& folder, UserInterface& ui) {
    std::vector<FileOutcome> outcomes;
    for (const std::string& input : inputs) {
        FileOutcome& outcome = outcomes.emplace_back();
        outcome.Input = input;
        RunSettings settings;
        settings.InputFileName = input;
        settings.OutputFileName =
            (folder.empty() || folder.back() == '/' ? folder : folder + "/") + DefaultOutputName(input);
        settings.OneOfSeveral = true;
        const bool result = ProcessFile(settings, ui, outcome.Cancelled, &outcome.Report);
        if (!result && !outcome.Cancelled && !outcome.Report.Failed)
            ui.ShowError(messages::ErrorProcessingFile(input));
    }
    return outcomes;
}

std::vector<FileOutcome> ConvertFilesMerged(const std::vector<std::string>& inputs, UserInterface& ui) {
    std::vector<FileOutcome> outcomes;
    for (const std::string& input : inputs)
        outcomes.push_back({input, {}, false});
    OutputLines output;
    ConversionState state;
    bool complete = true;
    // The header is named after the output, which is chosen at the end: the strings go into a
    // body of their own first.
    for (FileOutcome& outcome : outcomes) {
        bool selectionCreated = false;
        try {
            const InputLines lines = LoadInputLines(outcome.Input);
            ui.CreateModelSelection();
            selectionCreated = true;
            const std::optional<ModelSelection> selection = ChooseModels(lines, ui, outcome.Cancelled);
            ui.ReleaseModelSelection();
            selectionCreated = false;
            if (!selection) {
                if (!outcome.Cancelled)
                    ui.ShowError(messages::ErrorProcessingFile(outcome.Input));
                complete = false;
                break;
            }
            AssembleStrings(lines, *selection, state, output, &outcome.Report.Summary, &ui);
            if (outcome.Report.Summary.StringsByType.empty()) {
                ui.ShowError(messages::NothingConverted);
                outcome.Cancelled = true;
                complete = false;
                break;
            }
        } catch (const std::exception& error) {
            if (selectionCreated)
                ui.ReleaseModelSelection();
            ShowRunFailure(error, ui);
            outcome.Report.Failed = true;
            complete = false;
            break;
        }
    }
    if (!complete)
        return outcomes;

    std::optional<std::string> name = ui.AskSaveFileName(DefaultOutputName(inputs.front()));
    const auto namesAnInput = [&](const std::string& candidate) {
        for (const std::string& input : inputs)
            if (IsSameFile(candidate, input))
                return true;
        return false;
    };
    while (name && namesAnInput(*name)) {
        ui.ShowError(messages::OutputIsInput);
        name = ui.AskSaveFileName(DefaultOutputName(inputs.front()));
    }
    if (!name) {
        for (FileOutcome& outcome : outcomes)
            outcome.Cancelled = true;
        return outcomes;
    }
    OutputLines file;
    file.Reserve(output.Text().size() + (1 << 20));
    BeginOutput(*name, file);
    file.AddAll(output);
    FinishOutput(state, file);
    try {
        SaveOutputFile(*name, file.Text());
    } catch (const std::exception& error) {
        ShowRunFailure(error, ui);
        for (FileOutcome& outcome : outcomes)
            outcome.Report.Failed = true;
        return outcomes;
    }
    for (FileOutcome& outcome : outcomes) {
        outcome.Report.Saved = true;
        outcome.Report.OutputFileName = *name;
    }
    return outcomes;
}

std::vector<FileOutcome> ConvertSeveralRequested(const std::vector<std::string>& inputs, UserInterface& ui) {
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
        outcomes = ConvertFilesMerged(found, ui);
    } else {
        const std::optional<std::string> folder = ui.AskOutputFolder(FolderToPropose(found.front()));
        if (!folder)
            return {};
        outcomes = ConvertFilesOneByOne(found, *folder, ui);
    }
    ui.ShowSummary(messages::Completed, DescribeOutcomes(outcomes));
    return outcomes;
}

} // namespace genioconv
