// Several 12d ASCII files converted in one go from the desktop program: one after another, each
// through its own model selection, either each into a GENIO file of its own in one folder, or all
// into one GENIO file; one summary at the end says what became of every file.
#pragma once

#include "convert/ConversionRun.h"
#include "convert/UserInterface.h"

#include <map>
#include <string>
#include <vector>

namespace genioconv {

// What one file of several came to.
struct FileOutcome {
    std::string Input;
    RunReport Report;
    bool Cancelled = false; // by the user, or nothing to convert (a box said so)
    bool Reached = false;   // false: the run stopped before this file (a Cancel, a failed merge)
};

// Asks whether to save each file on its own or merge them, then converts them (ConvertFilesOneByOne or
// ConvertFilesMerged) and shows the summary. Files that cannot be found are said at once and left
// out. Returns one outcome per file found.
// `uniqueLabels`: see RunSettings::UniqueLabels.
std::vector<FileOutcome> ConvertSeveralRequested(const std::vector<std::string>& inputs, UserInterface& ui,
                                                 bool uniqueLabels = false);

// Each file into `folder`, under its own name with ".mos".
std::vector<FileOutcome> ConvertFilesOneByOne(const std::vector<std::string>& inputs,
                                              const std::string& folder, UserInterface& ui,
                                              bool uniqueLabels = false);

// All files into one GENIO file, chosen in the save dialog at the end: the strings of every file in
// the order given, one names table. All or nothing: a file that fails or is cancelled ends the run
// without saving. `scratchWrites`: see RunSettings::ScratchWrites.
std::vector<FileOutcome> ConvertFilesMerged(const std::vector<std::string>& inputs, UserInterface& ui,
                                            bool uniqueLabels = false, WriteFunction scratchWrites = nullptr);

// The summary's first line: "File processing completed" when every file was saved and nothing
// needs a look; otherwise what needs one ("Nothing was saved", "1 of 3 files saved", how many
// strings wrote nothing, how many warnings), which the summary then shows as a warning.
std::string OutcomesHeadline(const std::vector<FileOutcome>& outcomes);

// What the Convert button of a desktop program came to.
struct ConvertButtonResult {
    RunOutcome Outcome = RunOutcome::NotRun;
    // The files that were saved, for the recent files: a run that failed or was cancelled would
    // push out the files converted before.
    std::vector<std::string> Saved;
};

// The Convert button of either desktop program, on the text of its file name box (UTF-8): one
// file converted by ConvertRequested, or several (each in double quotes, not in a run started from
// the command line, whose name is the whole text) by ConvertSeveralRequested.
ConvertButtonResult ConvertButton(const std::string& text, bool batchMode,
                                  const std::string& commandLineOutputName, bool uniqueLabels,
                                  UserInterface& ui);

// `name` in `folder`, joined by the system's separator (on Windows the folder's own, when it uses
// forward slashes alone), never doubled.
std::string InFolder(const std::string& folder, const std::string& name);

// The name a merge proposes: what the inputs' names begin with alike and " merged.mos" ("MC10.12da",
// "MC20.12da": "MC merged.mos"), or "merged.mos"; never the conversion of one of them, which a
// file beside them may already hold.
std::string MergedOutputName(const std::vector<std::string>& inputs);

// The summary's text: one line per file, with why a file failed.
std::string DescribeOutcomes(const std::vector<FileOutcome>& outcomes);

} // namespace genioconv
