#include "app/widgets/PlanPreview.h"

#include "app/widgets/PlanPainter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <optional>

namespace genioconv {

namespace {

// One notch of a mouse wheel, in the eighths of a degree that QWheelEvent counts.
constexpr double WheelNotch = 120;

const QColor MessageColour(128, 128, 128);
const QColor NoteColour(160, 0, 0);
const QColor MessageBackground(255, 255, 255);

PlanPixel ToPixel(QPointF p) {
    return {p.x(), p.y()};
}

} // namespace

TPlanPreview::TPlanPreview(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // A drawing made on the builder's thread comes to this widget through its event queue, and goes
    // nowhere once the widget is gone.
    const QPointer<TPlanPreview> self(this);
    View = std::make_unique<PlanViewState>([self]() {
        QMetaObject::invokeMethod(
            qApp,
            [self]() {
                if (self)
                    self->BuildArrived();
            },
            Qt::QueuedConnection);
    });
    View->SetSize(width(), height());
}

// A build still running finishes on its own: it holds its share of the strings, and its result goes
// nowhere once the state is gone.
TPlanPreview::~TPlanPreview() = default;

void TPlanPreview::BuildArrived() {
    if (!View->TakeBuilt())
        return;
    update();
    emit DrawingReady();
}

void TPlanPreview::SetStrings(std::shared_ptr<const std::vector<PlanString>> strings) {
    HidePick();
    View->SetStrings(std::move(strings));
    update();
}

void TPlanPreview::SetWaiting() {
    HidePick();
    View->SetWaiting();
    update();
}

void TPlanPreview::SetShownModels(std::vector<std::string> models) {
    if (View->SetShownModels(std::move(models))) {
        HidePick();
        update();
    }
}

QString TPlanPreview::PickedText() const {
    return QString::fromStdString(View->PickedText());
}

void TPlanPreview::HidePick() {
    if (View->PickedText().empty())
        return;
    View->ClearPick();
    QToolTip::hideText();
}

QSize TPlanPreview::sizeHint() const {
    return {360, 300};
}

QSize TPlanPreview::minimumSizeHint() const {
    return {200, 150};
}

void TPlanPreview::SetNote(const QString& note) {
    Note = note;
    update();
}

// ---- painting -------------------------------------------------------------------------------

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
    const PlanDrawing* drawing = View->Drawing();
    switch (View->Paint()) {
    case PlanPaint::Message:
        painter.fillRect(rect(), MessageBackground);
        painter.setPen(MessageColour);
        painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(View->Message()));
        return;
    case PlanPaint::AsBuilt:
        painter.fillRect(rect(), QColor(drawing->Background.R, drawing->Background.G, drawing->Background.B));
        PaintPlan(painter, *drawing);
        return;
    case PlanPaint::PanelOnly:
        // So far from the last drawing that its pixels would show nothing of use.
        painter.fillRect(rect(), QColor(drawing->Background.R, drawing->Background.G, drawing->Background.B));
        PaintPlanPanel(painter, *drawing);
        return;
    case PlanPaint::Moved: {
        // A rebuild is under way: the strings of the last drawing moved and scaled to the new view, cut
        // at the plot area, under the panel as it was.
        painter.fillRect(rect(), QColor(drawing->Background.R, drawing->Background.G, drawing->Background.B));
        const PlanMapping mapping = View->Mapping();
        painter.save();
        const PlanRect& area = drawing->PlotArea;
        painter.setClipRect(QRectF(area.Left, area.Top, area.Width, area.Height));
        painter.setTransform(QTransform(mapping.K, 0, 0, mapping.K, mapping.Dx, mapping.Dy));
        PaintPlanStrings(painter, *drawing);
        painter.restore();
        PaintPlanPanel(painter, *drawing);
        return;
    }
    }
}

void TPlanPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    View->SetSize(width(), height());
}

// ---- the mouse ------------------------------------------------------------------------------

void TPlanPreview::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / WheelNotch;
    if (!View->Drawing() || notches == 0) {
        event->ignore();
        return;
    }
    if (View->Wheel(ToPixel(event->position()), notches))
        update();
    event->accept();
}

void TPlanPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    View->Press(ToPixel(event->position()));
    event->accept();
}

void TPlanPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const bool wasDragging = View->Dragging();
    if (View->DragTo(ToPixel(event->position()), QApplication::startDragDistance())) {
        if (!wasDragging)
            setCursor(Qt::ClosedHandCursor);
        update();
    }
    event->accept();
}

void TPlanPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool dragged = View->Dragging();
    const std::optional<PlanPick> pick = View->Release(ToPixel(event->position()));
    if (dragged)
        unsetCursor();
    if (pick) {
        QToolTip::showText(mapToGlobal(event->position().toPoint()), QString::fromStdString(pick->Text),
                           this);
        emit StringPicked(QString::fromStdString(pick->Model), QString::fromStdString(pick->Name));
    } else if (!dragged) {
        QToolTip::hideText();
    }
    event->accept();
}

void TPlanPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (View->DoubleClick())
        update();
    event->accept();
}

// ---- the keyboard ---------------------------------------------------------------------------

// Other keys than the plan's (Enter, Esc, Tab) go on to the dialog.
void TPlanPreview::keyPressEvent(QKeyEvent* event) {
    std::optional<PlanKey> key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = PlanKey::Left;
        break;
    case Qt::Key_Right:
        key = PlanKey::Right;
        break;
    case Qt::Key_Up:
        key = PlanKey::Up;
        break;
    case Qt::Key_Down:
        key = PlanKey::Down;
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        key = PlanKey::ZoomIn;
        break;
    case Qt::Key_Minus:
        key = PlanKey::ZoomOut;
        break;
    case Qt::Key_Home:
        key = PlanKey::Fit;
        break;
    default:
        break;
    }
    if (!key || !View->Drawing()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (View->Key(*key))
        update();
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

} // namespace genioconv
