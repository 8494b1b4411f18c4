// Fuzz target: the whole conversion from raw bytes. Loading, listing the models, ticking every
// model and assembling the output may end only with the run-ending error of a conversion (a number
// that cannot be read, a field missing from an element, ...); anything else is a fault. What is
// written must also keep the converter's rule that nothing is written that the input does not say:
// - no point of a 3D string at x or y = 1e308 (the unset value), unless the input could hold that
//   number itself;
// - no master station or 12D point that has a position but the fill bearing 999999.9;
// - no point string without a point, and none under a label other than its own name's.
#include "base/Basics.h"
#include "convert/ConversionRun.h"
#include "genio/Records.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace genioconv;

// The records of the output, one at a time.
class RecordWalk {
public:
    explicit RecordWalk(std::string_view text) : text_(text) {}
    bool Next(std::string_view& record) {
        if (at_ >= text_.size())
            return false;
        const std::size_t end = text_.find("\r\n", at_);
        record = text_.substr(at_, end - at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::string_view Field(std::string_view record, std::size_t index) {
    return record.substr(index * GenioRealWidth, GenioRealWidth);
}

// Checks the written strings; false when one breaks the rule.
bool KeepsTheRule(std::string_view output, bool inputMayHoldHugeNumbers) {
    const std::string unset = FormatGenioReal(NullValue);
    const std::string fill = FormatGenioReal(999999.9);
    enum class Mode { None, Points, Geometry, Master } mode = Mode::None;
    std::size_t line = 0; // within a station or 12D point: its first, second (, third) record
    bool positioned = false;
    RecordWalk walk(output);
    std::string_view record;
    while (walk.Next(record)) {
        if (record == records::Format3D) {
            mode = Mode::Points;
            continue;
        }
        if (record == records::Format12D || record == records::FormatMaster) {
            mode = record == records::Format12D ? Mode::Geometry : Mode::Master;
            line = 0;
            continue;
        }
        const bool reals = record.size() >= 2 * GenioRealWidth && record.substr(0, 3) != "080" &&
                           record.substr(0, 3) != "003" && record.substr(0, 3) != "000";
        if (!reals) {
            if (record.substr(0, 3) != "080")
                mode = mode == Mode::Points ? Mode::Points : Mode::None;
            line = 0;
            continue;
        }
        switch (mode) {
        case Mode::Points:
            if (!inputMayHoldHugeNumbers && (Field(record, 0) == unset || Field(record, 1) == unset))
                return false;
            break;
        case Mode::Geometry:
        case Mode::Master: {
            const std::size_t perPoint = mode == Mode::Geometry ? 3 : 2;
            if (line == 0)
                positioned = Field(record, 0) != fill && Field(record, 1) != fill;
            if (line == 1 && positioned && Field(record, 1) == fill)
                return false;
            line = (line + 1) % perPoint;
            break;
        }
        case Mode::None:
            break;
        }
    }
    return true;
}

// Checks the point strings against the names table: each 3D string block holds at least one point
// and carries the label of its own table entry (the first four characters of its name, or INT for
// an interface string), and each name is text of the input (or an Auto name). False when one does
// not: a string written empty, or written under the name of another.
bool PointStringsMatchTheirNames(std::string_view output, std::string_view inputText) {
    std::vector<std::string_view> labels;
    std::vector<std::size_t> points;
    std::vector<std::pair<std::string_view, std::string_view>> names; // type word, name
    bool inPoints = false;
    RecordWalk walk(output);
    std::string_view record;
    while (walk.Next(record)) {
        if (record == records::Format3D || record == records::Format12D || record == records::FormatMaster) {
            inPoints = record == records::Format3D;
            continue;
        }
        if (record.substr(0, 4) == "080,") {
            if (inPoints) {
                // The label is all between "080," and the fixed tail: a name may hold a comma.
                const std::string_view tail = records::Tail3D;
                if (record.size() < 4 + tail.size() || record.substr(record.size() - tail.size()) != tail)
                    return false;
                labels.push_back(record.substr(4, record.size() - 4 - tail.size()));
                points.push_back(0);
            }
            continue;
        }
        if (record.substr(0, 10) == "000 Index=") {
            const std::size_t type = record.find(" Type=");
            const std::size_t name = record.find(" Name=");
            const std::string_view word = record.substr(type + 6, name - type - 6);
            if (word == "Design" || word == "InterfaceCut")
                names.emplace_back(word, record.substr(name + 6));
            continue;
        }
        // A record of reals after a point string's header: a point, or the terminator.
        if (inPoints && !points.empty() && record.size() == 3 * GenioRealWidth)
            ++points.back();
    }
    if (labels.size() != names.size())
        return false;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const std::string_view name = names[k].second;
        if (points[k] < 2) // a point and the terminator
            return false;
        if (labels[k] != name.substr(0, 4) && !(labels[k] == "INT" && names[k].first == "InterfaceCut"))
            return false;
        const bool autoName = name.substr(0, 4) == "Auto" && name.size() > 4 &&
                              name.find_first_not_of("0123456789", 4) == std::string_view::npos;
        // An interface string lists a second data block under "INT", as its label says (left as
        // the string labels are settled elsewhere).
        const bool interfaceBlock = name == "INT" && names[k].first == "InterfaceCut";
        if (!autoName && !interfaceBlock && inputText.find(name) == std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    InputLines lines;
    try {
        // Bytes that are not text (a NUL) end the run before anything is read.
        lines = InputLines::FromBytes(bytes);
    } catch (const RunError&) {
        return 0;
    }
    ModelSelection selection;
    for (const ModelEntry& model : ListModels(lines))
        selection.Select(model.HeaderLine);
    OutputLines output;
    try {
        AssembleOutput(lines, "fuzz.12da", selection, output);
    } catch (const RunError&) {
        return 0;
    }
    // A finished output always ends with its trailer.
    const std::string_view text = output.Text();
    if (text.size() < 15 || text.compare(text.size() - 15, 15, "999\r\nFINISH  \r\n") != 0)
        __builtin_trap();
    // An input could spell 1e308 itself: in decimal with a three-digit exponent, or in hexadecimal.
    bool hugeNumbers = false;
    for (const char* spelling : {"e3", "E3", "e+3", "E+3", "0x", "0X"})
        hugeNumbers = hugeNumbers || bytes.find(spelling) != std::string::npos;
    if (!KeepsTheRule(text, hugeNumbers))
        __builtin_trap();
    // Names as the readers give them: control characters made "?".
    std::string inputText(lines.Text());
    for (char& c : inputText)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = c == '\n' ? c : '?';
    if (!PointStringsMatchTheirNames(text, inputText))
        __builtin_trap();
    return 0;
}
