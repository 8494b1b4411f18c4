// The plan view of the model selection, without a widget: the strings of the file and the models
// shown, the view asked for (fitted, or zoomed and moved by the user), the drawing shown and the
// one being built on a thread of its own, and the user's commands: zoom about a point, drag, fit,
// the keys, and a click that picks a string with its readout. Both desktop programs paint
// Drawing() and pass their mouse and keys here, in pixels of the view (device-independent ones:
// the program scales them to its screen).
#pragma once

#include "plan/PlanDrawing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace genioconv {

// The keys of the plan: the arrows show more of the plan in their direction, as a map's arrows do;
// + and - zoom about the middle of the plot area; Home fits the whole plan.
enum class PlanKey { Left, Right, Up, Down, ZoomIn, ZoomOut, Fit };

// How the shown drawing is to be painted.
enum class PlanPaint {
    Message,   // no drawing: paint Message() on white
    AsBuilt,   // the drawing as it stands
    Moved,     // a rebuild is under way: its strings by Mapping(), cut at the plot area, then the panel
    PanelOnly, // so far from the view asked for that only its panel is worth painting
};

// From the shown drawing's pixels to the view's while a rebuild is under way: x' = K x + Dx,
// y' = K y + Dy.
struct PlanMapping {
    double K = 1;
    double Dx = 0;
    double Dy = 0;
    PlanPixel Map(PlanPixel p) const { return {K * p.X + Dx, K * p.Y + Dy}; }
    PlanPixel Unmap(PlanPixel p) const { return {(p.X - Dx) / K, (p.Y - Dy) / K}; }
};

// What a click on the plan picked.
struct PlanPick {
    std::string Model; // UTF-8
    std::string Name;  // UTF-8
    // "Model: M\nString: S", then the place on the string nearest the click: "Chainage: 1234.567" on
    // an alignment, "Distance along: 12.345" (from its first point) on another string, then
    // "X: ...  Y: ...". (The strings of the plan carry no levels: the conversion hands over their
    // plan positions alone.)
    std::string Text;
};

// The readout of `string` at plan point `at`: the place on it nearest `at`, with its level where
// the points either side have one. Millimetres, as road designers give chainages and coordinates.
std::string PlaceReadout(const PlanString& string, PlanPoint at);

class PlanViewState {
public:
    static constexpr double WheelZoomFactor = 1.25;
    static constexpr double ArrowMoveShare = 0.125;
    // Zooming stops this many times closer than, or this many times farther than, the fitted view.
    static constexpr double MaxZoomIn = 1e5;
    static constexpr double MaxZoomOut = 20;
    // While a rebuild runs, the last drawing is painted scaled to the new view up to this factor
    // either way; beyond it, its strings would be blurs or specks.
    static constexpr double MaxPendingZoom = 64;
    // The legend panel's share of the width, within these bounds in pixels; a wide view gives the
    // legend more, up to the room its texts need.
    static constexpr double PanelShare = 0.35;
    static constexpr double MinPanel = 90;
    static constexpr double MaxPanel = 220;
    static constexpr double WidePanel = 300;
    static constexpr double FitMargin = 20;

    // `built` is called on the builder's thread whenever a drawing is ready: the program then calls
    // TakeBuilt on its own thread (by posting to its event loop). It is never called once the state
    // is gone.
    explicit PlanViewState(std::function<void()> built);
    ~PlanViewState();
    PlanViewState(const PlanViewState&) = delete;
    PlanViewState& operator=(const PlanViewState&) = delete;

    // Every string of the file as the conversion writes it; null or empty: no plan to show. The
    // strings must not change afterwards; a build under way keeps its share of them.
    void SetStrings(std::shared_ptr<const std::vector<PlanString>> strings);
    // Forgets the strings and waits for others (as it starts).
    void SetWaiting();
    // Only the strings of these models (the converter's text, compared exactly) are drawn; until the
    // first call, every string. A change fits the plan to what is shown; false when nothing changed.
    bool SetShownModels(std::vector<std::string> models);
    // The view's size in pixels.
    void SetSize(int width, int height);

    // The drawing shown, or null (then Message() says why).
    const PlanDrawing* Drawing() const { return Shown ? &*Shown : nullptr; }
    std::string Message() const;
    // True from a change until its drawing is shown.
    bool Building() const { return Done != Requested; }
    bool HaveStrings() const { return Have; }
    PlanPaint Paint() const;
    PlanMapping Mapping() const;

    // Takes the drawing the builder made; true when it is shown (the view is to be painted again).
    bool TakeBuilt();

    // The user's commands; each returns true when the view changed (paint it again).
    bool ZoomAbout(PlanPixel pixel, double factor);
    bool Wheel(PlanPixel pixel, double notches);
    void Press(PlanPixel pixel);
    // The mouse moved with the button held; a move of at least `threshold` pixels starts a drag.
    bool DragTo(PlanPixel pixel, double threshold);
    bool Dragging() const { return Drag; }
    // The button went up: the end of a drag, or a click, which picks the string under it.
    std::optional<PlanPick> Release(PlanPixel pixel);
    bool DoubleClick();
    bool Fit();
    bool MoveBy(double dx, double dy);
    bool Key(PlanKey key);
    // The string under `pixel` and the place on it, or none.
    std::optional<PlanPick> Pick(PlanPixel pixel) const;
    const std::string& PickedText() const { return Picked; }
    void ClearPick() { Picked.clear(); }

    // The transform the view is asked to show: the one zoomed or moved to, else the drawing's.
    PlanTransform TargetTransform() const;

private:
    struct Builder;
    void RequestBuild();
    PlanView ViewForSize() const;

    std::shared_ptr<Builder> Work;
    std::shared_ptr<const std::vector<PlanString>> Strings;
    bool Have = false;
    std::optional<std::vector<std::string>> Models; // sorted, unique; none: every model
    int Width = 1;
    int Height = 1;
    std::size_t LongestLegendRow = 0;

    std::optional<PlanDrawing> Shown;
    std::vector<const PlanString*> ShownChosen;
    std::shared_ptr<const std::vector<PlanString>> ShownStrings;
    bool NothingToShow = false;
    std::optional<PlanTransform> Fixed; // none: fit the shown strings to the view
    double FitScale = 0;                // the scale of the last fitted drawing

    std::uint64_t Requested = 0;
    std::uint64_t Done = 0;

    bool Pressed = false;
    bool Drag = false;
    PlanPixel PressPixel;
    PlanTransform PressTransform;
    std::string Picked;
};

} // namespace genioconv
