#include "convert/Conversion.h"

#include "base/Basics.h"
#include "base/Windows1252.h"
#include "convert/FileIO.h"
#include "convert/LandXmlOutput.h"
#include "convert/NoticeSpool.h"
#include "convert/OutputName.h"
#include "plan/Plan.h"
#include "plan/PlanDrawing.h"
#include "plan/Svg.h"
#include "platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace genioconv {

namespace {

// The exit status of several: a failed conversion first, then an input that could not be read or
// an option that was wrong, then an input with nothing to convert.
int CombinedStatus(const std::vector<int>& statuses) {
    for (const int status : {ExitFailed, ExitUsage, ExitNothingToConvert})
        if (std::find(statuses.begin(), statuses.end(), status) != statuses.end())
            return status;
    return ExitWritten;
}

int CombinedStatus(const ConversionReport& report) {
    std::vector<int> statuses;
    for (const InputReport& input : report.Inputs)
        statuses.push_back(input.ExitStatus);
    if (!report.Failure.Message.empty())
        statuses.push_back(report.ExitStatus);
    return CombinedStatus(statuses);
}

// True when `name` stands for standard input or output in this call.
bool IsStream(const ConversionOptions& options, const std::string& name) {
    return options.StandardStreams && IsStandardStream(name);
}

// The output of one input: beside it, or in the folder that Output names, under the input's own
// name with the extension of the format asked for (".mos" when none is); or the file that Output
// names. Standard input has no name to give its output: none (the call is refused).
std::string OutputFor(const ConversionOptions& options, const std::string& input) {
    const std::string named = OutputNameFor(input, options.Format.value_or(OutputFormat::Genio));
    if (options.Output.empty())
        return IsStream(options, input) ? std::string() : FolderOf(input) + named;
    if (IsFolder(options.Output)) {
        const char last = options.Output.back();
        const std::string folder = last == '/' || last == '\\' ? options.Output : options.Output + "/";
        return folder + named;
    }
    return options.Output;
}

// The format `output` is written in: the one asked for, or the one its name says.
OutputFormat FormatFor(const ConversionOptions& options, const std::string& output) {
    if (options.Format)
        return *options.Format;
    return IsStream(options, output) ? OutputFormat::Genio : FormatOfName(output);
}

// An input, or the call, that ends with `status` for the reason `message` about `file`.
void Refuse(InputReport& report, int status, const std::string& file, std::string message) {
    report.End = status == ExitNothingToConvert ? Outcome::NothingToSave : Outcome::Failed;
    report.ExitStatus = status;
    report.Failure = RunFailure{std::move(message), file, -1, false};
}

ConversionReport RefuseCall(ConversionReport report, int status, const std::string& file,
                            std::string message) {
    report.End = Outcome::Failed;
    report.ExitStatus = status;
    report.Failure = RunFailure{std::move(message), file, -1, false};
    return report;
}

// The models of `listings` that `names` ask for (every one when `names` is empty); the names that
// none of them holds go to `missing`.
ModelSelection SelectByName(const std::vector<ModelEntry>& models, const std::vector<std::string>& names,
                            std::vector<std::string>& missing) {
    ModelSelection selection;
    for (const ModelEntry& model : models)
        if (names.empty())
            selection.Select(model.HeaderLine);
    for (const std::string& name : names) {
        // Names arrive as UTF-8; the file's are Windows-1252.
        const std::string wanted = Utf8ToWindows1252(name);
        bool found = false;
        for (const ModelEntry& model : models) {
            if (model.Name == wanted) {
                selection.Select(model.HeaderLine);
                found = true;
            }
        }
        if (!found)
            missing.push_back(name);
    }
    return selection;
}

// The file an output's refusal concerns: none for standard output, which is no file.
std::string OutputFileNamed(const ConversionOptions& options, const std::string& output) {
    return IsStream(options, output) ? std::string() : output;
}

// Why an input of the call cannot be read; empty when it can.
std::string WhyInputNot(const ConversionOptions& options, const std::string& input) {
    return IsStream(options, input) ? std::string() : WhyNotReadable(input);
}

// The threads that the call may use in all: as many as it is given, or one for each processor the
// program may use.
unsigned CallWorkers(const ConversionOptions& options) {
    return options.Workers != 0 ? options.Workers : platform::UsableProcessors();
}

// The lines of an input of the call, indexed by at most as many threads as `workers` (0: one for
// each processor the program may use) allow.
InputLines LoadInput(const ConversionOptions& options, const std::string& input, unsigned workers) {
    return IsStream(options, input) ? LoadStandardInput()
                                    : LoadInputLines(input, ConversionWorkers::BesideTheCaller(workers) + 1);
}

// Why an output of the call (the GENIO file, or the plan: `what`) may not be written; empty when
// it may.
std::string WhyOutputNot(const ConversionOptions& options, const std::string& output,
                         const std::vector<std::string>& inputs, const char* what = "output file") {
    if (!IsStream(options, output))
        return WhyNotWritable(output, inputs, options.Force, what);
    // The text is not for a person to read on a terminal.
    if (platform::StandardOutputIsTerminal())
        return std::string("standard output is a terminal; send the ") + what +
               " into a file or another program (or name the file)";
    return {};
}

// The name that a GENIO file's header gives: the input's (a merge: the output's). Standard input
// and output have no names: the other one's is taken, and with neither, "stdin".
std::string HeaderNameFor(const ConversionOptions& options, const std::string& named,
                          const std::string& other) {
    if (!IsStream(options, named))
        return named;
    if (!other.empty() && !IsStream(options, other))
        return other;
    return "stdin";
}

// The plan may be drawn beside the GENIO file `output`: never in its place, nor in an input's;
// otherwise as for any output. Empty when it may.
std::string WhyNoPlot(const ConversionOptions& options, const std::string& output) {
    if (options.Plot.empty())
        return {};
    if (IsStream(options, options.Plot))
        return IsStream(options, output) ? "standard output can take one output: the GENIO file or the plan; "
                                           "name a file for the other"
                                         : WhyOutputNot(options, options.Plot, options.Inputs, "plan file");
    if (NamesOneFile(options.Plot, output))
        return "the plan would replace the GENIO file written in the same run; name another file for the "
               "plan";
    for (const std::string& input : options.Inputs)
        if (NamesOneFile(options.Plot, input))
            return "the plan would replace the input file " + input;
    return WhyNotWritable(options.Plot, options.Inputs, options.Force, "plan file");
}

// Whether the outputs of a call may replace files that are there. Without Force, a file that
// appears while the call converts (another program, another run) is never replaced: the check at
// the start is made again, in one step with the output going into place.
IfExists OutputsMay(const ConversionOptions& options) {
    return options.Force ? IfExists::Replace : IfExists::Refuse;
}

// What an output that appeared meanwhile comes to: refused, as it would have been at the start.
std::string AppearedMeanwhile(const ConversionOptions& options, const OutputExists& error) {
    const char* what = !options.Plot.empty() && error.Path() == options.Plot ? "plan file" : "output file";
    return std::string("the ") + what +
           " exists; use --force to replace it (another program made it while this run converted)";
}

// The GENIO file of the call, streamed into its place or to standard output.
std::unique_ptr<StreamedOutputFile> OpenOutput(const ConversionOptions& options, const std::string& output,
                                               ScratchFile* into) {
    if (into)
        return std::make_unique<StreamedOutputFile>(*into);
    if (IsStream(options, output))
        return std::make_unique<StreamedOutputFile>(StreamedOutputFile::ToStandardOutput{},
                                                    OutputsMay(options));
    return std::make_unique<StreamedOutputFile>(output, nullptr, OutputsMay(options));
}

// Puts the streamed GENIO file in its place, and the plan with it when one is asked for: both or
// neither. A plan for standard output goes there once the GENIO file is in place.
void Commit(const ConversionOptions& options, StreamedOutputFile& file, const PlanCollector& plan) {
    if (options.Plot.empty()) {
        file.Commit();
        return;
    }
    const std::string svg = WriteSvg(BuildPlanDrawing(plan.Strings()));
    if (!IsStream(options, options.Plot)) {
        file.Commit({{options.Plot, svg}});
        return;
    }
    file.Commit();
    StreamedOutputFile out(StreamedOutputFile::ToStandardOutput{});
    out.Write(svg);
    out.Commit();
}

// The records of an assembly go straight into the output file as they are made.
OutputLines StreamInto(StreamedOutputFile& file) {
    return OutputLines::Streaming([&file](std::string_view piece) { file.Write(piece); });
}

// The bytes of a LandXML document into the output file as they come.
class FileBytes final : public ByteSink {
public:
    explicit FileBytes(StreamedOutputFile& file) : file_(file) {}
    void Write(std::string_view bytes) override { file_.Write(bytes); }

private:
    StreamedOutputFile& file_;
};

// A file's name without its folder and its last extension (UTF-8).
std::string StemOf(const std::string& name) {
    const std::u8string stem =
        std::filesystem::path(std::u8string(name.begin(), name.end())).stem().u8string();
    return std::string(stem.begin(), stem.end());
}

// One output written in its format. GENIO: the assembly's records stream straight into the file,
// under a header naming `named`. LandXML: the records are only counted, for the summary, and the
// strings' geometry makes the document in the file instead, its project named after `named`.
class FormatWriting {
public:
    FormatWriting(OutputFormat format, StreamedOutputFile& file, std::string named)
        : file_(file), named_(std::move(named)) {
        if (format != OutputFormat::LandXml)
            return;
        LandXmlDocument document;
        document.Project = StemOf(named_);
        document.ApplicationVersion = Version();
        SetLocalDateTime(document, std::time(nullptr));
        bytes_ = std::make_unique<FileBytes>(file);
        landXml_ = std::make_unique<LandXmlOutput>(*bytes_, document);
    }

    OutputAssembly::Settings Settings(OutputAssembly::Settings settings) const {
        settings.Geometry = landXml_.get();
        // The threads that help (when there are any) put the file's bytes on the disk as they come.
        settings.Beside = file_.WriteBackAside();
        return settings;
    }
    std::optional<std::string> Header() const {
        return landXml_ ? std::nullopt : std::optional<std::string>(named_);
    }
    OutputLines Lines() const { return landXml_ ? OutputLines::Discarding() : StreamInto(file_); }

    // Every string is written: the rest of the output goes to the file.
    void Finish(OutputAssembly& assembly) {
        assembly.Finish().Flush();
        if (landXml_)
            landXml_->Finish();
    }

private:
    StreamedOutputFile& file_;
    std::string named_;
    std::unique_ptr<FileBytes> bytes_;
    std::unique_ptr<LandXmlOutput> landXml_;
};

// A failure to write the output: the run failed while saving it.
void FailedSaving(InputReport& report, const std::exception& error) {
    report.Failure = FailureOf(error, report.Output);
    report.Failure.WhileSaving = true;
    report.End = Outcome::Failed;
    report.ExitStatus = ExitFailed;
}

// The input's lines and the models chosen in it; the report says why not when it cannot go on.
struct LoadedInput {
    InputLines Lines;
    ModelSelection Selection;
};

// The models that a caller chose from a listing: each must still begin a convertible model of its
// name on its line, or the file was changed since its models were listed.
ModelSelection SelectAt(const std::vector<ModelEntry>& models, const ChosenModels& chosen) {
    ModelSelection selection;
    for (const ModelListing& wanted : chosen.Models) {
        const auto at = std::find_if(models.begin(), models.end(), [&wanted](const ModelEntry& model) {
            return model.HeaderLine == wanted.HeaderLine;
        });
        if (at == models.end() || (!wanted.Name.empty() && at->Name != wanted.Name))
            throw RunError(messages::FileChangedSinceListed);
        selection.Select(wanted.HeaderLine);
    }
    return selection;
}

// What identifies a file as it is now, as a listing gives it (ModelsReport::Listed); empty when it
// is not there.
std::string ListedAs(const std::string& path) {
    const std::optional<platform::FileVersion> version = platform::VersionOf(path);
    if (!version)
        return {};
    char text[128];
    std::snprintf(text, sizeof text, "%llx.%llx.%llx.%llx.%llx.%llx",
                  static_cast<unsigned long long>(version->Identity.Volume),
                  static_cast<unsigned long long>(version->Identity.High),
                  static_cast<unsigned long long>(version->Identity.Low),
                  static_cast<unsigned long long>(version->Size),
                  static_cast<unsigned long long>(version->ChangedAt),
                  static_cast<unsigned long long>(version->EntryChangedAt));
    return text;
}

// Input `which` of the options, loaded, with the models chosen in it; the report says why not
// when it cannot go on.
std::optional<LoadedInput> LoadAndChoose(const ConversionOptions& options, std::size_t which,
                                         InputReport& report, bool everyNameHere, unsigned workers) {
    LoadedInput loaded;
    // A file chosen from is checked before it is read; one that changes while it is read says so.
    if (!options.ModelsAt.empty() && !options.ModelsAt[which].Listed.empty() &&
        ListedAs(report.Input) != options.ModelsAt[which].Listed)
        throw RunError(messages::FileChangedSinceListed);
    loaded.Lines = LoadInput(options, report.Input, workers);
    const std::vector<ModelEntry> models = ListModels(loaded.Lines);
    if (models.empty()) {
        Refuse(report, ExitNothingToConvert, report.Input, messages::NoSuitableModels);
        return std::nullopt;
    }
    if (!options.ModelsAt.empty()) {
        loaded.Selection = SelectAt(models, options.ModelsAt[which]);
        return loaded;
    }
    loaded.Selection = SelectByName(models, options.Models, report.MissingModels);
    if (everyNameHere && !report.MissingModels.empty()) {
        Refuse(report, ExitUsage, report.Input,
               "no model named '" + report.MissingModels.front() + "' holds convertible strings");
        return std::nullopt;
    }
    if (loaded.Selection.Empty()) {
        Refuse(report, ExitNothingToConvert, report.Input, "holds none of the models asked for");
        return std::nullopt;
    }
    return loaded;
}

// One input into its own output, converted by at most `workers` threads, or helped by `shared`
// (threads shared with other inputs converted at the same time) when given. `alone`: the only input
// of the call (a model name it does not hold is then a usage error, and the plan may be drawn).
// `into`: a scratch file taking the output instead of a file of its own.
InputReport ConvertOne(const ConversionOptions& options, std::size_t which, bool alone, unsigned workers,
                       const ProgressHooks& hooks, const std::function<void(const Notice&)>& notices,
                       ConversionWorkers* shared = nullptr, ScratchFile* into = nullptr) {
    const std::string& input = options.Inputs[which];
    InputReport report;
    report.Input = input;
    report.Output = OutputFor(options, input);
    report.Format = FormatFor(options, report.Output);
    if (std::string why = WhyInputNot(options, input); !why.empty()) {
        Refuse(report, ExitUsage, input, std::move(why));
        return report;
    }
    if (report.Output.empty()) {
        Refuse(report, ExitUsage, input,
               "standard input has no name to name the output by: name the output file (- for standard "
               "output)");
        return report;
    }
    if (std::string why = into ? std::string() : WhyOutputNot(options, report.Output, {input});
        !why.empty()) {
        Refuse(report, ExitUsage, OutputFileNamed(options, report.Output), std::move(why));
        return report;
    }
    if (alone) {
        if (std::string why = WhyNoPlot(options, report.Output); !why.empty()) {
            Refuse(report, ExitUsage, OutputFileNamed(options, options.Plot), std::move(why));
            return report;
        }
    }
    try {
        std::optional<LoadedInput> loaded = LoadAndChoose(options, which, report, alone, workers);
        if (!loaded)
            return report;
        PlanCollector plan;
        // The output is written while the input is converted; it goes into place only once the
        // whole conversion succeeded, and is removed otherwise.
        const std::unique_ptr<StreamedOutputFile> output = OpenOutput(options, report.Output, into);
        StreamedOutputFile& file = *output;
        FormatWriting format(report.Format, file, HeaderNameFor(options, input, report.Output));
        OutputAssembly::Settings settings{options.UniqueLabels,
                                          alone && !options.Plot.empty() ? &plan : nullptr, nullptr, workers,
                                          notices};
        settings.Shared = shared;
        OutputAssembly assembly(format.Settings(std::move(settings)), format.Header(), format.Lines());
        report.Summary = assembly.Add(loaded->Lines, loaded->Selection, hooks);
        loaded.reset(); // the input's text is no longer needed
        if (report.Summary.StringsByType.empty()) {
            // Every string of the chosen models was dropped (each one says why): a file holding no
            // string is not worth saving, and a script must be able to tell.
            Refuse(report, ExitNothingToConvert, input, messages::NothingConverted);
            return report;
        }
        format.Finish(assembly);
        Commit(options, file, plan);
        report.End = Outcome::Saved;
        report.ExitStatus = ExitWritten;
    } catch (const RunCancelled&) {
        report.End = Outcome::Cancelled;
        report.ExitStatus = ExitNothingToConvert;
    } catch (const OutputExists& error) {
        Refuse(report, ExitUsage, error.Path(), AppearedMeanwhile(options, error));
    } catch (const SaveError& error) {
        FailedSaving(report, error);
    } catch (const std::exception& error) {
        report.Failure = FailureOf(error, input);
        report.End = Outcome::Failed;
        report.ExitStatus = ExitFailed;
    }
    return report;
}

// A name as the file system library takes it: UTF-8 on every system.
std::filesystem::path PathOf(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(PathOf(path), error);
    return error ? 0 : size;
}

// The hooks of a conversion on the calling thread, telling the options' Progress of one input.
ProgressHooks HooksFor(const ConversionOptions& options, const std::string& input, std::size_t inputsDone,
                       std::size_t inputCount) {
    ProgressHooks hooks;
    hooks.Cancelled = options.Cancelled;
    if (options.Progress) {
        const std::uint64_t bytes = SizeOf(input);
        hooks.Report = [&options, &input, bytes, inputsDone, inputCount](std::size_t done,
                                                                         std::size_t total) {
            ConversionProgress progress;
            progress.InputsDone = inputsDone + (done >= total ? 1 : 0);
            progress.InputCount = inputCount;
            progress.BytesTotal = bytes;
            progress.BytesDone = total == 0 ? bytes : bytes / total * done + bytes % total * done / total;
            progress.Input = &input;
            options.Progress(progress);
        };
    }
    return hooks;
}

ConversionReport ConvertSingle(const ConversionOptions& options, ScratchFile* into) {
    ConversionReport report;
    const std::string& input = options.Inputs.front();
    std::function<void(const Notice&)> notices;
    if (options.NoticeFound)
        notices = [&options, &input](const Notice& notice) { options.NoticeFound(input, notice); };
    report.Inputs.push_back(ConvertOne(options, 0, true, CallWorkers(options), HooksFor(options, input, 0, 1),
                                       notices, nullptr, into));
    if (options.InputDone)
        options.InputDone(report.Inputs.front());
    report.End = report.Inputs.front().End;
    report.ExitStatus = report.Inputs.front().ExitStatus;
    if (report.End == Outcome::Saved && !options.Plot.empty())
        report.Output = options.Plot;
    return report;
}

// Several inputs, each into its own output, converted side by side.
// Why several inputs, each into its own output, cannot be converted as the options say; empty
// when they can.
std::string WhySeveralClash(const ConversionOptions& options) {
    if (!options.Output.empty() && !IsFolder(options.Output))
        return "with several inputs, the output names an existing folder for their files";
    if (const auto clash = OutputsClash(options.Inputs, options.Output))
        return options.Inputs[clash->first] + " and " + options.Inputs[clash->second] +
               " would both be written to " + OutputFor(options, options.Inputs[clash->second]) +
               "; convert them in two runs or merge them";
    return {};
}

// The names of the options' models that no input holds; inputs that cannot be read are left for
// their own run to report.
std::vector<std::string> ModelsNoInputHolds(const ConversionOptions& options) {
    std::vector<bool> held(options.Models.size(), false);
    for (const std::string& input : options.Inputs) {
        if (!WhyNotReadable(input).empty())
            continue;
        try {
            std::vector<std::string> missing;
            SelectByName(ListModels(LoadInputLines(input)), options.Models, missing);
            for (std::size_t m = 0; m < options.Models.size(); ++m)
                if (std::find(missing.begin(), missing.end(), options.Models[m]) == missing.end())
                    held[m] = true;
        } catch (const std::exception&) {
            // Reported by the input's own run.
        }
    }
    std::vector<std::string> nowhere;
    for (std::size_t m = 0; m < options.Models.size(); ++m)
        if (!held[m])
            nowhere.push_back(options.Models[m]);
    return nowhere;
}

// A call refused because no input holds these models.
ConversionReport RefuseModels(ConversionReport report, std::vector<std::string> nowhere) {
    report = RefuseCall(std::move(report), ExitUsage, {},
                        "no input holds a model named '" + nowhere.front() + "' with convertible strings");
    report.MissingModels = std::move(nowhere);
    return report;
}

// Converts every input into its own output, side by side on the workers.
void ConvertSideBySide(const ConversionOptions& options, ConversionReport& report) {
    const std::size_t count = options.Inputs.size();
    report.Inputs.resize(count);
    std::vector<std::uint64_t> sizes(count);
    std::uint64_t totalBytes = 0;
    for (std::size_t i = 0; i < count; ++i)
        totalBytes += sizes[i] = SizeOf(options.Inputs[i]);
    // The largest inputs first: the last worker to finish then waits least for the others.
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });

    // How far each input has come, in permille of its lines, and whether it is done.
    const std::unique_ptr<std::atomic<std::uint32_t>[]> permille(new std::atomic<std::uint32_t>[count]);
    const std::unique_ptr<bool[]> finished(new bool[count]());
    for (std::size_t i = 0; i < count; ++i)
        permille[i] = 0;
    std::atomic<bool> stop{false};
    const std::unique_ptr<NoticeSpool[]> spools(new NoticeSpool[count]);
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    // The call's workers: a thread for each input converted at once, and threads that help any of
    // them, shared; the thread of an input done serves too once no input is left to start.
    const unsigned usable = std::min(CallWorkers(options), platform::UsableProcessors());
    const std::size_t workerCount = std::min<std::size_t>(count, CallWorkers(options));
    ConversionWorkers shared(usable > workerCount ? static_cast<unsigned>(usable - workerCount) : 0);
    std::atomic<bool> allDone{false};
    const auto work = [&]() {
        for (std::size_t n; (n = next++) < count;) {
            const std::size_t i = order[n];
            ProgressHooks hooks;
            hooks.Report = [&permille, i](std::size_t done, std::size_t total) {
                if (total != 0)
                    permille[i].store(static_cast<std::uint32_t>(std::min(done, total) * 1000 / total));
            };
            hooks.Cancelled = [&stop] { return stop.load(); };
            // Its notices wait for its turn, in a spool of its own.
            std::function<void(const Notice&)> notices;
            if (options.NoticeFound)
                notices = [spool = &spools[i]](const Notice& notice) { spool->Add(notice); };
            InputReport one = ConvertOne(options, i, false, 1, hooks, notices, &shared);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                report.Inputs[i] = std::move(one);
                permille[i] = 1000;
                finished[i] = true;
            }
            changed.notify_all();
        }
        shared.Serve(allDone);
    };
    std::vector<std::thread> workers;
    // However the telling below ends, the threads are ended.
    struct End {
        std::atomic<bool>& Stop;
        std::atomic<bool>& AllDone;
        ConversionWorkers& Shared;
        std::vector<std::thread>& Workers;
        ~End() {
            // (Left before every input was done, only by a failure of this thread's own.)
            if (!AllDone.load())
                Stop.store(true);
            AllDone.store(true);
            Shared.StopServing();
            for (std::thread& worker : Workers)
                worker.join();
        }
    } end{stop, allDone, shared, workers};
    for (std::size_t w = 0; w < workerCount; ++w)
        workers.emplace_back(work);

    // The calling thread tells how far the whole call has come, tells of each input in turn as
    // soon as it and every one before it are done, and hears of a wish to stop.
    {
        std::unique_lock<std::mutex> lock(mutex);
        std::size_t told = 0;
        for (;;) {
            while (told < count && finished[told]) {
                lock.unlock();
                if (options.NoticeFound) {
                    const std::string& input = options.Inputs[told];
                    try {
                        spools[told].Replay(
                            [&](const Notice& notice) { options.NoticeFound(input, notice); });
                    } catch (const RunError& error) {
                        // The notices kept in the temporary folder are lost; the input itself is not.
                        report.Inputs[told].Failure.Message = error.what();
                    }
                }
                if (options.InputDone)
                    options.InputDone(report.Inputs[told]);
                lock.lock();
                ++told;
            }
            if (told == count)
                break;
            changed.wait_for(lock, std::chrono::milliseconds(200));
            if (options.Cancelled && options.Cancelled())
                stop = true;
            if (options.Progress) {
                ConversionProgress progress;
                progress.InputCount = count;
                progress.InputsDone =
                    static_cast<std::size_t>(std::count(finished.get(), finished.get() + count, true));
                progress.BytesTotal = totalBytes;
                for (std::size_t i = 0; i < count; ++i)
                    progress.BytesDone +=
                        sizes[i] / 1000 * permille[i].load() + sizes[i] % 1000 * permille[i].load() / 1000;
                lock.unlock();
                options.Progress(progress);
                lock.lock();
            }
        }
    }
}

ConversionReport ConvertSeveral(const ConversionOptions& options) {
    ConversionReport report;
    if (std::string why = WhySeveralClash(options); !why.empty())
        return RefuseCall(std::move(report), ExitUsage, {}, std::move(why));
    if (std::vector<std::string> nowhere = ModelsNoInputHolds(options); !nowhere.empty())
        return RefuseModels(std::move(report), std::move(nowhere));
    ConvertSideBySide(options, report);
    report.ExitStatus = CombinedStatus(report);
    report.End = report.ExitStatus == ExitWritten ? Outcome::Saved
                 : std::any_of(report.Inputs.begin(), report.Inputs.end(),
                               [](const InputReport& r) { return r.End == Outcome::Saved; })
                     ? Outcome::Saved
                     : report.Inputs.front().End;
    return report;
}

// Every input of a merge is told of once: those stopped before the conversion all at once.
void TellEvery(const ConversionOptions& options, const ConversionReport& report) {
    if (options.InputDone)
        for (const InputReport& input : report.Inputs)
            options.InputDone(input);
}

// A merge's inputs read and their models chosen, before anything is converted; an input that
// cannot go on says why in its report.
std::vector<std::optional<LoadedInput>> LoadMerged(const ConversionOptions& options,
                                                   ConversionReport& report) {
    std::vector<std::optional<LoadedInput>> loaded(report.Inputs.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        InputReport& input = report.Inputs[i];
        try {
            loaded[i] = LoadAndChoose(options, i, input, false, CallWorkers(options));
        } catch (const std::exception& error) {
            input.Failure = FailureOf(error, input.Input);
            input.End = Outcome::Failed;
            input.ExitStatus = ExitFailed;
        }
    }
    return loaded;
}

// The names of the options' models that no input of a merge holds.
std::vector<std::string> ModelsNoMergedInputHolds(const ConversionOptions& options,
                                                  const ConversionReport& report) {
    std::vector<std::string> nowhere;
    for (const std::string& name : options.Models) {
        const bool held =
            std::any_of(report.Inputs.begin(), report.Inputs.end(), [&](const InputReport& input) {
                return input.ExitStatus != ExitFailed &&
                       input.Failure.Message != messages::NoSuitableModels &&
                       std::find(input.MissingModels.begin(), input.MissingModels.end(), name) ==
                           input.MissingModels.end();
            });
        if (!held)
            nowhere.push_back(name);
    }
    return nowhere;
}

// The strings of every loaded input into one assembly, each input told of once converted. False
// when the run was stopped.
bool MergeStrings(const ConversionOptions& options, ConversionReport& report,
                  std::vector<std::optional<LoadedInput>>& loaded, OutputAssembly& assembly,
                  const std::string*& merging) {
    const std::size_t count = report.Inputs.size();
    for (std::size_t i = 0; i < count; ++i) {
        InputReport& input = report.Inputs[i];
        merging = &input.Input;
        try {
            input.Summary = assembly.Add(loaded[i]->Lines, loaded[i]->Selection,
                                         HooksFor(options, input.Input, i, count));
            if (input.Summary.StringsByType.empty()) {
                Refuse(input, ExitNothingToConvert, input.Input, messages::NothingConverted);
            } else {
                input.End = Outcome::Saved; // once the merged file is
                input.ExitStatus = ExitWritten;
            }
        } catch (const RunCancelled&) {
            input.End = Outcome::Cancelled;
            input.ExitStatus = ExitNothingToConvert;
            return false;
        } catch (const SaveError&) {
            throw; // the merged output could not be written: the run ends
        } catch (const std::exception& error) {
            input.Failure = FailureOf(error, input.Input);
            input.End = Outcome::Failed;
            input.ExitStatus = ExitFailed;
        }
        loaded[i].reset(); // its text is no longer needed
        if (options.InputDone)
            options.InputDone(input);
    }
    return true;
}

// Several inputs into one GENIO file: all or nothing.
ConversionReport ConvertMerged(const ConversionOptions& options, ScratchFile* into) {
    ConversionReport report;
    if (options.Output.empty() || IsFolder(options.Output))
        return RefuseCall(std::move(report), ExitUsage, options.Output,
                          "a merged output is one file: name it");
    for (const std::string& name : options.Inputs) {
        InputReport& input = report.Inputs.emplace_back();
        input.Input = name;
        input.Output = options.Output;
        input.Format = FormatFor(options, options.Output);
        input.End = Outcome::NotReached;
        input.ExitStatus = ExitWritten;
        if (std::string why = WhyInputNot(options, name); !why.empty())
            Refuse(input, ExitUsage, name, std::move(why));
    }
    const auto stopped = [&](int status) {
        report.ExitStatus = status;
        report.End = Outcome::Failed;
        TellEvery(options, report);
        return report;
    };
    if (const int status = CombinedStatus(report); status != ExitWritten)
        return stopped(status);
    if (std::string why = into ? std::string() : WhyOutputNot(options, options.Output, options.Inputs);
        !why.empty())
        return RefuseCall(std::move(report), ExitUsage, OutputFileNamed(options, options.Output),
                          std::move(why));
    if (std::string why = WhyNoPlot(options, options.Output); !why.empty())
        return RefuseCall(std::move(report), ExitUsage, OutputFileNamed(options, options.Plot),
                          std::move(why));

    std::vector<std::optional<LoadedInput>> loaded = LoadMerged(options, report);
    if (std::vector<std::string> nowhere = ModelsNoMergedInputHolds(options, report);
        !nowhere.empty() && CombinedStatus(report) != ExitFailed) {
        TellEvery(options, report);
        return RefuseModels(std::move(report), std::move(nowhere));
    }
    if (const int status = CombinedStatus(report); status != ExitWritten)
        return stopped(status);

    // One output for them all, written while the inputs are converted; it goes into place only
    // once every input converted.
    const auto failedSaving = [&](const std::exception& error) {
        for (InputReport& input : report.Inputs)
            input.End = Outcome::NothingToSave;
        report = RefuseCall(std::move(report), ExitFailed, options.Output,
                            FailureOf(error, options.Output).Message);
        report.Failure.WhileSaving = true;
        return report;
    };
    try {
        const std::unique_ptr<StreamedOutputFile> output = OpenOutput(options, options.Output, into);
        StreamedOutputFile& file = *output;
        PlanCollector plan;
        std::string firstFile;
        for (const std::string& name : options.Inputs)
            if (firstFile.empty() && !IsStream(options, name))
                firstFile = name;
        // The notices of the input being merged, as they arise.
        const std::string* merging = nullptr;
        std::function<void(const Notice&)> notices;
        if (options.NoticeFound)
            notices = [&options, &merging](const Notice& notice) { options.NoticeFound(*merging, notice); };
        FormatWriting format(FormatFor(options, options.Output), file,
                             HeaderNameFor(options, options.Output, firstFile));
        OutputAssembly assembly(format.Settings({options.UniqueLabels, options.Plot.empty() ? nullptr : &plan,
                                                 nullptr, CallWorkers(options), notices}),
                                format.Header(), format.Lines());
        for (const std::optional<LoadedInput>& input : loaded)
            if (input)
                assembly.Foresee(input->Lines, input->Selection);
        // A stop asked for once every input is converted still keeps the merged file from its place.
        const bool finished = MergeStrings(options, report, loaded, assembly, merging) &&
                              !(options.Cancelled && options.Cancelled());
        const int status = CombinedStatus(report);
        if (!finished || status != ExitWritten) {
            for (InputReport& input : report.Inputs)
                if (input.End == Outcome::Saved)
                    input.End = Outcome::NothingToSave;
            if (!finished) {
                report.End = Outcome::Cancelled;
                report.ExitStatus = ExitNothingToConvert;
                return report;
            }
            return RefuseCall(std::move(report), status, options.Output,
                              "not written: every input must convert for a merged file");
        }
        format.Finish(assembly);
        Commit(options, file, plan);
    } catch (const OutputExists& error) {
        for (InputReport& input : report.Inputs)
            input.End = Outcome::NothingToSave;
        return RefuseCall(std::move(report), ExitUsage, error.Path(), AppearedMeanwhile(options, error));
    } catch (const SaveError& error) {
        return failedSaving(error);
    }
    report.Output = options.Output;
    report.End = Outcome::Saved;
    report.ExitStatus = ExitWritten;
    return report;
}

// The caller's callbacks, each called so that what it throws stops the call rather than the
// process (an exception out of a thread that others wait on ends it): the first exception's
// message is kept, no callback is called after it, and the call then stops as a cancel stops it.
// Every callback is called on the calling thread.
class CallerCallbacks {
public:
    explicit CallerCallbacks(const ConversionOptions& options) : guarded_(options) {
        if (options.Progress)
            guarded_.Progress = [this, call = options.Progress](const ConversionProgress& progress) {
                Guard([&] { call(progress); });
            };
        if (options.InputDone)
            guarded_.InputDone = [this, call = options.InputDone](const InputReport& report) {
                Guard([&] { call(report); });
            };
        if (options.NoticeFound)
            guarded_.NoticeFound = [this, call = options.NoticeFound](const std::string& input,
                                                                      const Notice& notice) {
                Guard([&] { call(input, notice); });
            };
        guarded_.Cancelled = [this, call = options.Cancelled] {
            bool cancelled = false;
            if (call)
                Guard([&] { cancelled = call(); });
            return cancelled || failed_;
        };
    }
    CallerCallbacks(const CallerCallbacks&) = delete;
    CallerCallbacks& operator=(const CallerCallbacks&) = delete;

    const ConversionOptions& Options() const { return guarded_; }

    // What the call came to once a callback threw: every input not yet done (stopped, or never
    // reached) failed with the callback's message; the call's failure is that message.
    void Settle(ConversionReport& report) const {
        if (!failed_)
            return;
        for (InputReport& input : report.Inputs) {
            if (input.End != Outcome::Cancelled && input.End != Outcome::NotReached)
                continue;
            input.End = Outcome::Failed;
            input.ExitStatus = ExitFailed;
            input.Failure = RunFailure{message_, input.Input, -1, false};
        }
        if (report.Failure.Message.empty())
            report.Failure = RunFailure{message_, {}, -1, false};
        if (report.End == Outcome::Cancelled || report.End == Outcome::NotReached)
            report.End = Outcome::Failed;
        std::vector<int> statuses;
        for (const InputReport& input : report.Inputs)
            statuses.push_back(input.ExitStatus);
        report.ExitStatus = CombinedStatus(statuses);
    }

private:
    template <typename Call> void Guard(const Call& call) {
        if (failed_)
            return;
        try {
            call();
        } catch (const std::exception& error) {
            message_ = *error.what() ? error.what() : "a callback of the caller's failed";
            failed_ = true;
        } catch (...) {
            message_ = "a callback of the caller's failed";
            failed_ = true;
        }
    }

    ConversionOptions guarded_;
    std::atomic<bool> failed_{false};
    std::string message_;
};

} // namespace

std::optional<std::pair<std::size_t, std::size_t>> OutputsClash(const std::vector<std::string>& inputs,
                                                                const std::string& folder) {
    // Two inputs of the same name write the same output, also from two folders into one.
    const auto outputOf = [&folder](const std::string& input) {
        const std::string where = folder.empty()                                  ? FolderOf(input)
                                  : folder.back() == '/' || folder.back() == '\\' ? folder
                                                                                  : folder + "/";
        return PathOf(where + DefaultOutputName(input)).lexically_normal();
    };
    // Each output once, with the first input that writes it: the first input whose output is
    // there already clashes with that one.
    std::map<std::filesystem::path, std::size_t> firstWriter;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto [at, added] = firstWriter.try_emplace(outputOf(inputs[i]), i);
        if (!added)
            return std::make_pair(at->second, i);
    }
    return std::nullopt;
}

bool ReplacesAnInput(const std::string& output, const std::vector<std::string>& inputs, std::string* which) {
    for (const std::string& input : inputs) {
        if (IsSameFile(output, input)) {
            if (which)
                *which = input;
            return true;
        }
    }
    return false;
}

std::string WhyNotReadable(const std::string& input) {
    if (IsStandardStream(input))
        return {};
    if (!FileExists(input))
        return IsFolder(input) ? messages::InputIsFolder : messages::FileNotFound;
    // A device or a pipe named as an input could be read without end (/dev/zero) or only once;
    // standard input is the way to convert what another program writes.
    if (!IsPlainFile(input))
        return "not a plain file (a device or a pipe); to convert what a program writes, pipe it "
               "into standard input (-)";
    if (!IsReadable(input))
        return "the file cannot be read";
    return {};
}

std::string WhyNotWritable(const std::string& output, const std::vector<std::string>& inputs, bool force,
                           const char* what) {
    if (std::string input; ReplacesAnInput(output, inputs, &input))
        return "the output would replace the input file " + input + "; choose another output file";
    // The rule of every front end: a 12d ASCII file (another export named by mistake) is never
    // written over, nor a new file named as one.
    if (Is12dFile(output))
        return std::string("a 12d ASCII file; the ") + what + " is never written over one or named as one";
    // Only a plain file is ever replaced (a device or a pipe is some other program's, whatever
    // `force` says), an existing one only when asked, and the folder must be there: a run that
    // cannot save says so before it converts.
    if (PathExists(output) && !IsPlainFile(output))
        return std::string("not a plain file (") + (IsFolder(output) ? "a folder" : "a device or a pipe") +
               "); the " + what + " must be a plain file";
    if (IsPlainFile(output)) {
        if (!force)
            return std::string("the ") + what + " exists; use --force to replace it";
    } else if (const std::string folder = FolderOf(output); !folder.empty() && !IsFolder(folder)) {
        return std::string("the folder of the ") + what + " does not exist";
    }
    return {};
}

ConversionReport ConvertInProgramText(const ConversionOptions& options, ScratchFile* into) {
    if (options.Inputs.empty())
        return RefuseCall({}, ExitUsage, {}, messages::NoFileSelected);
    if (!options.ModelsAt.empty()) {
        const bool oneListEach =
            options.ModelsAt.size() == options.Inputs.size() &&
            std::none_of(options.ModelsAt.begin(), options.ModelsAt.end(),
                         [](const ChosenModels& chosen) { return chosen.Models.empty(); });
        if (!oneListEach)
            return RefuseCall({}, ExitUsage, {},
                              "models chosen by their lines: one list of them for each input");
    }
    if (!options.Plot.empty() && options.Inputs.size() > 1 && !options.Merge)
        return RefuseCall({}, ExitUsage, options.Plot,
                          "the plan is of one conversion: give one input, or merge them");
    if (options.StandardStreams) {
        const auto streams = std::count_if(options.Inputs.begin(), options.Inputs.end(),
                                           [](const std::string& input) { return IsStandardStream(input); });
        if (streams > 1)
            return RefuseCall({}, ExitUsage, StandardStream, "standard input can be read once: name it once");
        if (streams == 1 && options.Inputs.size() > 1 && !options.Merge)
            return RefuseCall({}, ExitUsage, StandardStream,
                              "standard input is converted alone or merged with the other inputs");
        if (IsStandardStream(options.Output) && options.Inputs.size() > 1 && !options.Merge)
            return RefuseCall({}, ExitUsage, {},
                              "standard output takes one GENIO file: give one input, or merge them");
    }
    CallerCallbacks callbacks(options);
    const ConversionOptions& guarded = callbacks.Options();
    try {
        ConversionReport report = guarded.Merge               ? ConvertMerged(guarded, into)
                                  : guarded.Inputs.size() > 1 ? ConvertSeveral(guarded)
                                                              : ConvertSingle(guarded, into);
        callbacks.Settle(report);
        return report;
    } catch (const std::exception& error) {
        // Nothing an input holds gets here; the machine itself failed (memory, threads).
        return RefuseCall({}, ExitFailed, {}, FailureOf(error, {}).Message);
    }
}

ModelsReport ListFileModelsInProgramText(const std::string& input, bool standardStreams) {
    ModelsReport report;
    ConversionOptions options;
    options.StandardStreams = standardStreams;
    if (std::string why = WhyInputNot(options, input); !why.empty()) {
        report.Failure = RunFailure{std::move(why), input, -1, false};
        report.ExitStatus = ExitUsage;
        return report;
    }
    try {
        const std::string listed = IsStream(options, input) ? std::string() : ListedAs(input);
        const InputLines lines = LoadInput(options, input, CallWorkers(options));
        report.Models = ListModelContents(lines);
        if (lines.BytesLost() || (!listed.empty() && ListedAs(input) != listed))
            throw RunError(messages::FileChangedWhileRead);
        report.Listed = listed;
        if (report.Models.empty()) {
            report.Failure = RunFailure{messages::NoSuitableModels, input, -1, false};
            report.ExitStatus = ExitNothingToConvert;
        }
    } catch (const std::exception& error) {
        // An input that cannot be read as a whole file.
        report.Models.clear();
        report.Failure = FailureOf(error, input);
        report.ExitStatus = ExitUsage;
    }
    return report;
}

namespace {

// What the program holds in Windows-1252 (the file's own text), given out in UTF-8. A message may
// quote the file (Windows-1252) or name files (UTF-8), never both: one already in UTF-8 stays as
// it is.
std::string MessageInUtf8(const std::string& message) {
    return IsUtf8(message) ? message : Windows1252ToUtf8(message);
}

void InUtf8(DroppedString& dropped) {
    dropped.Model = Windows1252ToUtf8(dropped.Model);
    dropped.Name = Windows1252ToUtf8(dropped.Name);
    dropped.Reason = Windows1252ToUtf8(dropped.Reason);
}

void InUtf8(StringWarning& warning) {
    warning.Model = Windows1252ToUtf8(warning.Model);
    warning.Name = Windows1252ToUtf8(warning.Name);
    warning.Text = Windows1252ToUtf8(warning.Text);
}

void InUtf8(InputReport& report) {
    for (DroppedString& dropped : report.Summary.Dropped)
        InUtf8(dropped);
    for (StringWarning& warning : report.Summary.Warnings)
        InUtf8(warning);
    report.Failure.Message = MessageInUtf8(report.Failure.Message);
}

} // namespace

std::string Version() {
    return GENIOCONV_VERSION;
}

ConversionReport Convert(const ConversionOptions& options) {
    ConversionOptions inProgramText = options;
    if (options.NoticeFound)
        inProgramText.NoticeFound = [&options](const std::string& input, const Notice& notice) {
            if (notice.Dropped) {
                DroppedString dropped = *notice.Dropped;
                InUtf8(dropped);
                options.NoticeFound(input, Notice{&dropped, nullptr});
            } else if (notice.Warning) {
                StringWarning warning = *notice.Warning;
                InUtf8(warning);
                options.NoticeFound(input, Notice{nullptr, &warning});
            }
        };
    if (options.InputDone)
        inProgramText.InputDone = [&options](const InputReport& report) {
            InputReport shown = report;
            InUtf8(shown);
            options.InputDone(shown);
        };
    ConversionReport report = ConvertInProgramText(inProgramText, nullptr);
    for (InputReport& input : report.Inputs)
        InUtf8(input);
    report.Failure.Message = MessageInUtf8(report.Failure.Message);
    return report;
}

ModelsReport ListFileModels(const std::string& input, bool standardStreams) {
    ModelsReport report = ListFileModelsInProgramText(input, standardStreams);
    for (ModelListing& model : report.Models)
        model.Name = Windows1252ToUtf8(model.Name);
    report.Failure.Message = MessageInUtf8(report.Failure.Message);
    return report;
}

} // namespace genioconv
