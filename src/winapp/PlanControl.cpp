/*
 * Paints a plan in a child window and turns mouse and keys into changes of its view. Procedure
 * finds the object behind the window and Handle passes the input to the PlanViewState, repainting
 * when that reports a change. Strings come in as posted messages that own their data, and the
 * view's callback posts a message too, so both are taken up in the window's message loop. The view
 * reckons in 96 DPI units; Scale leads from these to the window's pixels and back. Paint composes
 * the picture in a kept bitmap and copies it to the screen, and ColourAt reads that same bitmap.
 */
#include "winapp/PlanControl.h"

#include "desktop/DesktopInterface.h"
#include "desktop/PlanCanvas.h"
#include "desktop/Texts.h"
#include "winapp/Dialogs.h"
#include "winapp/TestHooks.h"
#include "winapp/WinText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace genioconv {

namespace {

constexpr const wchar_t* ClassName = L"GenioconvPlan";
// The lParam of StringsArrived is a Delivery on the heap, which whoever takes the message from the
// queue must delete. DrawingBuilt carries nothing.
constexpr UINT StringsArrived = WM_APP + 1;
constexpr UINT DrawingBuilt = WM_APP + 2;

const COLORREF MessageColour = RGB(128, 128, 128);
const COLORREF NoteColour = RGB(160, 0, 0);

COLORREF ToColorRef(PlanColour colour) {
    return RGB(colour.R, colour.G, colour.B);
}

// What one StringsArrived message carries. Both parts travel together, so the note about the stops
// fits the strings shown.
struct Delivery {
    std::shared_ptr<const std::vector<PlanString>> Strings;
    std::vector<FilePlanStop> Stops;
};

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

std::vector<POINT> ToPoints(const std::vector<PlanPixel>& points) {
    std::vector<POINT> result;
    result.reserve(points.size());
    for (const PlanPixel& p : points)
        result.push_back({Round(p.X), Round(p.Y)});
    return result;
}

// An opaque text output without text fills the rectangle in the background colour, with no brush
// to make and delete. The device context keeps that background colour afterwards.
void FillRect(HDC dc, const RECT& rect, COLORREF colour) {
    ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// The shapes of the drawing with GDI, in the device context's world coordinates (the drawing's
// pixels: the world transform scales them to the screen's).
class GdiCanvas : public PlanCanvas {
public:
    explicit GdiCanvas(HDC dc) : Dc(dc) {}

    void Fill(const PlanRect& rect, PlanColour colour) override {
        // The edges are rounded, not the width, so that rectangles sharing an edge meet without a
        // gap: left 0.4 and width 10.2 give 0 to 11.
        const RECT r{Round(rect.Left), Round(rect.Top), Round(rect.Left + rect.Width),
                     Round(rect.Top + rect.Height)};
        FillRect(Dc, r, ToColorRef(colour));
    }
    void Line(const std::vector<PlanPixel>& points, const PlanStyle& style) override {
        // StrokePen may return the stock null pen; deleting a stock object does no harm, so the
        // pen is deleted either way.
        HPEN pen = StrokePen(style);
        HGDIOBJ old = ::SelectObject(Dc, pen);
        const std::vector<POINT> shape = ToPoints(points);
        ::Polyline(Dc, shape.data(), static_cast<int>(shape.size()));
        ::SelectObject(Dc, old);
        ::DeleteObject(pen);
    }
    void Dot(PlanPixel c, double radius, PlanColour colour) override {
        HBRUSH brush = ::CreateSolidBrush(ToColorRef(colour));
        HGDIOBJ oldBrush = ::SelectObject(Dc, brush);
        // Without the null pen the disc would get an outline in whatever pen was selected before.
        HGDIOBJ oldPen = ::SelectObject(Dc, ::GetStockObject(NULL_PEN));
        ::Ellipse(Dc, Round(c.X - radius), Round(c.Y - radius), Round(c.X + radius) + 1,
                  Round(c.Y + radius) + 1);
        ::SelectObject(Dc, oldPen);
        ::SelectObject(Dc, oldBrush);
        ::DeleteObject(brush);
    }
    void Shape(const std::vector<PlanPixel>& outline, PlanColour colour) override {
        HBRUSH brush = ::CreateSolidBrush(ToColorRef(colour));
        HGDIOBJ oldBrush = ::SelectObject(Dc, brush);
        HGDIOBJ oldPen = ::SelectObject(Dc, ::GetStockObject(NULL_PEN));
        const std::vector<POINT> points = ToPoints(outline);
        ::Polygon(Dc, points.data(), static_cast<int>(points.size()));
        ::SelectObject(Dc, oldPen);
        ::SelectObject(Dc, oldBrush);
        ::DeleteObject(brush);
    }
    void Box(const PlanRect& rect, PlanColour fill, PlanColour border) override {
        HPEN pen = ::CreatePen(PS_SOLID, 1, ToColorRef(border));
        HBRUSH brush = ::CreateSolidBrush(ToColorRef(fill));
        HGDIOBJ oldPen = ::SelectObject(Dc, pen);
        HGDIOBJ oldBrush = ::SelectObject(Dc, brush);
        ::Rectangle(Dc, Round(rect.Left), Round(rect.Top), Round(rect.Left + rect.Width) + 1,
                    Round(rect.Top + rect.Height) + 1);
        ::SelectObject(Dc, oldPen);
        ::SelectObject(Dc, oldBrush);
        ::DeleteObject(pen);
        ::DeleteObject(brush);
    }
    void Text(const PlanLabel& label, PlanColour halo) override {
        if (label.Text.empty())
            return;
        const std::wstring text = Widen(label.Text);
        LOGFONTW font{};
        // A negative height asks for the character height instead of the cell height: size 11.4
        // gives -11. Zero would mean a default size, hence the minimum of 1.
        font.lfHeight = -std::max(1, Round(label.Size));
        font.lfWeight = label.Bold ? FW_BOLD : FW_NORMAL;
        // GDI turns text anticlockwise, in tenths of a degree.
        font.lfEscapement = font.lfOrientation = -Round(label.Rotation * 10);
        font.lfQuality = ANTIALIASED_QUALITY;
        // The halo needs the glyphs' outlines in a path, which bitmap fonts do not give.
        font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        std::wcscpy(font.lfFaceName, L"Arial");
        HFONT handle = ::CreateFontIndirectW(&font);
        HGDIOBJ oldFont = ::SelectObject(Dc, handle);
        // Position is a point on the baseline: the text's start, middle or end according to
        // Anchor. Paint restores the alignment afterwards through its saved state.
        const UINT align = TA_BASELINE | (label.Anchor == PlanAnchor::Middle ? TA_CENTER
                                          : label.Anchor == PlanAnchor::End  ? TA_RIGHT
                                                                             : TA_LEFT);
        ::SetTextAlign(Dc, align);
        ::SetBkMode(Dc, TRANSPARENT);
        const int x = Round(label.Position.X);
        const int y = Round(label.Position.Y);
        // The glyph outlines are stroked in the halo colour first and the text is drawn over them.
        // The stroke is centred on the outline, so of a width of 3 about 1.5 shows around the
        // letters.
        if (label.HaloWidth > 0) {
            ::BeginPath(Dc);
            ::TextOutW(Dc, x, y, text.c_str(), static_cast<int>(text.size()));
            ::EndPath(Dc);
            PlanStyle style;
            style.Colour = halo;
            style.Width = label.HaloWidth;
            HPEN pen = StrokePen(style);
            HGDIOBJ oldPen = ::SelectObject(Dc, pen);
            ::StrokePath(Dc);
            ::SelectObject(Dc, oldPen);
            ::DeleteObject(pen);
        }
        ::SetTextColor(Dc, ToColorRef(label.Colour));
        ::TextOutW(Dc, x, y, text.c_str(), static_cast<int>(text.size()));
        ::SelectObject(Dc, oldFont);
        ::DeleteObject(handle);
    }

private:
    // A pen as the drawing's strokes are: round caps and joins, its width and dashes in pixels.
    static HPEN StrokePen(const PlanStyle& style) {
        // Written as a negated comparison so that NaN gets the null pen too, as do zero, negative
        // and infinite widths.
        if (!(style.Width > 0) || !std::isfinite(style.Width))
            return static_cast<HPEN>(::GetStockObject(NULL_PEN));
        LOGBRUSH brush{BS_SOLID, ToColorRef(style.Colour), 0};
        // The width of a geometric pen is in world units, so the world transform scales strokes
        // along with the shapes.
        const DWORD width = static_cast<DWORD>(std::max(1, Round(style.Width)));
        std::vector<DWORD> dashes;
        // One length that is zero, negative or not finite makes the whole line solid.
        const bool dashed =
            !style.Dashes.empty() && std::all_of(style.Dashes.begin(), style.Dashes.end(),
                                                 [](double d) { return d > 0 && std::isfinite(d); });
        // Lengths are rounded, to 1 at least: 6, 2.4 and 0.3 become 6, 2, 1, and as that is an odd
        // count, 6, 2, 1, 6, 2, 1.
        if (dashed) {
            for (const double d : style.Dashes)
                dashes.push_back(static_cast<DWORD>(std::max(1, Round(d))));
            // An odd list is repeated once more, so that dashes and gaps alternate.
            if (dashes.size() % 2 != 0)
                dashes.insert(dashes.end(), dashes.begin(), dashes.end());
        }
        const DWORD kind =
            PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND | (dashed ? PS_USERSTYLE : PS_SOLID);
        // ExtCreatePen demands a count of 0 and a null array for any style but PS_USERSTYLE.
        return ::ExtCreatePen(kind, width, &brush, dashed ? static_cast<DWORD>(dashes.size()) : 0,
                              dashed ? dashes.data() : nullptr);
    }

    HDC Dc;
};

// Maps x to k * x + dx, so the offsets are in device pixels and not scaled by k: with k 1.5 and dx
// 30, 100 lands on 180. It replaces the transform set before instead of adding to it, and it needs
// GM_ADVANCED.
void SetScale(HDC dc, double k, double dx, double dy) {
    const XFORM form{static_cast<FLOAT>(k), 0, 0, static_cast<FLOAT>(k), static_cast<FLOAT>(dx),
                     static_cast<FLOAT>(dy)};
    ::SetWorldTransform(dc, &form);
}

} // namespace

PlanControl::PlanControl(HWND parent) {
    // The static makes the registration run once per process, however many plans are made.
    static const bool registered = [] {
        WNDCLASSEXW kind{};
        kind.cbSize = sizeof kind;
        // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and a double-click could
        // not fit the plan.
        kind.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        kind.lpfnWndProc = &Procedure;
        kind.hInstance = ProgramInstance();
        kind.hCursor = ::LoadCursorW(nullptr, IDC_CROSS);
        kind.lpszClassName = ClassName;
        return ::RegisterClassExW(&kind) != 0;
    }();
    (void)registered;
    // WM_NCCREATE takes the last argument, this, and sets Control. View is still null while the
    // window is being created, so the other messages of that time go to DefWindowProcW.
    Control = ::CreateWindowExW(WS_EX_CLIENTEDGE, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                MinimumWidth, 150, parent, nullptr, ProgramInstance(), this);
    HWND window = Control;
    // The callback holds only the window handle and only posts, so it may run on another thread;
    // the finished drawing is taken up later, in the DrawingBuilt case.
    View = std::make_unique<PlanViewState>([window] { ::PostMessageW(window, DrawingBuilt, 0, 0); });
    // The WM_SIZE sent during creation came before there was a View, so the first size is handed
    // over here.
    Sized();

    Tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            0, 0, 0, 0, parent, nullptr, ProgramInstance(), nullptr);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // A tracking tip appears and moves only when told to, which ShowPick does; TTF_ABSOLUTE puts
    // it at exactly the position given. With TTF_IDISHWND the tool's id is the window handle, and
    // ShowPick must name the same pair.
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    tool.hwnd = Control;
    tool.uId = reinterpret_cast<UINT_PTR>(Control);
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(Tip, TTM_SETMAXTIPWIDTH, 0, 600);
}

PlanControl::~PlanControl() {
    // The view goes first, so messages sent while the windows are destroyed find no View and get
    // the default handling.
    View.reset();
    if (Tip)
        ::DestroyWindow(Tip);
    if (Control)
        ::DestroyWindow(Control);
    // A bitmap cannot be deleted properly while selected, so the old one is put back before it and
    // the device context go.
    if (Buffer) {
        ::SelectObject(Buffer, BufferOld);
        ::DeleteObject(BufferBitmap);
        ::DeleteDC(Buffer);
    }
}

// Touches no member, only the window handle, so another thread may call it. A successful post
// hands the Delivery to the message; when posting fails, for instance because the window is gone,
// it is deleted here.
void PlanControl::Deliver(HWND window, std::shared_ptr<const std::vector<PlanString>> strings,
                          std::vector<FilePlanStop> stops) {
    auto* delivery = new Delivery{std::move(strings), std::move(stops)};
    if (!::PostMessageW(window, StringsArrived, 0, reinterpret_cast<LPARAM>(delivery)))
        delete delivery;
}

double PlanControl::Scale() const {
    // The default is 96 DPI, so a window at 144 DPI gives 1.5.
    return static_cast<double>(::GetDpiForWindow(Control)) / USER_DEFAULT_SCREEN_DPI;
}

// At 144 DPI a click at pixel (300, 150) becomes (200, 100). The macros keep the sign, which
// matters while the mouse is captured: left of the window x is negative.
PlanPixel PlanControl::Logical(LPARAM lParam) const {
    const double scale = Scale();
    return {GET_X_LPARAM(lParam) / scale, GET_Y_LPARAM(lParam) / scale};
}

void PlanControl::Sized() {
    RECT client{};
    ::GetClientRect(Control, &client);
    const double scale = Scale();
    // The view gets its size in 96 DPI units: 900 by 600 pixels at a scale of 1.5 are 600 by 400.
    View->SetSize(Round(client.right / scale), Round(client.bottom / scale));
}

void PlanControl::Redraw() {
    ::InvalidateRect(Control, nullptr, FALSE);
}

void PlanControl::SetStrings(std::shared_ptr<const std::vector<PlanString>> strings,
                             std::vector<FilePlanStop> stops) {
    Stops = std::move(stops);
    // The note depends on both the stops and the ticked models, so it is made anew here and in
    // SetShownModels, each time after the changed half is stored.
    Note = DisplayText(PlanStopNote(Stops, Ticked));
    View->SetStrings(std::move(strings));
    Redraw();
}

void PlanControl::SetWaiting() {
    // Strings posted and not yet taken are as gone as these.
    MSG pending;
    // A delivery left in the queue would reach SetStrings later and put outdated strings in place
    // of the waiting state. Each one removed is owned by its message and must be deleted.
    while (::PeekMessageW(&pending, Control, StringsArrived, StringsArrived, PM_REMOVE))
        delete reinterpret_cast<Delivery*>(pending.lParam);
    Stops.clear();
    Note.clear();
    View->SetWaiting();
    Redraw();
}

void PlanControl::SetShownModels(std::vector<std::string> models) {
    // Copied, because the list itself is moved into the view below.
    Ticked = models;
    Note = DisplayText(PlanStopNote(Stops, Ticked));
    View->SetShownModels(std::move(models));
    Redraw();
}

void PlanControl::ShowPick(const std::optional<PlanPick>& pick, POINT pixel) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Control;
    tool.uId = reinterpret_cast<UINT_PTR>(Control);
    // A click that hit nothing hides the tip of the click before.
    if (!pick) {
        ::SendMessageW(Tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    std::wstring text = Widen(pick->Text);
    Journal("pick", L"Plan", text);
    tool.lpszText = text.data();
    ::SendMessageW(Tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // The 12 pixels keep the tip off the spot that was clicked. Tracking positions are in screen
    // coordinates, hence the conversion.
    POINT screen{pixel.x + 12, pixel.y + 12};
    ::ClientToScreen(Control, &screen);
    ::SendMessageW(Tip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
    ::SendMessageW(Tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void PlanControl::Paint(HDC target) {
    RECT client{};
    ::GetClientRect(Control, &client);
    // The bitmap is kept between paints and made anew only when the client size changes. An empty
    // client still gets a bitmap of 1 by 1, while BufferSize records the true size so that the
    // comparison holds next time.
    if (!Buffer || BufferSize.cx != client.right || BufferSize.cy != client.bottom) {
        if (Buffer) {
            ::SelectObject(Buffer, BufferOld);
            ::DeleteObject(BufferBitmap);
            ::DeleteDC(Buffer);
        }
        Buffer = ::CreateCompatibleDC(target);
        // Made compatible with the target, not with Buffer: a new memory device context holds a
        // monochrome bitmap, and one compatible with it would be monochrome too.
        BufferBitmap =
            ::CreateCompatibleBitmap(target, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
        BufferOld = ::SelectObject(Buffer, BufferBitmap);
        BufferSize = {client.right, client.bottom};
    }
    HDC dc = Buffer;
    const double scale = Scale();
    // The message and the note use the parent's font, which stays the parent's to delete. It is
    // selected before SaveDC, so it is back in place after the labels have used their own.
    HGDIOBJ oldFont =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(::GetParent(Control), WM_GETFONT, 0, 0)));
    // Each state but Message is painted from this drawing, so the view must have one then.
    const PlanDrawing* drawing = View->Drawing();
    const PlanPaint how = View->Paint();
    if (how == PlanPaint::Message) {
        FillRect(dc, client, RGB(255, 255, 255));
        const std::wstring text = Widen(View->Message());
        ::SetTextColor(dc, MessageColour);
        ::SetBkMode(dc, TRANSPARENT);
        RECT r = client;
        ::DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        FillRect(dc, client, ToColorRef(drawing->Background));
        // Saves the transform, clipping, graphics mode and alignment; after RestoreDC the note and
        // the focus frame are again drawn in plain client pixels.
        const int saved = ::SaveDC(dc);
        ::SetGraphicsMode(dc, GM_ADVANCED);
        GdiCanvas canvas(dc);
        if (how == PlanPaint::Moved) {
            // A rebuild is under way: the strings of the last drawing moved and scaled to the new view,
            // cut at the plot area, under the panel as it was.
            const PlanRect& area = drawing->PlotArea;
            ::IntersectClipRect(dc, Round(area.Left * scale), Round(area.Top * scale),
                                Round((area.Left + area.Width) * scale),
                                Round((area.Top + area.Height) * scale));
            // The view's mapping comes first and the DPI scale after it. With scale 1.5, K 2 and
            // Dx 10, x = 100 goes to 1.5 * (2 * 100 + 10) = 315, which the call makes as 3 * 100 +
            // 15. The clip above had to be set before this transform, as it is given in client
            // pixels.
            const PlanMapping mapping = View->Mapping();
            SetScale(dc, scale * mapping.K, scale * mapping.Dx, scale * mapping.Dy);
            PaintPlanStrings(canvas, *drawing);
            ::SelectClipRgn(dc, nullptr);
        } else if (how == PlanPaint::AsBuilt) {
            SetScale(dc, scale, 0, 0);
            PaintPlanStrings(canvas, *drawing);
        }
        // Back to the DPI scale alone, so that the panel stays put while the strings are moved.
        SetScale(dc, scale, 0, 0);
        PaintPlanPanel(canvas, *drawing);
        ::RestoreDC(dc, saved);
    }
    if (!Note.empty()) {
        // Along the bottom edge, on a band of the background so that it reads over the strings.
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        RECT band{0, client.bottom - metrics.tmHeight - 6, client.right, client.bottom};
        FillRect(dc, band, RGB(255, 255, 255));
        ::SetTextColor(dc, NoteColour);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextAlign(dc, TA_LEFT | TA_TOP);
        RECT text{band.left + 6, band.top, band.right - 6, band.bottom};
        ::DrawTextW(dc, Note.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // DrawFocusRect inverts what lies under it, so a second call would erase the frame; the buffer
    // has been filled afresh above, so it shows in every paint.
    if (::GetFocus() == Control) {
        // The keyboard user sees that the keys move the plan now.
        RECT edge = client;
        ::InflateRect(&edge, -1, -1);
        ::DrawFocusRect(dc, &edge);
    }
    ::SelectObject(dc, oldFont);
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

// Answers with the colour painted at a plan position given in hundredths, or -1 when there is no
// drawing, a build is under way or the position lies outside the plot area. Pending paints are
// done first so that the buffer is current.
LRESULT PlanControl::ColourAt(WPARAM x, LPARAM y) {
    ::UpdateWindow(Control);
    const PlanDrawing* drawing = View->Drawing();
    if (!drawing || View->Building() || !Buffer)
        return -1;
    // The cast brings back the sign that WPARAM loses: -250 arrives as a huge number and becomes
    // -2.5.
    const double planX = static_cast<std::int32_t>(x) / 100.0;
    const double planY = static_cast<std::int32_t>(y) / 100.0;
    const PlanPixel p = drawing->Transform.ToPixel(planX, planY);
    const double scale = Scale();
    const int px = Round(p.X * scale);
    const int py = Round(p.Y * scale);
    // Left and top edges belong to the area, right and bottom ones do not. The test against
    // BufferSize keeps GetPixel inside the bitmap.
    if (p.X < drawing->PlotArea.Left || p.X >= drawing->PlotArea.Left + drawing->PlotArea.Width ||
        p.Y < drawing->PlotArea.Top || p.Y >= drawing->PlotArea.Top + drawing->PlotArea.Height || px < 0 ||
        py < 0 || px >= BufferSize.cx || py >= BufferSize.cy)
        return -1;
    return static_cast<LRESULT>(::GetPixel(Buffer, px, py));
}

// A message returns a whole number, so the values are scaled up: a scale of 0.25 is returned as
// 250000 and an origin of 12.34 as 1234. Without a drawing, or for another query, it is -1.
LRESULT PlanControl::ViewQuery(WPARAM what) {
    if (!View->Drawing())
        return -1;
    const PlanTransform t = View->TargetTransform();
    switch (what) {
    case 0:
        return static_cast<LRESULT>(std::llround(t.Scale * 1e6));
    case 1:
        return static_cast<LRESULT>(std::llround(t.OriginX * 100));
    case 2:
        return static_cast<LRESULT>(std::llround(t.OriginY * 100));
    default:
        return -1;
    }
}

LRESULT CALLBACK PlanControl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PlanControl* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<PlanControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Control is set here because messages arrive before CreateWindowExW has returned the
        // handle to the constructor.
        self->Control = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<PlanControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (message == StringsArrived) {
        // Owned from the first moment, so the strings are freed even when there is no object or
        // view left to take them.
        std::unique_ptr<Delivery> delivery(reinterpret_cast<Delivery*>(lParam));
        if (self && self->View)
            self->SetStrings(std::move(delivery->Strings), std::move(delivery->Stops));
        return 0;
    }
    // The last message of the window: the pointer is cleared so that nothing after it can reach
    // the object.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Strings posted and not taken go with the window.
        MSG pending;
        while (::PeekMessageW(&pending, window, StringsArrived, StringsArrived, PM_REMOVE))
            delete reinterpret_cast<Delivery*>(pending.lParam);
    }
    return self && self->View ? self->Handle(message, wParam, lParam)
                              : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PlanControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    PlanViewState& view = *View;
    switch (message) {
    case DrawingBuilt:
        // False means that the view took up no new drawing, so the picture stays as it is.
        if (view.TakeBuilt())
            Redraw();
        return 0;
    case PlanColourAt:
        return ColourAt(wParam, lParam);
    case PlanViewQuery:
        return ViewQuery(wParam);
    // Claims the erasing as done: Paint covers the whole client area, and erasing first would
    // flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(Control, &paint);
        Paint(dc);
        ::EndPaint(Control, &paint);
        return 0;
    }
    case WM_SIZE:
    // A new DPI changes the scale even when the size in pixels stays the same, so the view's size
    // is worked out again.
    case WM_DPICHANGED_AFTERPARENT:
        Sized();
        Redraw();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Redraw();
        return 0;
    case WM_GETDLGCODE:
        // The arrows and the characters + and - are the plan's; Tab, Enter and Esc stay the dialog's.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
        std::optional<PlanKey> key;
        switch (wParam) {
        case VK_LEFT:
            key = PlanKey::Left;
            break;
        case VK_RIGHT:
            key = PlanKey::Right;
            break;
        case VK_UP:
            key = PlanKey::Up;
            break;
        case VK_DOWN:
            key = PlanKey::Down;
            break;
        case VK_ADD:
        case VK_OEM_PLUS:
            key = PlanKey::ZoomIn;
            break;
        case VK_SUBTRACT:
        case VK_OEM_MINUS:
            key = PlanKey::ZoomOut;
            break;
        case VK_HOME:
            key = PlanKey::Fit;
            break;
        default:
            break;
        }
        // Other keys leave the switch and get the default handling below.
        if (!key)
            break;
        if (view.Key(*key))
            Redraw();
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Fine wheels send parts of a notch: a delta of 60 is 0.5. Turning towards the user gives
        // a negative number.
        const double notches = GET_WHEEL_DELTA_WPARAM(wParam) / static_cast<double>(WHEEL_DELTA);
        // Unlike the other mouse messages, this one gives the position in screen coordinates.
        POINT pixel{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(Control, &pixel);
        if (view.Wheel({pixel.x / Scale(), pixel.y / Scale()}, notches))
            Redraw();
        return 0;
    }
    // The capture keeps moves and the release coming when the mouse leaves the window during a
    // drag; the focus lets the keys act on the plan.
    case WM_LBUTTONDOWN:
        ::SetFocus(Control);
        ::SetCapture(Control);
        view.Press(Logical(lParam));
        return 0;
    case WM_MOUSEMOVE: {
        if (!(wParam & MK_LBUTTON))
            break;
        // Read before DragTo, so that the cursor is changed once, when the drag begins. The
        // system's drag distance is divided by the scale because the view compares it in its own
        // units.
        const bool wasDragging = view.Dragging();
        if (view.DragTo(Logical(lParam), ::GetSystemMetrics(SM_CXDRAG) / Scale())) {
            if (!wasDragging)
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
            Redraw();
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        ::ReleaseCapture();
        // Read before Release, which may end the drag. A drag shows no pick and leaves the tip
        // alone; only a plain click sets or hides it.
        const bool dragged = view.Dragging();
        const std::optional<PlanPick> pick = view.Release(Logical(lParam));
        if (!dragged)
            ShowPick(pick, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // A double-click fits the plan again; the release that follows is no click of its own.
        if (view.DoubleClick())
            Redraw();
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(Control, message, wParam, lParam);
}

} // namespace genioconv
