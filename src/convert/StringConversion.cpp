#include "convert/StringConversion.h"

#include <string_view>

#include "geometry/Errors.h"
#include "geometry/Utils.h"
#include "reader/DataLines.h"
#include "reader/Scanning.h"
#include "reader/TextPrimitives.h"

namespace genioconv {

namespace {

bool HasChar(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// The lines of a data block: from the line after `opener` up to, not including, the first line
// that holds "}" (or the end of the file).
struct BlockRange {
    std::size_t First;
    std::size_t End;     // the closing line, or the line count when the file ends inside the block
    bool Closed;
};

BlockRange FindBlock(const InputLines& lines, std::size_t opener) {
    std::size_t k = opener + 1;
    while (k < lines.Count() && !HasChar(lines[k], '}'))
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
            Walk(index);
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

    void Walk(std::size_t& i) {
        long depth = 0;
        std::string upper;
        do {
            currentLine_ = i;
            const std::string_view line = lines_[i];
            if (HasChar(line, '{'))
                ++depth;
            if (HasChar(line, '}'))
                --depth;
            const std::string_view upperLine = UpperCaseInto(line, upper);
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
            case skSuperAlignment:
                // Alignment geometry is read by the alignment handlers; here their lines are only
                // walked, so that the string is passed over whole.
                break;
            }
            ++i;
        } while (i < lines_.Count() && depth != 0);
        --i;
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
    void WritePointString(const BlockRange& block, std::size_t& i, std::string_view typeCode, std::string_view label,
                          ZRule zRule) {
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
};

} // namespace

StringOutcome ConvertString(const InputLines& lines, std::size_t& index, ConversionState& state,
                            OutputLines& output) {
    StringConverter converter(lines, state, output);
    return converter.Convert(index);
}

} // namespace genioconv
