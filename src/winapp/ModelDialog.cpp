#include "winapp/ModelDialog.h"

#include "convert/UserInterface.h"
#include "desktop/DesktopInterface.h"
#include "desktop/Texts.h"
#include "winapp/Dialogs.h"
#include "winapp/PlanControl.h"
#include "winapp/Resources.h"
#include "winapp/Settings.h"
#include "winapp/TestHooks.h"
#include "winapp/WinText.h"

#include <algorithm>

namespace genioconv {

namespace {

// Ctrl+F: to the filter box.
constexpr WORD FocusFilterCommand = 250;
// Pixels between the plan and the window's right and bottom edges, at 96 DPI.
constexpr int PlanGap = 12;
// The plan's width when it first shows, pixels at 96 DPI.
constexpr int PlanWidth = 420;
// Room between the name and what its model holds, pixels at 96 DPI.
constexpr int ContentsGap = 12;
const std::string PlaceName = "modelSelection";

COLORREF ItemColour(std::uint32_t colour) {
    // Colour values keep red in the low byte, then green, then blue, as a COLORREF does.
    return RGB(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

} // namespace

ModelDialog::ModelDialog(HWND owner, DesktopInterface& ui) : Owner(owner), Ui(ui) {
    Dialog = ::CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_SELECT_MODELS), owner, &Procedure,
                                  reinterpret_cast<LPARAM>(this));
    ACCEL find{FCONTROL | FVIRTKEY, 'F', FocusFilterCommand};
    Accelerators = ::CreateAcceleratorTableW(&find, 1);
}

ModelDialog::~ModelDialog() {
    delete PlanView;
    if (Dialog)
        ::DestroyWindow(Dialog);
    if (BoldFont)
        ::DeleteObject(BoldFont);
    if (Accelerators)
        ::DestroyAcceleratorTable(Accelerators);
}

void ModelDialog::Refresh() {
    Fill();
    TicksChanged();
}

bool ModelDialog::Show() {
    ::SetWindowTextW(Dialog, Widen(Ui.SelectionTitle()).c_str());
    // Of several files with more to come, one choice may serve the rest.
    HWND same = ::GetDlgItem(Dialog, IDC_SAME_FOR_OTHERS);
    ::ShowWindow(same, Ui.MoreFilesToCome() ? SW_SHOW : SW_HIDE);
    ::CheckDlgButton(Dialog, IDC_SAME_FOR_OTHERS, Ui.SameForOthers ? BST_CHECKED : BST_UNCHECKED);
    if (!Placed) {
        Placed = true;
        // Where the user left it last time, whole on its monitor; else centred.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        const std::optional<WindowPlace> place = ProgramSettings().Place(PlaceName);
        RECT remembered{};
        if (place)
            remembered = {place->Left, place->Top, place->Left + place->Width, place->Top + place->Height};
        if (place && ::GetMonitorInfoW(::MonitorFromRect(&remembered, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const RECT& work = monitor.rcWork;
            const WindowPlace fitted =
                FitPlaceInto(*place, {work.left, work.top, work.right - work.left, work.bottom - work.top});
            ::SetWindowPos(Dialog, nullptr, fitted.Left, fitted.Top, fitted.Width, fitted.Height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            // No larger than the monitor's free area (at a large scale the plan beside the list may
            // not fit), then centred.
            RECT frame{};
            ::GetWindowRect(Dialog, &frame);
            if (::GetMonitorInfoW(::MonitorFromWindow(Owner ? Owner : Dialog, MONITOR_DEFAULTTONEAREST),
                                  &monitor)) {
                const RECT& work = monitor.rcWork;
                const WindowPlace fitted =
                    FitPlaceInto({frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top},
                                 {work.left, work.top, work.right - work.left, work.bottom - work.top});
                ::SetWindowPos(Dialog, nullptr, 0, 0, fitted.Width, fitted.Height,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            CentreWindow(Dialog, Owner);
        }
    }
    // The list has the focus, on its first item, so that the space bar ticks it.
    if (ListView_GetItemCount(List) > 0 && ListView_GetNextItem(List, -1, LVNI_FOCUSED) < 0)
        ListView_SetItemState(List, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    ::PostMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(List), TRUE);
    const bool accepted = RunModal(Dialog, Owner, Accelerators) == IDOK;
    Ui.SameForOthers = ::IsDlgButtonChecked(Dialog, IDC_SAME_FOR_OTHERS) == BST_CHECKED;
    RememberPlace();
    return accepted;
}

void ModelDialog::RememberPlace() {
    RECT frame{};
    ::GetWindowRect(Dialog, &frame);
    ProgramSettings().RememberPlace(
        PlaceName, {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top});
}

int ModelDialog::Scaled(int pixels) const {
    return ::MulDiv(pixels, static_cast<int>(::GetDpiForWindow(Dialog)), USER_DEFAULT_SCREEN_DPI);
}

PlanControl& ModelDialog::ShowPlan() {
    if (PlanView)
        return *PlanView;
    PlanView = new PlanControl(Dialog);
    // The window grows to the right by the plan's width; the controls keep their places.
    RECT frame{};
    ::GetWindowRect(Dialog, &frame);
    ::SetWindowPos(Dialog, nullptr, 0, 0, frame.right - frame.left + Scaled(PlanWidth + PlanGap),
                   frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After None in the order of the Tab key.
    ::SetWindowPos(PlanView->Window(), ::GetDlgItem(Dialog, IDC_NONE), 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TicksChanged();
    Layout();
    return *PlanView;
}

void ModelDialog::Fill() {
    if (!List)
        return;
    const ModelChoice& choice = Ui.Choice;
    DrawnLook.resize(choice.Count(), -1);
    Filling = true;
    ::SendMessageW(List, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(List);
    int row = 0;
    for (const std::size_t k : choice.ShownItems()) {
        const ModelItem& item = choice.Item(k);
        std::wstring name = Widen(item.Name);
        std::wstring contents = Widen(item.Contents);
        LVITEMW entry{};
        entry.mask = LVIF_TEXT | LVIF_PARAM;
        entry.iItem = row;
        entry.pszText = name.data();
        entry.lParam = static_cast<LPARAM>(k);
        const int at =
            static_cast<int>(::SendMessageW(List, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry)));
        ListView_SetItemText(List, at, 1, contents.data());
        ListView_SetCheckState(List, at, item.Ticked);
        ++row;
    }
    if (row > 0)
        ListView_SetItemState(List, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    ::SendMessageW(List, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(List, nullptr, TRUE);
    Filling = false;
    SizeColumns();
}

void ModelDialog::TicksChanged() {
    // The line under the list: the ticked models the filter hides are converted too.
    HWND hidden = ::GetDlgItem(Dialog, IDC_HIDDEN_TICKS);
    const std::string text = Ui.Choice.HiddenTicksText();
    ::SetWindowTextW(hidden, Widen(text).c_str());
    ::ShowWindow(hidden, text.empty() ? SW_HIDE : SW_SHOW);
    // The plan shows the ticked models.
    if (PlanView)
        PlanView->SetShownModels(Ui.Choice.TickedKeys());
}

void ModelDialog::SizeColumns() {
    // What each model holds gets the room it needs at the row's right end, the name the rest; the
    // name keeps at least a third of the row.
    RECT list{};
    ::GetClientRect(List, &list);
    const int row = std::max<int>(list.right - list.left - ::GetSystemMetrics(SM_CXSMICON) - Scaled(8), 40);
    HDC dc = ::GetDC(List);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(List, WM_GETFONT, 0, 0)));
    int contents = 0;
    int names = 0;
    for (std::size_t k = 0; k < Ui.Choice.Count(); ++k) {
        contents = std::max(contents, TextWidth(dc, Widen(Ui.Choice.Item(k).Contents)));
        names = std::max(names, TextWidth(dc, Widen(Ui.Choice.Item(k).Name)));
    }
    ::SelectObject(dc, BoldFont);
    for (std::size_t k = 0; k < Ui.Choice.Count(); ++k)
        if (Ui.Choice.Bold(k))
            names = std::max(names, TextWidth(dc, Widen(Ui.Choice.Item(k).Name)));
    ::SelectObject(dc, old);
    ::ReleaseDC(List, dc);
    // A column's text keeps a margin of its own on either side.
    const int margin = Scaled(12);
    const int width = contents == 0 ? 0
                                    : ModelChoice::ContentsWidth(row, names + margin, contents + margin,
                                                                 Scaled(ContentsGap));
    ListView_SetColumnWidth(List, 1, width);
    ListView_SetColumnWidth(List, 0, std::max<int>(list.right - list.left - width, 40));
}

void ModelDialog::Layout() {
    RECT client{};
    ::GetClientRect(Dialog, &client);
    const int wider = PlanView ? 0 : client.right - Design.cx;
    const int taller = client.bottom - Design.cy;
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(Places.size()) + 1);
    for (const auto& [control, place] : Places) {
        RECT r = place;
        const int id = ::GetDlgCtrlID(control);
        if (id == IDC_MODELS) {
            r.right += wider;
            r.bottom += taller;
        } else if (id == IDOK || id == IDCANCEL || id == IDC_FILTER) {
            ::OffsetRect(&r, wider, 0);
        } else if (id == IDC_ALL || id == IDC_NONE || id == IDC_SAME_FOR_OTHERS) {
            ::OffsetRect(&r, 0, taller);
        } else if (id == IDC_HIDDEN_TICKS) {
            ::OffsetRect(&r, 0, taller);
            r.right += wider;
        }
        moves = ::DeferWindowPos(moves, control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(moves);
    SizeColumns();
    if (PlanView) {
        // The controls keep their places; the plan takes the room right of them, from the filter
        // box's top down.
        int top = 0;
        for (const auto& [control, place] : Places)
            if (::GetDlgCtrlID(control) == IDC_FILTER)
                top = place.top;
        ::MoveWindow(PlanView->Window(), Design.cx, top,
                     std::max<int>(client.right - Design.cx - Scaled(PlanGap), 1),
                     std::max<int>(client.bottom - top - Scaled(PlanGap), 1), TRUE);
    }
    // Every control drawn anew where it now stands: buttons moved by the resize are not left blank
    // until the pointer passes over them.
    ::RedrawWindow(Dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT ModelDialog::CustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        // A selected item is drawn like any other, on the list's white: its colour says what the
        // model holds. The keyboard's place shows by the focus rectangle.
        draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const auto index = static_cast<std::size_t>(draw.nmcd.lItemlParam);
        if (index >= Ui.Choice.Count())
            return CDRF_DODEFAULT;
        const ModelItem& item = Ui.Choice.Item(index);
        draw.clrTextBk = RGB(255, 255, 255);
        if (draw.iSubItem == 0) {
            const bool bold = Ui.Choice.Bold(index);
            draw.clrText = ItemColour(item.Colour);
            ::SelectObject(draw.nmcd.hdc,
                           bold ? BoldFont : reinterpret_cast<HFONT>(::SendMessageW(List, WM_GETFONT, 0, 0)));
            if (index < DrawnLook.size())
                DrawnLook[index] = static_cast<LRESULT>(draw.clrText) + (bold ? ModelItemBold : 0);
        } else {
            draw.clrText = RGB(105, 105, 105);
            ::SelectObject(draw.nmcd.hdc, reinterpret_cast<HFONT>(::SendMessageW(List, WM_GETFONT, 0, 0)));
        }
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

INT_PTR CALLBACK ModelDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ModelDialog* self = DialogObject<ModelDialog>(dialog, message, lParam);
    if (self && message == WM_INITDIALOG)
        self->Dialog = dialog;
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR ModelDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        List = ::GetDlgItem(Dialog, IDC_MODELS);
        Filter = ::GetDlgItem(Dialog, IDC_FILTER);
        ListView_SetExtendedListViewStyle(List, LVS_EX_CHECKBOXES | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_FMT;
        column.fmt = LVCFMT_LEFT;
        column.cx = 200;
        ::SendMessageW(List, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        column.fmt = LVCFMT_RIGHT;
        column.cx = 100;
        ::SendMessageW(List, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
        ::SendMessageW(Filter, EM_SETCUEBANNER, TRUE,
                       reinterpret_cast<LPARAM>(Widen(texts::FilterCue).c_str()));
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(List, WM_GETFONT, 0, 0)), sizeof font, &font);
        font.lfWeight = FW_BOLD;
        BoldFont = ::CreateFontIndirectW(&font);
        ::SendMessageW(Dialog, WM_SETICON, ICON_SMALL, 0);
        ::ShowWindow(::GetDlgItem(Dialog, IDC_HIDDEN_TICKS), SW_HIDE);
        RECT client{};
        ::GetClientRect(Dialog, &client);
        Design = {client.right, client.bottom};
        RECT frame{};
        ::GetWindowRect(Dialog, &frame);
        MinimumFrame = {frame.right - frame.left, frame.bottom - frame.top};
        for (HWND child = ::GetWindow(Dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&r), 2);
            Places.emplace_back(child, r);
        }
        Layout();
        return FALSE;
    }
    case WM_SIZE:
        Layout();
        return TRUE;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {MinimumFrame.cx, MinimumFrame.cy};
        if (PlanView)
            limits->ptMinTrackSize.x += Scaled(PlanControl::MinimumWidth + PlanGap);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndModal(Dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            // Esc in a filter that holds text clears it; Esc elsewhere, or in an empty filter, and the
            // Cancel button cancel.
            if (::GetFocus() == Filter && Ui.Choice.EscapeClearsFilter()) {
                ::SetWindowTextW(Filter, L"");
                return TRUE;
            }
            EndModal(Dialog, IDCANCEL);
            return TRUE;
        case IDC_ALL:
        case IDC_NONE:
            // What the filter shows.
            Ui.Choice.TickShown(LOWORD(wParam) == IDC_ALL);
            Fill();
            TicksChanged();
            return TRUE;
        case FocusFilterCommand:
            ::SendMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Filter), TRUE);
            ::SendMessageW(Filter, EM_SETSEL, 0, -1);
            return TRUE;
        case IDC_FILTER:
            if (HIWORD(wParam) == EN_CHANGE) {
                Ui.Choice.SetFilter(Narrow(WindowText(Filter)));
                Fill();
                TicksChanged();
            }
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom != List)
            return FALSE;
        if (header->code == NM_CUSTOMDRAW) {
            ::SetWindowLongPtrW(Dialog, DWLP_MSGRESULT,
                                CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam)));
            return TRUE;
        }
        if (header->code == LVN_ITEMCHANGED && !Filling) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if ((change->uChanged & LVIF_STATE) &&
                ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)) {
                const auto index = static_cast<std::size_t>(change->lParam);
                if (index < Ui.Choice.Count()) {
                    Ui.Choice.SetTicked(index, ListView_GetCheckState(List, change->iItem) != 0);
                    TicksChanged();
                }
            }
        }
        return FALSE;
    }
    case ModelItemLook: {
        const auto index = static_cast<std::size_t>(wParam);
        ::SetWindowLongPtrW(Dialog, DWLP_MSGRESULT, index < DrawnLook.size() ? DrawnLook[index] : -1);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace genioconv
