#include "convert/StringConversion.h"

#include "base/Basics.h"
#include "convert/SideThread.h"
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
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace genioconv {

namespace {

// The level that GENIO readers take for none, as the alignment strings write it too.
constexpr double MissingLevel = -999.0;

// An unnamed string is named this and a number: Auto1, Auto2, ...
constexpr const char* UnnamedPrefix = "Auto";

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
    StringConverter(const InputLines& lines, ConversionState& state, OutputLines& output)
        : lines_(lines), state_(state), output_(output) {}

    StringOutcome Convert(std::size_t& index) {
        const std::size_t header = index;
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
        return outcome_;
    }

private:
    void Setup(std::size_t header) {
        const LineWords words(lines_[header]);
        kind_ = GetStringKind(words.HeaderWords());
        name_ = GetStringName(lines_, header);
        if (name_.empty())
            name_ = UnnamedPrefix + std::to_string(state_.AutoCounter++);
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
        if (notes_.ReadByPlace && !state_.ReadByPlaceNoted) {
            state_.ReadByPlaceNoted = true;
            Warn(notes_.ReadByPlace->Line, notes_.ReadByPlace->Text, WarningKind::FieldsReadByPlace);
        }
    }

    StringLabels::Holder LabelHolder() const { return {state_.ModelName, name_, header_ + 1}; }

    // The label of this string's point strings, claimed at its first.
    const std::string& PointLabel(std::string_view natural) {
        if (!pointLabel_) {
            StringLabels::Claim claim = state_.Labels.PointString(natural, LabelHolder());
            if (!claim.Note.empty())
                Warn(header_, std::move(claim.Note), LabelKind());
            pointLabel_ = std::move(claim.Label);
        }
        return *pointLabel_;
    }

    // The string cannot be built: it writes nothing, and this says why.
    void Refuse(std::string reason, DropKind kind) {
        if (refusal_.empty() && !reason.empty()) {
            refusal_ = std::move(reason);
            refusalKind_ = kind;
        }
    }

    // What a note about a label is: shared, or replaced by a free one.
    WarningKind LabelKind() const {
        return state_.Labels.Unique() ? WarningKind::LabelReplaced : WarningKind::LabelShared;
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
        StringLabels::Claim claim = state_.Labels.Alignment(name_, LabelHolder());
        const AlignmentLabels labels{claim.Label, claim.MasterLabel};
        WriteGeometryString(points, name_, output_, &labels);
        state_.FormatState = 3;
        state_.Names.push_back(MakeStringNameEntry(name_ + " - Geometry", "12D"));
        WriteMasterString(horizontal_, vertical_, points, name_, output_, &labels);
        if (!claim.Note.empty())
            Warn(header_, std::move(claim.Note), LabelKind());
        state_.FormatState = 2;
        state_.Names.push_back(MakeStringNameEntry(name_, "6D"));
        if (state_.Plan)
            AddAlignmentToPlan(points);
        outcome_.Wrote = true;
        outcome_.Reason.clear();
    }

    // The road in plan for the drawing: its position every PlanStep of chainage and at every 12D
    // point, and its tangent points with their codes.
    void AddAlignmentToPlan(const TMX12DStringElementList& points) {
        constexpr double PlanStep = 2;
        PlanString road{state_.ModelName, name_, PlanStringKind::Alignment, {}, {}, {}};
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
        }
        for (const TMX12DStringElement& p : points) {
            const std::string code(TrimLine(std::string_view(p.HorizontalCode)));
            if (!code.empty() && p.X != NullValue && p.Y != NullValue)
                road.TangentPoints.push_back({p.X, p.Y, p.Chainage, code});
        }
        state_.Plan->Add(std::move(road));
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

    // Writes the points of a data block as a GENIO 3D string, each with the level `levelOf` gives. Blank lines are passed over; a line without both x and y is passed over with a warning.
    // A block without a single point is not written (a header and a terminator are no string):
    // returns false, and the string says why. With `claimLabel`, `label` is the one the name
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
        const bool declareFormat = state_.FormatState != 0;
        state_.FormatState = 0;
        state_.Names.push_back(MakeStringNameEntry(name_, typeCode));
        PlanString drawn;
        if (state_.Plan)
            drawn = {state_.ModelName,
                     name_,
                     typeCode == "5D" ? PlanStringKind::InterfaceCut : PlanStringKind::Design,
                     {},
                     {},
                     {}};
        const std::string label = claimLabel ? PointLabel(natural) : std::string(natural);
        BeginPointString(output_, label, declareFormat);
        const bool draw = state_.Plan != nullptr;
        // The lines go in rounds; with a side thread, each round is converted on both cores.
        const char* at = nullptr; // where the next round's first line starts, once known
        for (std::size_t from = block.First(); from < block.End(); from += PointRound) {
            const std::size_t to = std::min(from + PointRound, block.End());
            if (state_.Side == nullptr || to - from < 2 * LargestPiece) {
                PointLines mine;
                at = ConvertPointLines(from, to, at, levelOf, output_, draw, mine, &state_.Progress);
                TakePointLines(mine, drawn);
                continue;
            }
            at = ConvertRoundOnBothCores(from, to, at, levelOf, draw, drawn);
        }
        if (state_.Plan)
            state_.Plan->Add(std::move(drawn));
        EndPointString(output_);
        outcome_.Wrote = true;
        outcome_.Reason.clear();
        currentLine_ = block.Opening;
        return true;
    }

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
        std::exception_ptr Failure;
        std::size_t FailureLine = 0;
    };
    // Lines converted in one round. A round shared by both cores goes in pieces of a quarter of
    // what is left, between the largest and the smallest: the pieces shrink as the two threads near
    // each other, so that neither is left long with the other's last piece to wait for.
    static constexpr std::size_t PointRound = 8192;
    static constexpr std::size_t LargestPiece = 128;
    static constexpr std::size_t SmallestPiece = 16;

    // The point lines [from, to) in pieces: this thread takes them from the front, writing straight
    // into the output, the side thread from the back, each piece into a buffer of its own, until
    // they meet. Neither waits for a piece the other has not begun: a side thread that starts late
    // (its core busy with another program) only takes fewer. Records, warnings, points for the plan
    // and the first failure come out in line order, as on one core. `at` and the result are as
    // ConvertPointLines takes and gives them.
    const char* ConvertRoundOnBothCores(std::size_t from, std::size_t to, const char* at, PointLevel levelOf,
                                        bool draw, PlanString& drawn) {
        // The lines not taken yet, [from + next, from + last): next in the high half, last in the low.
        // Both threads change it, and nothing else shares its line of the processor's cache.
        struct alignas(64) Ends {
            std::atomic<std::uint64_t> Value;
        } ends{{to - from}};
        const auto take = [&ends, from](bool front) -> std::optional<std::pair<std::size_t, std::size_t>> {
            std::uint64_t now = ends.Value.load(std::memory_order_relaxed);
            for (;;) {
                const std::uint64_t next = now >> 32, last = now & 0xFFFFFFFFu;
                if (next >= last)
                    return std::nullopt;
                const std::uint64_t size =
                    std::min<std::uint64_t>(last - next, std::clamp<std::uint64_t>((last - next) / 4, SmallestPiece,
                                                                                   LargestPiece));
                if (ends.Value.compare_exchange_weak(now, front ? now + (size << 32) : now - size,
                                                     std::memory_order_relaxed))
                    return front ? std::pair(from + next, from + next + size)
                                 : std::pair(from + last - size, from + last);
            }
        };
        const std::size_t mostPieces = (to - from) / SmallestPiece + 1;
        std::vector<OutputLines>& records = state_.SideRecords;
        if (records.size() < mostPieces)
            records.resize(mostPieces);
        std::vector<PointLines> theirs(mostPieces);
        std::size_t sideCount = 0; // the side thread's pieces, from the back: the later lines first
        const char* after = nullptr; // where line `to` starts, found by whoever converts the last line
        PointLines mine;
        {
            // The side thread works on copies and on memory of its own, and says what it did once
            // done: a value it read or wrote beside this thread's locals, which change with every
            // point, would pass between the two cores' caches at every point.
            SideWork side(*state_.Side, [&take, &sideCount, &after, levelOf, draw, to, slots = records.data(),
                                         results = theirs.data(), this] {
                std::size_t count = 0;
                const char* last = nullptr;
                while (const auto piece = take(false)) {
                    const std::size_t n = count++;
                    slots[n].Clear();
                    const char* const next =
                        ConvertPointLines(piece->first, piece->second, nullptr, levelOf, slots[n], draw,
                                          results[n], nullptr);
                    if (piece->second == to)
                        last = next;
                    if (results[n].Failure)
                        break; // the lines before it are this thread's
                }
                sideCount = count;
                if (last != nullptr)
                    after = last;
            });
            while (const auto piece = take(true)) {
                at = ConvertPointLines(piece->first, piece->second, at, levelOf, output_, draw, mine,
                                       &state_.Progress);
                if (piece->second == to)
                    after = at;
                if (mine.Failure)
                    break; // it comes before anything the side thread finds
            }
            side.Wait();
        }
        TakePointLines(mine, drawn);
        for (std::size_t n = sideCount; n-- > 0;) {
            output_.AddAll(records[n]);
            TakePointLines(theirs[n], drawn);
        }
        state_.Progress.AtLine(to - 1);
        return after;
    }

    // Converts the point lines [from, to) into `output`. Touches nothing of the string or of the
    // run but `output` and `result` (and the progress, when given), so that it may run on the side
    // thread. Stops at the first failure, which it keeps with its line. The lines are read where
    // they lie, one after the other: `at` is where line `from` starts when the caller knows it (it
    // converted the lines before), nullptr when not; returns where line `to` starts.
    const char* ConvertPointLines(std::size_t from, std::size_t to, const char* at, PointLevel levelOf,
                                  OutputLines& output, bool draw, PointLines& result,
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
                WritePoint(output, x, y, levelOf(hasZ, z));
                if (draw)
                    result.Drawn.push_back({x, y});
            }
        } catch (...) {
            result.Failure = std::current_exception();
            result.FailureLine = k;
        }
        return p;
    }

    // Takes over what part of a block came to, in its order; its failure ends the string here.
    void TakePointLines(PointLines& part, PlanString& drawn) {
        for (PointLines::Warning& warning : part.Warnings)
            Warn(warning.Line, std::move(warning.Text), warning.Kind);
        drawn.Points.insert(drawn.Points.end(), part.Drawn.begin(), part.Drawn.end());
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
        outcome_.Warnings.push_back({std::string(), outcome_.Name, line + 1, std::move(text), kind});
    }

    const InputLines& lines_;
    ConversionState& state_;
    OutputLines& output_;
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
    // The label of the string's point strings, once claimed.
    std::optional<std::string> pointLabel_;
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

StringOutcome ConvertString(const InputLines& lines, std::size_t& index, ConversionState& state,
                            OutputLines& output) {
    StringConverter converter(lines, state, output);
    return converter.Convert(index);
}

} // namespace genioconv
