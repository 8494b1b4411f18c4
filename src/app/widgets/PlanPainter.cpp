/*
 * Adapts QPainter to the PlanCanvas interface, so that the drawing routines shared through that
 * interface can paint on a widget. Each public function wraps the caller's painter in a QtCanvas
 * for the length of one call and passes it to the PlanCanvas overload of the same name, which
 * decides what is drawn and in what order. The canvas turns each shape into pen, brush and draw
 * calls, and its destructor gives the painter back in the state it came in.
 */
#include "app/widgets/PlanPainter.h"

#include "desktop/PlanCanvas.h"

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

QColor ToQColor(PlanColour colour) {
    return QColor(colour.R, colour.G, colour.B);
}

// The pen of an SVG stroke: round caps and joins, the width in pixels, the dashes in pixels. A
// width of 0 draws nothing, as in SVG (a QPen of width 0 would draw a hairline).
QPen StrokePen(const PlanStyle& style) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here;
    // infinity is caught by the second test. Past this line the width is a safe divisor for the
    // dashes.
    if (!(style.Width > 0) || !std::isfinite(style.Width))
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(style.Colour), style.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // One zero, negative or non-finite entry makes the whole line solid.
    const bool dashed =
        !style.Dashes.empty() && std::all_of(style.Dashes.begin(), style.Dashes.end(),
                                             [](double d) { return d > 0 && std::isfinite(d); });
    if (dashed) {
        // QPen counts dashes and gaps in line widths; SVG repeats a list of odd length once more so
        // that dashes and gaps alternate.
        QList<qreal> pattern;
        // At width 2, dashes of 6 and 4 pixels become 3 and 2.
        for (const double d : style.Dashes)
            pattern.append(d / style.Width);
        // The list is copied first because it is appended to itself: 3, 1, 2 becomes 3, 1, 2, 3,
        // 1, 2.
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

// The SVG's font-family "sans-serif" at the label's size in pixels.
QFont LabelFont(const PlanLabel& label) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // Qt takes whole pixel sizes above zero only, so 9.6 becomes 10 and 0.3 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(label.Size))));
    font.setBold(label.Bold);
    return font;
}

// The drawing's shapes through QPainter, antialiased.
class QtCanvas : public PlanCanvas {
public:
    explicit QtCanvas(QPainter& painter) : Painter(painter) {
        Painter.save();
        Painter.setRenderHint(QPainter::Antialiasing, true);
        Painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
    ~QtCanvas() override { Painter.restore(); }
    // A copy would restore the painter a second time, undoing a save that belongs to the caller.
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    void Fill(const PlanRect& rect, PlanColour colour) override {
        Painter.fillRect(QRectF(rect.Left, rect.Top, rect.Width, rect.Height), ToQColor(colour));
    }
    void Line(const std::vector<PlanPixel>& points, const PlanStyle& style) override {
        Painter.setPen(StrokePen(style));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawPolyline(ToPolygon(points));
    }
    void Dot(PlanPixel centre, double radius, PlanColour colour) override {
        // Without a pen the dot keeps its exact radius; an outline would widen it by half the
        // pen's width.
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(ToQColor(colour));
        Painter.drawEllipse(QPointF(centre.X, centre.Y), radius, radius);
    }
    void Shape(const std::vector<PlanPixel>& outline, PlanColour colour) override {
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(ToQColor(colour));
        Painter.drawPolygon(ToPolygon(outline));
    }
    void Box(const PlanRect& rect, PlanColour fill, PlanColour border) override {
        Painter.setPen(QPen(ToQColor(border), 1));
        Painter.setBrush(ToQColor(fill));
        Painter.drawRect(QRectF(rect.Left, rect.Top, rect.Width, rect.Height));
    }
    void Text(const PlanLabel& label, PlanColour halo) override {
        if (label.Text.empty())
            return;
        const QString text = QString::fromUtf8(label.Text.data(), static_cast<qsizetype>(label.Text.size()));
        const QFont font = LabelFont(label);
        const double advance = QFontMetricsF(font).horizontalAdvance(text);
        // The text starts left of the anchor by its share of the advance: for 40 pixels, -20 for
        // Middle, -40 for End and 0 otherwise.
        const double start = label.Anchor == PlanAnchor::Middle ? -advance / 2
                             : label.Anchor == PlanAnchor::End  ? -advance
                                                                : 0.0;
        Painter.save();
        // Moving the origin to the anchor first makes the label turn about that point. Both steps
        // add to the transform the painter already has, so labels follow a moved or zoomed view.
        Painter.translate(label.Position.X, label.Position.Y);
        if (label.Rotation != 0)
            Painter.rotate(label.Rotation);
        // The halo goes under the text, which then covers its inner part; a halo width of 3 shows
        // about 1.5 pixels around the letters.
        if (label.HaloWidth > 0) {
            QPainterPath outline;
            outline.addText(QPointF(start, 0), font, text);
            Painter.strokePath(
                outline, QPen(ToQColor(halo), label.HaloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        Painter.setFont(font);
        Painter.setPen(ToQColor(label.Colour));
        Painter.drawText(QPointF(start, 0), text);
        Painter.restore();
    }

private:
    QPainter& Painter;
};

} // namespace

void PaintPlanStrings(QPainter& painter, const PlanDrawing& drawing) {
    QtCanvas canvas(painter);
    // The cast selects the PlanCanvas overload, not this QPainter one.
    genioconv::PaintPlanStrings(static_cast<PlanCanvas&>(canvas), drawing);
}

void PaintPlanPanel(QPainter& painter, const PlanDrawing& drawing) {
    QtCanvas canvas(painter);
    genioconv::PaintPlanPanel(static_cast<PlanCanvas&>(canvas), drawing);
}

void PaintPlan(QPainter& painter, const PlanDrawing& drawing) {
    QtCanvas canvas(painter);
    genioconv::PaintPlan(static_cast<PlanCanvas&>(canvas), drawing);
}

} // namespace genioconv
