#include "cli/CommandLine.h"

#include "convert/ConversionRun.h"
#include "convert/FileIO.h"
#include "genio/Records.h"
#include "reader/InputLines.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

namespace genioconv {

namespace {

constexpr const char* Program = "genioconv";

struct Options {
    std::string Input;
    std::string Output;
    std::vector<std::string> Models;
    bool List = false;
    bool Force = false;
    bool Quiet = false;
};

// The output beside the input: its extension replaced by ".mos".
std::string OutputBesideInput(const std::string& input) {
    return FolderOf(input) + DefaultOutputName(input);
}

// No dialogs: the models come from the options, the output name from -o, messages go to stderr.
class CommandLineInterface : public UserInterface {
public:
    CommandLineInterface(const Options& options, std::string outputName, std::ostream& err, bool showProgress)
        : options_(options), outputName_(std::move(outputName)), err_(err), showProgress_(showProgress) {}

    ~CommandLineInterface() override { ClearProgress(); }

    void ShowError(const std::string& text) override {
        ClearProgress();
        lastError_ = text;
        err_ << Program << ": " << options_.Input << ": " << text << "\n";
    }
    void ShowInformation(const std::string&) override {}
    void ShowException(const std::string& message, long line) override {
        ClearProgress();
        exceptionShown_ = true;
        err_ << options_.Input;
        if (line > 0)
            err_ << ":" << line;
        err_ << ": " << Windows1252ToUtf8(message) << "\n";
    }
    void SetBusy(bool) override {}

    void CreateModelSelection() override { items_.clear(); }
    void AddModel(const std::string& name, std::uint32_t colour) override {
        items_.push_back({name, colour == ModelColourAlignment, false});
    }
    bool ShowModelSelection() override {
        // The selection is made once from the options; there is nobody to ask again.
        if (shown_)
            return false;
        shown_ = true;
        if (options_.Models.empty()) {
            for (Item& item : items_)
                item.Ticked = true;
            return true;
        }
        for (const std::string& wanted : options_.Models) {
            const std::string name = Utf8ToWindows1252(wanted);
            bool found = false;
            for (Item& item : items_) {
                if (item.Name == name) {
                    item.Ticked = true;
                    found = true;
                }
            }
            if (!found)
                missingModels_.push_back(wanted);
        }
        return missingModels_.empty();
    }
    std::size_t TickedCount() override {
        return static_cast<std::size_t>(
            std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.Ticked; }));
    }
    bool IsTicked(std::size_t item) override { return item < items_.size() && items_[item].Ticked; }
    void ReleaseModelSelection() override {}

    std::optional<std::string> AskSaveFileName(const std::string&) override { return outputName_; }
    std::optional<std::string> AskOutputFileName(const std::string& fileName) override { return fileName; }

    void ReportDroppedString(const DroppedString& dropped) override {
        if (options_.Quiet)
            return;
        ClearProgress();
        err_ << Program << ": warning: " << options_.Input << ":" << dropped.Line << ": string '"
             << Windows1252ToUtf8(dropped.Name) << "' of model '" << Windows1252ToUtf8(dropped.Model)
             << "' was not written: " << dropped.Reason << "\n";
    }

    void ReportWarning(const StringWarning& warning) override {
        if (options_.Quiet)
            return;
        ClearProgress();
        err_ << Program << ": warning: " << options_.Input << ":" << warning.Line << ": string '"
             << Windows1252ToUtf8(warning.Name) << "' of model '" << Windows1252ToUtf8(warning.Model)
             << "': " << warning.Text << "\n";
    }

    // One line on the terminal, rewritten in place as the percentage grows and wiped when the
    // conversion is over or anything else is to be said.
    void ShowProgress(std::size_t done, std::size_t total) override {
        if (!showProgress_ || total == 0)
            return;
        if (done >= total) {
            ClearProgress();
            return;
        }
        const int percent = static_cast<int>(done * 100 / total);
        if (progressOnScreen_ && percent == lastPercent_)
            return;
        lastPercent_ = percent;
        progressOnScreen_ = true;
        err_ << "\r" << Program << ": converting " << options_.Input << ": " << percent << "%" << std::flush;
    }

    // Removes the progress line, if one is on the terminal, so that the next message starts clean.
    void ClearProgress() {
        if (!progressOnScreen_)
            return;
        progressOnScreen_ = false;
        err_ << "\r\033[K" << std::flush;
    }

    const std::vector<std::string>& MissingModels() const { return missingModels_; }
    const std::string& LastError() const { return lastError_; }
    bool ExceptionShown() const { return exceptionShown_; }

private:
    struct Item {
        std::string Name;
        bool Alignment;
        bool Ticked;
    };
    const Options& options_;
    std::string outputName_;
    std::ostream& err_;
    std::vector<Item> items_;
    std::vector<std::string> missingModels_;
    std::string lastError_;
    bool shown_ = false;
    bool exceptionShown_ = false;
    bool showProgress_ = false;
    bool progressOnScreen_ = false;
    int lastPercent_ = -1;
};

int ListModelsOf(const Options& options, std::ostream& out, std::ostream& err) {
    try {
        const InputLines lines = LoadInputLines(options.Input);
        const std::vector<ModelEntry> models = ListModels(lines);
        if (models.empty()) {
            err << Program << ": " << options.Input << ": " << messages::NoSuitableModels << "\n";
            return ExitNothingToConvert;
        }
        // One model a line; "*" marks the models that hold alignment strings.
        for (const ModelEntry& model : models)
            out << (model.HasAlignment ? "* " : "  ") << Windows1252ToUtf8(model.Name) << "\n";
        return ExitWritten;
    } catch (const std::exception& error) {
        err << Program << ": " << error.what() << "\n";
        return ExitUsage;
    }
}

// "3 design strings, 1 interface cut, ..." for the summary line.
std::string DescribeStrings(const AssemblySummary& summary) {
    static const std::pair<const char*, const char*> Words[] = {
        {"3D", "design"}, {"5D", "interface cut"}, {"12D", "geometry"}, {"6D", "master alignment"}};
    std::string text;
    std::size_t total = 0;
    for (const auto& [code, word] : Words) {
        const auto found = summary.StringsByType.find(code);
        const std::size_t count = found == summary.StringsByType.end() ? 0 : found->second;
        total += count;
        if (count == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(count) + " " + word;
    }
    return total == 0 ? "no strings" : text + (total == 1 ? " string" : " strings");
}

} // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errIsTerminal) {
    Options options;
    CLI::App app{"Converts a 12d ASCII file (.12da) into an MX GENIO file (.mos).", Program};
    // The same options on every system: on Windows a name such as /data/site.12da is a file.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(Program) + " 0.1.0");
    app.add_option("INPUT", options.Input, "the 12d ASCII file to convert")->required();
    app.add_option("-o,--output", options.Output,
                   "output file (default: INPUT with its extension replaced by .mos, beside it)");
    app.add_option("-m,--model", options.Models,
                   "convert this model; repeatable; default: every model that holds convertible strings")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("-l,--list", options.List,
                 "list the models that hold convertible strings (* marks alignment models)");
    app.add_flag("-f,--force", options.Force, "replace an existing output file (never the input itself)");
    app.add_flag("-q,--quiet", options.Quiet, "print nothing but errors");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error, out, err);
        return code == 0 ? ExitWritten : ExitUsage;
    }

    if (!FileExists(options.Input)) {
        err << Program << ": " << options.Input << ": " << messages::FileNotFound << "\n";
        return ExitUsage;
    }
    if (!IsReadable(options.Input)) {
        err << Program << ": " << options.Input << ": the file cannot be read\n";
        return ExitUsage;
    }
    if (options.List)
        return ListModelsOf(options, out, err);

    const std::string output = options.Output.empty() ? OutputBesideInput(options.Input) : options.Output;
    // Whatever --force says, the output never replaces the file being converted, however the two
    // names are spelled (an input named .mos, a link, "..").
    if (IsSameFile(output, options.Input)) {
        err << Program << ": " << output << ": the output would replace the input file " << options.Input
            << "; choose another output file\n";
        return ExitUsage;
    }
    if (!options.Force && PathExists(output)) {
        err << Program << ": " << output << ": the output file exists; use --force to replace it\n";
        return ExitUsage;
    }

    RunSettings settings;
    settings.InputFileName = options.Input;
    RunReport report;
    bool cancelled = false;
    // Progress is for a person watching a terminal; a script reading stderr never sees it.
    CommandLineInterface ui(options, output, err, errIsTerminal && !options.Quiet);
    const bool assembled = ProcessFile(settings, ui, cancelled, &report);
    ui.ClearProgress();

    if (!ui.MissingModels().empty()) {
        for (const std::string& name : ui.MissingModels())
            err << Program << ": " << options.Input << ": no model named '" << name
                << "' holds convertible strings\n";
        return ExitUsage;
    }
    if (report.Failed)
        return ExitFailed;
    if (cancelled)
        return ExitNothingToConvert;
    if (!assembled) {
        err << Program << ": " << messages::ErrorProcessingFile(options.Input) << "\n";
        return ExitFailed;
    }
    if (!options.Quiet) {
        err << Program << ": wrote " << DescribeStrings(report.Summary) << " from "
            << report.Summary.ModelsWalked << (report.Summary.ModelsWalked == 1 ? " model" : " models")
            << " to " << report.OutputFileName << "\n";
    }
    return report.Saved ? ExitWritten : ExitFailed;
}

} // namespace genioconv
