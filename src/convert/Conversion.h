// genioconv as a library: a whole conversion in one call, and what a file's models hold.
//
// Nothing here asks anything: the inputs, the models, where the output goes and the options go in;
// a report of what each input came to comes out, with the exit status it maps to. The command line
// `genioconv` is a thin tool over these two calls; the desktop programs ask first (ConversionRun.h)
// and then convert through Convert as well.
//
//   genioconv::ConversionOptions options;
//   options.Inputs = {"site.12da"};
//   options.Output = "site.mos";
//   const genioconv::ConversionReport report = genioconv::Convert(options);
//   for (const genioconv::DroppedString& dropped : report.Inputs[0].Summary.Dropped)
//       std::cerr << dropped.Name << ": " << dropped.Reason << "\n";
//   return report.ExitStatus;
//
// Names of files and models are UTF-8; names read from a file (models, strings, reasons) are
// Windows-1252, as the file holds them (Windows1252ToUtf8 shows them).
#pragma once

#include "convert/Assembly.h"
#include "convert/Progress.h"
#include "convert/UserInterface.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace genioconv {

// The exit status a conversion maps to.
enum ExitStatus : int {
    ExitWritten = 0,          // the output was written
    ExitFailed = 1,           // the conversion failed (a value that cannot be read, a failed save)
    ExitUsage = 2,            // options that do not fit together, an input that cannot be read, an
                              // output that may not be written, a model that no input holds
    ExitNothingToConvert = 3, // no convertible model, or every chosen string was dropped: nothing saved
};

// How a run ended.
enum class Outcome {
    Saved,         // the output was written
    NothingToSave, // nothing worth saving: no convertible model, none chosen, or every string dropped
    Cancelled,     // stopped by the caller (ConversionOptions::Cancelled)
    Failed,        // could not be carried out: the Failure says why
    NotReached,    // a merged run that stopped before this input
};

// How far a conversion has come.
struct ConversionProgress {
    std::size_t InputsDone = 0;         // inputs finished
    std::size_t InputCount = 0;         // inputs in the call
    std::uint64_t BytesDone = 0;        // of the inputs' bytes, estimated from the lines converted
    std::uint64_t BytesTotal = 0;       // the inputs' bytes
    const std::string* Input = nullptr; // with one input converted at a time: that input
};

struct InputReport;

// Models chosen from a listing of one input (ListFileModels), the way a person ticks them in a
// list where two models may share a name.
struct ChosenModels {
    // ModelsReport::Listed of the listing they were chosen from: the file must still be the one
    // listed. Empty: not asked.
    std::string Listed;
    // The models wanted, as listed: each must still begin on its HeaderLine, under its Name (an
    // empty Name is not asked).
    std::vector<ModelListing> Models;
};

struct ConversionOptions {
    // The 12d ASCII files (.12da, or .12daz archives holding one).
    std::vector<std::string> Inputs;
    // The models to convert, by name; empty: every model that holds convertible strings. With one
    // input (or a merge) a name that it does not hold is a usage error; with several, a name that
    // no input holds is one, and an input that holds none of them has nothing to convert.
    std::vector<std::string> Models;
    // Models chosen from listings instead, input by input. When given, one per input, none empty. A
    // file that is not the one listed, or a model no longer where and what it was, means the file
    // was changed since it was listed: that input fails (messages::FileChangedSinceListed),
    // converting nothing.
    std::vector<ChosenModels> ModelsAt;
    // A file; with several inputs (not merged) an existing folder for their outputs. Empty: each
    // input's name with ".mos", beside it.
    std::string Output;
    // Several inputs into the one file that Output names: one header, the strings of every input in
    // the order given, one names table; written only when every input converts.
    bool Merge = false;
    // An existing output (and plan) may be replaced. An input is never replaced.
    bool Force = false;
    // A string whose label another string of its output holds gets a free one (StringLabels).
    bool UniqueLabels = false;
    // When set, the plan of what is converted is drawn into this SVG file, saved with the output
    // (both or neither). One input, or a merge.
    std::string Plot;
    // Several inputs not merged are converted side by side: at most this many at once (0: one per
    // core of the machine).
    unsigned Workers = 0;
    // "-" (StandardStream) means standard input as an input, and standard output as Output or
    // Plot, as Unix tools take it; otherwise "-" is a file's name like any other. Standard input is
    // read once: one input, or one of a merge, whose output (or a merge's) must then be named.
    // Standard output takes the text as it is made (a failure part-way leaves what went out
    // before it), never when it is a terminal, and one output of a call at most.
    bool StandardStreams = false;
    // Told how far the conversion has come, now and then, on the calling thread.
    std::function<void(const ConversionProgress&)> Progress;
    // Asked now and then; true stops the conversion: nothing more is saved.
    std::function<bool()> Cancelled;
    // Told of each input once it is done, on the calling thread, in the order given (several
    // inputs converted side by side are told of as soon as they and every one before them are
    // done). In a merge: once its strings are converted, before the merged file is saved.
    std::function<void(const InputReport&)> InputDone;
    // A callback above that throws stops the call as a cancel would, and is not called again:
    // every input not yet done fails with the exception's message (nothing of it is saved, nothing
    // is left behind), an input already done keeps what it came to, and the call's Failure holds
    // the message.
};

// What one input came to.
struct InputReport {
    std::string Input;
    std::string Output; // where it is (or would have been) written
    Outcome End = Outcome::NothingToSave;
    int ExitStatus = ExitNothingToConvert;
    // What was written, every string that wrote nothing (model, name, line, reason) and every
    // warning about a string that was written.
    AssemblySummary Summary;
    // Why it failed or wrote nothing: the message, the file it concerns and the input line (-1
    // when none), and whether the output was assembled and saving it failed.
    RunFailure Failure;
    // The names of ConversionOptions::Models that this input does not hold.
    std::vector<std::string> MissingModels;
};

struct ConversionReport {
    // One per input, in the order given (also when they were converted side by side).
    std::vector<InputReport> Inputs;
    // A failure of the call as a whole (options that do not fit together, an output that may not be
    // written, a model that no input holds, a merged output that could not be saved, a callback that
    // threw); an empty message when none.
    RunFailure Failure;
    // The names of ConversionOptions::Models that no input holds (a usage error).
    std::vector<std::string> MissingModels;
    // The merged output, or the plan: what was written.
    std::string Output;
    Outcome End = Outcome::NothingToSave;
    // 0 written; otherwise the first of 1 (a conversion failed), 2 (usage), 3 (nothing to convert)
    // that any input or the call came to.
    int ExitStatus = ExitNothingToConvert;
};

// Converts as the options say; never throws for what an input holds or how a file system answers.
ConversionReport Convert(const ConversionOptions& options);

// The models of one input that hold convertible strings, with what each holds.
struct ModelsReport {
    std::vector<ModelListing> Models;
    // What identifies the file as it was listed (which file, its size, its times of change), for
    // ChosenModels::Listed; empty for standard input.
    std::string Listed;
    RunFailure Failure;           // why the file could not be listed; an empty message when it was
    int ExitStatus = ExitWritten; // 0 listed; 2 the file could not be read; 3 no convertible model
};
// With `standardStreams`, "-" lists what standard input holds.
ModelsReport ListFileModels(const std::string& input, bool standardStreams = false);

// The checks a front end makes before it converts, one rule for all of them. Each gives why the
// file may not be used as asked, or an empty text.
// - an input: it must be there, a plain file (not a folder, a device or a pipe: those are read
//   through standard input, StandardStream), readable;
std::string WhyNotReadable(const std::string& input);
// - an output ("output file", "plan file"): never one of the inputs (ReplacesAnInput), never a 12d
//   ASCII file nor named as one (Is12dFile); only a plain file is ever replaced, and only with
//   `force`; its folder must be there.
std::string WhyNotWritable(const std::string& output, const std::vector<std::string>& inputs, bool force,
                           const char* what = "output file");
// Of several inputs, each written under its own name with ".mos" into `folder` (empty: each beside
// itself): the first two (the earlier first) that would be written to one file, or nothing. The
// later would replace the earlier.
std::optional<std::pair<std::size_t, std::size_t>> OutputsClash(const std::vector<std::string>& inputs,
                                                                const std::string& folder);
// True when writing `output` would replace one of `inputs`, however the names are spelled (an input
// named .mos, a link, ".."): never done, whatever else is allowed. `which` gets that input.
bool ReplacesAnInput(const std::string& output, const std::vector<std::string>& inputs,
                     std::string* which = nullptr);

} // namespace genioconv
