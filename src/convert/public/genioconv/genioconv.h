// genioconv as a library: converts 12d ASCII files (.12da, .12daz) into MX GENIO files (.mos) in one
// call, and lists what a file's models hold. This header is the whole public interface; it needs
// C++17 and the standard library alone.
//
//   #include <genioconv/genioconv.h>
//
//   genioconv::ConversionOptions options;
//   options.Inputs = {"site.12da"};
//   options.Output = "site.mos";
//   const genioconv::ConversionReport report = genioconv::Convert(options);
//   for (const genioconv::DroppedString& dropped : report.Inputs[0].Summary.Dropped)
//       std::cerr << dropped.Name << ": " << dropped.Reason << "\n";
//   return report.ExitStatus;
//
// CMake: find_package(genioconv 0.1 CONFIG REQUIRED), then link genioconv::core.
//
// Text: every name and message in and out is UTF-8: file names, model names, and what the report
// quotes from a file (string names, reasons, warnings), which the file holds in Windows-1252.
//
// Threads: Convert and ListFileModels may be called from several threads at once, each call with
// options of its own. A call may use threads of its own (ConversionOptions::Workers), but every
// callback of one call runs on the thread that called Convert, one at a time, and never after
// Convert has returned.
//
// Exit statuses: every outcome maps to one, as the command line `genioconv` exits with it:
//   Outcome::Saved          0 ExitWritten
//   Outcome::Failed         1 ExitFailed (a value that cannot be read, a failed save, a callback
//                           that threw) or 2 ExitUsage (an input that cannot be read, an output
//                           that may not be written, options that do not fit together)
//   Outcome::NothingToSave  3 ExitNothingToConvert (no convertible model, none of those asked
//                           for, every chosen string dropped)
//   Outcome::Cancelled      3 ExitNothingToConvert: stopped by the caller, nothing saved
//   Outcome::NotReached     0 ExitWritten: an input of a merge that stopped before it was
//                           converted; the merge itself says why (ConversionReport::Failure)
// A call's status is the first of 1, 2, 3 that any input or the call itself came to, else 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace genioconv {

// The library's version, "MAJOR.MINOR.PATCH" (as find_package sees it).
std::string Version();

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

// Why a convertible string wrote nothing.
enum class DropKind {
    NoPoints,              // no data block with a point in it (a point needs x and y)
    HorizontalGeometry,    // its plan cannot be built (intersection points that cannot be fitted,
                           // element records that make no alignment, none at all)
    VerticalGeometry,      // its profile cannot be built (no vertical intersection points, curves
                           // that do not fit)
    UnsupportedTransition, // a transition of a type other than the clothoid
};

// What a warning about a string that was written is about.
enum class WarningKind {
    LabelShared,        // its label is another string's too: the receiving package may mix them
    LabelReplaced,      // its label was another string's: it was given a free one (UniqueLabels)
    PointAtOrigin,      // a point at x = 0, y = 0, which GENIO readers take for the end of a string
    LinePassedOver,     // a data line without a point (x and y) was passed over
    BlockNotWritten,    // one of its data blocks holds no point and was not written
    FieldsReadByPlace,  // element fields of names that are not known were read by their place
    ElementWithoutRadius, // an element without a radius at either end was written as a straight
};

// A convertible string that wrote nothing.
struct DroppedString {
    std::string Model;
    std::string Name;
    std::size_t Line = 0; // 1-based line of the string's header
    std::string Reason;
    DropKind Kind = DropKind::NoPoints;
};

// Something about a string that was written which the user should know: a point that the receiving
// package will misread, a data line that was passed over.
struct StringWarning {
    std::string Model;
    std::string Name;
    std::size_t Line = 0; // 1-based line the warning is about
    std::string Text;
    WarningKind Kind = WarningKind::LinePassedOver;
};

// A string that wrote nothing, or a warning about one that was written, as it arises.
struct Notice {
    const DroppedString* Dropped = nullptr; // one of the two is set
    const StringWarning* Warning = nullptr;
};

// Why a run failed: the message, the file it concerns (the input, or the output that could not be
// saved) and the 1-based input line, or -1 when unknown.
struct RunFailure {
    std::string Message;
    std::string File;
    long Line = -1;
    bool WhileSaving = false; // the output was assembled; saving it failed
};

// What the conversion of one input wrote, and what it had to say.
struct AssemblySummary {
    // GENIO type code ("3D", "5D", "12D", "6D") -> strings; of a LandXML output, the strings of the
    // GENIO file of the same input (an alignment counts as one 12D and one 6D string).
    std::map<std::string, std::size_t> StringsByType;
    std::size_t ModelsWalked = 0;
    // The first of the strings that wrote nothing and of the warnings (KeptNotices of each at most;
    // ConversionOptions::NoticeFound hears of every one), and how many there were in all.
    std::vector<DroppedString> Dropped;
    std::vector<StringWarning> Warnings;
    std::size_t DroppedCount = 0;
    std::size_t WarningCount = 0;
    // Both kept ones in the order they arose: for each, true when it is the next of Dropped, false
    // when it is the next of Warnings.
    std::vector<bool> DroppedInTurn;
};

// How many strings that wrote nothing, and how many warnings, a summary keeps of each input.
inline constexpr std::size_t KeptNotices = 1000;

// The convertible strings a model holds, by kind.
struct ModelContents {
    std::size_t PointStrings = 0; // 2d, 3d and 4d strings
    std::size_t InterfaceStrings = 0;
    std::size_t SuperStrings = 0;
    std::size_t Alignments = 0;
    std::size_t SuperAlignments = 0;
};

// A model that holds convertible strings, as a listing gives it.
struct ModelListing {
    std::string Name;
    std::size_t HeaderLine = 0; // 0-based line of its header
    bool HasAlignment = false;  // it holds alignment or super alignment strings
    std::string Contents;       // what it holds, in words: "12 point strings, 2 alignments"
    ModelContents Holds;        // and in numbers
};

// The format an output is written in.
enum class OutputFormat {
    Genio,  // MX GENIO (.mos): records of 3D, 12D geometry and master alignment strings
    LandXml // LandXML 1.2 (.xml): alignments with their geometry and profile, point strings as plan features
};

// How far a conversion has come.
struct ConversionProgress {
    std::size_t InputsDone = 0;         // inputs finished
    std::size_t InputCount = 0;         // inputs in the call
    std::uint64_t BytesDone = 0;        // of the inputs' bytes, estimated from the lines converted
    std::uint64_t BytesTotal = 0;       // the inputs' bytes
    const std::string* Input = nullptr; // with one input converted at a time: that input
};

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

struct InputReport;

struct ConversionOptions {
    // The 12d ASCII files (.12da, or .12daz archives holding one).
    std::vector<std::string> Inputs;
    // The models to convert, by name; empty: every model that holds convertible strings. With one
    // input (or a merge) a name that it does not hold is a usage error; with several, a name that
    // no input holds is one, and an input that holds none of them has nothing to convert.
    std::vector<std::string> Models;
    // Models chosen from listings instead, input by input. When given, one per input, none empty. A
    // file that is not the one listed, or a model no longer where and what it was, means the file
    // was changed since it was listed: that input fails, converting nothing.
    std::vector<ChosenModels> ModelsAt;
    // A file; with several inputs (not merged) an existing folder for their outputs. Empty: each
    // input's name with ".mos" (".xml" for LandXML), beside it.
    std::string Output;
    // The format written. Nothing: as the output's name says (".xml", in any letter case, is
    // LandXML; any other name GENIO); GENIO for outputs named after their inputs.
    std::optional<OutputFormat> Format;
    // Several inputs into the one file that Output names: one header, the strings of every input in
    // the order given, one names table; written only when every input converts.
    bool Merge = false;
    // An existing output (and plan) may be replaced. An input is never replaced, nor a 12d ASCII
    // file. Without it, a file that another program makes while the call converts is not replaced
    // either.
    bool Force = false;
    // A string whose label another string of its output holds gets a free one.
    bool UniqueLabels = false;
    // When set, the plan of what is converted is drawn into this SVG file, saved with the output
    // (both or neither). One input, or a merge.
    std::string Plot;
    // Several inputs not merged are converted side by side: at most this many at once (0: one for
    // each processor the program may use).
    unsigned Workers = 0;
    // "-" means standard input as an input, and standard output as Output or Plot, as Unix tools
    // take it; otherwise "-" is a file's name like any other. Standard input is read once: one
    // input, or one of a merge, whose output (or a merge's) must then be named. Standard output
    // takes the text as it is made (a failure part-way leaves what went out before it), never when
    // it is a terminal, and one output of a call at most.
    bool StandardStreams = false;

    // Told how far the conversion has come, now and then.
    std::function<void(const ConversionProgress&)> Progress;
    // Asked now and then; true stops the conversion: nothing more is saved.
    std::function<bool()> Cancelled;
    // Told of each string that wrote nothing and each warning as it arises, with the input it is
    // of (`input` as given in Inputs), in the order they arise within an input. Of several inputs
    // side by side, each input's come when that input is reached in the order given (the call
    // holds those of inputs converted ahead of it until then).
    std::function<void(const std::string& input, const Notice& notice)> NoticeFound;
    // Told of each input once it is done, in the order given (several inputs converted side by
    // side are told of as soon as they and every one before them are done). In a merge: once its
    // strings are converted, before the merged file is saved.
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
    OutputFormat Format = OutputFormat::Genio; // the format it is (or would have been) written in
    Outcome End = Outcome::NothingToSave;
    int ExitStatus = ExitNothingToConvert;
    // What was written, and the strings that wrote nothing and the warnings.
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

} // namespace genioconv
