#include "convert/StringConversion.h"

#include "base/Basics.h"
#include "genio/GeometryString.h"
#include "genio/MasterString.h"
#include "genio/PointString.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/Utils.h"
#include "geometry/VerticalAlignment.h"
#include "reader/DataLines.h"
#include "reader/LineBlock.h"
#include "reader/LineWords.h"
#include "reader/Scanning.h"
#include "reader/SuperAlignmentHorizontal.h"
#include "reader/SuperAlignmentVertical.h"
#include "reader/TextPrimitives.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace genioconv {

namespace converted {

// What the point lines of part of a block came to, besides their records: the warnings about
// them, the points for the plan, and the failure that stopped them with its line.
struct PointLines {
    struct Warning {
        std::size_t Line;
        std::string Text;
        WarningKind Kind;
    };
    std::vector<Warning> Warnings;
    std::vector<PlanPoint> Drawn;
    std::vector<double> DrawnLevels; // of each of Drawn
    std::vector<StringPoint> Located; // for the geometry of another format
    std::exception_ptr Failure;
    std::size_t FailureLine = 0;
};

// A piece of a block of points converted by another thread: its records, what else it came to,
// where the line after it starts, and whether it is done. On a line of the processor's cache of
// its own.
struct alignas(64) PieceSlot {
    OutputLines Records;
    PointLines Result;
    const char* After = nullptr;
    std::atomic<bool> Done{false};
};

} // namespace converted

struct PointPieceRoom::Slots {
    std::vector<std::unique_ptr<converted::PieceSlot>> Held;

    // At least `count` slots, their records kept or only counted as `discard` says.
    std::vector<std::unique_ptr<converted::PieceSlot>>& Take(std::size_t count, bool discard) {
        while (Held.size() < count)
            Held.push_back(std::make_unique<converted::PieceSlot>());
        for (const std::unique_ptr<converted::PieceSlot>& slot : Held)
            if (slot->Records.Discards() != discard)
                slot->Records = discard ? OutputLines::Discarding() : OutputLines();
        return Held;
    }
};

PointPieceRoom::PointPieceRoom() : Held(std::make_unique<Slots>()) {}
PointPieceRoom::~PointPieceRoom() = default;

namespace {

// The level that GENIO readers take for none, as the alignment strings write it too.
constexpr double MissingLevel = -999.0;

// The intersection point that a HIP line gives: its radius without its sign (the fit finds the
// turn from the points), a curve only where there is a radius, spiralled where a spiral is given.
TIPElement IntersectionPoint(const HipRow& row) {
    TIPElement ip;
    ip.Kind =
        row.Radius == NullValue ? ipNoCurve : (row.Spiral1 != 0 || row.Spiral2 != 0 ? ipSpiralArc : ipArc);
    ip.X = row.X;
    ip.Y = row.Y;
    ip.Radius = row.Radius == NullValue ? NullValue : std::fabs(row.Radius);
    ip.EntrySpiralLength = row.Spiral1;
    ip.ExitSpiralLength = row.Spiral2;
    return ip;
}

class StringConverter {
public:
    StringConverter(const InputLines& lines, const StringJob& job, StringRecords& records,
                    const WritingHelp& help)
        : lines_(lines), job_(job), records_(records), progress_(help.Progress),
          helpers_(help.Workers != nullptr && help.Workers->Threads() > 0 && help.Room != nullptr
                       ? help.Workers
                       : nullptr),
          room_(help.Room), geometry_(help.Geometry) {}

    StringOutcome Convert() {
        const std::size_t header = job_.Header;
        std::size_t index = header;
        header_ = header;
        currentLine_ = header;
        try {
            Setup(header);
            Walk(index);
            if (refusal_.empty())
                WriteAlignment();
        } catch (const SaveError&) {
            throw; // the output's failure, not this string's
        } catch (const RunError& error) {
            if (error.Line() >= 0)
                throw;
            throw RunError(error.what(), static_cast<long>(currentLine_) + 1);
        }
        PassOnNotes();
        if (!refusal_.empty()) {
            outcome_.Wrote = false;
            outcome_.Reason = refusal_;
            outcome_.Kind = notes_.TransitionNotConverted ? DropKind::UnsupportedTransition : refusalKind_;
        } else if (!outcome_.Wrote && outcome_.Reason.empty()) {
            outcome_.Reason = "no point data block was written";
            outcome_.Kind = DropKind::NoPoints;
        }
        outcome_.Last = index;
        return outcome_;
    }

private:
    void Setup(std::size_t header) {
        kind_ = job_.Kind;
        name_ = job_.Name;
        outcome_.Name = name_;
        startChainage_ = ReadStringChainage(lines_, header).value_or(0);
        if (kind_ == sk2D || kind_ == skSuper)
            level_ = ReadStringLevel(lines_, header);
    }

    // Walks the string's lines from its header, counting braces, and hands each line to the kind's
    // handler. A handler that reads a block returns it, and the walk goes on with the block's
    // closing line, which it counts like any other. On return `i` is the string's last line.
    void Walk(std::size_t& i) {
        long depth = 0;
        LineWords words;
        do {
            currentLine_ = i;
            const LineBraces braces = BracesOf(lines_, i);
            depth += static_cast<long>(braces.Opens) - static_cast<long>(braces.Closes);
            // Every handler looks for keywords; a line that cannot hold one is passed over, and
            // so is every line of a string that cannot be built any more.
            if (!lines_.MayHoldKeyword(i) || !refusal_.empty()) {
                ++i;
                continue;
            }
            words.Split(lines_[i]);
            std::optional<LineBlock> block;
            switch (kind_) {
            case skSuper:
                block = HandleSuper(words, i);
                break;
            case sk2D:
            case sk3D:
            case sk4D:
            case skInterface:
                block = HandlePlain(words, i);
                break;
            case skAlignment:
                block = HandleAlignment(words, i);
                break;
            case skSuperAlignment:
                // Only the string's own data blocks carry its geometry: a horizontal_data block
                // nested deeper (in the additional geometry of current exports: superelevation,
                // widening) describes something else and is passed over.
                if (depth <= 2)
                    block = HandleSuperAlignment(words, i);
                break;
            }
            if (!block) {
                ++i;
                continue;
            }
            // The lines inside the block are not walked; a block whose "{" stands alone on the line
            // after its keyword opened one level there.
            if (block->Brace > block->Opening)
                ++depth;
            i = block->Next();
        } while (i < lines_.Count() && depth != 0);
        --i;
    }

    // What the element readers noticed, as warnings of this string; values read by their place are
    // said once per input, at the first string that has them.
    void PassOnNotes() {
        for (ElementNotes::Note& note : notes_.Warnings)
            Warn(note.Line, std::move(note.Text), WarningKind::ElementWithoutRadius);
        if (notes_.ReadByPlace)
            records_.ReadByPlace(notes_.ReadByPlace->Line, std::move(notes_.ReadByPlace->Text));
    }

    // The string cannot be built: it writes nothing, and this says why.
    void Refuse(std::string reason, DropKind kind) {
        if (refusal_.empty() && !reason.empty()) {
            refusal_ = std::move(reason);
            refusalKind_ = kind;
        }
    }

    std::string LineText(std::size_t k) const { return "line " + std::to_string(k + 1); }

    // Alignment strings: a "hipdata" block of horizontal intersection points, fitted at once, and a
    // "vipdata" block of vertical intersection points.
    std::optional<LineBlock> HandleAlignment(const LineWords& words, std::size_t i) {
        if (words.Is("HIPDATA")) {
            const LineBlock block = DataBlockAt(lines_, i);
            TIPList ips;
            ips.reserve(block.End() - block.First());
            for (std::size_t k = block.First(); k < block.End(); ++k) {
                currentLine_ = k;
                const std::string_view line = TrimLine(lines_[k]);
                if (line.empty())
                    continue;
                const HipRow row = ReadHIPLine(line);
                if (row.Spiral1 < 0 || row.Spiral2 < 0) {
                    Refuse("its intersection point at " + LineText(k) + " has a negative spiral length (" +
                               (row.Spiral1 < 0 ? "spil1" : "spil2") + ")",
                           DropKind::HorizontalGeometry);
                    return block;
                }
                ips.push_back(IntersectionPoint(row));
            }
            currentLine_ = i;
            std::string problem;
            if (!horizontal_.BuildFromIPs(ips, startChainage_, &problem))
                Refuse(problem.empty() ? "its horizontal intersection points cannot be fitted" : problem,
                       DropKind::HorizontalGeometry);
            return block;
        }
        if (words.Is("VIPDATA") && words.Opens()) {
            const LineBlock block = DataBlockAt(lines_, i);
            for (std::size_t k = block.First(); k < block.End(); ++k) {
                currentLine_ = k;
                const VipRow row = ReadVIPLine(TrimLine(lines_[k]));
                if (row.CircleValue)
                    circleValue_ = *row.CircleValue;
                if (row.Kind == vkParabola && row.ParabolaLength < 0) {
                    Refuse("its vertical intersection point at " + LineText(k) + " has a negative parabola length",
                           DropKind::VerticalGeometry);
                    return block;
                }
                // VIPs within 5e-4 of the start or of the end of the horizontal alignment sit on it.
                double chainage = row.Chainage;
                if (std::fabs(chainage - startChainage_) < ChainageTolerance)
                    chainage = startChainage_;
                if (!horizontal_.Elements.empty() &&
                    std::fabs(chainage - horizontal_.Elements.back().EndChainage) < ChainageTolerance)
                    chainage = horizontal_.Elements.back().EndChainage;
                vertical_.AddIP(row.Kind, chainage, row.Level, row.ParabolaLength, circleValue_);
            }
            currentLine_ = i;
            Refuse(vertical_.BuildGeometry(), DropKind::VerticalGeometry);
            return block;
        }
        return std::nullopt;
    }

    // Super alignments: a "horizontal_data" block holding tangent points and either element records
    // or radii, and a "vertical_data" block holding profile points and their curves.
    std::optional<LineBlock> HandleSuperAlignment(const LineWords& words, std::size_t i) {
        if (words.Is("HORIZONTAL_DATA")) {
            const LineBlock block = NestedBlockAt(lines_, i);
            Refuse(ReadHorizontalData(lines_, block, horizontal_, startChainage_, &notes_),
                   DropKind::HorizontalGeometry);
            return block;
        }
        if (words.Is("VERTICAL_DATA")) {
            const LineBlock block = NestedBlockAt(lines_, i);
            Refuse(ReadVerticalData(lines_, block, vertical_, startChainage_, horizontal_, &notes_),
                   DropKind::VerticalGeometry);
            if (refusal_.empty())
                Refuse(vertical_.BuildGeometry(), DropKind::VerticalGeometry);
            return block;
        }
        return std::nullopt;
    }

    // An alignment with plan and profile is written twice: as a 12D geometry string and as a master
    // alignment string.
    void WriteAlignment() {
        if (kind_ != skAlignment && kind_ != skSuperAlignment)
            return;
        if (horizontal_.Elements.empty() || vertical_.IPs.empty()) {
            if (outcome_.Reason.empty()) {
                outcome_.Reason = horizontal_.Elements.empty() ? "it has no horizontal geometry"
                                                               : "it has no vertical intersection points";
                outcome_.Kind = horizontal_.Elements.empty() ? DropKind::HorizontalGeometry
                                                             : DropKind::VerticalGeometry;
            }
            return;
        }
        TMX12DStringElementList points;
        BuildGeometryElements(horizontal_, vertical_, points);
        AddVerticalPoints(horizontal_, vertical_, points);
        // Claimed once the pair is sure to be written.
        records_.ClaimAlignment();
        records_.GeometryHeader();
        WriteGeometryPoints(points, records_.Text());
        records_.Name(MakeStringNameEntry(name_ + " - Geometry", "12D"));
        records_.MasterHeader();
        WriteMasterStations(horizontal_, vertical_, points, name_, records_.Text());
        records_.AlignmentNote(header_);
        records_.Name(MakeStringNameEntry(name_, "6D"));
        if (geometry_)
            geometry_->Alignment(job_.Model, name_, horizontal_, vertical_, startChainage_);
        if (job_.Draw)
            AddAlignmentToPlan(points);
        outcome_.Wrote = true;
        outcome_.Reason.clear();
    }

    // The road in plan for the drawing: its position every PlanStep of chainage and at every 12D
    // point, and its tangent points with their codes.
    void AddAlignmentToPlan(const TMX12DStringElementList& points) {
        constexpr double PlanStep = 2;
        PlanString road{job_.Model, name_, PlanStringKind::Alignment, {}, {}, {}, {}};
        std::vector<double> chainages;
        const double start = horizontal_.Elements.front().StartChainage;
        const double end = horizontal_.Elements.back().EndChainage;
        const double steps = std::floor((end - start) / PlanStep);
        for (double k = 0; k <= steps && k < 1e6; ++k)
            chainages.push_back(start + k * PlanStep);
        for (const TMX12DStringElement& p : points)
            chainages.push_back(p.Chainage);
        chainages.push_back(end);
        std::sort(chainages.begin(), chainages.end());
        for (const double ch : chainages) {
            double x = NullValue, y = NullValue;
            horizontal_.PointAt(x, y, ch);
            if (x == NullValue || y == NullValue)
                continue;
            road.Points.push_back({x, y});
            road.Chainages.push_back(ch);
            road.Levels.push_back(vertical_.LevelAt(ch));
        }
        for (const TMX12DStringElement& p : points) {
            const std::string code(TrimLine(std::string_view(p.HorizontalCode)));
            if (!code.empty() && p.X != NullValue && p.Y != NullValue)
                road.TangentPoints.push_back({p.X, p.Y, p.Chainage, code});
        }
        records_.Plan(std::move(road));
    }

    // Super strings: a "data_3d" block, or a "data_2d" block when the string has a level.
    std::optional<LineBlock> HandleSuper(const LineWords& words, std::size_t i) {
        const bool data2D = words.Is("DATA_2D");
        if (!words.Is("DATA_3D") && !(data2D && level_))
            return std::nullopt;
        const LineBlock block = DataBlockAt(lines_, i);
        std::size_t pointLines = 0;
        for (std::size_t k = block.First(); k < block.End() && pointLines < 2; ++k)
            if (!TrimLine(lines_[k]).empty())
                ++pointLines;
        if (pointLines < 2) {
            // Too short to be a line: the walk goes on through the block's own lines.
            outcome_.Reason = "a super string data block with fewer than 2 points";
            outcome_.Kind = DropKind::NoPoints;
            return std::nullopt;
        }
        const std::string upperName = UpperCase(name_);
        const bool interfaceCut = StartsWith(upperName, "INT") || StartsWith(upperName, "IA");
        WritePointString(block, interfaceCut ? "5D" : "3D", std::string_view(name_).substr(0, 4), true,
                         PointLevel{data2D, level_.value_or(MissingLevel)});
        return block;
    }

    // 2d, 3d, 4d and interface strings: a "data" block.
    std::optional<LineBlock> HandlePlain(const LineWords& words, std::size_t i) {
        if (!words.Is("DATA") || !words.Opens())
            return std::nullopt;
        const LineBlock block = DataBlockAt(lines_, i);
        const bool interfaceString = kind_ == skInterface;
        // Every interface string carries "INT": a label of its kind, not of the string, which is
        // neither reported as shared nor replaced.
        const std::string label = interfaceString ? "INT" : name_.substr(0, 4);
        const bool written =
            WritePointString(block, interfaceString ? "5D" : "3D", label, !interfaceString,
                             PointLevel{kind_ == sk2D, level_.value_or(MissingLevel)});
        // An interface string is listed under its own name, but carries "INT" from here on.
        if (interfaceString && written)
            name_ = "INT";
        return block;
    }

    // The level a point is written with: the string's own (a 2d string, a super string's data_2d
    // block), or else the one its line gives; the missing level when there is none.
    struct PointLevel {
        bool OfString = false;
        double StringLevel = MissingLevel;
        double operator()(bool given, double z) const { return OfString ? StringLevel : given ? z : MissingLevel; }
    };

    // Writes the points of a data block as a GENIO 3D string, each with the level `levelOf` gives.
    // Blank lines are passed over; a line without both x and y is passed over with a warning. A
    // block without a single point is not written (a header and a terminator are no string):
    // returns false, and the string says why. With `claimLabel`, `natural` is the label the name
    // makes, and the string is written under the label it is given (StringLabels).
    bool WritePointString(const LineBlock& block, std::string_view typeCode, std::string_view natural,
                          bool claimLabel, PointLevel levelOf) {
        if (!HoldsPoint(block)) {
            const std::string why =
                "its data block at " + LineText(block.Opening) + " holds no point (a point needs x and y)";
            if (outcome_.Wrote) {
                Warn(block.Opening, why + "; the block was not written", WarningKind::BlockNotWritten);
            } else {
                outcome_.Reason = why;
                outcome_.Kind = DropKind::NoPoints;
            }
            currentLine_ = block.Opening;
            return false;
        }
        records_.Name(MakeStringNameEntry(name_, typeCode));
        PlanString drawn;
        if (job_.Draw)
            drawn = {job_.Model,
                     name_,
                     typeCode == "5D" ? PlanStringKind::InterfaceCut : PlanStringKind::Design,
                     {},
                     {},
                     {},
                     {}};
        records_.PointHeader(natural, claimLabel);
        if (geometry_)
            geometry_->BeginPoints(job_.Model, name_);
        if (helpers_ != nullptr && block.End() - block.First() >= 2 * PointPiece) {
            ConvertPiecesWithHelp(block.First(), block.End(), levelOf, drawn);
        } else {
            // In rounds: the warnings and the points for the plan of each are taken before the next.
            const char* at = nullptr; // where the next round's first line starts, once known
            for (std::size_t from = block.First(); from < block.End(); from += PointRound) {
                const std::size_t to = std::min(from + PointRound, block.End());
                converted::PointLines mine;
                at = ConvertPointLines(from, to, at, levelOf, records_.Text(), job_.Draw, mine, progress_);
                TakePointLines(mine, drawn);
            }
        }
        if (job_.Draw)
            records_.Plan(std::move(drawn));
        if (geometry_)
            geometry_->EndPoints();
        EndPointString(records_.Text());
        outcome_.Wrote = true;
        outcome_.Reason.clear();
        currentLine_ = block.Opening;
        return true;
    }

    // Lines converted in one round by one thread.
    static constexpr std::size_t PointRound = 8192;
    // Lines in a piece of a block shared with other threads, and the most pieces converted ahead
    // of the one written, for each thread.
    static constexpr std::size_t PointPiece = 1024;
    static constexpr std::size_t PiecesAheadPerThread = 4;

    // The pieces of a block of points [from, to) that other threads may take: each takes the next
    // one not taken, as long as it is among the pieces ahead of the one written (a slot of the room
    // is free for it), and converts it into that slot.
    class PointPieces final : public ConversionWorkers::Source {
    public:
        PointPieces(const StringConverter& converter, std::size_t from, std::size_t to, PointLevel levelOf,
                    ConversionWorkers& workers, PointPieceRoom::Slots& room, bool discard)
            : converter_(converter), from_(from), to_(to), levelOf_(levelOf), workers_(workers),
              count_((to - from + PointPiece - 1) / PointPiece),
              ahead_(PiecesAheadPerThread * (workers.Threads() + 1)), slots_(room.Take(ahead_, discard)) {}

        std::size_t Count() const { return count_; }
        std::size_t First(std::size_t k) const { return from_ + k * PointPiece; }
        std::size_t End(std::size_t k) const { return std::min(First(k) + PointPiece, to_); }

        // True when piece `k` is the next one not taken: this thread takes it.
        bool TakeHere(std::size_t k) {
            std::size_t next = k;
            return next_.compare_exchange_strong(next, k + 1, std::memory_order_acq_rel);
        }
        // The slot of piece `k`, once the thread that took it is done with it; meanwhile this
        // thread converts pieces ahead that no thread has taken. Hears now and then of a wish to
        // stop.
        converted::PieceSlot& Wait(std::size_t k, ProgressMeter* progress) {
            converted::PieceSlot& slot = *slots_[k % ahead_];
            auto asked = std::chrono::steady_clock::now();
            for (;;) {
                const std::uint64_t seen = done_.Count();
                if (slot.Done.load(std::memory_order_acquire))
                    return slot;
                if (!RunOne())
                    done_.WaitPast(seen, std::chrono::milliseconds(50));
                if (progress && std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(50)) {
                    progress->CheckCancel();
                    asked = std::chrono::steady_clock::now();
                }
            }
        }
        // Piece `k` is written: its slot may take another.
        void Written(std::size_t k) {
            slots_[k % ahead_]->Done.store(false, std::memory_order_relaxed);
            written_.store(k + 1, std::memory_order_release);
            workers_.Wake(1);
        }
        // No piece is taken any more.
        void Stop() { stopped_.store(true); }

        bool RunOne() noexcept override {
            std::size_t k = next_.load(std::memory_order_relaxed);
            do {
                if (stopped_.load(std::memory_order_relaxed) || k >= count_ ||
                    k >= written_.load(std::memory_order_acquire) + ahead_)
                    return false;
            } while (
                !next_.compare_exchange_weak(k, k + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
            converted::PieceSlot& slot = *slots_[k % ahead_];
            slot.Records.Clear();
            slot.Result = converted::PointLines();
            try {
                slot.After = converter_.ConvertPointLines(First(k), End(k), nullptr, levelOf_, slot.Records,
                                                          converter_.job_.Draw, slot.Result, nullptr);
            } catch (...) {
                slot.Result.Failure = std::current_exception();
                slot.Result.FailureLine = First(k);
            }
            slot.Done.store(true, std::memory_order_release);
            done_.Notify();
            return true;
        }

    private:
        const StringConverter& converter_;
        const std::size_t from_, to_;
        const PointLevel levelOf_;
        ConversionWorkers& workers_;
        const std::size_t count_;
        const std::size_t ahead_;
        std::vector<std::unique_ptr<converted::PieceSlot>>& slots_;
        // The next piece not taken, and the pieces written: each on a line of the processor's
        // cache of its own, away from what changes with every point.
        alignas(64) std::atomic<std::size_t> next_{0};
        alignas(64) std::atomic<std::size_t> written_{0};
        std::atomic<bool> stopped_{false};
        WakeSignal done_;
    };

    // The point lines [from, to) in pieces, converted by this thread and by the helpers side by
    // side: this thread takes the next piece whenever no helper has taken it, writing it straight
    // into the records; the helpers take the pieces ahead of it, each into a slot of its own,
    // which this thread writes in its turn. Neither waits for a piece the other has not begun: a
    // helper that starts late (its core busy with another program) only takes fewer. Records,
    // warnings, points for the plan and the first failure come out in line order, as on one thread.
    void ConvertPiecesWithHelp(std::size_t from, std::size_t to, PointLevel levelOf, PlanString& drawn) {
        PointPieces pieces(*this, from, to, levelOf, *helpers_, *room_->Held, records_.Text().Discards());
        helpers_->Add(pieces, true);
        // However this ends, no helper is left in a piece that reads this string's lines.
        struct Leave {
            ConversionWorkers& Workers;
            PointPieces& Pieces;
            ~Leave() {
                Pieces.Stop();
                Workers.Remove(Pieces);
            }
        } leave{*helpers_, pieces};
        const char* at = nullptr;
        for (std::size_t k = 0; k < pieces.Count(); ++k) {
            if (pieces.TakeHere(k)) {
                converted::PointLines mine;
                at = ConvertPointLines(pieces.First(k), pieces.End(k), at, levelOf, records_.Text(),
                                       job_.Draw, mine, progress_);
                TakePointLines(mine, drawn);
            } else {
                converted::PieceSlot& slot = pieces.Wait(k, progress_);
                records_.Text().AddAll(slot.Records);
                TakePointLines(slot.Result, drawn);
                at = slot.After;
                if (progress_)
                    progress_->AtLine(pieces.End(k) - 1);
            }
            pieces.Written(k);
        }
    }

    // Converts the point lines [from, to) into `output`. Touches nothing of the string or of the
    // run but `output` and `result` (and the progress, when given), so that it may run on the side
    // thread. Stops at the first failure, which it keeps with its line. The lines are read where
    // they lie, one after the other: `at` is where line `from` starts when the caller knows it (it
    // converted the lines before), nullptr when not; returns where line `to` starts.
    const char* ConvertPointLines(std::size_t from, std::size_t to, const char* at, PointLevel levelOf,
                                  OutputLines& output, bool draw, converted::PointLines& result,
                                  ProgressMeter* progress) const {
        const std::string_view text = lines_.Text();
        const char* const end = text.data() + text.size();
        const char* p = at != nullptr ? at : lines_[from].data();
        std::size_t k = from;
        try {
            for (; k < to; ++k) {
                if (progress)
                    progress->AtLine(k);
                // The values as plain numbers, each with whether the line gives it.
                double x = 0, y = 0, z = 0;
                bool hasX = false, hasY = false, hasZ = false;
                const PlainPointLine line = ReadPlainPointLine(p, end);
                const char* lineEnd = line.End;
                bool blank = line.Is == PlainPointLine::Blank;
                if (line.Is == PlainPointLine::Point) {
                    x = line.Values[0], y = line.Values[1], z = line.Values[2];
                    hasX = true, hasY = line.Count >= 2, hasZ = line.Count == 3;
                } else if (line.Is == PlainPointLine::Other) {
                    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
                    lineEnd = found == nullptr ? end : static_cast<const char*>(found);
                    const std::string_view trimmed =
                        TrimLine(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
                    blank = trimmed.empty();
                    if (!blank) {
                        const PointValues values = ReadPointLine(trimmed);
                        hasX = values.X.has_value(), hasY = values.Y.has_value(), hasZ = values.Z.has_value();
                        x = values.X.value_or(0), y = values.Y.value_or(0), z = values.Z.value_or(0);
                    }
                }
                p = lineEnd == end ? end : lineEnd + 1;
                if (blank)
                    continue;
                if (!hasX || !hasY) {
                    result.Warnings.push_back({k, "line holds no point (a point needs x and y); it was passed over",
                                               WarningKind::LinePassedOver});
                    continue;
                }
                if (x == 0 && y == 0)
                    result.Warnings.push_back({k,
                                               "point at x = 0, y = 0: GENIO readers take it for the end of "
                                               "the string and may lose the points after it",
                                               WarningKind::PointAtOrigin});
                const double level = levelOf(hasZ, z);
                WritePoint(output, x, y, level);
                // The level GENIO readers take for none is none in the plan and in any other format.
                const double known = level == MissingLevel ? NullValue : level;
                if (draw) {
                    result.Drawn.push_back({x, y});
                    result.DrawnLevels.push_back(known);
                }
                if (geometry_)
                    result.Located.push_back({x, y, known});
            }
        } catch (...) {
            result.Failure = std::current_exception();
            result.FailureLine = k;
        }
        return p;
    }

    // Takes over what part of a block came to, in its order; its failure ends the string here.
    void TakePointLines(converted::PointLines& part, PlanString& drawn) {
        for (converted::PointLines::Warning& warning : part.Warnings)
            Warn(warning.Line, std::move(warning.Text), warning.Kind);
        drawn.Points.insert(drawn.Points.end(), part.Drawn.begin(), part.Drawn.end());
        drawn.Levels.insert(drawn.Levels.end(), part.DrawnLevels.begin(), part.DrawnLevels.end());
        if (geometry_ && !part.Located.empty())
            geometry_->Points(part.Located);
        if (part.Failure) {
            currentLine_ = part.FailureLine;
            std::rethrow_exception(part.Failure);
        }
    }

    // True when a line of the block gives a point to write (both x and y). Looks no further than
    // that line: in a block of points, the first.
    bool HoldsPoint(const LineBlock& block) {
        for (std::size_t k = block.First(); k < block.End(); ++k) {
            currentLine_ = k;
            const std::string_view line = TrimLine(lines_[k]);
            if (line.empty())
                continue;
            const PointValues point = ReadPointLine(line);
            if (point.X && point.Y)
                return true;
        }
        return false;
    }

    void Warn(std::size_t line, std::string text, WarningKind kind) {
        records_.Warn(line, std::move(text), kind);
    }

    const InputLines& lines_;
    const StringJob& job_;
    StringRecords& records_;
    ProgressMeter* const progress_;
    // Other threads for the pieces of large blocks of points, and the room they use.
    ConversionWorkers* const helpers_;
    PointPieceRoom* const room_;
    // Where the geometry of what is written goes, besides its records.
    StringGeometry* const geometry_;
    StringOutcome outcome_;
    std::size_t header_ = 0;
    std::size_t currentLine_ = 0;
    TStringKind kind_ = sk3D;
    std::string name_;
    double startChainage_ = 0;
    std::optional<double> level_;
    THorizontalAlignment horizontal_;
    TVerticalAlignment vertical_;
    // The circle value carried from one VIP line to the next, the radius each VIP is given: none at
    // the start of the string; each line's row then sets it, clears it or leaves it (a parabola
    // line leaves it), through every vipdata block of the string.
    double circleValue_ = NullValue;
    // Why the string cannot be built, once something says so.
    std::string refusal_;
    DropKind refusalKind_ = DropKind::NoPoints;
    // What the element readers noticed.
    ElementNotes notes_;
};

} // namespace

void ForeseeLabels(const InputLines& lines, std::size_t header, TStringKind kind, StringLabels& labels) {
    // Only the first four characters of a name make its labels: every unnamed string's are those
    // of its prefix.
    std::string name = GetStringName(lines, header);
    if (name.empty())
        name = UnnamedPrefix;
    switch (kind) {
    case skInterface:
        break; // "INT", the label of the kind, which is not claimed
    case skAlignment:
    case skSuperAlignment:
        labels.ForeseeAlignment(name);
        break;
    default:
        labels.ForeseePointString(std::string_view(name).substr(0, 4));
        break;
    }
}

StringOutcome ConvertString(const InputLines& lines, const StringJob& job, StringRecords& records,
                            const WritingHelp& help) {
    StringConverter converter(lines, job, records, help);
    return converter.Convert();
}

std::size_t RecordPiece::Bytes() const {
    std::size_t bytes = Records.Text().size() + Steps.size() * sizeof(RecordStep);
    for (const RecordStep& step : Steps)
        bytes += step.Text.capacity() + step.Other.capacity();
    for (const PlanString& plan : Plans)
        bytes += plan.Points.size() * sizeof(PlanPoint) + (plan.Chainages.size() + plan.Levels.size()) * sizeof(double) +
                 plan.TangentPoints.size() * sizeof(PlanTangentPoint);
    return bytes;
}

void RecordPiece::Clear() {
    Records.Clear();
    Steps.clear();
    Plans.clear();
    Outcomes.clear();
    Failure = nullptr;
}

RecordWriter::RecordWriter(bool uniqueLabels, PlanCollector* plan, OutputLines& output)
    : labels_(uniqueLabels), plan_(plan), output_(output) {}

void RecordWriter::BeginString(std::string model, std::string name, std::size_t header) {
    model_ = std::move(model);
    name_ = std::move(name);
    header_ = header;
    pointLabel_.reset();
    alignmentNote_.clear();
    warnings_.clear();
}

std::vector<StringWarning> RecordWriter::EndString() {
    std::vector<StringWarning> warnings;
    warnings.swap(warnings_);
    return warnings;
}

void RecordWriter::PointHeader(std::string_view natural, bool claim) {
    // The label of a string's point strings is claimed at its first.
    if (claim && !pointLabel_) {
        StringLabels::Claim claimed = labels_.PointString(natural, {model_, name_, header_ + 1});
        if (!claimed.Note.empty())
            Warn(header_, std::move(claimed.Note),
                 labels_.Unique() ? WarningKind::LabelReplaced : WarningKind::LabelShared);
        pointLabel_ = std::move(claimed.Label);
    }
    const bool declareFormat = formatState_ != 0;
    formatState_ = 0;
    BeginPointString(output_, claim ? std::string_view(*pointLabel_) : natural, declareFormat);
}

void RecordWriter::ClaimAlignment() {
    StringLabels::Claim claimed = labels_.Alignment(name_, {model_, name_, header_ + 1});
    alignment_ = {std::move(claimed.Label), std::move(claimed.MasterLabel)};
    alignmentNote_ = std::move(claimed.Note);
}

void RecordWriter::GeometryHeader() {
    WriteGeometryHeader(alignment_, output_);
    formatState_ = 3;
}

void RecordWriter::MasterHeader() {
    WriteMasterHeader(alignment_, output_);
    formatState_ = 2;
}

void RecordWriter::AlignmentNote(std::size_t line) {
    if (alignmentNote_.empty())
        return;
    Warn(line, std::move(alignmentNote_),
         labels_.Unique() ? WarningKind::LabelReplaced : WarningKind::LabelShared);
    alignmentNote_.clear();
}

void RecordWriter::Warn(std::size_t line, std::string text, WarningKind kind) {
    warnings_.push_back({model_, name_, line + 1, std::move(text), kind});
}

void RecordWriter::ReadByPlace(std::size_t line, std::string text) {
    // Said once per input, at the first string that has them.
    if (readByPlaceNoted_)
        return;
    readByPlaceNoted_ = true;
    Warn(line, std::move(text), WarningKind::FieldsReadByPlace);
}

void RecordWriter::Name(std::string entry) {
    names_.push_back(std::move(entry));
}

void RecordWriter::Plan(PlanString string) {
    if (plan_)
        plan_->Add(std::move(string));
}

bool RecordWriter::Replay(
    RecordPiece& piece,
    const std::function<bool(StringOutcome& outcome, std::vector<StringWarning>& warnings)>& ended) {
    const std::string_view text = piece.Records.Text();
    std::size_t written = 0, recordsWritten = 0, plans = 0, outcomes = 0;
    for (RecordStep& step : piece.Steps) {
        if (step.TextEnd != written || step.RecordsBefore != recordsWritten) {
            output_.AddRecords(text.substr(written, step.TextEnd - written),
                               step.RecordsBefore - recordsWritten);
            written = step.TextEnd;
            recordsWritten = step.RecordsBefore;
        }
        switch (step.What) {
        case RecordStep::BeginString:
            BeginString(std::move(step.Text), std::move(step.Other), step.Line);
            break;
        case RecordStep::PointHeader:
            PointHeader(step.Text, step.Value != 0);
            break;
        case RecordStep::ClaimAlignment:
            ClaimAlignment();
            break;
        case RecordStep::GeometryHeader:
            GeometryHeader();
            break;
        case RecordStep::MasterHeader:
            MasterHeader();
            break;
        case RecordStep::AlignmentNote:
            AlignmentNote(step.Line);
            break;
        case RecordStep::Warning:
            Warn(step.Line, std::move(step.Text), static_cast<WarningKind>(step.Value));
            break;
        case RecordStep::ReadByPlace:
            ReadByPlace(step.Line, std::move(step.Text));
            break;
        case RecordStep::Name:
            Name(std::move(step.Text));
            break;
        case RecordStep::Plan:
            Plan(std::move(piece.Plans[plans++]));
            break;
        case RecordStep::EndString: {
            std::vector<StringWarning> warnings = EndString();
            if (!ended(piece.Outcomes[outcomes++], warnings))
                return false;
            break;
        }
        case RecordStep::Failure:
            std::rethrow_exception(piece.Failure);
        }
    }
    if (text.size() != written || piece.Records.Count() != recordsWritten)
        output_.AddRecords(text.substr(written), piece.Records.Count() - recordsWritten);
    return true;
}

StringRecords::StringRecords(RecordWriter& writer) : writer_(&writer), text_(&writer.Output()) {}

RecordPiece RecordPieceRoom::Take(bool discard) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            RecordPiece piece = std::move(spare_.back());
            spare_.pop_back();
            return piece;
        }
    }
    // Room for a whole piece at once: a buffer that doubled its way there would be copied on the
    // way.
    RecordPiece piece;
    if (!discard)
        piece.Records.Reserve(pieceBytes_ + (std::size_t{16} << 10));
    return piece;
}

void RecordPieceRoom::Keep(RecordPiece&& piece) {
    piece.Clear();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() < most_)
        spare_.push_back(std::move(piece));
}

StringRecords::StringRecords(std::function<void(RecordPiece&&)> sealed, bool discard, std::size_t pieceBytes,
                             RecordPieceRoom& room)
    : sealed_(std::move(sealed)), room_(&room), discard_(discard) {
    output_ = discard ? OutputLines::Discarding()
                      : OutputLines::Handing([this](OutputLines& full) { Seal(full, false); }, pieceBytes);
    text_ = &output_;
    // The records gather in the room of a piece from the start.
    RecordPiece first = room_->Take(discard_);
    output_.SwapRecords(first.Records);
    piece_ = std::move(first);
}

void StringRecords::Seal(OutputLines& full, bool last) {
    // After the last piece nothing more is recorded: its room is left for others to take.
    RecordPiece sealed = last ? RecordPiece() : room_->Take(discard_);
    sealed.Records.SwapRecords(full);
    sealed.Steps.swap(piece_.Steps);
    sealed.Plans.swap(piece_.Plans);
    sealed.Outcomes.swap(piece_.Outcomes);
    sealed.Failure = std::exchange(piece_.Failure, nullptr);
    sealed_(std::move(sealed));
}

RecordStep& StringRecords::Step(RecordStep::Kind what) {
    RecordStep& step = piece_.Steps.emplace_back();
    step.What = what;
    step.TextEnd = text_->Text().size();
    step.RecordsBefore = text_->Count();
    return step;
}

void StringRecords::PointHeader(std::string_view natural, bool claim) {
    if (writer_)
        return writer_->PointHeader(natural, claim);
    RecordStep& step = Step(RecordStep::PointHeader);
    step.Text = natural;
    step.Value = claim ? 1 : 0;
}

void StringRecords::ClaimAlignment() {
    if (writer_)
        return writer_->ClaimAlignment();
    Step(RecordStep::ClaimAlignment);
}

void StringRecords::GeometryHeader() {
    if (writer_)
        return writer_->GeometryHeader();
    Step(RecordStep::GeometryHeader);
}

void StringRecords::MasterHeader() {
    if (writer_)
        return writer_->MasterHeader();
    Step(RecordStep::MasterHeader);
}

void StringRecords::AlignmentNote(std::size_t line) {
    if (writer_)
        return writer_->AlignmentNote(line);
    Step(RecordStep::AlignmentNote).Line = line;
}

void StringRecords::Warn(std::size_t line, std::string text, WarningKind kind) {
    if (writer_)
        return writer_->Warn(line, std::move(text), kind);
    RecordStep& step = Step(RecordStep::Warning);
    step.Line = line;
    step.Text = std::move(text);
    step.Value = static_cast<std::uint8_t>(kind);
}

void StringRecords::ReadByPlace(std::size_t line, std::string text) {
    if (writer_)
        return writer_->ReadByPlace(line, std::move(text));
    RecordStep& step = Step(RecordStep::ReadByPlace);
    step.Line = line;
    step.Text = std::move(text);
}

void StringRecords::Name(std::string entry) {
    if (writer_)
        return writer_->Name(std::move(entry));
    Step(RecordStep::Name).Text = std::move(entry);
}

void StringRecords::Plan(PlanString string) {
    if (writer_)
        return writer_->Plan(std::move(string));
    Step(RecordStep::Plan);
    piece_.Plans.push_back(std::move(string));
}

void StringRecords::BeginString(const StringJob& job) {
    RecordStep& step = Step(RecordStep::BeginString);
    step.Text = job.Model;
    step.Other = job.Name;
    step.Line = job.Header;
}

void StringRecords::EndString(StringOutcome outcome) {
    Step(RecordStep::EndString);
    piece_.Outcomes.push_back(std::move(outcome));
}

void StringRecords::Fail(std::exception_ptr failure) {
    Step(RecordStep::Failure);
    piece_.Failure = std::move(failure);
}

void StringRecords::Finish() {
    Seal(output_, true);
}

} // namespace genioconv
