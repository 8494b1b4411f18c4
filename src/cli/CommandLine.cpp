#include "cli/CommandLine.h"

#include "base/Basics.h"
#include "cli/CommandLineInterface.h"
#include "convert/ConversionRun.h"
#include "convert/FileIO.h"
#include "convert/SeveralFiles.h"
#include "genio/Records.h"
#include "plan/Plan.h"
#include "plan/PlanDrawing.h"
#include "plan/Svg.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace genioconv {

namespace {

struct Options {
    std::vector<std::string> Inputs;
    std::string Output;
    std::vector<std::string> Models;
    bool List = false;
    bool Force = false;
    bool Quiet = false;
    bool UniqueLabels = false;
    bool Merge = false;
    std::string Plot; // the SVG file of the plan, when asked for
};

// What one input came to.
struct InputOutcome {
    int Status = ExitWritten;
    AssemblySummary Summary;
    std::string Output; // where it was written
};

// The exit status of several inputs: a failed conversion first, then an input that could not be
// read or an option that was wrong, then an input with nothing to convert.
int CombinedStatus(const std::vector<int>& statuses) {
    for (const int status : {ExitFailed, ExitUsage, ExitNothingToConvert})
        if (std::find(statuses.begin(), statuses.end(), status) != statuses.end())
            return status;
    return ExitWritten;
}

// The output of one input: beside it, or in the folder that -o names, under the input's own
// name with ".mos"; or the file that -o names.
std::string OutputFor(const Options& options, const std::string& input) {
    if (options.Output.empty())
        return FolderOf(input) + DefaultOutputName(input);
    if (IsFolder(options.Output)) {
        const char last = options.Output.back();
        const std::string folder = last == '/' || last == '\\' ? options.Output : options.Output + "/";
        return folder + DefaultOutputName(input);
    }
    return options.Output;
}

// The checks that an input can be read, with their message; ExitWritten when it can.
int CheckInput(const std::string& input, std::ostream& err) {
    if (!FileExists(input)) {
        err << Program << ": " << input << ": "
            << (IsFolder(input) ? messages::InputIsFolder : messages::FileNotFound) << "\n";
        return ExitUsage;
    }
    if (!IsReadable(input)) {
        err << Program << ": " << input << ": the file cannot be read\n";
        return ExitUsage;
    }
    return ExitWritten;
}

// The checks that a file may be written under that name, whatever it holds (`what`: "output
// file", "plan file"), with their message: only a plain file is ever replaced (a device or a pipe
// is some other program's, whatever --force says), an existing one only with --force, and its
// folder must be there. Made before anything is converted, so that a run that cannot save says so
// at once.
int CheckTarget(const std::string& path, const char* what, bool force, std::ostream& err) {
    if (PathExists(path) && !IsPlainFile(path)) {
        err << Program << ": " << path << ": not a plain file ("
            << (IsFolder(path) ? "a folder" : "a device or a pipe") << "); the " << what
            << " must be a plain file\n";
        return ExitUsage;
    }
    if (IsPlainFile(path)) {
        if (!force) {
            err << Program << ": " << path << ": the " << what << " exists; use --force to replace it\n";
            return ExitUsage;
        }
    } else if (const std::string folder = FolderOf(path); !folder.empty() && !IsFolder(folder)) {
        err << Program << ": " << path << ": the folder of the " << what << " does not exist\n";
        return ExitUsage;
    }
    return ExitWritten;
}

// The checks that an output may be written for these inputs, with their message.
int CheckOutput(const std::string& output, const std::vector<std::string>& inputs, bool force,
                std::ostream& err) {
    // Whatever --force says, the output never replaces a file being converted, however the two
    // names are spelled (an input named .mos, a link, "..").
    for (const std::string& input : inputs) {
        if (IsSameFile(output, input)) {
            err << Program << ": " << output << ": the output would replace the input file " << input
                << "; choose another output file\n";
            return ExitUsage;
        }
    }
    return CheckTarget(output, "output file", force, err);
}

// The checks that the plan may be written beside the GENIO file `output`: never in its place (the
// plan would replace the conversion it draws), then as for the output itself.
int CheckPlot(const Options& options, const std::string& output, std::ostream& err) {
    if (options.Plot.empty())
        return ExitWritten;
    if (NamesOneFile(options.Plot, output)) {
        err << Program << ": " << options.Plot
            << ": the plan would replace the GENIO file written in the same run; name another file for "
               "--plot\n";
        return ExitUsage;
    }
    return CheckTarget(options.Plot, "plan file", options.Force, err);
}

int ListModelsOf(const std::string& input, std::ostream& out, std::ostream& err) {
    try {
        const InputLines lines = LoadInputLines(input);
        const std::vector<ModelEntry> models = ListModels(lines);
        if (lines.BytesLost())
            throw RunError(messages::FileChangedWhileRead);
        if (models.empty()) {
            err << Program << ": " << input << ": " << messages::NoSuitableModels << "\n";
            return ExitNothingToConvert;
        }
        // One model a line; "*" marks the models that hold alignment strings.
        for (const ModelEntry& model : models)
            out << (model.HasAlignment ? "* " : "  ") << Shown(model.Name) << "\n";
        return ExitWritten;
    } catch (const RunError& error) {
        // An input that cannot be read as a whole file: FILE:LINE: message, as a conversion says it.
        err << input << (error.Line() > 0 ? ":" + std::to_string(error.Line()) : std::string()) << ": "
            << Shown(error.what()) << "\n";
        return ExitUsage;
    } catch (const std::exception& error) {
        err << Program << ": " << error.what() << "\n";
        return ExitUsage;
    }
}

std::string Models(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " model" : " models");
}

// The plan of what was converted, as SVG text.
std::string PlanText(const PlanCollector& plan) {
    return WriteSvg(BuildPlanDrawing(plan.Strings()));
}

// Converts one input into its own output through the conversion run. Its messages go to `err`;
// `named` puts the input's name in front of its summary line (one of several inputs).
InputOutcome ConvertInput(const Options& options, const std::string& input, bool named, std::ostream& err,
                          bool terminalProgress, SharedProgress* shared) {
    InputOutcome outcome;
    outcome.Output = OutputFor(options, input);
    if ((outcome.Status = CheckInput(input, err)) != ExitWritten)
        return outcome;
    if ((outcome.Status = CheckOutput(outcome.Output, {input}, options.Force, err)) != ExitWritten)
        return outcome;
    if ((outcome.Status = CheckPlot(options, outcome.Output, err)) != ExitWritten)
        return outcome;

    RunSettings settings;
    settings.InputFileName = input;
    settings.UniqueLabels = options.UniqueLabels;
    PlanCollector plan;
    if (!options.Plot.empty()) {
        // The plan is saved with the GENIO file, both or neither.
        settings.Plan = &plan;
        settings.CompanionFileName = options.Plot;
        settings.CompanionText = [&plan] { return PlanText(plan); };
    }
    RunReport report;
    bool cancelled = false;
    CommandLineInterface ui(input, options.Models, !named, options.Quiet, outcome.Output, err,
                            terminalProgress, shared);
    ProcessFile(settings, ui, cancelled, &report);
    ui.ClearProgress();
    outcome.Summary = report.Summary;
    if (shared)
        shared->Permille.store(1000);

    if (!ui.MissingModels().empty() && !named) {
        for (const std::string& name : ui.MissingModels())
            err << Program << ": " << input << ": no model named '" << name
                << "' holds convertible strings\n";
        outcome.Status = ExitUsage;
    } else if (report.End == RunEnd::Failed) {
        // A failure without a message (an input without a line) is said here; the others were.
        if (report.Failure.Message.empty())
            err << Program << ": " << messages::ErrorProcessingFile(input) << "\n";
        outcome.Status = ExitFailed;
    } else if (report.End != RunEnd::Saved) {
        outcome.Status = ExitNothingToConvert;
    } else {
        if (!options.Quiet) {
            err << Program << ": " << (named ? input + ": " : std::string()) << "wrote "
                << DescribeStrings(report.Summary.StringsByType) << " from "
                << Models(report.Summary.ModelsWalked) << " to " << report.OutputFileName << "\n";
        }
        if (!options.Plot.empty() && !options.Quiet)
            err << Program << ": drew the plan in " << options.Plot << "\n";
    }
    return outcome;
}

// The names of -m that no input holds: a usage error before anything is converted. Inputs that
// cannot be read are left for their own run to report.
std::vector<std::string> ModelsNoInputHolds(const Options& options) {
    std::vector<bool> held(options.Models.size(), false);
    for (const std::string& input : options.Inputs) {
        if (!FileExists(input) || !IsReadable(input))
            continue;
        try {
            std::vector<std::string> names;
            for (const ModelEntry& model : ListModels(LoadInputLines(input)))
                names.push_back(model.Name);
            std::vector<bool> ticks;
            const std::vector<std::string> missing = CommandLineInterface::Tick(options.Models, names, ticks);
            for (std::size_t m = 0; m < options.Models.size(); ++m)
                if (std::find(missing.begin(), missing.end(), options.Models[m]) == missing.end())
                    held[m] = true;
        } catch (const std::exception&) {
            // Reported by the input's own run.
        }
    }
    std::vector<std::string> none;
    for (std::size_t m = 0; m < options.Models.size(); ++m)
        if (!held[m])
            none.push_back(options.Models[m]);
    return none;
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

// Several inputs, each into its own output, converted side by side on the machine's cores. Each
// input's messages are kept and printed in input order, so that the text reads as if the inputs had
// been converted one after another; a terminal sees one progress line for them all.
int ConvertSeveral(const Options& options, std::ostream& err, bool terminal) {
    const std::size_t count = options.Inputs.size();
    // Two inputs of the same name would write the same output.
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const std::filesystem::path a = PathOf(OutputFor(options, options.Inputs[i])).lexically_normal();
            const std::filesystem::path b = PathOf(OutputFor(options, options.Inputs[j])).lexically_normal();
            if (a == b) {
                err << Program << ": " << options.Inputs[j] << " and " << options.Inputs[i]
                    << " would both be written to " << OutputFor(options, options.Inputs[i])
                    << "; convert them in two runs or use --merge\n";
                return ExitUsage;
            }
        }
    }
    if (!options.Models.empty()) {
        const std::vector<std::string> none = ModelsNoInputHolds(options);
        for (const std::string& name : none)
            err << Program << ": no input holds a model named '" << name << "' with convertible strings\n";
        if (!none.empty())
            return ExitUsage;
    }

    std::vector<std::ostringstream> messages(count);
    std::vector<InputOutcome> outcomes(count);
    const std::unique_ptr<SharedProgress[]> progress(new SharedProgress[count]);
    const std::unique_ptr<bool[]> finished(new bool[count]());
    std::vector<std::uintmax_t> sizes(count);
    std::uintmax_t totalBytes = 0;
    for (std::size_t i = 0; i < count; ++i)
        totalBytes += sizes[i] = SizeOf(options.Inputs[i]);

    // The largest inputs first: the last worker to finish then waits least for the others.
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });

    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    const auto work = [&]() {
        for (std::size_t n; (n = next++) < count;) {
            const std::size_t i = order[n];
            outcomes[i] = ConvertInput(options, options.Inputs[i], true, messages[i], false, &progress[i]);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                finished[i] = true;
            }
            changed.notify_all();
        }
    };
    const std::size_t workerCount =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < workerCount; ++w)
        workers.emplace_back(work);

    // Print each input's messages once it and every input before it are done.
    bool lineOnScreen = false;
    const auto drawProgress = [&](std::size_t filesDone) {
        std::uintmax_t bytesDone = 0;
        for (std::size_t i = 0; i < count; ++i)
            bytesDone += sizes[i] / 1000 * progress[i].Permille.load() +
                         sizes[i] % 1000 * progress[i].Permille.load() / 1000;
        // Megabytes with one decimal, so that small files move the figure too.
        const auto megabytes = [](std::uintmax_t bytes) {
            return std::to_string(bytes / 1000000) + "." + std::to_string(bytes / 100000 % 10);
        };
        err << "\r" << Program << ": converting: " << filesDone << " of " << count << " files, "
            << megabytes(bytesDone) << " of " << megabytes(totalBytes) << " MB" << std::flush;
        lineOnScreen = true;
    };
    const auto clearProgress = [&]() {
        if (lineOnScreen)
            err << "\r\033[K" << std::flush;
        lineOnScreen = false;
    };
    std::size_t filesDone = 0;
    for (std::size_t i = 0; i < count; ++i) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (!finished[i]) {
                changed.wait_for(lock, std::chrono::milliseconds(200));
                if (terminal && !options.Quiet) {
                    filesDone =
                        static_cast<std::size_t>(std::count(finished.get(), finished.get() + count, true));
                    drawProgress(filesDone);
                }
            }
        }
        clearProgress();
        err << messages[i].str();
    }
    for (std::thread& worker : workers)
        worker.join();

    std::vector<int> statuses;
    std::map<std::string, std::size_t> written;
    std::size_t models = 0, outputs = 0;
    for (const InputOutcome& outcome : outcomes) {
        statuses.push_back(outcome.Status);
        if (outcome.Status != ExitWritten)
            continue;
        ++outputs;
        models += outcome.Summary.ModelsWalked;
        for (const auto& [type, n] : outcome.Summary.StringsByType)
            written[type] += n;
    }
    if (!options.Quiet) {
        err << Program << ": " << count << " inputs: wrote " << DescribeStrings(written) << " from "
            << Models(models) << " into " << outputs << (outputs == 1 ? " file" : " files");
        if (outputs < count)
            err << "; " << count - outputs << (count - outputs == 1 ? " input" : " inputs") << " not written";
        err << "\n";
    }
    return CombinedStatus(statuses);
}

// Several inputs into one GENIO file: one header (named after the output), the strings of every
// input in the order given, one names table for them all. All or nothing: the file is written only
// when every input converted.
int MergeInputs(const Options& options, std::ostream& err, bool terminal) {
    if (options.Output.empty() || IsFolder(options.Output)) {
        err << Program << ": --merge writes one file: name it with -o FILE\n";
        return ExitUsage;
    }
    const std::size_t count = options.Inputs.size();
    std::vector<int> statuses(count, ExitWritten);
    for (std::size_t i = 0; i < count; ++i)
        statuses[i] = CheckInput(options.Inputs[i], err);
    if (const int status = CombinedStatus(statuses); status != ExitWritten)
        return status;
    if (const int status = CheckOutput(options.Output, options.Inputs, options.Force, err);
        status != ExitWritten)
        return status;
    if (const int status = CheckPlot(options, options.Output, err); status != ExitWritten)
        return status;

    // Read every input and choose its models.
    std::vector<InputLines> inputs(count);
    std::vector<ModelSelection> selections(count);
    std::vector<std::vector<std::string>> missing(count);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& input = options.Inputs[i];
        try {
            inputs[i] = LoadInputLines(input);
        } catch (const RunError& error) {
            err << input << (error.Line() > 0 ? ":" + std::to_string(error.Line()) : std::string()) << ": "
                << Shown(error.what()) << "\n";
            statuses[i] = ExitFailed;
            continue;
        } catch (const std::exception& error) {
            err << Program << ": " << input << ": " << error.what() << "\n";
            statuses[i] = ExitFailed;
            continue;
        }
        bytes += inputs[i].Text().size();
        const std::vector<ModelEntry> models = ListModels(inputs[i]);
        std::vector<std::string> names;
        for (const ModelEntry& model : models)
            names.push_back(model.Name);
        std::vector<bool> ticks;
        missing[i] = CommandLineInterface::Tick(options.Models, names, ticks);
        for (std::size_t m = 0; m < models.size(); ++m)
            if (ticks[m])
                selections[i].Select(models[m].HeaderLine);
        if (models.empty()) {
            err << Program << ": " << input << ": " << messages::NoSuitableModels << "\n";
            statuses[i] = ExitNothingToConvert;
        } else if (selections[i].Empty()) {
            err << Program << ": " << input << ": holds none of the models asked for\n";
            statuses[i] = ExitNothingToConvert;
        }
    }
    bool namesMissing = false;
    for (const std::string& name : options.Models) {
        const bool nowhere =
            std::all_of(missing.begin(), missing.end(), [&](const std::vector<std::string>& m) {
                return std::find(m.begin(), m.end(), name) != m.end();
            });
        if (nowhere) {
            err << Program << ": no input holds a model named '" << name << "' with convertible strings\n";
            namesMissing = true;
        }
    }
    if (namesMissing && CombinedStatus(statuses) != ExitFailed)
        return ExitUsage;
    if (const int status = CombinedStatus(statuses); status != ExitWritten)
        return status;

    // One output for them all, sharing the state of one conversion.
    OutputLines output;
    output.Reserve(bytes * 3 + (1 << 20));
    ConversionState state;
    state.Labels = StringLabels(options.UniqueLabels);
    PlanCollector plan;
    if (!options.Plot.empty())
        state.Plan = &plan;
    std::vector<AssemblySummary> summaries(count);
    BeginOutput(options.Output, output);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& input = options.Inputs[i];
        CommandLineInterface ui(input, options.Models, false, options.Quiet, options.Output, err,
                                terminal && !options.Quiet);
        try {
            AssembleStrings(inputs[i], selections[i], state, output, &summaries[i], &ui);
        } catch (const RunError& error) {
            ui.ShowException(error.what(), error.Line());
            statuses[i] = ExitFailed;
            continue;
        }
        ui.ClearProgress();
        if (summaries[i].StringsByType.empty()) {
            ui.ShowError(messages::NothingConverted);
            statuses[i] = ExitNothingToConvert;
        }
        inputs[i] = InputLines(); // its text is no longer needed
    }
    if (const int status = CombinedStatus(statuses); status != ExitWritten) {
        err << Program << ": " << options.Output
            << ": not written: every input must convert for a merged file\n";
        return status;
    }
    FinishOutput(state, output);
    try {
        // The plan is saved with the GENIO file, both or neither; the plan first, as the small one.
        if (options.Plot.empty()) {
            SaveOutputFile(options.Output, output.Text());
        } else {
            const std::string plot = PlanText(plan);
            SaveOutputFiles({{options.Plot, plot}, {options.Output, output.Text()}});
        }
    } catch (const std::exception& error) {
        err << Program << ": " << options.Output << ": " << Windows1252ToUtf8(error.what()) << "\n";
        return ExitFailed;
    }
    if (!options.Quiet) {
        std::map<std::string, std::size_t> written;
        std::size_t models = 0;
        for (std::size_t i = 0; i < count; ++i) {
            err << Program << ": " << options.Inputs[i] << ": " << DescribeStrings(summaries[i].StringsByType)
                << " from " << Models(summaries[i].ModelsWalked) << "\n";
            models += summaries[i].ModelsWalked;
            for (const auto& [type, n] : summaries[i].StringsByType)
                written[type] += n;
        }
        err << Program << ": wrote " << DescribeStrings(written) << " from " << Models(models) << " of "
            << count << (count == 1 ? " input" : " inputs") << " to " << options.Output << "\n";
    }
    if (!options.Plot.empty() && !options.Quiet)
        err << Program << ": drew the plan in " << options.Plot << "\n";
    return ExitWritten;
}

} // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errIsTerminal) {
    Options options;
    CLI::App app{"Converts 12d ASCII files (.12da, .12daz) into MX GENIO files (.mos).", Program};
    // The same options on every system: on Windows a name such as /data/site.12da is a file.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(Program) + " 0.1.0");
    app.add_option("INPUT", options.Inputs, "the 12d ASCII files to convert")->required();
    app.add_option(
        "-o,--output", options.Output,
        "output file, or a folder for the outputs (default: each INPUT with its extension replaced "
        "by .mos, beside it)");
    // One name per use, so that a name is never taken for an input: -m A -m B site.12da.
    app.add_option("-m,--model", options.Models,
                   "convert this model (one name; repeat for more); default: every model that holds "
                   "convertible strings")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--merge", options.Merge, "write all inputs into the one GENIO file that -o names");
    app.add_option("--plot", options.Plot, "also draw the plan of what is converted into this SVG file");
    app.add_flag("-l,--list", options.List,
                 "list the models that hold convertible strings (* marks alignment models)");
    app.add_flag("-f,--force", options.Force, "replace an existing output file (never an input itself)");
    app.add_flag("-q,--quiet", options.Quiet, "print nothing but errors");
    app.add_flag("--unique-labels", options.UniqueLabels,
                 "give a string whose four-character label another string already holds a free one");
    app.positionals_at_end(false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error, out, err);
        return code == 0 ? ExitWritten : ExitUsage;
    }

    const std::size_t count = options.Inputs.size();
    if (!options.Plot.empty()) {
        // One picture of one conversion: of one input, or of the merged file.
        const char* problem = options.List ? "--plot draws what is converted, and --list converts nothing"
                              : count > 1 && !options.Merge
                                  ? "--plot draws one picture: give one input, or --merge"
                                  : nullptr;
        if (problem) {
            err << Program << ": " << problem << "\n";
            return ExitUsage;
        }
        for (const std::string& input : options.Inputs) {
            if (NamesOneFile(options.Plot, input)) {
                err << Program << ": " << options.Plot << ": the plan would replace the input file " << input
                    << "\n";
                return ExitUsage;
            }
        }
    }
    if (options.List) {
        std::vector<int> statuses;
        for (const std::string& input : options.Inputs) {
            if (count > 1)
                out << input << ":\n";
            int status = CheckInput(input, err);
            if (status == ExitWritten)
                status = ListModelsOf(input, out, err);
            statuses.push_back(status);
        }
        return CombinedStatus(statuses);
    }
    if (options.Merge)
        return MergeInputs(options, err, errIsTerminal);
    if (count > 1) {
        if (!options.Output.empty() && !IsFolder(options.Output)) {
            err << Program << ": " << options.Output
                << ": with several inputs, -o names an existing folder for the outputs (or use --merge)\n";
            return ExitUsage;
        }
        return ConvertSeveral(options, err, errIsTerminal);
    }
    // Progress is for a person watching a terminal; a script reading stderr never sees it.
    return ConvertInput(options, options.Inputs.front(), false, err, errIsTerminal && !options.Quiet, nullptr)
        .Status;
}

} // namespace genioconv
