#include "cli/CommandLine.h"

#include "cli/JsonReport.h"

#include "base/Windows1252.h"
#include "convert/Conversion.h"
#include "convert/FileIO.h"
#include "platform/Platform.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace genioconv {

std::string Shown(std::string_view utf8) {
    // C0 controls, DEL and the C1 controls (U+0080 to U+009F) as escapes; a byte that is no part
    // of a letter as one too.
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto escape = [](std::string& to, unsigned char c) {
        if (c == '\t') {
            to += "\\t";
            return;
        }
        to += "\\x";
        to.push_back(Hex[c >> 4]);
        to.push_back(Hex[c & 15]);
    };
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t k = 0; k < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[k]);
        const std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3
                                               : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        if (length == 0 || !IsUtf8(utf8.substr(k, length))) {
            escape(shown, c);
            ++k;
        } else if (length == 1 && (c < 32 || c == 127)) {
            escape(shown, c);
            ++k;
        } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[k + 1]) < 0xA0) {
            escape(shown, static_cast<unsigned char>(utf8[k + 1]));
            k += 2;
        } else {
            shown.append(utf8.substr(k, length));
            k += length;
        }
    }
    return shown;
}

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
    std::string Plot;  // the SVG file of the plan, when asked for
    unsigned Jobs = 0; // threads at most; 0: one per core
    std::string Report = "text"; // "json": the report as JSON on standard output
    std::string Format;          // "genio" or "landxml"; empty: as the output's name says
};

std::string Models(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " model" : " models");
}

// An input as messages name it: standard input as compilers name it.
std::string InputName(const std::string& input) {
    return IsStandardStream(input) ? "<stdin>" : input;
}

// Where an output went, as messages say it.
std::string OutputPlace(const std::string& output) {
    return IsStandardStream(output) ? "standard output" : output;
}

// What a run says on stderr: each input's warnings and failures as the library tells of them, one
// summary line per input and, for several, a total; a progress line on a terminal.
class Messages {
public:
    Messages(const Options& options, std::ostream& err, bool terminal)
        : options_(options), err_(err), progress_(terminal && !options.Quiet) {}
    ~Messages() { ClearProgress(); }

    // How far the conversion has come: one input's percentage, or the files and megabytes of
    // several converted side by side; wiped when an input is done or anything else is to be said.
    void Progress(const ConversionProgress& progress) {
        if (!progress_ || progress.BytesTotal == 0)
            return;
        FlushNotices();
        if (progress.Input) {
            if (progress.BytesDone >= progress.BytesTotal) {
                ClearProgress();
                return;
            }
            const int percent = static_cast<int>(progress.BytesDone * 100 / progress.BytesTotal);
            if (onScreen_ && percent == lastPercent_)
                return;
            lastPercent_ = percent;
            // Known to be on the terminal before it is: a stop in between wipes a clean line.
            platform::SetProgressLineShown(true);
            err_ << "\r" << Program << ": converting " << InputName(*progress.Input) << ": " << percent << "%"
                 << std::flush;
        } else {
            // Megabytes with one decimal, so that small files move the figure too.
            const auto megabytes = [](std::uint64_t bytes) {
                return std::to_string(bytes / 1000000) + "." + std::to_string(bytes / 100000 % 10);
            };
            platform::SetProgressLineShown(true);
            err_ << "\r" << Program << ": converting: " << progress.InputsDone << " of "
                 << progress.InputCount << " files, " << megabytes(progress.BytesDone) << " of "
                 << megabytes(progress.BytesTotal) << " MB" << std::flush;
        }
        onScreen_ = true;
    }

    void ClearProgress() {
        if (onScreen_)
            err_ << "\r\033[K" << std::flush;
        onScreen_ = false;
        platform::SetProgressLineShown(false);
    }

    // A string that wrote nothing, or a warning: said with the input's others, in the order they
    // arose. Gathered into writes of some size: a survey may hold thousands of them, and the error
    // stream writes each piece it is given on its own.
    void Notice(const std::string& input, const genioconv::Notice& notice) {
        if (options_.Quiet)
            return;
        if (notice.Dropped) {
            const DroppedString& d = *notice.Dropped;
            notices_ += std::string(Program) + ": warning: " + InputName(input) + ":" + std::to_string(d.Line) +
                        ": string '" + Shown(d.Name) + "' of model '" + Shown(d.Model) +
                        "' was not written: " + Shown(d.Reason) + "\n";
        } else if (notice.Warning) {
            const StringWarning& w = *notice.Warning;
            notices_ += std::string(Program) + ": warning: " + InputName(input) + ":" + std::to_string(w.Line) +
                        ": string '" + Shown(w.Name) + "' of model '" + Shown(w.Model) + "': " + Shown(w.Text) +
                        "\n";
        }
        if (notices_.size() >= (std::size_t{64} << 10))
            FlushNotices();
    }

    void FlushNotices() {
        if (notices_.empty())
            return;
        ClearProgress();
        err_ << notices_;
        notices_.clear();
    }

    // One input is done: its warnings and dropped strings in the order they arose, then why it
    // failed or wrote nothing, or what it wrote.
    void InputDone(const InputReport& report) {
        FlushNotices();
        ClearProgress();
        const bool several = options_.Inputs.size() > 1;
        switch (report.ExitStatus) {
        case ExitUsage:
            if (!report.MissingModels.empty() && !several) {
                for (const std::string& name : report.MissingModels)
                    err_ << Program << ": " << InputName(report.Input) << ": no model named '" << name
                         << "' holds convertible strings\n";
            } else {
                Refusal(report.Failure);
            }
            break;
        case ExitFailed:
            Failure(report);
            break;
        case ExitNothingToConvert:
            if (report.End != Outcome::Cancelled)
                err_ << Program << ": " << InputName(report.Input) << ": " << Shown(report.Failure.Message)
                     << "\n";
            break;
        default:
            if (!options_.Quiet && !options_.Merge) {
                err_ << Program << ": " << (several ? report.Input + ": " : std::string()) << "wrote "
                     << DescribeStrings(report.Summary.StringsByType, report.Format) << " from "
                     << Models(report.Summary.ModelsWalked) << " to " << OutputPlace(report.Output) << "\n";
            }
        }
    }

    // The whole call is done: what it came to, and the exit status.
    int Done(const ConversionReport& report) {
        FlushNotices();
        ClearProgress();
        if (!report.Failure.Message.empty()) {
            if (!report.MissingModels.empty()) {
                for (const std::string& name : report.MissingModels)
                    err_ << Program << ": no input holds a model named '" << name
                         << "' with convertible strings\n";
            } else {
                Refusal(report.Failure);
            }
        }
        if (options_.Quiet)
            return report.ExitStatus;
        const std::size_t count = report.Inputs.size();
        if (options_.Merge && report.End == Outcome::Saved) {
            std::map<std::string, std::size_t> written;
            std::size_t models = 0;
            for (const InputReport& input : report.Inputs) {
                err_ << Program << ": " << InputName(input.Input) << ": "
                     << DescribeStrings(input.Summary.StringsByType, input.Format) << " from "
                     << Models(input.Summary.ModelsWalked) << "\n";
                models += input.Summary.ModelsWalked;
                for (const auto& [type, n] : input.Summary.StringsByType)
                    written[type] += n;
            }
            err_ << Program << ": wrote " << DescribeStrings(written, report.Inputs.front().Format) << " from " << Models(models) << " of "
                 << count << (count == 1 ? " input" : " inputs") << " to " << OutputPlace(report.Output) << "\n";
        } else if (!options_.Merge && count > 1) {
            std::map<std::string, std::size_t> written;
            std::size_t models = 0, outputs = 0;
            // The outputs of one call are all of one format (--format, or -o FOLDER naming each).
            OutputFormat format = OutputFormat::Genio;
            for (const InputReport& input : report.Inputs) {
                if (input.ExitStatus != ExitWritten)
                    continue;
                ++outputs;
                format = input.Format;
                models += input.Summary.ModelsWalked;
                for (const auto& [type, n] : input.Summary.StringsByType)
                    written[type] += n;
            }
            err_ << Program << ": " << count << " inputs: wrote " << DescribeStrings(written, format) << " from "
                 << Models(models) << " into " << outputs << (outputs == 1 ? " file" : " files");
            if (outputs < count)
                err_ << "; " << count - outputs << (count - outputs == 1 ? " input" : " inputs")
                     << " not written";
            err_ << "\n";
        }
        if (!options_.Plot.empty() && report.ExitStatus == ExitWritten)
            err_ << Program << ": drew the plan " << (IsStandardStream(options_.Plot) ? "on " : "in ")
                 << OutputPlace(options_.Plot) << "\n";
        return report.ExitStatus;
    }

private:
    // A run refused before it converted: "genioconv: FILE: why".
    void Refusal(const RunFailure& failure) {
        err_ << Program << ": " << (failure.File.empty() ? std::string() : InputName(failure.File) + ": ")
             << Shown(failure.Message) << "\n";
    }

    // A conversion that failed: "FILE:LINE: message", as a compiler says it.
    void Failure(const InputReport& report) {
        const RunFailure& failure = report.Failure;
        if (failure.Message.empty()) {
            err_ << Program << ": " << messages::ErrorProcessingFile(InputName(report.Input)) << "\n";
            return;
        }
        err_ << InputName(report.Input)
             << (failure.Line > 0 ? ":" + std::to_string(failure.Line) : std::string()) << ": "
             << Shown(failure.Message) << "\n";
    }

    const Options& options_;
    std::ostream& err_;
    const bool progress_;
    std::string notices_; // said at the next chance
    bool onScreen_ = false;
    int lastPercent_ = -1;
};

int ListModels(const Options& options, std::ostream& out, std::ostream& err) {
    const bool json = options.Report == "json";
    JsonReport document(out);
    int worst = ExitWritten;
    for (const std::string& input : options.Inputs) {
        if (options.Inputs.size() > 1 && !json)
            out << InputName(input) << ":\n";
        const ModelsReport report = ListFileModels(input, true);
        if (json)
            document.Listed(input, report);
        if (report.ExitStatus == ExitWritten) {
            if (json)
                continue;
            // One model a line; "*" marks the models that hold alignment strings.
            for (const ModelListing& model : report.Models)
                out << (model.HasAlignment ? "* " : "  ") << Shown(model.Name) << "\n";
        } else if (report.ExitStatus == ExitNothingToConvert || report.Failure.Line <= 0) {
            err << Program << ": " << InputName(input) << ": " << Shown(report.Failure.Message) << "\n";
        } else {
            // An input that cannot be read as a whole file: FILE:LINE: message, as a conversion says it.
            err << InputName(input) << ":" << report.Failure.Line << ": " << Shown(report.Failure.Message) << "\n";
        }
        // The worst of the inputs: a file that cannot be read, then one with nothing to list.
        if (report.ExitStatus == ExitUsage ||
            (report.ExitStatus == ExitNothingToConvert && worst == ExitWritten))
            worst = report.ExitStatus;
    }
    if (json)
        document.ListingDone(worst);
    return worst;
}

// The help's layout: each option's names on the left, its description wrapped to 80 columns on the
// right (beside the names where they leave room), as the manual pages of the Unix tools have it.
class HelpLayout : public CLI::Formatter {
public:
    HelpLayout() { column_width(NameColumn); }

    std::string make_option(const CLI::Option* option, bool positional) const override {
        const std::string names = "  " + make_option_name(option, positional) + make_option_opts(option);
        const std::string indent(NameColumn, ' ');
        std::ostringstream out;
        std::string line = names.size() + 2 <= NameColumn ? names + std::string(NameColumn - names.size(), ' ')
                                                          : (out << names << "\n", indent);
        std::istringstream words(make_option_desc(option));
        bool first = true;
        for (std::string word; words >> word; first = false) {
            if (!first && line.size() + 1 + word.size() > Width) {
                out << line << "\n";
                line = indent;
                first = true;
            }
            line += (first ? "" : " ") + word;
        }
        out << line << "\n";
        return out.str();
    }

private:
    static constexpr std::size_t NameColumn = 24;
    static constexpr std::size_t Width = 80;
};

// The status of a run whose result went to `out` (standard output): a failure to write it there
// (a full disk, a closed stream) fails the run, however it went otherwise.
int Written(int status, std::ostream& out, std::ostream& err) {
    errno = 0;
    if (out.flush())
        return status;
    const int error = errno;
    err << Program << ": cannot write to standard output"
        << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return ExitFailed;
}

// Options that do not fit together, in the command line's own words; empty when they fit.
std::string WhyOptionsConflict(const Options& options) {
    const std::size_t count = options.Inputs.size();
    if (!options.Plot.empty()) {
        // One picture of one conversion: of one input, or of the merged file.
        if (options.List)
            return "--plot draws what is converted, and --list converts nothing";
        if (count > 1 && !options.Merge)
            return "--plot draws one picture: give one input, or --merge";
    }
    if (options.Report == "json" && (IsStandardStream(options.Output) || IsStandardStream(options.Plot)))
        return "--report json takes standard output: name a file for the " +
               std::string(IsStandardStream(options.Output) ? "GENIO file" : "plan");
    if (options.List)
        return {};
    if (options.Merge && (options.Output.empty() || IsFolder(options.Output)))
        return "--merge writes one file: name it with -o FILE";
    if (!options.Merge && count > 1 && !options.Output.empty() && !IsFolder(options.Output))
        return options.Output +
               ": with several inputs, -o names an existing folder for the outputs (or use --merge)";
    return {};
}

} // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errIsTerminal) {
    Options options;
    CLI::App app{"Converts 12d ASCII files (.12da, .12daz) into MX GENIO files (.mos), or LandXML 1.2 (.xml).", Program};
    app.formatter(std::make_shared<HelpLayout>());
    app.footer("Exit status: 0 written; 1 the conversion failed; 2 a usage error or an input that cannot be\n"
               "read; 3 nothing to convert.");
    // The same options on every system: on Windows a name such as /data/site.12da is a file.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(Program) + " " + Version());
    app.add_option("INPUT", options.Inputs, "the 12d ASCII files to convert (- reads standard input)")
        ->required()
        ->option_text("...");
    app.add_option("-o,--output", options.Output,
                   "the output file, a folder for the outputs, or - for standard output (default: each "
                   "INPUT with its extension replaced by .mos, beside it)")
        ->option_text("FILE");
    // One name per use, so that a name is never taken for an input: -m A -m B site.12da.
    app.add_option("-m,--model", options.Models,
                   "convert this model (one name; repeat for more); default: every model that holds "
                   "convertible strings")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->option_text("NAME");
    app.add_flag("--merge", options.Merge, "write all inputs into the one file that -o names");
    app.add_option("--format", options.Format,
                   "write genio (MX GENIO) or landxml (LandXML 1.2); default: as the output's name "
                   "says (.xml is LandXML), else genio")
        ->check(CLI::IsMember({"genio", "landxml"}).description(""))
        ->option_text("FORMAT");
    app.add_option("--plot", options.Plot,
                   "also draw the plan of what is converted into this SVG file (- for standard output)")
        ->option_text("FILE");
    app.add_flag("-l,--list", options.List,
                 "list the models that hold convertible strings (* marks alignment models)");
    app.add_flag("-f,--force", options.Force, "replace an existing output file (never an input itself)");
    app.add_flag("-q,--quiet", options.Quiet, "print nothing but errors");
    app.add_flag("--unique-labels", options.UniqueLabels,
                 "give a string whose four-character label another string already holds a free one");
    app.add_option("--report", options.Report,
                   "how the run's report is given: text (on standard error, the default) or json (a "
                   "document on standard output, described in docs/report.schema.json; the messages "
                   "stay on standard error)")
        ->check(CLI::IsMember({"text", "json"}).description(""))
        ->option_text("FORMAT");
    app.add_option("-j,--jobs", options.Jobs,
                   "use at most N threads (default: one for each processor the program may use); the "
                   "output is the same")
        ->check(CLI::Range(1u, 1024u))
        ->option_text("N");
    app.positionals_at_end(false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error, out, err);
        return code == 0 ? Written(ExitWritten, out, err) : ExitUsage;
    }
    if (const std::string why = WhyOptionsConflict(options); !why.empty()) {
        err << Program << ": " << why << "\n";
        return ExitUsage;
    }
    if (options.List)
        return Written(ListModels(options, out, err), out, err);

    Messages messages(options, err, errIsTerminal);
    std::optional<JsonReport> document;
    if (options.Report == "json")
        document.emplace(out);
    ConversionOptions conversion;
    conversion.Inputs = options.Inputs;
    conversion.Models = options.Models;
    conversion.Output = options.Output;
    conversion.Merge = options.Merge;
    conversion.Force = options.Force;
    conversion.UniqueLabels = options.UniqueLabels;
    conversion.Plot = options.Plot;
    conversion.Workers = options.Jobs;
    conversion.StandardStreams = true;
    if (!options.Format.empty())
        conversion.Format = options.Format == "landxml" ? OutputFormat::LandXml : OutputFormat::Genio;
    conversion.Progress = [&messages](const ConversionProgress& progress) { messages.Progress(progress); };
    conversion.NoticeFound = [&](const std::string& input, const genioconv::Notice& notice) {
        messages.Notice(input, notice);
        if (document)
            document->Notice(input, notice);
    };
    conversion.InputDone = [&](const InputReport& report) {
        messages.InputDone(report);
        if (document)
            document->InputDone(report);
    };
    const ConversionReport report = Convert(conversion);
    if (document)
        document->Done(report);
    const int status = messages.Done(report);
    return document ? Written(status, out, err) : status;
}

} // namespace genioconv
