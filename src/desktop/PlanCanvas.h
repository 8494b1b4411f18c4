// The plan drawing painted in the order the SVG writer draws it, through the few shapes a program's
// painter gives: each program (QPainter, GDI) implements PlanCanvas, and the order, the dots and the
// panel's parts are decided here once.
#pragma once

#include "plan/PlanDrawing.h"

#include <vector>

namespace genioconv {

class PlanCanvas {
public:
    virtual ~PlanCanvas() = default;
    // A rectangle filled with one colour.
    virtual void Fill(const PlanRect& rect, PlanColour colour) = 0;
    // An open line through the points in the style's colour, width (a width of 0 draws nothing, as
    // in SVG) and dashes, round caps and joins.
    virtual void Line(const std::vector<PlanPixel>& points, const PlanStyle& style) = 0;
    // A filled circle, and a filled closed shape, without an outline.
    virtual void Dot(PlanPixel centre, double radius, PlanColour colour) = 0;
    virtual void Shape(const std::vector<PlanPixel>& outline, PlanColour colour) = 0;
    // A rectangle filled and outlined one pixel wide.
    virtual void Box(const PlanRect& rect, PlanColour fill, PlanColour border) = 0;
    // A label: its text from its position along its baseline (turned by Rotation, clockwise),
    // placed by its anchor; with a halo, a band of `halo` colour HaloWidth wide round the letters
    // under them.
    virtual void Text(const PlanLabel& label, PlanColour halo) = 0;
};

// A polyline whose points all coincide is a dot of at least this radius, pixels (as in the SVG).
inline constexpr double MinDotRadius = 1.5;

// The strings' part: the polylines (a polyline of one distinct point as a dot), the ticks and the
// labels, without the background. A view painted under a transform of its own (moved or zoomed while
// its drawing is rebuilt) paints this part so.
void PaintPlanStrings(PlanCanvas& canvas, const PlanDrawing& drawing);
// The panel's part: its box, the north arrow, the legend and the scale bar.
void PaintPlanPanel(PlanCanvas& canvas, const PlanDrawing& drawing);
// The whole drawing: the background, the strings, the panel.
void PaintPlan(PlanCanvas& canvas, const PlanDrawing& drawing);

} // namespace genioconv
