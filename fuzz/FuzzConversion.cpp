// Fuzz target: the whole conversion from raw bytes. Loading, listing the models, ticking every
// model and assembling the output may end only with the run-ending error of a conversion (a number
// that cannot be read, an impossible arc, ...); anything else is a fault.
#include "convert/ConversionRun.h"
#include "genio/Records.h"
#include "base/Basics.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace genioconv;
    const InputLines lines = InputLines::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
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
    return 0;
}
