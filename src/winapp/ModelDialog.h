// The model selection window: it shows the selection's state of the desktop layer (ModelChoice: the
// ticks, the filter, what All and None act on, the ticked models the filter hides) as a check list
// of the models, the alignment models in bold red, with what each model holds; a filter box
// (Ctrl+F; Esc clears it before it cancels), OK and Cancel, and of several files the box that lets
// one choice serve the files after it. Resizable; its size and place are remembered.
#pragma once

#include "winapp/WinHeaders.h"

#include <cstddef>
#include <string>
#include <vector>

namespace genioconv {

class DesktopInterface;
class PlanControl;

class ModelDialog {
public:
    ModelDialog(HWND owner, DesktopInterface& ui);
    ~ModelDialog();
    ModelDialog(const ModelDialog&) = delete;
    ModelDialog& operator=(const ModelDialog&) = delete;

    // The models or their ticks changed outside the window: shows them again.
    void Refresh();
    // Shows the window modally; true when it was closed by OK. The ticks stay for the next showing.
    bool Show();

    HWND Window() const { return Dialog; }
    // The plan beside the buttons, made on the first call; nullptr before.
    PlanControl* Plan() const { return PlanView; }
    PlanControl& ShowPlan();

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
    // Lists the items that the filter lets through, in the file's order.
    void Fill();
    void Layout();
    void TicksChanged();
    void SizeColumns();
    void RememberPlace();
    // Pixels at 96 DPI to the window's.
    int Scaled(int pixels) const;

    HWND Owner;
    DesktopInterface& Ui;
    HWND Dialog = nullptr;
    HWND List = nullptr;
    HWND Filter = nullptr;
    HFONT BoldFont = nullptr;
    HACCEL Accelerators = nullptr;
    PlanControl* PlanView = nullptr;
    // What each item was last drawn in (see TestHooks.h), by its place in the file's order.
    std::vector<LRESULT> DrawnLook;
    bool Filling = false;
    bool Placed = false;
    // The client size as laid out, the smallest the window takes without a plan, and each
    // control's place in it.
    SIZE Design{};
    SIZE MinimumFrame{};
    std::vector<std::pair<HWND, RECT>> Places;
};

} // namespace genioconv
