/*
 * Brackets the WritePoint records of one output: begin, points, then end, in that order.
 */
#include "genio/PointString.h"

#include <string>

namespace genioconv {

void BeginPointString(OutputLines& output, std::string_view label, bool declareFormat) {
    if (declareFormat) {
        output.Add(records::Format3D);
        output.Add(records::Order3D);
    }
    // The label is copied as given, neither cut nor upper-cased: M001 starts the record 080,M001,
    std::string header = "080,";
    header.append(label);
    header.append(records::Tail3D);
    output.Add(header);
}

void EndPointString(OutputLines& output) {
    output.AddReals({0.0, 0.0, 0.0});
}

} // namespace genioconv
