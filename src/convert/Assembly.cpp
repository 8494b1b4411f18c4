#include "convert/Assembly.h"

#include "base/Basics.h"
#include "convert/FileIO.h"
#include "genio/StringNames.h"
#include "reader/LineWords.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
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

void FinishOutput(StringNames& names, OutputLines& output) {
    if (!names.empty()) {
        MakeStringNamesUnique(names);
        WriteStringNamesTable(names, output);
    }
    output.Add(records::EndOfData);
    output.Add(records::Finish);
}

} // namespace

std::vector<ModelListing> ListModelContents(const InputLines& lines) {
    std::vector<ModelListing> listings;
    for (const ModelEntry& model : ListModels(lines)) {
        const ModelContents holds = CountModelContents(lines, model.HeaderLine);
        listings.push_back(
            {model.Name, model.HeaderLine, model.HasAlignment, DescribeModelContents(holds), holds});
    }
    return listings;
}

std::string DescribeStrings(const std::map<std::string, std::size_t>& byType, OutputFormat format) {
    const auto written = [&byType](const char* code) {
        const auto found = byType.find(code);
        return found == byType.end() ? std::size_t{0} : found->second;
    };
    if (format == OutputFormat::LandXml) {
        // Each alignment is one master string of the GENIO file; each point string one 3D or 5D.
        const std::size_t alignments = written("6D");
        const std::size_t points = written("3D") + written("5D");
        std::string text;
        if (alignments > 0)
            text = std::to_string(alignments) + (alignments == 1 ? " alignment" : " alignments");
        if (points > 0)
            text += (text.empty() ? "" : ", ") + std::to_string(points) +
                    (points == 1 ? " point string" : " point strings");
        return text.empty() ? "no strings" : text;
    }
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

namespace {

// The strings converted ahead of their turn go in tasks of a few strings each, about this many
// lines of points (an alignment's line counts for AlignmentLineWeight: it makes many records).
constexpr std::size_t TaskLines = 4096;
constexpr std::size_t AlignmentLineWeight = 32;
// A string of points of at least this many lines is converted by the writing thread itself,
// which shares its blocks with the others in pieces.
constexpr std::size_t LargeStringLines = 16384;
// Tasks ahead of the one written, for each thread.
constexpr std::size_t TasksAheadPerThread = 2;
// The records of strings converted ahead go in pieces of about this many bytes; the pieces made
// and not yet written hold at most about WindowBytes (a thread whose task is next to be written
// never waits for room), and a task that the writing thread converts while it waits for its
// turn at most HelpBytes.
constexpr std::size_t PieceBytes = std::size_t{256} << 10;
constexpr std::size_t WindowBytes = std::size_t{32} << 20;
constexpr std::size_t HelpBytes = std::size_t{8} << 20;
// Empty pieces kept for the next to be made, their room made once: as many as a window of
// pieces holds.
constexpr std::size_t MostSpare = WindowBytes / PieceBytes;
// How often a thread that waits for others hears of a wish to stop.
constexpr std::chrono::milliseconds AskEvery(50);

bool OfPoints(TStringKind kind) {
    return kind != skAlignment && kind != skSuperAlignment;
}

// Thrown out of the conversion of a task that is no longer wanted.
struct TaskAbandoned {};
// Thrown out of the conversion of a task by the writing thread that holds more than it may.
struct HelpTooLarge {};

} // namespace

// The convertible strings of the chosen models of one input, in file order, as the conversion
// walks them: the models that a walk over the file's blocks finds ticked, each model's strings from
// the line after its header to the next model header, each string from the line after the one
// before it ended (the last line that its conversion reads), and unnamed strings numbered in turn.
class OutputAssembly::Walk {
public:
    // Where the walk stood at a string: enough to go on from any line of its model.
    struct Place {
        std::size_t Outer = 0;
        StringBlockTracker Tracker;
        std::size_t Models = 0;
        long AutoAfter = 0; // the number of the next unnamed string after it
    };

    // The walk tells `progress` of the lines it passes, until it walks ahead of the strings
    // written (WalksAhead).
    Walk(const InputLines& lines, const ModelSelection& selection, long autoCounter, bool draw,
         ProgressMeter& progress)
        : lines_(lines), selection_(selection), draw_(draw), progress_(&progress), autoCounter_(autoCounter) {
    }

    // The strings it gives from now on are converted ahead of their turn: the lines written tell
    // how far the conversion has come.
    void WalksAhead() { progress_ = nullptr; }

    // The next string from where the walk stands; false when there is none. With `place`, the walk
    // goes on after the string's end as its block gives it (StringBlockAt), which is where its
    // conversion ends unless the file is damaged; `end` gets that line, `place` where the walk
    // stood (see GoOnAfter). Without, the walk waits at the string until told where it ended.
    bool Next(StringJob& job, std::size_t* end = nullptr, Place* place = nullptr) {
        for (;;) {
            if (inModel_) {
                for (; inner_ < lines_.Count(); ++inner_) {
                    if (progress_)
                        progress_->AtLine(inner_);
                    const BlockStartLine line = ClassifyLine(lines_, inner_, words_);
                    if (line.ModelHeader)
                        break;
                    if (!line.StringStart)
                        continue;
                    if (!line.Convertible) {
                        inner_ = StringEnd(lines_, inner_);
                        continue;
                    }
                    job.Header = inner_;
                    job.Kind = line.Kind;
                    job.Model = model_;
                    job.Draw = draw_;
                    autoBefore_ = autoCounter_;
                    job.Name = GetStringName(lines_, inner_);
                    if (job.Name.empty())
                        job.Name = UnnamedPrefix + std::to_string(autoCounter_++);
                    if (end != nullptr) {
                        *place = {outer_, tracker_, models_, autoCounter_};
                        *end = StringEnd(lines_, inner_);
                        inner_ = *end + 1;
                    }
                    return true;
                }
                inModel_ = false;
                ++models_;
            }
            if (!NextModel())
                return false;
        }
    }

    // The string given last (in order) ended at `last`: the walk goes on after it.
    void GoOnAfter(std::size_t last) { inner_ = last + 1; }
    // The string given last (in order) is not converted yet: the walk gives it again.
    void GiveBack() { autoCounter_ = autoBefore_; }
    // The string `job` given at `place` ended at `last`: the walk goes on after it, as if the
    // strings given after it had not been.
    void GoOnAfter(const StringJob& job, const Place& place, std::size_t last) {
        outer_ = place.Outer;
        tracker_ = place.Tracker;
        models_ = place.Models;
        autoCounter_ = place.AutoAfter;
        inModel_ = true;
        model_ = job.Model;
        inner_ = last + 1;
    }

    long AutoCounter() const { return autoCounter_; }
    std::size_t ModelsWalked() const { return models_; }

private:
    // Walks the file's blocks to the next ticked model, which the walk then enters.
    bool NextModel() {
        for (std::size_t i = lines_.NextLineWith(outer_, BlockLineFlags); i < lines_.Count();
             i = lines_.NextLineWith(i + 1, BlockLineFlags)) {
            if (progress_)
                progress_->AtLine(i);
            const BlockStartLine line = ClassifyLine(lines_, i, words_);
            const bool chosen = !tracker_.InString() && line.ModelHeader && selection_.IsModelSelected(i);
            tracker_.Update(line.StringStart, BracesOf(lines_, i));
            if (chosen) {
                outer_ = i + 1;
                inModel_ = true;
                model_ = GetModelName(lines_, i);
                inner_ = i + 1;
                return true;
            }
        }
        outer_ = lines_.Count();
        return false;
    }

    const InputLines& lines_;
    const ModelSelection& selection_;
    const bool draw_;
    ProgressMeter* progress_;
    long autoCounter_;
    long autoBefore_ = 0; // the number before the string given last
    StringBlockTracker tracker_;
    LineWords words_;
    std::size_t outer_ = 0; // where the walk over the blocks goes on
    bool inModel_ = false;
    std::string model_;
    std::size_t inner_ = 0; // where the walk over the model's strings goes on
    std::size_t models_ = 0;
};

// The strings ahead of the one written, in tasks that the other threads take in order and convert
// into pieces of records, each for the writing thread to write in its turn: a window of tasks,
// bounded in number by the writing thread and in the bytes that their pieces hold here.
class OutputAssembly::Ahead final : public ConversionWorkers::Source {
public:
    struct Planned {
        StringJob Job;
        std::size_t End = 0; // its last line, as the walk found it
        Walk::Place Place;
    };
    struct Task : std::enable_shared_from_this<Task> {
        std::uint64_t Number = 0;
        std::vector<Planned> Strings;
        bool WriterOnly = false;        // converted by the writing thread, with the others' help
        std::atomic<bool> Taken{false}; // by a thread, to convert
        // Under the window's mutex:
        bool Abandoned = false;         // no longer wanted: its thread stops
        bool NoHelp = false;            // too large for the writing thread to convert ahead
        bool Finished = false;          // its last piece is made
        std::deque<RecordPiece> Pieces; // made and not yet written
        std::size_t Bytes = 0;          // what they hold

        bool Take() {
            bool no = false;
            return Taken.compare_exchange_strong(no, true);
        }
    };

    Ahead(const InputLines& lines, bool discard, RecordPieceRoom& room)
        : lines_(lines), discard_(discard), room_(room) {}

    // A task the others may take, after those offered before it.
    void Offer(std::shared_ptr<Task> task) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            offered_.push_back(std::move(task));
        }
    }

    // Task number `number` is the next to be written: its thread never waits for room.
    void WritingNow(std::uint64_t number) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            writing_ = number;
        }
        roomMade_.notify_all();
    }

    bool Full() const { return held_.load(std::memory_order_relaxed) > WindowBytes; }

    // How many tasks are offered and not taken (about: the others take them meanwhile).
    std::size_t Offered() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return offered_.size();
    }

    // The tasks are no longer wanted: those not taken are not taken, those taken stop.
    void Abandon(const std::deque<std::shared_ptr<Task>>& tasks) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (const std::shared_ptr<Task>& task : tasks) {
                task->Abandoned = true;
                held_ -= task->Bytes;
                task->Bytes = 0;
                for (RecordPiece& piece : task->Pieces)
                    Keep(std::move(piece));
                task->Pieces.clear();
            }
            offered_.clear();
        }
        roomMade_.notify_all();
    }

    // The next piece of `task` for the writing thread, once made; false once the task is finished
    // and every piece taken. Meanwhile the writing thread converts a task not taken yet, when there
    // is one, and hears of a wish to stop.
    bool NextPiece(Task& task, RecordPiece& piece, ProgressMeter& progress) {
        auto asked = std::chrono::steady_clock::now();
        for (;;) {
            const std::uint64_t seen = made_.Count();
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (!task.Pieces.empty()) {
                    piece = std::move(task.Pieces.front());
                    task.Pieces.pop_front();
                    const std::size_t bytes = piece.Bytes();
                    task.Bytes -= std::min(task.Bytes, bytes);
                    held_ -= std::min(held_.load(), bytes);
                    roomMade_.notify_all();
                    return true;
                }
                if (task.Finished)
                    return false;
            }
            if (!HelpOnce())
                made_.WaitPast(seen, AskEvery);
            if (std::chrono::steady_clock::now() - asked > AskEvery) {
                progress.CheckCancel();
                asked = std::chrono::steady_clock::now();
            }
        }
    }

    // A piece written: its room serves another.
    void Written(RecordPiece&& piece) { Keep(std::move(piece)); }

    bool RunOne() noexcept override {
        std::shared_ptr<Task> task = TakeOffered(false);
        if (!task)
            return false;
        Convert(*task, false);
        return true;
    }

private:
    // The first task offered that no thread has taken, taken; none when the window's pieces
    // hold all they may (for the writing thread: that it may convert).
    std::shared_ptr<Task> TakeOffered(bool byWriter) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!byWriter && Full())
            return nullptr;
        while (!offered_.empty()) {
            std::shared_ptr<Task> task = std::move(offered_.front());
            offered_.pop_front();
            if (task->Abandoned || (byWriter && task->NoHelp)) {
                if (!task->Abandoned)
                    offered_.push_front(std::move(task)); // left for the others
                if (byWriter)
                    return nullptr;
                continue;
            }
            if (task->Take())
                return task;
        }
        return nullptr;
    }

    // Converts a task not taken yet on the writing thread, which waits for its turn; false when
    // there was none.
    bool HelpOnce() {
        std::shared_ptr<Task> task = TakeOffered(true);
        if (!task)
            return false;
        Convert(*task, true);
        return true;
    }

    // Converts the strings of `task` into pieces of records.
    void Convert(Task& task, bool byWriter) {
        StringRecords records([&](RecordPiece&& piece) { Deliver(task, std::move(piece), byWriter); },
                              discard_, PieceBytes, room_);
        try {
            try {
                for (const Planned& planned : task.Strings) {
                    if (Abandoned(task))
                        throw TaskAbandoned{};
                    records.BeginString(planned.Job);
                    records.EndString(ConvertString(lines_, planned.Job, records));
                }
            } catch (const TaskAbandoned&) {
                throw;
            } catch (const HelpTooLarge&) {
                throw;
            } catch (...) {
                // The writing thread meets it in its turn: the strings before it are written.
                records.Fail(std::current_exception());
            }
            records.Finish();
        } catch (const TaskAbandoned&) {
            // No longer wanted: nothing of it is written.
        } catch (const HelpTooLarge&) {
            // Left for another thread, which may wait for room: what this one made goes.
            const std::lock_guard<std::mutex> lock(mutex_);
            held_ -= std::min(held_.load(), task.Bytes);
            task.Bytes = 0;
            for (RecordPiece& piece : task.Pieces)
                Keep(std::move(piece));
            task.Pieces.clear();
            task.NoHelp = true;
            task.Taken.store(false);
            if (!task.Abandoned)
                offered_.push_front(task.shared_from_this());
            return;
        } catch (...) {
            // Only memory can fail here, handing a piece over: the task fails with it.
            const std::lock_guard<std::mutex> lock(mutex_);
            RecordPiece failed;
            failed.Steps.push_back({RecordStep::Failure, 0, 0, 0, 0, {}, {}});
            failed.Failure = std::current_exception();
            task.Pieces.push_back(std::move(failed));
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            task.Finished = true;
        }
        made_.Notify();
    }

    bool Abandoned(const Task& task) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return task.Abandoned;
    }

    // Hands a piece of `task` to the writing thread. A thread whose task is not the next to be
    // written waits while the pieces made hold all they may.
    void Deliver(Task& task, RecordPiece&& piece, bool byWriter) {
        const std::size_t bytes = piece.Bytes();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!byWriter)
                roomMade_.wait(lock, [&] { return task.Abandoned || task.Number == writing_ || !Full(); });
            if (task.Abandoned) {
                piece.Clear();
                Keep(std::move(piece));
                throw TaskAbandoned{};
            }
            if (byWriter && task.Bytes + bytes > HelpBytes) {
                piece.Clear();
                Keep(std::move(piece));
                throw HelpTooLarge{};
            }
            task.Pieces.push_back(std::move(piece));
            task.Bytes += bytes;
            held_ += bytes;
        }
        made_.Notify();
    }

    void Keep(RecordPiece&& piece) { room_.Keep(std::move(piece)); }

    const InputLines& lines_;
    const bool discard_;
    RecordPieceRoom& room_;
    std::mutex mutex_;
    std::condition_variable roomMade_; // pieces were written, or the task written now changed
    std::deque<std::shared_ptr<Task>> offered_;
    std::uint64_t writing_ = 0;
    std::atomic<std::size_t> held_{0};
    WakeSignal made_; // a piece was made or a task finished
};

OutputAssembly::OutputAssembly(Settings settings, std::optional<std::string> headerName, OutputLines output)
    : noticeFound_(std::move(settings.NoticeFound)), output_(std::move(output)),
      writer_(settings.UniqueLabels, settings.Plan, output_), stop_(settings.Stop),
      threadsBeside_(settings.Workers > 1 && !settings.Shared && !settings.Geometry
                         ? ConversionWorkers::BesideTheCaller(settings.Workers)
                         : 0),
      aloneFor_(settings.AloneFor), pieces_(PieceBytes, MostSpare),
      workers_(settings.Geometry ? nullptr : settings.Shared), geometry_(settings.Geometry),
      beside_(settings.Beside) {
    if (headerName)
        BeginOutput(*headerName, output_);
}

OutputAssembly::~OutputAssembly() = default;

void OutputAssembly::ReserveFor(std::size_t inputBytes) {
    // Point records are about twice their input lines.
    output_.Reserve(inputBytes * 3 + (1 << 20));
}

void OutputAssembly::Foresee(const InputLines& lines, const ModelSelection& selection) {
    if (!writer_.Labels().Unique())
        return;
    ForeseeChosenLabels(lines, selection, writer_.Labels());
    foreseen_.push_back(&lines);
}

AssemblySummary OutputAssembly::Add(const InputLines& lines, const ModelSelection& selection,
                                    const ProgressHooks& hooks) {
    AssemblySummary summary;
    progress_ = ProgressMeter(&hooks, lines.Count(), stop_);
    writer_.BeginInput();
    const std::size_t namesBefore = writer_.Names().size();
    // A file changed under the walk (seen where it lies, see LoadInputLines) gives neither a result
    // nor the error its changed bytes led to, but says what happened.
    try {
        // A file whose blocks are not whole is not converted as if it were complete (also when
        // its lines did not come through LoadInputLines).
        CheckBlocksClosed(lines);
        if (writer_.Labels().Unique()) {
            const auto told = std::find(foreseen_.begin(), foreseen_.end(), &lines);
            if (told == foreseen_.end())
                ForeseeChosenLabels(lines, selection, writer_.Labels());
            else
                foreseen_.erase(told);
        }
        Walk walk(lines, selection, autoCounter_, writer_.Plan() != nullptr, progress_);
        // An input converted within aloneFor_ never waits for the other threads to start.
        // The other threads start once the input has taken aloneFor_ and more strings are left, or at
        // a string of points large enough to share: a small input is done before they start.
        const bool withWorkers = threadsBeside_ > 0 || workers_ != nullptr;
        const bool done =
            (withWorkers && ownWorkers_)
                ? false
                : AddInOrder(lines, walk, summary,
                             withWorkers ? std::optional(std::chrono::steady_clock::now() + aloneFor_)
                                         : std::nullopt);
        if (!done) {
            if (!workers_) {
                ownWorkers_ = std::make_unique<ConversionWorkers>(threadsBeside_);
                workers_ = ownWorkers_.get();
            }
            AddWithWorkers(lines, walk, summary);
        }
        autoCounter_ = walk.AutoCounter();
        summary.ModelsWalked = walk.ModelsWalked();
    } catch (const RunError&) {
        if (lines.BytesLost())
            throw RunError(messages::FileChangedWhileRead);
        throw;
    }
    if (lines.BytesLost())
        throw RunError(messages::FileChangedWhileRead);
    progress_.Finish();
    for (std::size_t k = namesBefore; k < writer_.Names().size(); ++k) {
        const std::string& entry = writer_.Names()[k];
        const std::size_t separator = entry.find(StringNameSeparator);
        ++summary.StringsByType[entry.substr(separator + 1)];
    }
    return summary;
}

bool OutputAssembly::HelpAtHand() const {
    return threadsBeside_ > 0 || (workers_ != nullptr && workers_->Threads() > 0);
}

bool OutputAssembly::AddInOrder(const InputLines& lines, Walk& walk, AssemblySummary& summary,
                                std::optional<std::chrono::steady_clock::time_point> until) {
    StringRecords records(writer_);
    const WritingHelp help{&progress_, nullptr, nullptr, geometry_};
    StringJob job;
    for (;;) {
        if (!walk.Next(job))
            return true;
        if (until && HelpAtHand() &&
            (std::chrono::steady_clock::now() >= *until ||
             (OfPoints(job.Kind) && StringEnd(lines, job.Header) - job.Header + 1 >= LargeStringLines))) {
            walk.GiveBack();
            return false;
        }
        writer_.BeginString(job.Model, job.Name, job.Header);
        const StringOutcome outcome = ConvertString(lines, job, records, help);
        std::vector<StringWarning> warnings = writer_.EndString();
        walk.GoOnAfter(outcome.Last);
        Written(summary, outcome, warnings, job);
    }
}

void OutputAssembly::AddWithWorkers(const InputLines& lines, Walk& walk, AssemblySummary& summary) {
    using Task = Ahead::Task;
    walk.WalksAhead();
    Ahead ahead(lines, output_.Discards(), pieces_);
    // The tasks given out and not yet written, in order.
    std::deque<std::shared_ptr<Task>> window;
    if (beside_)
        workers_->Add(*beside_, true);
    workers_->Add(ahead);
    // However this ends, no thread is left converting a string of these lines, nor working for
    // the output beside them.
    struct Leave {
        ConversionWorkers& Workers;
        Ahead& Tasks;
        const std::deque<std::shared_ptr<Task>>& Window;
        ConversionWorkers::Source* Beside;
        ~Leave() {
            Tasks.Abandon(Window);
            Workers.Remove(Tasks);
            if (Beside)
                Workers.Remove(*Beside);
        }
    } leave{*workers_, ahead, window, beside_};

    // (Threads shared with other outputs come as those finish.)
    const auto mostAhead = [this] { return TasksAheadPerThread * (workers_->Threads() + 1); };
    std::uint64_t numbered = 0;
    bool walked = false;
    // A string of points too large for a task that the walk gave while a task was being filled:
    // the next task's.
    std::optional<Ahead::Planned> held;
    const auto nextTask = [&]() -> std::shared_ptr<Task> {
        auto task = std::make_shared<Task>();
        task->Number = ++numbered;
        std::size_t weight = 0;
        for (;;) {
            Ahead::Planned planned;
            if (held) {
                planned = std::move(*held);
                held.reset();
            } else if (!walk.Next(planned.Job, &planned.End, &planned.Place)) {
                walked = true;
                break;
            }
            const std::size_t lineCount = planned.End - planned.Job.Header + 1;
            if (OfPoints(planned.Job.Kind) && lineCount >= LargeStringLines) {
                if (!task->Strings.empty()) {
                    held = std::move(planned);
                    break;
                }
                task->WriterOnly = true;
                task->Strings.push_back(std::move(planned));
                break;
            }
            weight += lineCount * (OfPoints(planned.Job.Kind) ? 1 : AlignmentLineWeight);
            task->Strings.push_back(std::move(planned));
            if (weight >= TaskLines)
                break;
        }
        return task->Strings.empty() ? nullptr : task;
    };
    // What a string written comes to; false when the walk must go on from where it ended instead
    // of where it was found to end, the strings given after it not wanted.
    const auto ended = [&](const Ahead::Planned& planned, StringOutcome& outcome,
                           std::vector<StringWarning>& warnings) {
        Written(summary, outcome, warnings, planned.Job);
        progress_.AtLine(outcome.Last);
        if (outcome.Last == planned.End)
            return true;
        walk.GoOnAfter(planned.Job, planned.Place, outcome.Last);
        walked = false;
        held.reset();
        return false;
    };

    StringRecords here(writer_);
    const WritingHelp help{&progress_, workers_, &pieceRoom_};
    for (;;) {
        while (!(walked && !held) && window.size() < mostAhead() && !ahead.Full()) {
            std::shared_ptr<Task> task = nextTask();
            if (!task)
                break;
            window.push_back(task);
            if (!task->WriterOnly)
                ahead.Offer(std::move(task));
        }
        workers_->Wake(ahead.Offered());
        if (window.empty())
            return;
        const std::shared_ptr<Task> task = window.front();
        ahead.WritingNow(task->Number);
        bool goOn = true;
        if (task->WriterOnly || task->Take()) {
            // Converted here, straight into the output.
            for (const Ahead::Planned& planned : task->Strings) {
                writer_.BeginString(planned.Job.Model, planned.Job.Name, planned.Job.Header);
                StringOutcome outcome = ConvertString(lines, planned.Job, here, help);
                std::vector<StringWarning> warnings = writer_.EndString();
                if (!ended(planned, outcome, warnings)) {
                    goOn = false;
                    break;
                }
            }
        } else {
            // Converted by another thread: its pieces in turn.
            std::size_t next = 0;
            RecordPiece piece;
            while (goOn && ahead.NextPiece(*task, piece, progress_)) {
                goOn =
                    writer_.Replay(piece, [&](StringOutcome& outcome, std::vector<StringWarning>& warnings) {
                        return ended(task->Strings[next++], outcome, warnings);
                    });
                ahead.Written(std::move(piece));
            }
        }
        window.pop_front();
        if (!goOn) {
            ahead.Abandon(window);
            window.clear();
        }
    }
}

namespace {

// A warning about how GENIO readers take a string (its label, a point they end it at), which says
// nothing of an output in another format.
bool OfGenioReaders(WarningKind kind) {
    return kind == WarningKind::LabelShared || kind == WarningKind::LabelReplaced ||
           kind == WarningKind::PointAtOrigin;
}

} // namespace

void OutputAssembly::Written(AssemblySummary& summary, const StringOutcome& outcome,
                             std::vector<StringWarning>& warnings, const StringJob& job) {
    for (StringWarning& warning : warnings) {
        if (geometry_ && OfGenioReaders(warning.Kind))
            continue;
        if (noticeFound_)
            noticeFound_(Notice{nullptr, &warning});
        if (summary.WarningCount++ < KeptNotices) {
            summary.Warnings.push_back(std::move(warning));
            summary.DroppedInTurn.push_back(false);
        }
    }
    if (!outcome.Wrote) {
        DroppedString dropped{job.Model, outcome.Name, job.Header + 1, outcome.Reason, outcome.Kind};
        if (noticeFound_)
            noticeFound_(Notice{&dropped, nullptr});
        if (summary.DroppedCount++ < KeptNotices) {
            summary.Dropped.push_back(std::move(dropped));
            summary.DroppedInTurn.push_back(true);
        }
    }
    progress_.CheckCancel();
}

OutputLines& OutputAssembly::Finish() {
    if (!finished_)
        FinishOutput(writer_.Names(), output_);
    finished_ = true;
    return output_;
}

void AssembleOutput(const InputLines& lines, const std::string& inputFileName,
                    const ModelSelection& selection, OutputLines& output, AssemblySummary* summary,
                    PlanCollector* plan, bool uniqueLabels) {
    OutputAssembly assembly({uniqueLabels, plan, nullptr, 1, {}}, inputFileName, std::move(output));
    AssemblySummary added = assembly.Add(lines, selection);
    output = std::move(assembly.Finish());
    if (summary)
        *summary = std::move(added);
}

} // namespace genioconv
