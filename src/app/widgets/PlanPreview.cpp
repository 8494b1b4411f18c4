#include "app/widgets/PlanPreview.h"

#include "app/widgets/PlanPainter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <exception>
#include <span>
#include <utility>

namespace genioconv {

namespace {

// The legend panel takes this share of the widget's width, within these bounds in pixels: a
// narrow widget keeps most of its width for the plan.
constexpr double PanelShare = 0.35;
constexpr double MinPanel = 90;
constexpr double MaxPanel = 220;
// Pixels kept clear round the data when the plan is fitted.
constexpr double FitMargin = 20;
// While a rebuild runs, the last drawing is painted scaled to the new view up to this factor
// either way; beyond it, its strings would be blurs or specks (and its lines needlessly long).
constexpr double MaxPendingZoom = 64;
// One notch of a mouse wheel, in the eighths of a degree that QWheelEvent counts.
constexpr double WheelNotch = 120;

const QColor MessageColour(128, 128, 128);
const QColor NoteColour(160, 0, 0);
const QColor MessageBackground(255, 255, 255);

// The drawing of the strings of the shown models (every model when `models` is none), or none
// when no string is left. Runs on a pool thread: it holds its share of the strings and touches
// nothing of the widget.
std::optional<PlanDrawing> BuildInBackground(const std::shared_ptr<const std::vector<PlanString>>& strings,
                                             const std::optional<std::vector<std::string>>& models,
                                             const PlanView& view, std::vector<const PlanString*>& chosen) {
    if (strings) {
        for (const PlanString& s : *strings) {
            if (!models || std::binary_search(models->begin(), models->end(), s.Model))
                chosen.push_back(&s);
        }
    }
    if (chosen.empty())
        return std::nullopt;
    return BuildPlanDrawing(std::span<const PlanString* const>(chosen), view);
}

// The point of a string nearest to a plan point, and how far along the string it lies: its
// chainage on an alignment that has them, else the distance from the string's first point.
struct StringPlace {
    double X = 0;
    double Y = 0;
    double Along = 0;
};

std::optional<StringPlace> PlaceOn(const PlanString& string, PlanPoint at) {
    const std::vector<PlanPoint>& points = string.Points;
    const bool chainages = string.Chainages.size() == points.size();
    std::optional<StringPlace> best;
    double bestDistance = 0;
    double walked = 0; // along the string to point i
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PlanPoint& a = points[i];
        const PlanPoint& b = i + 1 < points.size() ? points[i + 1] : a;
        if (!(std::abs(a.X) <= MaxPlanCoordinate && std::abs(a.Y) <= MaxPlanCoordinate &&
              std::abs(b.X) <= MaxPlanCoordinate && std::abs(b.Y) <= MaxPlanCoordinate))
            continue;
        const double dx = b.X - a.X;
        const double dy = b.Y - a.Y;
        const double length = std::hypot(dx, dy);
        const double t =
            length > 0 ? std::clamp(((at.X - a.X) * dx + (at.Y - a.Y) * dy) / (length * length), 0.0, 1.0)
                       : 0.0;
        const StringPlace place{
            a.X + t * dx, a.Y + t * dy,
            chainages ? string.Chainages[i] +
                            t * ((i + 1 < points.size() ? string.Chainages[i + 1] : string.Chainages[i]) -
                                 string.Chainages[i])
                      : walked + t * length};
        const double distance = std::hypot(place.X - at.X, place.Y - at.Y);
        if (!best || distance < bestDistance) {
            best = place;
            bestDistance = distance;
        }
        walked += length;
    }
    return best;
}

} // namespace

TPlanPreview::TPlanPreview(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    connect(&Watcher, &QFutureWatcher<BuildResult>::finished, this, &TPlanPreview::BuildFinished);
}

// A build still running finishes on its own: it holds its share of the strings, and its result
// goes nowhere once the watcher is gone.
TPlanPreview::~TPlanPreview() = default;

void TPlanPreview::SetStrings(std::shared_ptr<const std::vector<PlanString>> strings) {
    Strings = std::move(strings);
    HaveStrings = true;
    Shown.reset();
    NothingToShow = false;
    Fixed.reset();
    ClearPick();
    RequestBuild();
    update();
}

void TPlanPreview::SetWaiting() {
    Strings.reset();
    HaveStrings = false;
    Shown.reset();
    NothingToShow = false;
    Fixed.reset();
    ClearPick();
    // Whatever is under way now belongs to strings that are gone.
    ++Requested;
    Done = Requested;
    update();
}

void TPlanPreview::SetShownModels(std::vector<std::string> models) {
    std::sort(models.begin(), models.end());
    models.erase(std::unique(models.begin(), models.end()), models.end());
    if (Models && *Models == models)
        return;
    Models = std::move(models);
    Fixed.reset();
    ClearPick();
    if (HaveStrings)
        RequestBuild();
    update();
}

const PlanDrawing* TPlanPreview::Drawing() const {
    return Shown ? &*Shown : nullptr;
}

bool TPlanPreview::Building() const {
    return Done != Requested;
}

QString TPlanPreview::PickedText() const {
    return Picked;
}

QSize TPlanPreview::sizeHint() const {
    return {360, 300};
}

QSize TPlanPreview::minimumSizeHint() const {
    return {200, 150};
}

// ---- building -------------------------------------------------------------------------------

// Every change asks for a build; the changes of one pass of the event loop make one request,
// started when the loop comes round.
void TPlanPreview::RequestBuild() {
    if (!HaveStrings)
        return;
    ++Requested;
    if (!StartQueued) {
        StartQueued = true;
        QMetaObject::invokeMethod(this, &TPlanPreview::StartBuild, Qt::QueuedConnection);
    }
}

// Starts a build of the latest request, unless one runs: then its end starts the next. At most one
// build runs at a time, so a burst of wheel notches does not queue up a build for each.
void TPlanPreview::StartBuild() {
    StartQueued = false;
    if (InFlight || !HaveStrings || Done == Requested)
        return;
    InFlight = true;
    Watcher.setFuture(
        QtConcurrent::run([strings = Strings, models = Models, view = ViewForSize(), request = Requested]() {
            BuildResult result{request, std::nullopt, {}, strings};
            try {
                result.Drawing = BuildInBackground(strings, models, view, result.Chosen);
            } catch (const std::exception&) {
                // A build that fails (out of memory on a huge survey) shows no plan; the program goes on.
                result.Drawing.reset();
            }
            return result;
        }));
}

void TPlanPreview::BuildFinished() {
    InFlight = false;
    BuildResult result = Watcher.future().takeResult();
    if (result.Request != Requested) {
        // A later request came meanwhile: this drawing is stale.
        StartBuild();
        return;
    }
    Done = result.Request;
    Shown = std::move(result.Drawing);
    ShownChosen = std::move(result.Chosen);
    ShownStrings = std::move(result.Strings);
    NothingToShow = !Shown;
    if (Shown && !Fixed)
        FitScale = Shown->Transform.Scale;
    update();
    emit DrawingReady();
}

PlanView TPlanPreview::ViewForSize() const {
    PlanView view;
    view.Width = std::max(width(), 1);
    view.Height = std::max(height(), 1);
    view.PanelWidth = std::clamp(PanelShare * view.Width, MinPanel, MaxPanel);
    view.Margin = FitMargin;
    view.Fixed = Fixed;
    return view;
}

// ---- the view -------------------------------------------------------------------------------

PlanTransform TPlanPreview::TargetTransform() const {
    if (Fixed)
        return *Fixed;
    return Shown ? Shown->Transform : PlanTransform{};
}

// The shown drawing maps plan points to pixels by D, the view asked for by T; a pixel p of the
// drawing shows the plan point D.ToPlan(p), which T puts at
//   x' = (D.OriginX + p.x / Ds - T.OriginX) Ts = k p.x + (D.OriginX - T.OriginX) Ts
//   y' = (T.OriginY - D.OriginY + p.y / Ds) Ts = k p.y + (T.OriginY - D.OriginY) Ts
// with k = Ts / Ds (Ds, Ts the scales).
QTransform TPlanPreview::PendingMapping() const {
    if (!Shown || !Fixed)
        return {};
    const PlanTransform& d = Shown->Transform;
    const PlanTransform& t = *Fixed;
    if (d.Scale == t.Scale && d.OriginX == t.OriginX && d.OriginY == t.OriginY)
        return {};
    const double k = t.Scale / d.Scale;
    return QTransform(k, 0, 0, k, (d.OriginX - t.OriginX) * t.Scale, (t.OriginY - d.OriginY) * t.Scale);
}

// Zooms by `factor` keeping the plan point P under `pixel` (c) where it is: with the new scale s',
//   OriginX' = P.X - c.x / s',   OriginY' = P.Y + c.y / s'
// so that ToPixel(P) = ((P.X - OriginX') s', (OriginY' - P.Y) s') = c.
void TPlanPreview::ZoomAbout(QPointF pixel, double factor) {
    const PlanTransform t = TargetTransform();
    double scale = t.Scale * factor;
    if (FitScale > 0)
        scale = std::clamp(scale, FitScale / MaxZoomOut, FitScale * MaxZoomIn);
    if (!(scale > 0) || !std::isfinite(scale) || scale == t.Scale)
        return;
    const PlanPoint p = t.ToPlan({pixel.x(), pixel.y()});
    Fixed = PlanTransform{scale, p.X - pixel.x() / scale, p.Y + pixel.y() / scale};
    RequestBuild();
    update();
}

// ---- painting -------------------------------------------------------------------------------

void TPlanPreview::PaintMessage(QPainter& painter, const QString& text) {
    painter.fillRect(rect(), MessageBackground);
    painter.setPen(MessageColour);
    painter.drawText(rect(), Qt::AlignCenter, text);
}

void TPlanPreview::SetNote(const QString& note) {
    Note = note;
    update();
}

void TPlanPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintContent(painter);
    if (hasFocus()) {
        // The keyboard user sees that the keys move the plan now.
        painter.resetTransform();
        painter.setClipping(false);
        painter.setPen(QPen(QColor(Qt::darkGray), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (Note.isEmpty())
        return;
    // Along the bottom edge, on a band of the background so that it reads over the strings.
    painter.resetTransform();
    painter.setClipping(false);
    const QFontMetrics metrics(font());
    const QRect band(0, height() - metrics.height() - 6, width(), metrics.height() + 6);
    painter.fillRect(band, QColor(255, 255, 255, 220));
    painter.setPen(NoteColour);
    painter.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(Note, Qt::ElideRight, band.width() - 12));
}

void TPlanPreview::PaintContent(QPainter& painter) {
    if (!Shown) {
        PaintMessage(painter,
                     HaveStrings && NothingToShow ? tr("No plan to show") : tr("Drawing the plan..."));
        return;
    }
    const PlanDrawing& drawing = *Shown;
    painter.fillRect(rect(), QColor(drawing.Background.R, drawing.Background.G, drawing.Background.B));
    const QTransform pending = PendingMapping();
    if (pending.isIdentity()) {
        PaintPlan(painter, drawing);
        return;
    }
    if (pending.m11() > MaxPendingZoom || pending.m11() < 1 / MaxPendingZoom) {
        // So far from the last drawing that its pixels would show nothing of use.
        PaintPlanPanel(painter, drawing);
        return;
    }
    // A rebuild is under way: the strings of the last drawing moved and scaled to the new view, cut
    // at the plot area, under the panel as it was.
    painter.save();
    const PlanRect& area = drawing.PlotArea;
    painter.setClipRect(QRectF(area.Left, area.Top, area.Width, area.Height));
    painter.setTransform(pending);
    PaintPlanStrings(painter, drawing);
    painter.restore();
    PaintPlanPanel(painter, drawing);
}

void TPlanPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RequestBuild();
}

// ---- the mouse ------------------------------------------------------------------------------

void TPlanPreview::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / WheelNotch;
    if (!Shown || notches == 0) {
        event->ignore();
        return;
    }
    ZoomAbout(event->position(), std::pow(WheelZoomFactor, notches));
    event->accept();
}

void TPlanPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Pressed = true;
    Dragging = false;
    PressPixel = event->position();
    PressTransform = TargetTransform();
    event->accept();
}

// Dragging moves the plan with the cursor: a plan point under the cursor at the press stays
// under it, so a move of (dx, dy) pixels moves the origin by (-dx / Scale, +dy / Scale) (pixel y
// runs down, northing up).
void TPlanPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!Pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF moved = event->position() - PressPixel;
    if (!Dragging && moved.manhattanLength() >= QApplication::startDragDistance() && Shown) {
        Dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (Dragging) {
        const double s = PressTransform.Scale;
        Fixed =
            PlanTransform{s, PressTransform.OriginX - moved.x() / s, PressTransform.OriginY + moved.y() / s};
        RequestBuild();
        update();
    }
    event->accept();
}

void TPlanPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    Pressed = false;
    if (Dragging) {
        Dragging = false;
        unsetCursor();
    } else {
        Pick(event->position());
    }
    event->accept();
}

void TPlanPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The release that follows is no click of its own.
    Pressed = false;
    Dragging = false;
    Fit();
    event->accept();
}

void TPlanPreview::Fit() {
    if (Fixed) {
        Fixed.reset();
        RequestBuild();
        update();
    }
}

// Moving the view by (dx, dy) pixels moves its origin by (dx / Scale, -dy / Scale).
void TPlanPreview::MoveBy(double dx, double dy) {
    const PlanTransform t = TargetTransform();
    Fixed = PlanTransform{t.Scale, t.OriginX + dx / t.Scale, t.OriginY - dy / t.Scale};
    RequestBuild();
    update();
}

// ---- the keyboard ---------------------------------------------------------------------------

// An arrow key shows more of the plan in its direction, as a map's arrows do; + and - zoom about
// the middle of the plot area; Home fits the whole plan. Other keys (Enter, Esc, Tab) go on to the
// dialog.
void TPlanPreview::keyPressEvent(QKeyEvent* event) {
    if (!Shown) {
        QWidget::keyPressEvent(event);
        return;
    }
    const PlanRect& area = Shown->PlotArea;
    const double across = ArrowMoveShare * area.Width;
    const double down = ArrowMoveShare * area.Height;
    const QPointF middle(area.Left + area.Width / 2, area.Top + area.Height / 2);
    switch (event->key()) {
    case Qt::Key_Left:
        MoveBy(-across, 0);
        break;
    case Qt::Key_Right:
        MoveBy(across, 0);
        break;
    case Qt::Key_Up:
        MoveBy(0, -down);
        break;
    case Qt::Key_Down:
        MoveBy(0, down);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomAbout(middle, WheelZoomFactor);
        break;
    case Qt::Key_Minus:
        ZoomAbout(middle, 1 / WheelZoomFactor);
        break;
    case Qt::Key_Home:
        Fit();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TPlanPreview::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TPlanPreview::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// ---- picking --------------------------------------------------------------------------------

void TPlanPreview::Pick(QPointF pixel) {
    if (!Shown) {
        ClearPick();
        return;
    }
    const PlanDrawing& drawing = *Shown;
    const PlanRect& area = drawing.PlotArea;
    if (!QRectF(area.Left, area.Top, area.Width, area.Height).contains(pixel)) {
        ClearPick();
        return;
    }
    // In the drawing's own pixels, while it is painted moved for a rebuild.
    const QPointF at = PendingMapping().inverted().map(pixel);
    const auto k = PolylineAt(drawing, {at.x(), at.y()});
    if (!k) {
        ClearPick();
        return;
    }
    const PlanPolyline& line = drawing.Polylines[*k];
    const QString model = QString::fromUtf8(line.Model.data(), static_cast<qsizetype>(line.Model.size()));
    const QString name = QString::fromUtf8(line.Name.data(), static_cast<qsizetype>(line.Name.size()));
    Picked = tr("Model: %1\nString: %2").arg(model, name);
    if (line.StringIndex < ShownChosen.size()) {
        const PlanString& string = *ShownChosen[line.StringIndex];
        if (const auto place = PlaceOn(string, drawing.Transform.ToPlan({at.x(), at.y()}))) {
            // Millimetres, as road designers give chainages and coordinates.
            if (string.Kind == PlanStringKind::Alignment && string.Chainages.size() == string.Points.size())
                Picked += tr("\nChainage: %1").arg(place->Along, 0, 'f', 3);
            else
                Picked += tr("\nDistance along: %1").arg(place->Along, 0, 'f', 3);
            Picked += tr("\nX: %1  Y: %2").arg(place->X, 0, 'f', 3).arg(place->Y, 0, 'f', 3);
        }
    }
    QToolTip::showText(mapToGlobal(pixel.toPoint()), Picked, this);
    emit StringPicked(model, name);
}

void TPlanPreview::ClearPick() {
    if (Picked.isEmpty())
        return;
    Picked.clear();
    QToolTip::hideText();
}

} // namespace genioconv
