// The plan drawing as SVG text: UTF-8, every label a <text> element, one Inkscape layer per run of
// point strings of one model, then the alignments, their labels and the legend.
#pragma once

#include "plan/PlanDrawing.h"

#include <string>
#include <string_view>

namespace genioconv {

// The whole SVG document of the drawing.
std::string WriteSvg(const PlanDrawing& drawing);

// UTF-8 text made safe for XML character data and quoted attribute values: & < > " ' become
// entities, and the control characters that XML cannot hold (all below 0x20 but tab, line feed
// and carriage return) become U+FFFD.
std::string XmlEscaped(std::string_view text);

} // namespace genioconv
