// The plan drawing painted through QPainter, as the SVG writer draws it: the same shapes, colours,
// widths, dashes and texts, in the same order, antialiased.
#pragma once

#include "plan/PlanDrawing.h"

class QPainter;

namespace genioconv {

// The whole drawing at the painter's origin: the background, the strings with their ticks and
// labels, then the panel with the north arrow, the legend and the scale bar.
void PaintPlan(QPainter& painter, const PlanDrawing& drawing);

// The strings' part of PaintPlan alone, without the background: the polylines (a polyline of one
// distinct point as a dot), the ticks and the labels. A view painted under a transform of its own
// (moved or zoomed while its drawing is rebuilt) paints this part so.
void PaintPlanStrings(QPainter& painter, const PlanDrawing& drawing);

// The panel's part of PaintPlan alone: its box, the north arrow, the legend and the scale bar.
void PaintPlanPanel(QPainter& painter, const PlanDrawing& drawing);

} // namespace genioconv
