// The desktop programs' run: the order of dialogs and the texts of the boxes through which a
// person converts a file, played through the UserInterface port by every desktop front end (the
// Qt program, the Windows program) and by the tests' scripted fake. Once the user has chosen, the
// work is done by the one conversion call (Conversion.h), as for the command line and any library
// caller; this run only asks, shows and saves.
#pragma once

#include "convert/Assembly.h"
#include "convert/Conversion.h"
#include "convert/FileIO.h"
#include "convert/UserInterface.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace genioconv {

struct RunSettings {
    RunSettings() = default;
    explicit RunSettings(std::string input, bool batchMode = false, std::string commandLineOutputName = {})
        : InputFileName(std::move(input)), BatchMode(batchMode),
          CommandLineOutputName(std::move(commandLineOutputName)) {}

    std::string InputFileName;         // as typed or given
    bool BatchMode = false;            // started from the desktop program's command line
    std::string CommandLineOutputName; // second command-line argument, when given
    // One of several files converted in turn: saved under this name without a save dialog (an
    // existing file only when the user agrees), and without the completion box of its own.
    std::string OutputFileName;
    bool OneOfSeveral = false;
    // Strings whose labels (the first four characters of their names) another string of the
    // output already holds get a free label of the same form instead.
    bool UniqueLabels = false;
    // The writes of the run's scratch file in the temporary folder (tests stand for a full folder
    // with one that fails).
    WriteFunction ScratchWrites = nullptr;
};

// How a run ended. Both front ends decide from it what to say and which exit status to give.
enum class RunEnd {
    NothingSaved, // nothing worth saving: no convertible model, or every chosen string was dropped
    Saved,        // the output was saved under OutputFileName
    Cancelled,    // the user stopped the run: a dialog's Cancel, or Cancel while converting or saving
    Failed,       // the run could not be carried out (Failure says why)
};

// How a desktop program's last run ended, as its window and its exit status tell it.
enum class RunOutcome {
    NotRun,
    Saved,        // the output was saved
    Failed,       // the run could not be carried out (a failure box was shown)
    NothingSaved, // the file offered nothing to convert
    Cancelled,    // the user stopped the run: a dialog's Cancel, or Cancel while it converted or saved
};
RunOutcome OutcomeOf(RunEnd end);

// The exit status of a desktop program started from the command line: 0 the output was saved, 1
// the run failed, 2 nothing was saved (cancelled, or nothing to convert).
int DesktopExitStatus(RunOutcome outcome);

// The file names in a file name box's text (UTF-8): several names each in double quotes, one after
// another, as file dialogs write them; anything else (an unclosed quote too) is one name exactly
// as typed.
std::vector<std::string> SplitFileNames(const std::string& text);
// The text of a file name box for these files: one name as it is, several each in double quotes.
std::string JoinFileNames(const std::vector<std::string>& files);

struct RunReport {
    AssemblySummary Summary; // what was written and what was dropped
    RunEnd End = RunEnd::NothingSaved;
    std::string OutputFileName; // when saved
    RunFailure Failure;         // when failed; an empty message when the input held no line

    bool Saved() const { return End == RunEnd::Saved; }
    bool Failed() const { return End == RunEnd::Failed; }
};

// The notices of a summary: strings that share a label (with how to mend it), strings that wrote
// nothing, warnings, labels given free ones; each part after a blank line under a heading that
// begins with `heading` (a file's name, of several). Names are UTF-8.
std::string DescribeNotices(const AssemblySummary& summary, const std::string& heading);

// The details of a saved run: where it went, what was written from how many models (as the
// command line says it), then each string that wrote nothing and each warning, with model, name,
// line and reason. Names are UTF-8.
std::string DescribeSavedRun(const RunReport& report);

// The first line of a saved run's summary: "File processing completed", followed by how many
// strings wrote nothing and how many warnings there were, when any. A label given a free one (Unique
// labels) is no warning: it is said in the details.
std::string SummaryHeadline(const AssemblySummary& summary);
// True when the summary holds something the user must look at: strings that wrote nothing, or
// warnings other than labels given free ones.
bool NeedsALook(const AssemblySummary& summary);

// A warning that a string's label is another string's too, which a GENIO reader may take for one
// string (Unique labels was not ticked); and the note that such a label was given a free one.
bool IsLabelClash(const StringWarning& warning);
bool IsFreeLabel(const StringWarning& warning);

// Lists the models of the input in the model selection dialog (created by the caller) and shows it
// until the user ticks at least one model (the selection) or cancels (nothing, `cancelled` set). A
// file without a convertible model says so and gives nothing (`nothingOffered` set, when given).
std::optional<ModelSelection> ChooseModels(const InputLines& lines, UserInterface& ui, bool& cancelled,
                                           bool* nothingOffered = nullptr);

// The work of a desktop run once the user has chosen: the models ticked in each input (their header
// lines) converted by the one conversion call (several inputs merged into one), with the progress
// dialog and its Cancel: into `scratch`, the run's own file, named `output` in its header; or,
// without it, straight into the file `output` (which may then replace a file that is there only as
// `ifExists` says).
ConversionReport ConvertChosen(const std::vector<std::string>& inputs,
                               std::vector<std::vector<std::size_t>> chosen, const std::string& output,
                               bool uniqueLabels, UserInterface& ui, ScratchFile* scratch,
                               IfExists ifExists = IfExists::Refuse);

// The run: load, list the models, let the user tick models, convert, save. Returns true when the
// output was assembled (whether or not it was then saved); `cancelled` is set when the run ended
// by the user's choice or after its own message. `report` says how it ended (RunEnd).
// A save that fails is shown and, where the user interface asks again, the name is asked for
// again with the output kept; the user's Cancel while converting or saving ends the run at once
// (RunEnd::Cancelled, `cancelled` set), with nothing saved and no box.
bool ProcessFile(const RunSettings& settings, UserInterface& ui, bool& cancelled,
                 RunReport* report = nullptr);

// The one way a desktop run saves what it converted. Asks for a name (`ask`; nothing: the user
// gave up) and refuses, in a box naming it, one that is one of `inputs` or a 12d ASCII file
// (WhyNotSavedAs; asked again, or given up when the name is `fixed`, given beforehand); then asks
// before the name replaces a file that is there, whoever gave the name (a No asks for a name again,
// or gives a fixed one up); saves with `save`, showing progress with Cancel (RunCancelled goes
// through), told whether it may replace a file (only one the user said Yes to: a file that appears
// after the question is never replaced); and after a failed save shows why and asks again where
// the user interface offers that, the output kept meanwhile. Returns the name saved under, or
// nothing when the user gave up. A failure that is not asked again about is thrown.
using SaveFunction = std::function<void(const std::string& name, const SaveProgress& progress, IfExists ifExists)>;
std::optional<std::string> SaveAsked(UserInterface& ui, const std::vector<std::string>& inputs, bool fixed,
                                     const std::function<std::optional<std::string>()>& ask,
                                     const SaveFunction& save);

// Tells the user interface of every string that wrote nothing and every warning, in the order they
// arose.
void TellNotices(UserInterface& ui, const AssemblySummary& summary);

// The box of a failed run: "Exception " and the message, with its input line when known; a
// message without a line begins with the name of `file` ("site.12daz: The archive is cut short:
// ..."), unless it names the file itself. Returns the failure, its message as the error gave it.
RunFailure ShowRunFailure(const std::exception& error, UserInterface& ui, const std::string& file = {});
// The same box for a failure the conversion call reported (its File the file it concerns).
RunFailure ShowRunFailure(const RunFailure& failure, UserInterface& ui);

// The Convert button: checks the file name, runs ProcessFile and reports a failed run.
// Returns ProcessFile's result (false when a check failed).
bool ConvertRequested(const RunSettings& settings, UserInterface& ui, RunReport* report = nullptr);

} // namespace genioconv
