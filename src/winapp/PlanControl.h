// The plan of the ticked models beside the model selection window's buttons, drawn with GDI from
// the core's plan drawing: the wheel zooms about the pointer, dragging moves the plan, a
// double-click fits it again, a click on a string names its model and string. Drawings are built
// on a thread of their own; the window keeps painting the last one, moved and scaled to the view
// asked for, until the next is ready.
#pragma once

#include "plan/Plan.h"
#include "plan/PlanDrawing.h"
#include "winapp/WinHeaders.h"

#include <cstdint>
#include <memory>
#include <optional>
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
    // The strings of the whole file, in the order a run writes them, each under its model's name.
    void SetStrings(std::shared_ptr<const std::vector<PlanString>> strings, const std::wstring& note);
    // Back to waiting: the strings are let go.
    void SetWaiting();
    // Only the strings of these models are drawn (their names as the input spells them).
    void SetShownModels(std::vector<std::string> models);

    static constexpr double WheelZoomFactor = 1.25;
    static constexpr double MaxZoomIn = 1e5;
    static constexpr double MaxZoomOut = 20;
    static constexpr int MinimumWidth = 200;

    // Hands the strings made on another thread to the control of `window`, through its queue; the
    // strings go nowhere when the control is gone by then.
    static void Deliver(HWND window, std::shared_ptr<const std::vector<PlanString>> strings,
                        const std::wstring& note);

private:
    struct Builder;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void RequestBuild();
    void BuildFinished();
    PlanView ViewForSize() const;
    PlanTransform TargetTransform() const;
    // From the shown drawing's pixels to the control's, while a rebuild is under way: x' = k x + dx.
    bool PendingMapping(double& k, double& dx, double& dy) const;
    void ZoomAbout(POINT pixel, double factor);
    void Pick(POINT pixel);
    void Paint(HDC target);
    // The colour painted where the plan point lies (centimetres in `wParam`, `lParam`), for tests.
    LRESULT ColourAt(WPARAM x, LPARAM y);

    HWND Control = nullptr;
    HWND Tip = nullptr;
    std::shared_ptr<Builder> Work;
    std::shared_ptr<const std::vector<PlanString>> Strings;
    bool HaveStrings = false;
    std::optional<std::vector<std::string>> Models;
    std::optional<PlanDrawing> Shown;
    bool NothingToShow = false;
    std::optional<PlanTransform> Fixed;
    double FitScale = 0;
    std::uint64_t Requested = 0;
    std::uint64_t Done = 0;
    std::wstring Note;
    std::wstring Picked;
    bool Pressed = false;
    bool Dragging = false;
    POINT PressPixel{};
    PlanTransform PressTransform;
    // The last picture painted, kept for the tests' look at its pixels.
    HDC Buffer = nullptr;
    HBITMAP BufferBitmap = nullptr;
    HGDIOBJ BufferOld = nullptr;
    SIZE BufferSize{};
};

} // namespace genioconv
