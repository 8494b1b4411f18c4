// A conversion run from the chosen 12d ASCII file to the saved GENIO file.
#pragma once

#include "convert/StringConversion.h"
#include "convert/UserInterface.h"
#include "genio/Records.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace genioconv {

// Texts of the run's messages.
namespace messages {
inline constexpr const char* NoFileSelected = "No 12d ASCII file selected for processing";
inline constexpr const char* FileNotFound = "Specified 12d ASCII file cannot be located";
inline constexpr const char* InputIsFolder =
    "The name given is a folder, not a file: name a 12d ASCII file (.12da or .12daz) in it";
inline constexpr const char* NoSuitableModels =
    "No 12d models containing suitable string data could be located in the selected file";
inline constexpr const char* NoModelsSelected = "No 12d models have been selected";
inline constexpr const char* OutputIsInput =
    "The GENIO file cannot replace the 12d ASCII file it is converted from; choose another name";
inline constexpr const char* NothingConverted =
    "None of the strings of the selected models could be converted; nothing was saved";
inline constexpr const char* FileChangedWhileRead =
    "The file was changed by another program while it was being converted; nothing was saved";
inline constexpr const char* Completed = "File processing completed";
inline constexpr const char* ExceptionPrefix = "Exception ";
inline std::string ErrorProcessingFile(const std::string& fileName) {
    return "Error processing file (" + fileName + ")";
}
} // namespace messages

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
    // When set, the strings written are also handed over for the plan drawing.
    PlanCollector* Plan = nullptr;
    // Strings whose labels (the first four characters of their names) another string of the
    // output already holds get a free label of the same form instead.
    bool UniqueLabels = false;
    // A file saved together with the output, both or neither (the command line's plan drawing):
    // its name, and what makes its text once the output is assembled.
    std::string CompanionFileName;
    std::function<std::string()> CompanionText;
};

// What one assembly wrote.
struct AssemblySummary {
    std::map<std::string, std::size_t> StringsByType; // type code -> strings written
    std::size_t ModelsWalked = 0;
    std::vector<DroppedString> Dropped;
    std::vector<StringWarning> Warnings;
};

// How a run ended. Both front ends decide from it what to say and which exit status to give.
enum class RunEnd {
    NothingSaved, // nothing worth saving: no convertible model, or every chosen string was dropped
    Saved,        // the output was saved under OutputFileName
    Cancelled,    // the user stopped the run: a dialog's Cancel, or Cancel while converting or saving
    Failed,       // the run could not be carried out (Failure says why)
};

struct RunReport {
    AssemblySummary Summary; // what was written and what was dropped
    RunEnd End = RunEnd::NothingSaved;
    std::string OutputFileName; // when saved
    RunFailure Failure;         // when failed; an empty message when the input held no line

    bool Saved() const { return End == RunEnd::Saved; }
    bool Failed() const { return End == RunEnd::Failed; }
};

// A GENIO file is written in three steps, so that several inputs can go into one file:
// its header (named after `fileName`, an input or the output itself), the strings of the ticked
// models of one input or of several in turn (sharing `state`: one format declaration in force,
// one numbering of unnamed strings, one names table), and the names table with the trailer.
void BeginOutput(const std::string& fileName, OutputLines& output);
// Adds the strings written to `summary` (the kinds written, the models walked, what was dropped).
void AssembleStrings(const InputLines& lines, const ModelSelection& selection, ConversionState& state,
                     OutputLines& output, AssemblySummary* summary = nullptr, UserInterface* ui = nullptr);
void FinishOutput(ConversionState& state, OutputLines& output);

// Walks every ticked model and writes the whole GENIO file into `output`: header, the strings,
// the string names table and the trailer.
bool AssembleOutput(const InputLines& lines, const std::string& inputFileName,
                    const ModelSelection& selection, OutputLines& output, AssemblySummary* summary = nullptr,
                    UserInterface* ui = nullptr, PlanCollector* plan = nullptr, bool uniqueLabels = false);

// What an exception that ended a run on `file` says: its message and its input line when known.
RunFailure FailureOf(const std::exception& error, const std::string& file);
// The box of a failed run: "Exception " and the message, with its input line when known. Returns
// what it showed.
RunFailure ShowRunFailure(const std::exception& error, UserInterface& ui, const std::string& file = {});

// What the model whose header is at `headerLine` holds, in words: "12 point strings, 2 alignments".
std::string DescribeModelContents(const InputLines& lines, std::size_t headerLine);

// "3 design strings, 1 interface cut, ..." for summaries; "no strings" when nothing was written.
std::string DescribeStrings(const std::map<std::string, std::size_t>& stringsByType);

// The details of a saved run: where it went, what was written from how many models (as the
// command line says it), then each string that wrote nothing and each warning, with model, name,
// line and reason. Names are UTF-8.
std::string DescribeSavedRun(const RunReport& report);

// Lists the models of the input in the model selection dialog (created by the caller) and shows it
// until the user ticks at least one model (the selection) or cancels (nothing, `cancelled` set). A
// file without a convertible model says so and gives nothing (`nothingOffered` set, when given).
std::optional<ModelSelection> ChooseModels(const InputLines& lines, UserInterface& ui, bool& cancelled,
                                           bool* nothingOffered = nullptr);

// The run: load, list the models, let the user tick models, assemble, save. Returns true when the
// output was assembled (whether or not it was then saved); `cancelled` is set when the run ended
// by the user's choice or after its own message. `report` says how it ended (RunEnd).
// A save that fails is shown and, where the user interface asks again, the name is asked for
// again with the output kept; the user's Cancel while converting or saving ends the run at once
// (RunEnd::Cancelled, `cancelled` set), with nothing saved and no box.
bool ProcessFile(const RunSettings& settings, UserInterface& ui, bool& cancelled,
                 RunReport* report = nullptr);

// The Convert button: checks the file name, runs ProcessFile and reports a failed run.
// Returns ProcessFile's result (false when a check failed).
bool ConvertRequested(const RunSettings& settings, UserInterface& ui, RunReport* report = nullptr);

// The input file name without its folder, its extension replaced by ".mos".
std::string DefaultOutputName(const std::string& inputFileName);

} // namespace genioconv
