// The plan of a run beside the model list. The view's state and commands are the desktop layer's
// (desktop/PlanViewState.h): the strings of the ticked models, built into a plan drawing off the GUI
// thread, zoomed, moved, fitted and picked. This widget paints the drawing through QPainter and
// passes it the mouse and the keys: the wheel zooms about the cursor, dragging with the left button
// moves the plan, a double-click fits it again, and a click on a string names it in a tooltip with
// the place clicked on it (chainage and coordinates). With the keyboard focus, the arrow keys move
// the plan, + and - zoom about its middle and Home fits it.
#pragma once

#include "desktop/PlanViewState.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace genioconv {

class TPlanPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double WheelZoomFactor = PlanViewState::WheelZoomFactor;
    static constexpr double ArrowMoveShare = PlanViewState::ArrowMoveShare;
    static constexpr double MaxZoomIn = PlanViewState::MaxZoomIn;
    static constexpr double MaxZoomOut = PlanViewState::MaxZoomOut;

    explicit TPlanPreview(QWidget* parent = nullptr);
    ~TPlanPreview() override;

    // See PlanViewState: the strings of the file, waiting for them, the models shown.
    void SetStrings(std::shared_ptr<const std::vector<PlanString>> strings);
    void SetWaiting();
    void SetShownModels(std::vector<std::string> models);

    // The drawing painted, or null (before the first drawing is ready, and when nothing is shown).
    const PlanDrawing* Drawing() const { return View->Drawing(); }
    // True from a change (strings, models, zoom, move, size) until its drawing is shown.
    bool Building() const { return View->Building(); }
    // A line of text along the bottom of the picture (why the plan ends early); empty for none.
    void SetNote(const QString& note);
    QString NoteText() const { return Note; }
    // What the last click picked (PlanPick::Text); empty when it picked none.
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
    void BuildArrived();
    void HidePick();
    // The drawing, or the message standing for it.
    void PaintContent(QPainter& painter);

    std::unique_ptr<PlanViewState> View;
    QString Note;
};

} // namespace genioconv
