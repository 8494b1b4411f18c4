// The conversion's work, without any asking: what the models of a file hold, and the GENIO text of
// the chosen models of one input or of several in turn. Every front end and the public conversion
// call (Conversion.h) build on these.
#pragma once

#include "convert/ConversionWorkers.h"
#include "convert/Progress.h"
#include "convert/StringConversion.h"
#include "convert/UserInterface.h"
#include "genio/Records.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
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
inline constexpr const char* FileChangedSinceListed =
    "The file was changed since it was listed: the models chosen are not where they were; nothing was "
    "converted";
inline constexpr const char* Completed = "File processing completed";
inline constexpr const char* ExceptionPrefix = "Exception ";
inline std::string ErrorProcessingFile(const std::string& fileName) {
    return "Error processing file (" + fileName + ")";
}
} // namespace messages

// AssemblySummary and ModelListing are the public report's (genioconv/genioconv.h); within the
// program the names they quote from a file are Windows-1252, as the file holds them.

// The models of the file that hold convertible strings, in file order, with what each holds.
std::vector<ModelListing> ListModelContents(const InputLines& lines);

// "3 design, 1 interface cut strings": what a summary says was written; "no strings" for none. Of
// a LandXML output: "1 alignment, 4 point strings".
std::string DescribeStrings(const std::map<std::string, std::size_t>& stringsByType,
                            OutputFormat format = OutputFormat::Genio);

// The input file name without its folder, its extension replaced by ".mos".
std::string DefaultOutputName(const std::string& inputFileName);

// The first record of an output whose header names `fileName` (UTF-8): "GENIO   " and the name.
std::string OutputHeader(const std::string& fileName);

// What an exception that ended a run on `file` says: its message and its input line when known.
RunFailure FailureOf(const std::exception& error, const std::string& file);

// The GENIO text of one output: its header, the strings of the chosen models of one input or of
// several in turn (sharing one format declaration in force, one numbering of unnamed strings, one
// set of labels and one names table), and the names table with the trailer.
//
// The strings may be converted on several threads: the thread that calls Add walks the chosen
// models and writes every string in file order (RecordWriter), while the others convert the
// strings ahead of it, each into records of its own (StringRecords), a bounded window of them; a
// large block of points that the calling thread converts itself is shared with them in pieces.
// The output, the summary, the notices and their order, and the first failure are those of one
// thread: a string's records need nothing of the strings before it but what the writing thread
// gives them in its turn (the format declaration in force, its labels, its names table entries).
class OutputAssembly {
public:
    struct Settings {
        bool UniqueLabels = false;               // see StringLabels
        PlanCollector* Plan = nullptr;           // when set, every string written is handed over
        const std::atomic<bool>* Stop = nullptr; // when set and true, the work ends (RunCancelled)
        // The threads that convert, the calling one included (0 or 1: that one alone); never more
        // than the processors the program may use.
        unsigned Workers = 1;
        // Told of each string that wrote nothing and each warning as it arises, on the thread that
        // calls Add. The summary keeps the first KeptNotices of each and counts them all.
        std::function<void(const Notice&)> NoticeFound;
        // How long the calling thread converts alone before the others start: an input done by
        // then never waits for threads to start.
        std::chrono::microseconds AloneFor = std::chrono::milliseconds(1);
        // When set, the threads that help are these, shared with the other outputs converted at
        // the same time (Workers is then not asked): they help from when they serve.
        ConversionWorkers* Shared = nullptr;
        // When set, the output is in another format, made from the strings' geometry handed to it
        // as each string is written: the GENIO records are only what the summary counts (give an
        // output that discards), the warnings about how GENIO readers take a string are not
        // given, and the calling thread converts every string itself.
        StringGeometry* Geometry = nullptr;
        // When set, work of the output's own that the threads that help take before any other
        // while they help (see StreamedOutputFile::WriteBackAside); none of it runs once Add is done.
        ConversionWorkers::Source* Beside = nullptr;
    };

    // `headerName` names the output in its header (an input's name, or the output's own); when
    // none is given, the output has no header (only its strings are wanted).
    explicit OutputAssembly(Settings settings, std::optional<std::string> headerName = std::nullopt,
                            OutputLines output = OutputLines());
    ~OutputAssembly();
    OutputAssembly(const OutputAssembly&) = delete;
    OutputAssembly& operator=(const OutputAssembly&) = delete;

    // Room for the usual output of an input of `inputBytes` bytes, taken at once: pages never
    // written cost no memory, and the buffer is not copied while it grows.
    void ReserveFor(std::size_t inputBytes);

    // With unique labels: the labels that the strings of the models `selection` ticks in `lines`
    // ask for are known before any string is written, so that a string whose label another holds
    // is given one that no string of the output asks for (StringLabels). Add does it for its own
    // input; a caller that adds several inputs tells of each of them first. Walks the string
    // headers and name lines alone (the index passes over the rest).
    void Foresee(const InputLines& lines, const ModelSelection& selection);

    // Converts the models that `selection` ticks in `lines`, after the strings already there.
    // Throws RunError (with its line) when a value cannot be read, RunCancelled when stopped.
    AssemblySummary Add(const InputLines& lines, const ModelSelection& selection,
                        const ProgressHooks& hooks = {});

    // The whole text, under the header named in the constructor. Called once.
    OutputLines& Finish();

private:
    class Walk;
    class Ahead;

    // True when threads other than this one may help now.
    bool HelpAtHand() const;
    // The strings of the walk one after the other on this thread, until the walk is done (true)
    // or, with `until` given, until then if help is at hand (false).
    bool AddInOrder(const InputLines& lines, Walk& walk, AssemblySummary& summary,
                    std::optional<std::chrono::steady_clock::time_point> until);
    // The rest of the walk's strings with the other threads.
    void AddWithWorkers(const InputLines& lines, Walk& walk, AssemblySummary& summary);
    // What a string that was written comes to: its warnings and, when it wrote nothing, the
    // notice of it are told and kept, and the wish to stop is heard.
    void Written(AssemblySummary& summary, const StringOutcome& outcome, std::vector<StringWarning>& warnings,
                 const StringJob& job);

    std::function<void(const Notice&)> noticeFound_;
    OutputLines output_;
    RecordWriter writer_;
    // Number for the next unnamed string: Auto1, Auto2, ...
    long autoCounter_ = 1;
    ProgressMeter progress_;
    const std::atomic<bool>* stop_ = nullptr;
    unsigned threadsBeside_ = 0;
    std::chrono::microseconds aloneFor_;
    // The room of the pieces of records made ahead and of large blocks of points, kept for the
    // whole output (and given back once the threads are gone).
    RecordPieceRoom pieces_;
    PointPieceRoom pieceRoom_;
    std::unique_ptr<ConversionWorkers> ownWorkers_; // started once an input is worth it
    ConversionWorkers* workers_ = nullptr;          // the threads that help: own or shared
    StringGeometry* geometry_ = nullptr;
    ConversionWorkers::Source* beside_ = nullptr;
    bool finished_ = false;
    // The inputs told of by Foresee and not added yet.
    std::vector<const InputLines*> foreseen_;
};

// The whole GENIO text of one input: header named after `inputFileName`, the strings of the ticked
// models, the names table and the trailer. For tests and tools that convert in memory.
void AssembleOutput(const InputLines& lines, const std::string& inputFileName,
                    const ModelSelection& selection, OutputLines& output, AssemblySummary* summary = nullptr,
                    PlanCollector* plan = nullptr, bool uniqueLabels = false);

} // namespace genioconv
