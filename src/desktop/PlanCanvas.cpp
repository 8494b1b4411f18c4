/*
 * Turns a finished plan drawing into calls on a PlanCanvas, back to front: background, strings,
 * then the panel, so that the panel covers strings running under it. Little is decided here beyond
 * choosing dot or line and skipping absent parts; positions and styles come ready in the drawing.
 */
#include "desktop/PlanCanvas.h"

#include <algorithm>

namespace genioconv {

void PaintPlanStrings(PlanCanvas& canvas, const PlanDrawing& drawing) {
    for (const PlanPolyline& line : drawing.Polylines) {
        if (line.Points.empty())
            continue;
        const PlanPixel first = line.Points.front();
        // The comparison is exact, and a single point passes it too. The radius never falls below
        // MinDotRadius, so a dot of width 0, which Line would not draw, still shows: max(0, 1.5) =
        // 1.5.
        const bool dot = std::all_of(line.Points.begin(), line.Points.end(),
                                     [&](const PlanPixel& p) { return p.X == first.X && p.Y == first.Y; });
        if (dot)
            canvas.Dot(first, std::max(line.Style.Width, MinDotRadius), line.Style.Colour);
        else
            canvas.Line(line.Points, line.Style);
    }
    for (const PlanMark& mark : drawing.Marks)
        canvas.Line({mark.From, mark.To}, mark.Style);
    for (const PlanLabel& label : drawing.Labels)
        canvas.Text(label, drawing.Background);
}

void PaintPlanPanel(PlanCanvas& canvas, const PlanDrawing& drawing) {
    canvas.Box(drawing.Panel, drawing.PanelBackground, drawing.PanelBorder);
    const PlanNorthArrow& arrow = drawing.NorthArrow;
    // An empty outline means no arrow, and its label is skipped with it; the scale bar below works
    // the same way.
    if (!arrow.Outline.empty()) {
        canvas.Shape(arrow.Outline, arrow.Colour);
        canvas.Text(arrow.Label, drawing.PanelBackground);
    }
    for (const PlanLegendEntry& entry : drawing.Legend) {
        if (entry.HasSwatch)
            canvas.Line({entry.SwatchFrom, entry.SwatchTo}, entry.Style);
        canvas.Text(entry.Label, drawing.PanelBackground);
    }
    const PlanScaleBar& bar = drawing.ScaleBar;
    if (!bar.Shape.empty()) {
        canvas.Line(bar.Shape, bar.Style);
        canvas.Text(bar.Label, drawing.PanelBackground);
    }
}

void PaintPlan(PlanCanvas& canvas, const PlanDrawing& drawing) {
    canvas.Fill({0, 0, static_cast<double>(drawing.Width), static_cast<double>(drawing.Height)},
                drawing.Background);
    PaintPlanStrings(canvas, drawing);
    PaintPlanPanel(canvas, drawing);
}

} // namespace genioconv
