// Fuzz target: the whole conversion from raw bytes. Loading, listing the models, ticking every
// model and assembling the output may end only with the run-ending error of a conversion (a number
// that cannot be read, a field missing from an element, ...); anything else is a fault. What is
// written must also keep the converter's rule that nothing is written that the input does not say:
// - no point of a 3D string at x or y = 1e308 (the unset value), unless the input could hold that
//   number itself;
// - no master station or 12D point that has a position but the fill bearing 999999.9.
#include "base/Basics.h"
#include "convert/ConversionRun.h"
#include "genio/Records.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const InputLines lines = InputLines::FromBytes(bytes);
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
    return 0;
}
