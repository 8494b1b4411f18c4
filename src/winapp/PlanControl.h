// The plan of the ticked models beside the model selection window's buttons: the view's state and
// commands are the desktop layer's (desktop/PlanViewState.h); this control paints its drawing with
// GDI, scaled to the monitor's DPI (the drawing is laid out in pixels of a 96-DPI screen), and passes
// it the mouse and the keys: the wheel zooms about the pointer, dragging moves the plan, a
// double-click or Home fits it again, the arrows move and + and - zoom, a click names the string
// under it with the place on it.
#pragma once

#include "convert/FilePlan.h"
#include "desktop/PlanViewState.h"
#include "winapp/WinHeaders.h"

#include <memory>
#include <string>
#include <vector>

namespace genioconv {

class PlanControl {
public:
    // Makes the control as a child of `parent`, waiting for its strings.
    explicit PlanControl(HWND parent);
    ~PlanControl();
    PlanControl(const PlanControl&) = delete;
    PlanControl& operator=(const PlanControl&) = delete;

    HWND Window() const { return Control; }
    // The strings of the whole file, in the order a run writes them, each under its model's name,
    // and where the strings of a model end early.
    void SetStrings(std::shared_ptr<const std::vector<PlanString>> strings, std::vector<FilePlanStop> stops);
    // Back to waiting: the strings are let go.
    void SetWaiting();
    // Only the strings of these models are drawn (their names as the input spells them); the line
    // under the plan says where a ticked model's strings end early.
    void SetShownModels(std::vector<std::string> models);

    // The least width of the control, pixels at 96 DPI.
    static constexpr int MinimumWidth = 200;

    // Hands the strings made on another thread to the control of `window`, through its queue; the
    // strings go nowhere when the control is gone by then.
    static void Deliver(HWND window, std::shared_ptr<const std::vector<PlanString>> strings,
                        std::vector<FilePlanStop> stops);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Screen pixels per pixel of the drawing.
    double Scale() const;
    PlanPixel Logical(LPARAM lParam) const;
    void Sized();
    void Redraw();
    void ShowPick(const std::optional<PlanPick>& pick, POINT pixel);
    void Paint(HDC target);
    // The colour painted where the plan point lies (hundredths in `wParam`, `lParam`), for tests.
    LRESULT ColourAt(WPARAM x, LPARAM y);
    LRESULT ViewQuery(WPARAM what);

    HWND Control = nullptr;
    HWND Tip = nullptr;
    std::unique_ptr<PlanViewState> View;
    std::vector<FilePlanStop> Stops;
    std::vector<std::string> Ticked;
    std::wstring Note;
    // The last picture painted, kept for the tests' look at its pixels.
    HDC Buffer = nullptr;
    HBITMAP BufferBitmap = nullptr;
    HGDIOBJ BufferOld = nullptr;
    SIZE BufferSize{};
};

} // namespace genioconv
