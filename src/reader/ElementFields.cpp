#include "reader/ElementFields.h"

namespace genioconv::elementfields {

namespace horizontal {
const std::vector<FieldNames>* KnownFields(std::string_view kind) {
    // Fields that real exports carry but no reader needs are known too, so that they do not make
    // a block look as if it were written under other names.
    static const std::vector<FieldNames> straight = {};
    static const std::vector<FieldNames> arc = {Radius, Major};
    static const std::vector<FieldNames> spiral = {Type,       Leading,   StartLength, StartRadius,
                                                   StartAngle, EndLength, EndRadius,   EndAngle};
    static const std::vector<FieldNames> curve = {Type,        Leading,     CurveRadius, CurveLength,
                                                  {"XORIGIN"}, {"YORIGIN"}, {"START"},   {"END"},
                                                  {"ANGLE"},   {"OFFSET"},  {"MVALUE"}};
    if (kind == "STRAIGHT")
        return &straight;
    if (kind == "ARC")
        return &arc;
    if (kind == "SPIRAL")
        return &spiral;
    if (kind == "CURVE")
        return &curve;
    return nullptr;
}
} // namespace horizontal

namespace vertical {
const std::vector<FieldNames>* KnownFields(std::string_view kind) {
    static const std::vector<FieldNames> straight = {};
    static const std::vector<FieldNames> parabola = {Chainage, Level};
    static const std::vector<FieldNames> arc = {Radius};
    if (kind == "STRAIGHT")
        return &straight;
    if (kind == "PARABOLA")
        return &parabola;
    if (kind == "ARC")
        return &arc;
    return nullptr;
}
} // namespace vertical

} // namespace genioconv::elementfields
