#include "convert/Assembly.h"

#include "base/Basics.h"
#include "convert/FileIO.h"
#include "genio/StringNames.h"
#include "reader/LineWords.h"

#include <algorithm>
#include <new>

namespace genioconv {

namespace {

// Calls `onString(line, header)` for every string of the model whose header is at `header`, from
// the line after it to the next model header or the end; `onString` returns the last line of the
// string it handled (the walk goes on after it). The one walk over a model's strings: listing a
// model and converting it see the same strings.
template <typename OnString>
void ForEachStringOfModel(const InputLines& lines, std::size_t header, OnString onString,
                          ProgressMeter* progress = nullptr) {
    LineWords words;
    for (std::size_t j = header + 1; j < lines.Count(); ++j) {
        if (progress)
            progress->AtLine(j);
        const BlockStartLine line = ClassifyLine(lines, j, words);
        if (line.ModelHeader)
            break;
        if (line.StringStart)
            j = onString(line, j);
    }
}

// The last line of the string whose header is at `header`.
std::size_t StringEnd(const InputLines& lines, std::size_t header) {
    const LineBlock block = StringBlockAt(lines, header);
    return block.Closed ? block.Closing : lines.Count();
}

// "1 alignment", "12 point strings".
std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What the model whose header is at `header` holds.
ModelContents CountModelContents(const InputLines& lines, std::size_t header) {
    // Point strings (2d, 3d, 4d), interface strings, alignments, super strings and super
    // alignments: the kinds the model selection tells apart.
    ModelContents holds;
    ForEachStringOfModel(lines, header, [&](const BlockStartLine& line, std::size_t at) {
        if (line.Convertible) {
            switch (line.Kind) {
            case skAlignment:
                ++holds.Alignments;
                break;
            case skSuper:
                ++holds.SuperStrings;
                break;
            case skSuperAlignment:
                ++holds.SuperAlignments;
                break;
            case skInterface:
                ++holds.InterfaceStrings;
                break;
            default:
                ++holds.PointStrings;
                break;
            }
        }
        return StringEnd(lines, at);
    });
    return holds;
}

// What a model holds, in words: "12 point strings, 2 alignments".
std::string DescribeModelContents(const ModelContents& holds) {
    std::string text;
    const auto add = [&text](std::size_t count, const char* one, const char* many) {
        if (count == 0)
            return;
        if (!text.empty())
            text += ", ";
        text += Count(count, one, many);
    };
    add(holds.PointStrings, "point string", "point strings");
    add(holds.InterfaceStrings, "interface string", "interface strings");
    add(holds.SuperStrings, "super string", "super strings");
    add(holds.Alignments, "alignment", "alignments");
    add(holds.SuperAlignments, "super alignment", "super alignments");
    return text;
}

// Calls `onModel(header)` for every model that `selection` ticks, walking the file's blocks as
// OutputAssembly::Add does.
template <typename OnModel>
void ForEachChosenModel(const InputLines& lines, const ModelSelection& selection, OnModel onModel) {
    StringBlockTracker tracker;
    LineWords words;
    for (std::size_t i = lines.NextLineWith(0, BlockLineFlags); i < lines.Count();
         i = lines.NextLineWith(i + 1, BlockLineFlags)) {
        const BlockStartLine line = ClassifyLine(lines, i, words);
        if (!tracker.InString() && line.ModelHeader && selection.IsModelSelected(i))
            onModel(i);
        tracker.Update(line.StringStart, BracesOf(lines, i));
    }
}

// The labels that the convertible strings of the chosen models ask for, told to `labels`.
void ForeseeChosenLabels(const InputLines& lines, const ModelSelection& selection, StringLabels& labels) {
    ForEachChosenModel(lines, selection, [&](std::size_t model) {
        ForEachStringOfModel(lines, model, [&](const BlockStartLine& string, std::size_t header) {
            if (string.Convertible)
                ForeseeLabels(lines, header, string.Kind, labels);
            return StringEnd(lines, header);
        });
    });
}

void BeginOutput(const std::string& fileName, OutputLines& output) {
    output.Add(OutputHeader(fileName));
    output.Add(records::RadiusRecord);
}

void FinishOutput(ConversionState& state, OutputLines& output) {
    if (!state.Names.empty()) {
        MakeStringNamesUnique(state.Names);
        WriteStringNamesTable(state.Names, output);
    }
    output.Add(records::EndOfData);
    output.Add(records::Finish);
}

} // namespace

std::vector<ModelListing> ListModelContents(const InputLines& lines) {
    std::vector<ModelListing> listings;
    for (const ModelEntry& model : ListModels(lines)) {
        const ModelContents holds = CountModelContents(lines, model.HeaderLine);
        listings.push_back({model.Name, model.HeaderLine, model.HasAlignment, DescribeModelContents(holds), holds});
    }
    return listings;
}

std::string DescribeStrings(const std::map<std::string, std::size_t>& byType) {
    static const std::pair<const char*, const char*> Words[] = {
        {"3D", "design"}, {"5D", "interface cut"}, {"12D", "geometry"}, {"6D", "master alignment"}};
    std::string text;
    std::size_t total = 0;
    for (const auto& [code, word] : Words) {
        const auto found = byType.find(code);
        const std::size_t count = found == byType.end() ? 0 : found->second;
        total += count;
        if (count == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(count) + " " + word;
    }
    return total == 0 ? "no strings" : text + (total == 1 ? " string" : " strings");
}

std::string OutputHeader(const std::string& fileName) {
    // File names arrive in the system's encoding (UTF-8); the header is Windows-1252 like all output.
    return HeaderRecord(Utf8ToWindows1252(fileName));
}

std::string DefaultOutputName(const std::string& inputFileName) {
    return BaseName(inputFileName) + ".mos";
}

RunFailure FailureOf(const std::exception& error, const std::string& file) {
    RunFailure failure;
    failure.Message = error.what();
    failure.File = file;
    if (const auto* runError = dynamic_cast<const RunError*>(&error))
        failure.Line = runError->Line();
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        failure.Message = "Out of memory";
    return failure;
}

OutputAssembly::OutputAssembly(Settings settings, std::optional<std::string> headerName, OutputLines output)
    : noticeFound_(std::move(settings.NoticeFound)), output_(std::move(output)) {
    state_.Labels = StringLabels(settings.UniqueLabels);
    state_.Plan = settings.Plan;
    state_.Stop = settings.Stop;
    if (settings.BothCores && SideThread::Worthwhile()) {
        side_ = std::make_unique<SideThread>();
        state_.Side = side_.get();
    }
    if (headerName)
        BeginOutput(*headerName, output_);
}

void OutputAssembly::ReserveFor(std::size_t inputBytes) {
    // Point records are about twice their input lines.
    output_.Reserve(inputBytes * 3 + (1 << 20));
}

void OutputAssembly::Foresee(const InputLines& lines, const ModelSelection& selection) {
    if (!state_.Labels.Unique())
        return;
    ForeseeChosenLabels(lines, selection, state_.Labels);
    foreseen_.push_back(&lines);
}

AssemblySummary OutputAssembly::Add(const InputLines& lines, const ModelSelection& selection,
                                    const ProgressHooks& hooks) {
    AssemblySummary summary;
    state_.Progress = ProgressMeter(&hooks, lines.Count(), state_.Stop);
    state_.ReadByPlaceNoted = false;
    const std::size_t namesBefore = state_.Names.size();
    StringBlockTracker tracker;
    LineWords words;
    const std::size_t count = lines.Count();
    // A file changed under the walk (seen where it lies, see LoadInputLines) gives neither a result
    // nor the error its changed bytes led to, but says what happened.
    try {
        // A file whose blocks are not whole is not converted as if it were complete (also when
        // its lines did not come through LoadInputLines).
        CheckBlocksClosed(lines);
        if (state_.Labels.Unique()) {
            const auto told = std::find(foreseen_.begin(), foreseen_.end(), &lines);
            if (told == foreseen_.end())
                ForeseeChosenLabels(lines, selection, state_.Labels);
            else
                foreseen_.erase(told);
        }
        for (std::size_t i = lines.NextLineWith(0, BlockLineFlags); i < count;
             i = lines.NextLineWith(i + 1, BlockLineFlags)) {
            state_.Progress.AtLine(i);
            const BlockStartLine line = ClassifyLine(lines, i, words);
            if (!tracker.InString() && line.ModelHeader && selection.IsModelSelected(i)) {
                state_.ModelName = GetModelName(lines, i);
                ForEachStringOfModel(
                    lines, i,
                    [&](const BlockStartLine& string, std::size_t header) {
                        if (!string.Convertible)
                            return StringEnd(lines, header);
                        std::size_t last = header;
                        StringOutcome outcome = ConvertString(lines, last, state_, output_);
                        for (StringWarning& warning : outcome.Warnings) {
                            warning.Model = state_.ModelName;
                            Tell(summary, Notice{nullptr, &warning});
                            if (summary.WarningCount++ < KeptNotices) {
                                summary.Warnings.push_back(std::move(warning));
                                summary.DroppedInTurn.push_back(false);
                            }
                        }
                        if (!outcome.Wrote) {
                            DroppedString dropped{state_.ModelName, outcome.Name, header + 1, outcome.Reason,
                                                  outcome.Kind};
                            Tell(summary, Notice{&dropped, nullptr});
                            if (summary.DroppedCount++ < KeptNotices) {
                                summary.Dropped.push_back(std::move(dropped));
                                summary.DroppedInTurn.push_back(true);
                            }
                        }
                        state_.Progress.CheckCancel();
                        return last;
                    },
                    &state_.Progress);
                ++summary.ModelsWalked;
            }
            tracker.Update(line.StringStart, BracesOf(lines, i));
        }
    } catch (const RunError&) {
        if (lines.BytesLost())
            throw RunError(messages::FileChangedWhileRead);
        throw;
    }
    if (lines.BytesLost())
        throw RunError(messages::FileChangedWhileRead);
    state_.Progress.Finish();
    for (std::size_t k = namesBefore; k < state_.Names.size(); ++k) {
        const std::string& entry = state_.Names[k];
        const std::size_t separator = entry.find(StringNameSeparator);
        ++summary.StringsByType[entry.substr(separator + 1)];
    }
    return summary;
}

void OutputAssembly::Tell(const AssemblySummary&, const Notice& notice) const {
    if (noticeFound_)
        noticeFound_(notice);
}

OutputLines& OutputAssembly::Finish() {
    if (!finished_)
        FinishOutput(state_, output_);
    finished_ = true;
    return output_;
}

void AssembleOutput(const InputLines& lines, const std::string& inputFileName,
                    const ModelSelection& selection, OutputLines& output, AssemblySummary* summary,
                    PlanCollector* plan, bool uniqueLabels) {
    OutputAssembly assembly({uniqueLabels, plan, nullptr, false, {}}, inputFileName, std::move(output));
    AssemblySummary added = assembly.Add(lines, selection);
    output = std::move(assembly.Finish());
    if (summary)
        *summary = std::move(added);
}

} // namespace genioconv
