// A GENIO 3D string: the format declaration of 3D strings where another format is in force, the
// string's header with its label and type, one record of three reals per point, and the
// terminator (a point at 0, 0, 0).
#pragma once

#include "genio/Records.h"

#include <string_view>

namespace genioconv {

// Begins a 3D string labelled `label`; with `declareFormat` (another format in force, or none
// yet) the 3D format and its order come first.
void BeginPointString(OutputLines& output, std::string_view label, bool declareFormat);
// One point: easting, northing, level.
inline void WritePoint(OutputLines& output, double x, double y, double z) {
    output.AddReals({x, y, z});
}
// Ends the 3D string begun last.
void EndPointString(OutputLines& output);

} // namespace genioconv
