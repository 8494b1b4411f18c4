// The plan of a run beside the model list: the strings of the ticked models, built into a plan
// drawing off the GUI thread and painted as the SVG writer draws it. The wheel zooms about the
// cursor, dragging with the left button moves the plan, a double-click fits it again, and a click
// on a string names it in a tooltip with the place clicked on it (chainage and coordinates). With
// the keyboard focus, the arrow keys move the plan, + and - zoom about its middle and Home fits it.
#pragma once

#include "plan/PlanDrawing.h"

#include <QFutureWatcher>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace genioconv {

class TPlanPreview : public QWidget {
    Q_OBJECT
public:
    // The zoom of one notch of the mouse wheel, and of + and -.
    static constexpr double WheelZoomFactor = 1.25;
    // An arrow key moves the plan by this share of the plot area's width or height.
    static constexpr double ArrowMoveShare = 0.125;
    // Zooming stops this many times closer than, or this many times farther than, the fitted view.
    static constexpr double MaxZoomIn = 1e5;
    static constexpr double MaxZoomOut = 20;

    explicit TPlanPreview(QWidget* parent = nullptr);
    ~TPlanPreview() override;

    // Every string of the file, as the conversion writes it; null or empty: there is no plan to
    // show. The plan is fitted to the widget again. Builds read the strings on another thread: they
    // must not change afterwards. A build under way keeps its own share of them, so the caller may
    // let go of them at any time.
    void SetStrings(std::shared_ptr<const std::vector<PlanString>> strings);
    // Forgets the strings and shows "Drawing the plan..." until SetStrings; as the widget starts.
    void SetWaiting();
    // Only the strings whose Model is one of `models` (the converter's text, Windows-1252 bytes,
    // compared exactly) are drawn; until the first call, every string. When the set changes the
    // plan is fitted to what is shown.
    void SetShownModels(std::vector<std::string> models);

    // The drawing painted, or null: before the first drawing of the strings is ready, and when
    // nothing is to be shown. While a rebuild runs it is the last drawing, painted moved and
    // scaled to the view asked for.
    const PlanDrawing* Drawing() const;
    // True from a change (strings, models, zoom, move, size) until its drawing is shown.
    bool Building() const;
    // A line of text along the bottom of the picture (why the plan ends early); empty for none.
    void SetNote(const QString& note);
    QString NoteText() const { return Note; }
    // What the last click picked: "Model: X\nString: Y", then the place on the string nearest the
    // click: "Chainage: 1234.567" on an alignment, "Distance along: 12.345" (from the string's first
    // point) on another string, and "X: ...  Y: ..."; empty when it picked none.
    QString PickedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A build has finished and its result is shown (Drawing() is null when nothing is to be shown).
    void DrawingReady();
    // A click picked a string: its model and name.
    void StringPicked(const QString& model, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // What a build hands back: its request's number and the drawing, or none when no string of
    // the shown models is left.
    struct BuildResult {
        std::uint64_t Request = 0;
        std::optional<PlanDrawing> Drawing;
        // The strings the drawing was built from, by its StringIndex, and their owner.
        std::vector<const PlanString*> Chosen;
        std::shared_ptr<const std::vector<PlanString>> Strings;
    };

    void RequestBuild();
    void StartBuild();
    void BuildFinished();
    PlanView ViewForSize() const;
    // The transform the view is asked to show: the fixed one of a zoom or move, else the drawing's.
    PlanTransform TargetTransform() const;
    // From the shown drawing's pixels to the widget's: identity unless a rebuild is under way.
    QTransform PendingMapping() const;
    void ZoomAbout(QPointF pixel, double factor);
    // Moves the view by (dx, dy) pixels: the plan point at pixel p comes to p - (dx, dy).
    void MoveBy(double dx, double dy);
    // Fits the whole of what is shown again.
    void Fit();
    void Pick(QPointF pixel);
    void ClearPick();
    void PaintMessage(QPainter& painter, const QString& text);
    // The drawing, or the message standing for it.
    void PaintContent(QPainter& painter);
    QString Note;

    std::shared_ptr<const std::vector<PlanString>> Strings;
    bool HaveStrings = false;
    std::optional<std::vector<std::string>> Models; // sorted, unique; none: every model

    std::optional<PlanDrawing> Shown;
    std::vector<const PlanString*> ShownChosen;
    std::shared_ptr<const std::vector<PlanString>> ShownStrings;
    bool NothingToShow = false;
    std::optional<PlanTransform> Fixed; // none: fit the shown strings to the widget
    double FitScale = 0;                // the scale of the last fitted drawing

    // Requests are numbered; a build carries the number of the request it was started for, and
    // its result is shown only when no later request has come meanwhile.
    std::uint64_t Requested = 0;
    std::uint64_t Done = 0;
    bool StartQueued = false;
    bool InFlight = false;
    QFutureWatcher<BuildResult> Watcher;

    bool Pressed = false;
    bool Dragging = false;
    QPointF PressPixel;
    PlanTransform PressTransform;
    QString Picked;
};

} // namespace genioconv
