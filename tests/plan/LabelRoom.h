// What the tests take a plan label's letters to cover, worked out here apart from the drawing's
// own placement: the text's advance at 0.6 of the font size a character (the width of an average
// letter of a sans-serif face), from 0.7 of the size above the baseline to 0.2 below, turned and
// anchored as the label says. Two labels whose letters would touch on the screen overlap here.
#pragma once

#include "plan/PlanDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace genioconv {

inline std::array<PlanPixel, 4> LetterCorners(const PlanLabel& label) {
    std::size_t characters = 0;
    for (const char c : label.Text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    const double width = 0.6 * label.Size * static_cast<double>(characters);
    const double from = label.Anchor == PlanAnchor::Start    ? 0
                        : label.Anchor == PlanAnchor::Middle ? -width / 2
                                                             : -width;
    const double a = label.Rotation * std::numbers::pi / 180;
    // In the label's frame x runs along the baseline, y down; the screen turns it by `a` clockwise.
    const auto place = [&](double x, double y) {
        return PlanPixel{label.Position.X + x * std::cos(a) - y * std::sin(a),
                         label.Position.Y + x * std::sin(a) + y * std::cos(a)};
    };
    const double top = -0.7 * label.Size;
    const double bottom = 0.2 * label.Size;
    return {place(from, top), place(from + width, top), place(from + width, bottom), place(from, bottom)};
}

// Two convex quadrilaterals overlap unless an edge of one has the whole of the other on its
// outer side (or on the edge).
inline bool QuadsOverlap(const std::array<PlanPixel, 4>& p, const std::array<PlanPixel, 4>& q) {
    const auto separates = [](const std::array<PlanPixel, 4>& a, const std::array<PlanPixel, 4>& b) {
        for (int i = 0; i < 4; ++i) {
            const PlanPixel e0 = a[i];
            const PlanPixel e1 = a[(i + 1) % 4];
            const double nx = e1.Y - e0.Y;
            const double ny = e0.X - e1.X;
            // The side of `a` itself, as seen from this edge.
            const PlanPixel inner = a[(i + 2) % 4];
            const double innerSide = (inner.X - e0.X) * nx + (inner.Y - e0.Y) * ny;
            bool all = true;
            for (const PlanPixel& v : b) {
                const double side = (v.X - e0.X) * nx + (v.Y - e0.Y) * ny;
                all = all && side * innerSide <= 0;
            }
            if (all)
                return true;
        }
        return false;
    };
    return !separates(p, q) && !separates(q, p);
}

// Every pair of the drawing's labels whose letters overlap, and every label whose letters reach
// out of the plot area, in words; empty when there is none.
inline std::vector<std::string> LabelClashes(const PlanDrawing& drawing) {
    std::vector<std::string> clashes;
    const PlanRect& area = drawing.PlotArea;
    std::vector<std::array<PlanPixel, 4>> corners;
    for (const PlanLabel& label : drawing.Labels)
        corners.push_back(LetterCorners(label));
    for (std::size_t i = 0; i < corners.size(); ++i) {
        for (const PlanPixel& c : corners[i]) {
            if (c.X < area.Left || c.X > area.Left + area.Width || c.Y < area.Top ||
                c.Y > area.Top + area.Height) {
                clashes.push_back("'" + drawing.Labels[i].Text + "' reaches out of the picture");
                break;
            }
        }
        for (std::size_t j = i + 1; j < corners.size(); ++j) {
            if (QuadsOverlap(corners[i], corners[j]))
                clashes.push_back("'" + drawing.Labels[i].Text + "' overlaps '" + drawing.Labels[j].Text +
                                  "'");
        }
    }
    return clashes;
}

} // namespace genioconv
