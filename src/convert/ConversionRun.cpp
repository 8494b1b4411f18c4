#include "convert/ConversionRun.h"

#include "base/Basics.h"
#include "convert/Conversion.h"
#include "convert/FileIO.h"
#include "convert/OutputName.h"
#include "platform/Platform.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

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

std::string Models(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " model" : " models");
}

// The end of a desktop run, however it ends: a run started from the command line ends the
// program; otherwise the model selection dialog is let go of.
class RunEnding {
public:
    RunEnding(const RunSettings& settings, UserInterface& ui) : settings_(settings), ui_(ui) {}
    ~RunEnding() {
        try {
            End();
        } catch (...) {
        }
    }
    void SelectionCreated() { selectionCreated_ = true; }
    // The end comes before any box of the run's failure.
    void End() {
        if (ended_)
            return;
        ended_ = true;
        if (settings_.BatchMode) {
            ui_.RequestTerminate();
            return;
        }
        BusyCursor busy(ui_);
        if (selectionCreated_)
            ui_.ReleaseModelSelection();
    }

private:
    const RunSettings& settings_;
    UserInterface& ui_;
    bool selectionCreated_ = false;
    bool ended_ = false;
};

} // namespace

void TellNotices(UserInterface& ui, const AssemblySummary& summary) {
    std::size_t dropped = 0, warned = 0;
    for (const bool isDropped : summary.DroppedInTurn) {
        if (isDropped)
            ui.ReportDroppedString(summary.Dropped[dropped++]);
        else
            ui.ReportWarning(summary.Warnings[warned++]);
    }
}

namespace {

// Saves the converted output of one file, asking for its name as the run was started: the name
// given beforehand (one of several files), the output file name window (started from the command
// line with an output name), or the save dialog.
void SaveOneFile(const RunSettings& settings, UserInterface& ui, const SaveFunction& saveAs, RunReport& run) {
    const bool outputNameDialog = settings.BatchMode && !settings.CommandLineOutputName.empty();
    const bool fixedName = !settings.OutputFileName.empty();
    const auto ask = [&]() -> std::optional<std::string> {
        if (fixedName)
            return settings.OutputFileName;
        return outputNameDialog ? ui.AskOutputFileName(settings.CommandLineOutputName)
                                : ui.AskSaveFileName(DefaultOutputName(settings.InputFileName));
    };
    const auto save = [&](const std::string& name, const SaveProgress& progress, IfExists ifExists) {
        run.Failure.File = name; // should it fail
        saveAs(name, progress, ifExists);
    };
    run.End = RunEnd::Cancelled; // until saved
    const std::optional<std::string> name = SaveAsked(ui, {settings.InputFileName}, fixedName, ask, save);
    if (!name)
        return;
    run.End = RunEnd::Saved;
    run.OutputFileName = *name;
    if (settings.OneOfSeveral)
        return; // the summary of all the files says it
    // A run that named its output ends without the completion box, unless strings wrote nothing or
    // were warned about: the designer must hear of those however the program was started.
    const bool notices = NeedsALook(run.Summary);
    if (notices)
        ui.ShowWarningSummary(SummaryHeadline(run.Summary), DescribeSavedRun(run));
    else if (!outputNameDialog)
        ui.ShowSummary(SummaryHeadline(run.Summary), DescribeSavedRun(run));
}

} // namespace

RunOutcome OutcomeOf(RunEnd end) {
    switch (end) {
    case RunEnd::Saved:
        return RunOutcome::Saved;
    case RunEnd::Failed:
        return RunOutcome::Failed;
    case RunEnd::Cancelled:
        return RunOutcome::Cancelled;
    case RunEnd::NothingSaved:
        return RunOutcome::NothingSaved;
    }
    return RunOutcome::NothingSaved;
}

int DesktopExitStatus(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Saved:
        return 0;
    case RunOutcome::Failed:
        return 1;
    case RunOutcome::NothingSaved:
    case RunOutcome::Cancelled:
    case RunOutcome::NotRun:
        return 2;
    }
    return 2;
}

std::vector<std::string> SplitFileNames(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] != '"')
        return {text};
    std::vector<std::string> names;
    for (std::size_t at = first; at < text.size();) {
        const std::size_t open = text.find('"', at);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            return {text}; // an unclosed quote: the text is one name after all
        names.push_back(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return names.empty() ? std::vector<std::string>{text} : names;
}

std::string JoinFileNames(const std::vector<std::string>& files) {
    if (files.size() == 1)
        return files.front();
    std::string text;
    for (const std::string& file : files)
        text += (text.empty() ? "\"" : " \"") + file + "\"";
    return text;
}

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::size_t OpenWarnings(const AssemblySummary& summary) {
    return static_cast<std::size_t>(std::count_if(summary.Warnings.begin(), summary.Warnings.end(),
                                                  [](const StringWarning& w) { return !IsFreeLabel(w); }));
}

std::string Place(const std::string& model, const std::string& name, std::size_t line) {
    return "model \"" + Windows1252ToUtf8(model) + "\", string \"" + Windows1252ToUtf8(name) + "\", line " +
           std::to_string(line) + ": ";
}

} // namespace

bool IsLabelClash(const StringWarning& warning) {
    return EndsWith(warning.Text, "; a GENIO reader may take the two for one string");
}

bool IsFreeLabel(const StringWarning& warning) {
    return warning.Text.find(" is also the label of string ") != std::string::npos &&
           warning.Text.find("; it was written as '") != std::string::npos;
}

bool NeedsALook(const AssemblySummary& summary) {
    return !summary.Dropped.empty() || OpenWarnings(summary) > 0;
}

std::string SummaryHeadline(const AssemblySummary& summary) {
    std::string text = messages::Completed;
    const std::size_t warnings = OpenWarnings(summary);
    if (!summary.Dropped.empty())
        text += "; " + Count(summary.Dropped.size(), "string", "strings") + " wrote nothing";
    if (warnings > 0)
        text += (summary.Dropped.empty() ? "; " : ", ") + Count(warnings, "warning", "warnings");
    return text;
}

std::string DescribeNotices(const AssemblySummary& summary, const std::string& heading) {
    std::string text;
    const std::size_t clashes = static_cast<std::size_t>(
        std::count_if(summary.Warnings.begin(), summary.Warnings.end(), IsLabelClash));
    if (clashes > 0)
        text += "\n" + heading + Count(clashes, "string shares its label", "strings share their labels") +
                " with another string, which a GENIO reader may take for one: tick Unique labels in the main "
                "window to give each a free label\n";
    if (!summary.Dropped.empty()) {
        text += "\n" + heading + Count(summary.Dropped.size(), "string", "strings") + " wrote nothing:\n";
        for (const DroppedString& dropped : summary.Dropped)
            text +=
                Place(dropped.Model, dropped.Name, dropped.Line) + Windows1252ToUtf8(dropped.Reason) + "\n";
    }
    const std::size_t warnings = OpenWarnings(summary);
    if (warnings > 0) {
        text += "\n" + heading + Count(warnings, "warning", "warnings") + ":\n";
        for (const StringWarning& warning : summary.Warnings)
            if (!IsFreeLabel(warning))
                text +=
                    Place(warning.Model, warning.Name, warning.Line) + Windows1252ToUtf8(warning.Text) + "\n";
    }
    const std::size_t freed = summary.Warnings.size() - warnings;
    if (freed > 0) {
        text += "\n" + heading + Count(freed, "label", "labels") + " given a free one (Unique labels):\n";
        for (const StringWarning& warning : summary.Warnings)
            if (IsFreeLabel(warning))
                text +=
                    Place(warning.Model, warning.Name, warning.Line) + Windows1252ToUtf8(warning.Text) + "\n";
    }
    return text;
}

std::string DescribeSavedRun(const RunReport& report) {
    const AssemblySummary& summary = report.Summary;
    return "Wrote " + DescribeStrings(summary.StringsByType, FormatOfName(report.OutputFileName)) + " from " +
           Models(summary.ModelsWalked) + " to " + report.OutputFileName + "\n" +
           DescribeNotices(summary, {});
}

RunFailure ShowRunFailure(const RunFailure& failure, UserInterface& ui) {
    // A failure found on a line is placed under its message with the file and the line. One without
    // a line is about the file as a whole (empty, not an archive, an archive cut short or damaged):
    // its box begins with the file's name, as the command line says it, unless the message names the
    // file itself.
    RunFailure shown = failure;
    const std::string& file = failure.File;
    const std::string fileName = file.substr(FolderOf(file).size());
    if (failure.Line <= 0 && !fileName.empty() && failure.Message.find(file) == std::string::npos)
        shown.Message = fileName + ": " + failure.Message;
    ui.ShowFailure(shown);
    return failure;
}

RunFailure ShowRunFailure(const std::exception& error, UserInterface& ui, const std::string& file) {
    return ShowRunFailure(FailureOf(error, file), ui);
}

std::optional<ModelSelection> ChooseModels(const InputLines& lines, UserInterface& ui, bool& cancelled,
                                           bool* nothingOffered) {
    if (lines.Empty())
        return std::nullopt;
    std::vector<ModelListing> models;
    {
        BusyCursor busy(ui);
        models = ListModelContents(lines);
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
            ui.DescribeModel(item, models[item].Contents);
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
        for (std::size_t item = 0; item < models.size(); ++item)
            if (ui.IsTicked(item))
                selection.Select(models[item].HeaderLine);
        return selection;
    }
}

std::optional<std::string> SaveAsked(UserInterface& ui, const std::vector<std::string>& inputs, bool fixed,
                                     const std::function<std::optional<std::string>()>& ask,
                                     const SaveFunction& save) {
    const SaveProgress progress = [&ui](std::size_t written, std::size_t total) {
        ui.ShowSaveProgress(written, total);
        if (written < total && ui.CancelRequested())
            throw RunCancelled{};
    };
    for (;;) {
        // The conversion must never destroy what it converts, nor another 12d ASCII file. Such a
        // name is refused at once, before anyone is asked whether to replace it.
        std::optional<std::string> name = ask();
        for (std::string refusal; name && !(refusal = WhyNotSavedAs(*name, inputs)).empty();) {
            ui.ShowError(refusal);
            name = fixed ? std::nullopt : ask();
        }
        if (!name)
            return std::nullopt;
        // An existing file is never replaced without a Yes: a fixed name is then given up, a name
        // from a dialog asked for again.
        const bool there = FileExists(*name);
        if (there && !ui.ConfirmReplace(*name)) {
            if (fixed)
                return std::nullopt;
            continue;
        }
        try {
            save(*name, progress, there ? IfExists::Replace : IfExists::Refuse);
            ui.SavedAs(*name);
            return name;
        } catch (const std::exception& error) {
            // The output stays: where the user can choose another name, the box of the failed save
            // is followed by the dialog again.
            if (fixed || !ui.AskAgainAfterFailedSave())
                throw;
            ui.ShowSaveProgress(0, 0);
            RunFailure failure = FailureOf(error, *name);
            failure.WhileSaving = true;
            ui.ShowFailure(failure);
        }
    }
}

ConversionReport ConvertChosen(const std::vector<std::string>& inputs,
                               std::vector<std::vector<std::size_t>> chosen, const std::string& output,
                               bool uniqueLabels, UserInterface& ui, ScratchFile* scratch,
                               IfExists ifExists) {
    ConversionOptions options;
    options.Inputs = inputs;
    // The run holds the lines it chose from and sees itself whether the file changed meanwhile.
    for (const std::vector<std::size_t>& lines : chosen) {
        ChosenModels& models = options.ModelsAt.emplace_back();
        for (const std::size_t line : lines)
            models.Models.push_back(ModelListing{{}, line, false, {}, {}});
    }
    options.Merge = inputs.size() > 1;
    options.Output = output;
    options.Force = ifExists == IfExists::Replace;
    options.UniqueLabels = uniqueLabels;
    options.Progress = [&ui](const ConversionProgress& progress) {
        ui.ShowProgress(static_cast<std::size_t>(progress.BytesDone),
                        static_cast<std::size_t>(progress.BytesTotal));
    };
    options.Cancelled = [&ui] { return ui.CancelRequested(); };
    return ConvertInProgramText(options, scratch);
}

namespace {

// A conversion straight into the file named, which the user is then told of as a save: saved, or
// cancelled, or failed (a failure to write it the save's own, so that a full disk can be met by
// another name).
void ThrowUnlessSaved(const ConversionReport& conversion) {
    const InputReport* input = conversion.Inputs.empty() ? nullptr : &conversion.Inputs.front();
    if (conversion.End == Outcome::Saved && (!input || input->End == Outcome::Saved))
        return;
    if (conversion.End == Outcome::Cancelled || (input && input->End == Outcome::Cancelled))
        throw RunCancelled{};
    const RunFailure& failure =
        conversion.Failure.Message.empty() && input ? input->Failure : conversion.Failure;
    throw SaveError(failure.Message);
}

} // namespace

bool ProcessFile(const RunSettings& settings, UserInterface& ui, bool& cancelled, RunReport* report) {
    cancelled = false;
    RunReport localReport;
    RunReport& run = report ? *report : localReport;
    run = RunReport();
    RunEnding ending(settings, ui);
    ui.BeginRun(settings.InputFileName);
    bool assembled = false;
    try {
        // The input's lines, as the user chooses from them, stay until it is converted: the
        // conversion reads the file anew, and a file changed meanwhile is not what was chosen from.
        const InputLines lines = LoadInputLines(settings.InputFileName, platform::UsableProcessors());
        ui.CreateModelSelection();
        ending.SelectionCreated();
        bool nothingOffered = false; // the file holds no convertible model (its box said so)
        const std::optional<ModelSelection> selection = ChooseModels(lines, ui, cancelled, &nothingOffered);
        if (!selection) {
            if (!nothingOffered)
                run.End = RunEnd::Cancelled; // the selection dialog was closed without OK
            return false;
        }
        // The output is converted before the user says where it goes: into a file of the run's own,
        // copied into place once named, which goes however the run (or the program) ends. Where the
        // temporary folder cannot hold it, it is converted straight into the file named instead.
        const std::vector<std::size_t> chosen = selection->HeaderLines();
        ScratchFile converted(settings.ScratchWrites);
        ConversionReport conversion;
        if (converted.Usable())
            conversion = ConvertChosen({settings.InputFileName}, {chosen}, settings.InputFileName,
                                       settings.UniqueLabels, ui, &converted);
        const bool straight = !converted.Usable() || (converted.OutOfRoom() && !conversion.Inputs.empty() &&
                                                      conversion.Inputs.front().Failure.WhileSaving);
        if (straight) {
            // What the conversion comes to is seen first, as ever, with nothing kept; once the
            // file is named, it is converted into it.
            ScratchFile nowhere{ScratchFile::Nowhere{}};
            conversion = ConvertChosen({settings.InputFileName}, {chosen}, settings.InputFileName,
                                       settings.UniqueLabels, ui, &nowhere);
        }
        if (lines.BytesLost())
            throw RunError(messages::FileChangedWhileRead);
        if (conversion.Inputs.empty())
            throw RunError(conversion.Failure.Message);
        const InputReport& input = conversion.Inputs.front();
        run.Summary = input.Summary;
        TellNotices(ui, run.Summary);
        switch (input.End) {
        case Outcome::Cancelled:
            throw RunCancelled{};
        case Outcome::Failed:
            ending.End(); // the end of the run comes first, then the box
            run.End = RunEnd::Failed;
            run.Failure = ShowRunFailure(input.Failure, ui);
            return false;
        case Outcome::NothingToSave:
        case Outcome::NotReached:
            // Every string of the chosen models was dropped (each one said why): a file holding no
            // string is not worth saving, and a script must be able to tell.
            ui.ShowError(input.Failure.Message.empty() ? messages::NothingConverted : input.Failure.Message);
            cancelled = true;
            return false;
        case Outcome::Saved:
            break;
        }
        assembled = true;
        SaveOneFile(
            settings, ui,
            [&](const std::string& name, const SaveProgress& progress, IfExists ifExists) {
                // A GENIO file is the conversion made; a LandXML file (or one the temporary folder
                // could not hold) is converted again, straight into the file named.
                if (!straight && FormatOfName(name) == OutputFormat::Genio) {
                    SaveCopyOf(converted, name, {}, progress, ifExists);
                    return;
                }
                const ConversionReport into = ConvertChosen({settings.InputFileName}, {chosen}, name,
                                                            settings.UniqueLabels, ui, nullptr, ifExists);
                ThrowUnlessSaved(into);
                // What the file saved holds: of a LandXML file, no word of GENIO labels.
                run.Summary = into.Inputs.front().Summary;
            },
            run);
        ending.End();
    } catch (const RunCancelled&) {
        // Cancel while converting or saving: nothing saved, no box.
        ui.ShowProgress(0, 0);
        ui.ShowSaveProgress(0, 0);
        ending.End();
        run.End = RunEnd::Cancelled;
        cancelled = true;
        return false;
    } catch (const std::exception& error) {
        // The end of the run comes first, then the box.
        ending.End();
        const std::string failedFile =
            assembled && !run.Failure.File.empty() ? run.Failure.File : settings.InputFileName;
        run.End = RunEnd::Failed;
        run.Failure = ShowRunFailure(error, ui, failedFile);
        run.Failure.WhileSaving = assembled;
        return false;
    }
    return true;
}

bool ConvertRequested(const RunSettings& settings, UserInterface& ui, RunReport* report) {
    if (settings.InputFileName.empty() || !FileExists(settings.InputFileName)) {
        const std::string message = settings.InputFileName.empty() ? messages::NoFileSelected
                                                                   : WhyNotReadable(settings.InputFileName);
        ui.ShowError(message);
        if (report) {
            report->End = RunEnd::Failed;
            report->Failure = RunFailure{message, settings.InputFileName, -1, false};
        }
        return false;
    }
    // An output named on the command line whose extension makes it a 12d ASCII file (or that is
    // one) cannot become a GENIO file: the output file name dialog keeps the extension, so the
    // designer is told at once, before choosing models for nothing.
    if (settings.BatchMode && !settings.CommandLineOutputName.empty() &&
        Is12dFile(settings.CommandLineOutputName)) {
        const std::string message = WhyNotSavedAs(settings.CommandLineOutputName, {settings.InputFileName});
        ui.ShowError(message);
        ui.RequestTerminate();
        if (report) {
            report->End = RunEnd::Failed;
            report->Failure = RunFailure{message, settings.CommandLineOutputName, -1, false};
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
