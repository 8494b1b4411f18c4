#include "convert/StringConversion.h"

#include "genio/GeometryString.h"
#include "genio/MasterString.h"
#include "base/Basics.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/Utils.h"
#include "geometry/VerticalAlignment.h"
#include "reader/DataLines.h"
#include "reader/Scanning.h"
#include "reader/SuperAlignmentHorizontal.h"
#include "reader/SuperAlignmentVertical.h"
#include "reader/TextPrimitives.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace genioconv {

namespace {

// The lines of a data block: from the line after `opener` up to, not including, the first line
// that holds "}" (or the end of the file).
struct BlockRange {
    std::size_t First;
    std::size_t End; // the closing line, or the line count when the file ends inside the block
    bool Closed;
};

BlockRange FindBlock(const InputLines& lines, std::size_t opener) {
    std::size_t k = opener + 1;
    while (k < lines.Count() && !lines.Closes(k))
        ++k;
    return {opener + 1, k, k < lines.Count()};
}

// Where the string walk goes on after a handler read a block: one before the closing line, so that
// the next pass reads the closing line itself and counts its brace. When the file ends inside the
// block that is one before the last line; never before the handler's own line, so that a block
// opened on the very last line cannot send the walk back over it forever.
std::size_t AfterBlock(const InputLines& lines, const BlockRange& block, std::size_t handlerLine) {
    if (block.Closed)
        return block.End - 1;
    return std::max(handlerLine, lines.Count() >= 2 ? lines.Count() - 2 : 0);
}

class StringConverter {
public:
    StringConverter(const InputLines& lines, ConversionState& state, OutputLines& output)
        : lines_(lines), state_(state), output_(output) {}

    StringOutcome Convert(std::size_t& index) {
        const std::size_t header = index;
        currentLine_ = header;
        try {
            Setup(header);
            if (!Walk(index))
                return outcome_;
            WriteAlignment();
        } catch (const RunError& error) {
            if (error.Line() >= 0)
                throw;
            throw RunError(error.what(), static_cast<long>(currentLine_) + 1);
        }
        if (!outcome_.Wrote && outcome_.Reason.empty())
            outcome_.Reason = "no point data block was written";
        return outcome_;
    }

private:
    void Setup(std::size_t header) {
        std::string upper;
        kind_ = GetStringKind(UpperCaseInto(TrimLine(lines_[header]), upper));
        name_ = GetStringName(lines_, header);
        if (name_.empty())
            name_ = "Auto" + std::to_string(state_.AutoCounter++);
        outcome_.Name = name_;
        startChainage_ = ReadStringChainage(lines_, header);
        if (startChainage_ == NullValue)
            startChainage_ = 0;
        level_ = (kind_ == sk2D || kind_ == skSuper) ? ReadStringLevel(lines_, header) : NullValue;
    }

    // Walks the string's lines from its header, counting braces, and hands each line to the kind's
    // handler. Returns false when the string was abandoned (its alignment cannot be fitted); `i` then
    // stays one before the closing line of the HIPDATA block.
    bool Walk(std::size_t& i) {
        long depth = 0;
        std::string upper;
        do {
            currentLine_ = i;
            if (lines_.Opens(i))
                ++depth;
            if (lines_.Closes(i))
                --depth;
            // Every handler looks for keywords; a line that cannot hold one is passed over.
            if (!lines_.MayHoldKeyword(i)) {
                ++i;
                continue;
            }
            const std::string_view upperLine = UpperCaseInto(lines_[i], upper);
            switch (kind_) {
            case skSuper:
                HandleSuper(upperLine, i);
                break;
            case sk2D:
            case sk3D:
            case sk4D:
            case skInterface:
                HandlePlain(upperLine, i);
                break;
            case skAlignment:
                if (!HandleAlignment(upperLine, i))
                    return false;
                break;
            case skSuperAlignment:
                // Only the string's own data blocks carry its geometry: a horizontal_data block
                // nested deeper (in the additional geometry of current exports: superelevation,
                // widening) describes something else and is passed over.
                if (depth <= 2)
                    HandleSuperAlignment(upperLine, i);
                break;
            }
            ++i;
        } while (i < lines_.Count() && depth != 0);
        --i;
        return true;
    }

    // Alignment strings: a HIPDATA block of horizontal intersection points, fitted at once, and a
    // "VIPDATA {" block of vertical intersection points. Returns false when the fit fails.
    bool HandleAlignment(std::string_view upperLine, std::size_t& i) {
        const std::size_t handlerLine = i;
        if (Contains(upperLine, "HIPDATA")) {
            const BlockRange block = FindBlock(lines_, handlerLine);
            TIPList ips;
            ips.reserve(block.End - block.First);
            for (std::size_t k = block.First; k < block.End; ++k) {
                currentLine_ = k;
                double x, y, radius, spiral1, spiral2;
                ReadHIPLine(TrimLine(lines_[k]), x, y, radius, spiral1, spiral2);
                TIPElement ip;
                ip.Kind =
                    radius == NullValue ? ipNoCurve : (spiral1 != 0 || spiral2 != 0 ? ipSpiralArc : ipArc);
                ip.X = x;
                ip.Y = y;
                ip.Radius = radius == NullValue ? NullValue : std::fabs(radius);
                ip.EntrySpiralLength = spiral1;
                ip.ExitSpiralLength = spiral2;
                ips.push_back(ip);
            }
            currentLine_ = handlerLine;
            i = AfterBlock(lines_, block, handlerLine);
            if (!horizontal_.BuildFromIPs(ips, startChainage_)) {
                outcome_.Reason = "its horizontal intersection points cannot be fitted";
                return false;
            }
        }
        if (Contains(upperLine, "VIPDATA {")) {
            const BlockRange block = FindBlock(lines_, handlerLine);
            for (std::size_t k = block.First; k < block.End; ++k) {
                currentLine_ = k;
                double chainage, level, parabolaLength;
                std::uint8_t kind;
                ReadVIPLine(TrimLine(lines_[k]), chainage, level, parabolaLength, circleValue_, kind);
                // VIPs within 5e-4 of the start or of the end of the horizontal alignment sit on it.
                if (std::fabs(chainage - startChainage_) < ChainageTolerance)
                    chainage = startChainage_;
                if (!horizontal_.Elements.empty() &&
                    std::fabs(chainage - horizontal_.Elements.back().EndChainage) < ChainageTolerance)
                    chainage = horizontal_.Elements.back().EndChainage;
                vertical_.AddIP(static_cast<TVerticalIPKind>(kind), chainage, level, parabolaLength,
                                circleValue_);
            }
            currentLine_ = handlerLine;
            (void)vertical_.BuildGeometry();
            i = AfterBlock(lines_, block, handlerLine);
        }
        return true;
    }

    // Super alignments: a HORIZONTAL_DATA block holding tangent points ("DATA_2D {") and either
    // element descriptions ("GEOMETRY_DATA {") or radii ("RADIUS_DATA {"), and a VERTICAL_DATA block
    // holding profile points and their curves.
    void HandleSuperAlignment(std::string_view upperLine, std::size_t& i) {
        const std::size_t count = lines_.Count();
        std::string upper;
        if (Contains(upperLine, "HORIZONTAL_DATA")) {
            TIPList points;
            for (std::size_t k = i + 1; k < count; ++k) {
                currentLine_ = k;
                const std::string_view line = lines_[k];
                const std::string_view u = UpperCaseInto(line, upper);
                const bool closes = line.find('}') != std::string_view::npos;
                if (Contains(u, "CHAINAGE") && IsChainageAttribute(line)) {
                    double value;
                    startChainage_ = TryReadNumber(RestAfterFirstBlank(TrimLine(line)), value) ? value : 0;
                }
                if (Contains(u, "DATA_2D {"))
                    ReadHorizontalPoints(lines_, k, points);
                if (Contains(u, "GEOMETRY_DATA {"))
                    ReadHorizontalGeometry(lines_, k, points, horizontal_, startChainage_);
                if (Contains(u, "RADIUS_DATA {"))
                    ReadRadiusData(lines_, k, points, horizontal_, startChainage_);
                if (closes)
                    break;
            }
            currentLine_ = i;
            if (points.size() >= 2 && horizontal_.Elements.empty())
                StraightsFromPoints(points, horizontal_, startChainage_);
            // The block's lines are walked on by the caller, which counts their braces.
        }
        if (Contains(upperLine, "VERTICAL_DATA")) {
            std::size_t k = i + 1;
            for (; k < count; ++k) {
                currentLine_ = k;
                const std::string_view line = lines_[k];
                const std::string_view u = UpperCaseInto(line, upper);
                const bool closes = line.find('}') != std::string_view::npos;
                if (Contains(u, "DATA_2D {"))
                    ReadVerticalPoints(lines_, k, vertical_, startChainage_, horizontal_);
                if (Contains(u, "GEOMETRY_DATA {"))
                    ReadVerticalGeometry(lines_, k, vertical_);
                if (closes) {
                    ++k;
                    break;
                }
            }
            currentLine_ = i;
            (void)vertical_.BuildGeometry();
            // Go on one before the block's closing line, so that the caller counts its brace; never
            // back before this line, so that a block cut off at the end of the file ends the walk.
            i = std::max(i, k >= 2 ? k - 2 : 0);
        }
    }

    // A chainage line inside horizontal data: the keyword stands in its first word, so a name or
    // note that merely mentions a chainage does not move the start of the road.
    static bool IsChainageAttribute(std::string_view line) {
        const std::string_view trimmed = TrimLine(line);
        return UpperCase(trimmed.substr(0, trimmed.find(' '))).find("CHAINAGE") != std::string::npos;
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
            }
            return;
        }
        TMX12DStringElementList points;
        BuildGeometryElements(horizontal_, vertical_, points);
        AddVerticalPoints(horizontal_, vertical_, points);
        WriteGeometryString(points, name_, output_);
        state_.FormatState = 3;
        state_.Names.push_back(MakeStringNameEntry(name_ + " - Geometry", "12D"));
        WriteMasterString(horizontal_, vertical_, points, name_, output_);
        state_.FormatState = 2;
        state_.Names.push_back(MakeStringNameEntry(name_, "6D"));
        outcome_.Wrote = true;
        outcome_.Reason.clear();
    }

    // Super strings: a DATA_3D block, or a DATA_2D block when the string has a level.
    void HandleSuper(std::string_view upperLine, std::size_t& i) {
        const bool data2D = Contains(upperLine, "DATA_2D");
        if (!Contains(upperLine, "DATA_3D") && !(data2D && level_ != NullValue))
            return;
        const BlockRange block = FindBlock(lines_, i);
        if (block.End - block.First < 2) {
            outcome_.Reason = "a super string data block with fewer than 2 points";
            return;
        }
        std::string upperName = UpperCase(name_);
        const bool interfaceCut = StartsWith(upperName, "INT") || StartsWith(upperName, "IA");
        WritePointString(block, i, interfaceCut ? "5D" : "3D", std::string_view(name_).substr(0, 4),
                         [&](double z) { return OutputValue(true, data2D ? level_ : z); });
    }

    // 2d, 3d, 4d and interface strings: a "DATA {" block.
    void HandlePlain(std::string_view upperLine, std::size_t& i) {
        if (!Contains(upperLine, "DATA {"))
            return;
        const BlockRange block = FindBlock(lines_, i);
        const bool interfaceString = kind_ == skInterface;
        const std::string label = interfaceString ? "INT" : name_.substr(0, 4);
        WritePointString(block, i, interfaceString ? "5D" : "3D", label,
                         [&](double z) { return kind_ == sk2D ? level_ : z; });
        // An interface string is listed under its own name, but carries "INT" from here on.
        if (interfaceString)
            name_ = "INT";
    }

    template <typename ZRule>
    void WritePointString(const BlockRange& block, std::size_t& i, std::string_view typeCode,
                          std::string_view label, ZRule zRule) {
        if (state_.FormatState != 0) {
            output_.Add(records::Format3D);
            output_.Add(records::Order3D);
            state_.FormatState = 0;
        }
        state_.Names.push_back(MakeStringNameEntry(name_, typeCode));
        std::string header = "080,";
        header.append(label);
        header.append(records::Tail3D);
        output_.Add(header);
        for (std::size_t k = block.First; k < block.End; ++k) {
            currentLine_ = k;
            state_.Progress.AtLine(k);
            double x, y, z;
            ReadPointLine(TrimLine(lines_[k]), x, y, z);
            output_.AddReals({x, y, zRule(z)});
        }
        output_.AddReals({0.0, 0.0, 0.0});
        outcome_.Wrote = true;
        outcome_.Reason.clear();
        currentLine_ = i;
        i = AfterBlock(lines_, block, i);
    }

    const InputLines& lines_;
    ConversionState& state_;
    OutputLines& output_;
    StringOutcome outcome_;
    std::size_t currentLine_ = 0;
    TStringKind kind_ = sk3D;
    std::string name_;
    double startChainage_ = 0;
    double level_ = NullValue;
    THorizontalAlignment horizontal_;
    TVerticalAlignment vertical_;
    // The circle value of the VIP lines: a line that gives none leaves the previous value.
    double circleValue_ = NullValue;
};

} // namespace

StringOutcome ConvertString(const InputLines& lines, std::size_t& index, ConversionState& state,
                            OutputLines& output) {
    StringConverter converter(lines, state, output);
    return converter.Convert(index);
}

} // namespace genioconv
