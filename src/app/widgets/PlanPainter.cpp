#include "app/widgets/PlanPainter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace genioconv {

namespace {

// A polyline whose points all coincide is a dot of at least this radius, pixels (as in the SVG).
constexpr double MinDotRadius = 1.5;

QColor ToQColor(PlanColour colour) {
    return QColor(colour.R, colour.G, colour.B);
}

// The pen of an SVG stroke: round caps and joins, the width in pixels, the dashes in pixels. A
// width of 0 draws nothing, as in SVG (a QPen of width 0 would draw a hairline).
QPen StrokePen(const PlanStyle& style) {
    if (!(style.Width > 0) || !std::isfinite(style.Width))
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(style.Colour), style.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const bool dashed =
        !style.Dashes.empty() && std::all_of(style.Dashes.begin(), style.Dashes.end(),
                                             [](double d) { return d > 0 && std::isfinite(d); });
    if (dashed) {
        // QPen counts dashes and gaps in line widths; SVG repeats a list of odd length once more so
        // that dashes and gaps alternate.
        QList<qreal> pattern;
        for (const double d : style.Dashes)
            pattern.append(d / style.Width);
        if (pattern.size() % 2 != 0)
            pattern.append(QList<qreal>(pattern));
        pen.setDashPattern(pattern);
    }
    return pen;
}

QPolygonF ToPolygon(const std::vector<PlanPixel>& points) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const PlanPixel& p : points)
        polygon.append(QPointF(p.X, p.Y));
    return polygon;
}

bool AllCoincide(const std::vector<PlanPixel>& points) {
    return std::all_of(points.begin(), points.end(), [&](const PlanPixel& p) {
        return p.X == points.front().X && p.Y == points.front().Y;
    });
}

void PaintPolyline(QPainter& painter, const PlanPolyline& line) {
    if (line.Points.empty())
        return;
    if (AllCoincide(line.Points)) {
        const double radius = std::max(line.Style.Width, MinDotRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(line.Style.Colour));
        painter.drawEllipse(QPointF(line.Points.front().X, line.Points.front().Y), radius, radius);
        return;
    }
    painter.setPen(StrokePen(line.Style));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(ToPolygon(line.Points));
}

void PaintLine(QPainter& painter, PlanPixel from, PlanPixel to, const PlanStyle& style) {
    painter.setPen(StrokePen(style));
    painter.drawLine(QPointF(from.X, from.Y), QPointF(to.X, to.Y));
}

// The SVG's font-family "sans-serif" at the label's size in pixels.
QFont LabelFont(const PlanLabel& label) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(label.Size))));
    font.setBold(label.Bold);
    return font;
}

// A label: the text from its position along its baseline (turned by Rotation, clockwise), placed
// by its anchor; with a halo, a band of `halo` colour HaloWidth wide round the letters under them
// (SVG's stroke painted first).
void PaintLabel(QPainter& painter, const PlanLabel& label, PlanColour halo) {
    if (label.Text.empty())
        return;
    const QString text = QString::fromUtf8(label.Text.data(), static_cast<qsizetype>(label.Text.size()));
    const QFont font = LabelFont(label);
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    const double start = label.Anchor == PlanAnchor::Middle ? -advance / 2
                         : label.Anchor == PlanAnchor::End  ? -advance
                                                            : 0.0;
    painter.save();
    painter.translate(label.Position.X, label.Position.Y);
    if (label.Rotation != 0)
        painter.rotate(label.Rotation);
    if (label.HaloWidth > 0) {
        QPainterPath outline;
        outline.addText(QPointF(start, 0), font, text);
        painter.strokePath(outline,
                           QPen(ToQColor(halo), label.HaloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.setFont(font);
    painter.setPen(ToQColor(label.Colour));
    painter.drawText(QPointF(start, 0), text);
    painter.restore();
}

void PrepareAntialiased(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

} // namespace

void PaintPlanStrings(QPainter& painter, const PlanDrawing& drawing) {
    painter.save();
    PrepareAntialiased(painter);
    for (const PlanPolyline& line : drawing.Polylines)
        PaintPolyline(painter, line);
    for (const PlanMark& mark : drawing.Marks)
        PaintLine(painter, mark.From, mark.To, mark.Style);
    for (const PlanLabel& label : drawing.Labels)
        PaintLabel(painter, label, drawing.Background);
    painter.restore();
}

void PaintPlanPanel(QPainter& painter, const PlanDrawing& drawing) {
    painter.save();
    PrepareAntialiased(painter);
    const PlanRect& panel = drawing.Panel;
    painter.setPen(QPen(ToQColor(drawing.PanelBorder), 1));
    painter.setBrush(ToQColor(drawing.PanelBackground));
    painter.drawRect(QRectF(panel.Left, panel.Top, panel.Width, panel.Height));

    const PlanNorthArrow& arrow = drawing.NorthArrow;
    if (!arrow.Outline.empty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(arrow.Colour));
        painter.drawPolygon(ToPolygon(arrow.Outline));
        PaintLabel(painter, arrow.Label, drawing.PanelBackground);
    }
    painter.setBrush(Qt::NoBrush);
    for (const PlanLegendEntry& entry : drawing.Legend) {
        if (entry.HasSwatch)
            PaintLine(painter, entry.SwatchFrom, entry.SwatchTo, entry.Style);
        PaintLabel(painter, entry.Label, drawing.PanelBackground);
    }
    const PlanScaleBar& bar = drawing.ScaleBar;
    if (!bar.Shape.empty()) {
        painter.setPen(StrokePen(bar.Style));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(ToPolygon(bar.Shape));
        PaintLabel(painter, bar.Label, drawing.PanelBackground);
    }
    painter.restore();
}

void PaintPlan(QPainter& painter, const PlanDrawing& drawing) {
    painter.fillRect(QRectF(0, 0, drawing.Width, drawing.Height), ToQColor(drawing.Background));
    PaintPlanStrings(painter, drawing);
    PaintPlanPanel(painter, drawing);
}

} // namespace genioconv
