#include "winapp/ModelDialog.h"

#include "convert/UserInterface.h"
#include "winapp/Dialogs.h"
#include "winapp/PlanControl.h"
#include "winapp/Resources.h"
#include "winapp/TestHooks.h"
#include "winapp/WinText.h"

#include <algorithm>

namespace genioconv {

namespace {

// Ctrl+F: to the filter box.
constexpr WORD FocusFilterCommand = 250;
// Pixels between the plan and the window's right and bottom edges.
constexpr int PlanGap = 12;
// The plan's width when it first shows, pixels.
constexpr int PlanWidth = 380;

COLORREF ItemColour(std::uint32_t colour) {
    // Colour values keep red in the low byte, then green, then blue, as a COLORREF does.
    return RGB(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

std::wstring Lower(std::wstring text) {
    if (!text.empty())
        ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

} // namespace

ModelDialog::ModelDialog(HWND owner) : Owner(owner) {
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

void ModelDialog::AddModel(const std::string& key, std::uint32_t colour) {
    Item item;
    item.Key = key;
    item.Name = FromWindows1252(key);
    item.Colour = colour;
    Items.push_back(std::move(item));
    Fill();
}

void ModelDialog::SetContents(std::size_t item, const std::wstring& contents) {
    if (item >= Items.size())
        return;
    Items[item].Contents = contents;
    Fill();
}

void ModelDialog::SetTicked(std::size_t item, bool ticked) {
    if (item >= Items.size())
        return;
    Items[item].Ticked = ticked;
    Fill();
    TicksChanged();
}

std::size_t ModelDialog::TickedCount() const {
    return static_cast<std::size_t>(
        std::count_if(Items.begin(), Items.end(), [](const Item& item) { return item.Ticked; }));
}

bool ModelDialog::Show() {
    if (!Centred) {
        // Centred when it first shows; afterwards where the user left it.
        CentreWindow(Dialog, Owner);
        Centred = true;
    }
    // The list has the focus, on its first item, so that the space bar ticks it.
    if (ListView_GetItemCount(List) > 0 && ListView_GetNextItem(List, -1, LVNI_FOCUSED) < 0)
        ListView_SetItemState(List, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    ::PostMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(List), TRUE);
    return RunModal(Dialog, Owner, Accelerators) == IDOK;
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
    // After the list in the order of the Tab key.
    ::SetWindowPos(PlanView->Window(), ::GetDlgItem(Dialog, IDC_NONE), 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TicksChanged();
    Layout();
    return *PlanView;
}

void ModelDialog::Fill() {
    if (!List)
        return;
    const std::wstring filter = Lower(WindowText(Filter));
    Filling = true;
    ::SendMessageW(List, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(List);
    int row = 0;
    for (std::size_t k = 0; k < Items.size(); ++k) {
        const Item& item = Items[k];
        if (!filter.empty() && Lower(item.Name).find(filter) == std::wstring::npos)
            continue;
        LVITEMW entry{};
        entry.mask = LVIF_TEXT | LVIF_PARAM;
        entry.iItem = row;
        entry.pszText = const_cast<wchar_t*>(item.Name.c_str());
        entry.lParam = static_cast<LPARAM>(k);
        const int at =
            static_cast<int>(::SendMessageW(List, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry)));
        ListView_SetItemText(List, at, 1, const_cast<wchar_t*>(item.Contents.c_str()));
        ListView_SetCheckState(List, at, item.Ticked);
        ++row;
    }
    if (row > 0)
        ListView_SetItemState(List, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    ::SendMessageW(List, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(List, nullptr, TRUE);
    Filling = false;
}

void ModelDialog::TickShown(bool ticked) {
    const int rows = ListView_GetItemCount(List);
    for (int row = 0; row < rows; ++row)
        ListView_SetCheckState(List, row, ticked);
}

void ModelDialog::TicksChanged() {
    if (!PlanView)
        return;
    // The plan shows the ticked models.
    std::vector<std::string> ticked;
    for (const Item& item : Items)
        if (item.Ticked)
            ticked.push_back(item.Key);
    PlanView->SetShownModels(std::move(ticked));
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
        } else if (id == IDC_ALL || id == IDC_NONE) {
            ::OffsetRect(&r, 0, taller);
        }
        moves = ::DeferWindowPos(moves, control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(moves);
    // The name takes what the list gains; what the model holds keeps a third of it.
    RECT list{};
    ::GetClientRect(List, &list);
    const int contentsWidth = std::max<int>((list.right - list.left) / 3, 40);
    ListView_SetColumnWidth(List, 1, contentsWidth);
    ListView_SetColumnWidth(List, 0, std::max<int>(list.right - list.left - contentsWidth, 40));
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
        if (index >= Items.size())
            return CDRF_DODEFAULT;
        Item& item = Items[index];
        draw.clrTextBk = RGB(255, 255, 255);
        if (draw.iSubItem == 0) {
            const bool bold = item.Colour == ModelColourAlignment;
            draw.clrText = ItemColour(item.Colour);
            ::SelectObject(draw.nmcd.hdc,
                           bold ? BoldFont : reinterpret_cast<HFONT>(::SendMessageW(List, WM_GETFONT, 0, 0)));
            item.DrawnLook = static_cast<LRESULT>(draw.clrText) + (bold ? ModelItemBold : 0);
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
        ::SendMessageW(Filter, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Filter (Ctrl+F)"));
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(List, WM_GETFONT, 0, 0)), sizeof font, &font);
        font.lfWeight = FW_BOLD;
        BoldFont = ::CreateFontIndirectW(&font);
        ::SendMessageW(Dialog, WM_SETICON, ICON_SMALL, 0);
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
            EndModal(Dialog, IDCANCEL);
            return TRUE;
        case IDC_ALL:
            TickShown(true);
            return TRUE;
        case IDC_NONE:
            TickShown(false);
            return TRUE;
        case FocusFilterCommand:
            ::SendMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Filter), TRUE);
            ::SendMessageW(Filter, EM_SETSEL, 0, -1);
            return TRUE;
        case IDC_FILTER:
            if (HIWORD(wParam) == EN_CHANGE)
                Fill();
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
                if (index < Items.size()) {
                    Items[index].Ticked = ListView_GetCheckState(List, change->iItem) != 0;
                    TicksChanged();
                }
            }
        }
        return FALSE;
    }
    case ModelItemLook: {
        const auto index = static_cast<std::size_t>(wParam);
        ::SetWindowLongPtrW(Dialog, DWLP_MSGRESULT, index < Items.size() ? Items[index].DrawnLook : -1);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace genioconv
