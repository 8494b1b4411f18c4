// The model selection window: a check list of the models that hold convertible strings, the
// alignment models in bold red, what each model holds, a filter box (Ctrl+F), All and None acting
// on what the filter shows, OK and Cancel; resizable.
#pragma once

#include "winapp/WinHeaders.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace genioconv {

class PlanControl;

class ModelDialog {
public:
    explicit ModelDialog(HWND owner);
    ~ModelDialog();
    ModelDialog(const ModelDialog&) = delete;
    ModelDialog& operator=(const ModelDialog&) = delete;

    // `key`: the model's name as the input spells it (Windows-1252).
    void AddModel(const std::string& key, std::uint32_t colour);
    void SetContents(std::size_t item, const std::wstring& contents);
    void SetTicked(std::size_t item, bool ticked);

    // Shows the window modally; true when it was closed by OK. The ticks stay for the next showing.
    bool Show();

    std::size_t Count() const { return Items.size(); }
    const std::string& Key(std::size_t item) const { return Items[item].Key; }
    bool IsTicked(std::size_t item) const { return item < Items.size() && Items[item].Ticked; }
    std::size_t TickedCount() const;

    HWND Window() const { return Dialog; }
    // The plan beside the buttons, made on the first call; nullptr before.
    PlanControl* Plan() const { return PlanView; }
    PlanControl& ShowPlan();

private:
    struct Item {
        std::string Key;
        std::wstring Name;
        std::uint32_t Colour = 0;
        std::wstring Contents;
        bool Ticked = false;
        LRESULT DrawnLook = -1; // what it was last drawn in (see TestHooks.h)
    };

    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
    // Lists the items that the filter lets through, in the file's order.
    void Fill();
    void TickShown(bool ticked);
    void Layout();
    void TicksChanged();
    // Pixels at 96 DPI to the window's.
    int Scaled(int pixels) const;

    HWND Owner;
    HWND Dialog = nullptr;
    HWND List = nullptr;
    HWND Filter = nullptr;
    HFONT BoldFont = nullptr;
    HACCEL Accelerators = nullptr;
    PlanControl* PlanView = nullptr;
    std::vector<Item> Items;
    bool Filling = false;
    bool Centred = false;
    // The client size as laid out, the smallest the window takes without a plan, and each
    // control's place in it.
    SIZE Design{};
    SIZE MinimumFrame{};
    std::vector<std::pair<HWND, RECT>> Places;
};

} // namespace genioconv
