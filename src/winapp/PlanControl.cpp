#include "winapp/PlanControl.h"

#include "winapp/Dialogs.h"
#include "winapp/TestHooks.h"
#include "winapp/WinText.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

namespace genioconv {

namespace {

constexpr const wchar_t* ClassName = L"GenioconvPlan";
constexpr UINT StringsArrived = WM_APP + 1;
constexpr UINT DrawingBuilt = WM_APP + 2;

// The legend panel takes this share of the control's width, within these bounds in pixels.
constexpr double PanelShare = 0.35;
constexpr double MinPanel = 90;
constexpr double MaxPanel = 220;
// Pixels kept clear round the data when the plan is fitted.
constexpr double FitMargin = 20;
// While a rebuild runs, the last drawing is painted scaled to the new view up to this factor
// either way; beyond it, its strings would be blurs or specks.
constexpr double MaxPendingZoom = 64;
// A polyline whose points all coincide is a dot of at least this radius, pixels.
constexpr double MinDotRadius = 1.5;

const COLORREF MessageColour = RGB(128, 128, 128);
const COLORREF NoteColour = RGB(160, 0, 0);

COLORREF ToColorRef(PlanColour colour) {
    return RGB(colour.R, colour.G, colour.B);
}

struct Delivery {
    std::shared_ptr<const std::vector<PlanString>> Strings;
    std::wstring Note;
};

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

// A pen as the drawing's strokes are: round caps and joins, its width and dashes in pixels.
HPEN StrokePen(const PlanStyle& style) {
    if (!(style.Width > 0) || !std::isfinite(style.Width))
        return static_cast<HPEN>(::GetStockObject(NULL_PEN));
    LOGBRUSH brush{BS_SOLID, ToColorRef(style.Colour), 0};
    const DWORD width = static_cast<DWORD>(std::max(1, Round(style.Width)));
    std::vector<DWORD> dashes;
    const bool dashed =
        !style.Dashes.empty() && std::all_of(style.Dashes.begin(), style.Dashes.end(),
                                             [](double d) { return d > 0 && std::isfinite(d); });
    if (dashed) {
        for (const double d : style.Dashes)
            dashes.push_back(static_cast<DWORD>(std::max(1, Round(d))));
        // An odd list is repeated once more, so that dashes and gaps alternate.
        if (dashes.size() % 2 != 0)
            dashes.insert(dashes.end(), dashes.begin(), dashes.end());
    }
    const DWORD kind = PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND | (dashed ? PS_USERSTYLE : PS_SOLID);
    return ::ExtCreatePen(kind, width, &brush, dashed ? static_cast<DWORD>(dashes.size()) : 0,
                          dashed ? dashes.data() : nullptr);
}

std::vector<POINT> ToPoints(const std::vector<PlanPixel>& points) {
    std::vector<POINT> result;
    result.reserve(points.size());
    for (const PlanPixel& p : points)
        result.push_back({Round(p.X), Round(p.Y)});
    return result;
}

void PaintPolyline(HDC dc, const PlanPolyline& line) {
    if (line.Points.empty())
        return;
    const bool dot = std::all_of(line.Points.begin(), line.Points.end(), [&](const PlanPixel& p) {
        return p.X == line.Points.front().X && p.Y == line.Points.front().Y;
    });
    if (dot) {
        const double radius = std::max(line.Style.Width, MinDotRadius);
        HBRUSH brush = ::CreateSolidBrush(ToColorRef(line.Style.Colour));
        HGDIOBJ oldBrush = ::SelectObject(dc, brush);
        HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
        const PlanPixel& c = line.Points.front();
        ::Ellipse(dc, Round(c.X - radius), Round(c.Y - radius), Round(c.X + radius) + 1,
                  Round(c.Y + radius) + 1);
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(brush);
        return;
    }
    HPEN pen = StrokePen(line.Style);
    HGDIOBJ old = ::SelectObject(dc, pen);
    const std::vector<POINT> points = ToPoints(line.Points);
    ::Polyline(dc, points.data(), static_cast<int>(points.size()));
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void PaintLine(HDC dc, PlanPixel from, PlanPixel to, const PlanStyle& style) {
    HPEN pen = StrokePen(style);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, Round(from.X), Round(from.Y), nullptr);
    ::LineTo(dc, Round(to.X), Round(to.Y));
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// A label: its text from its position along its baseline, turned clockwise by Rotation, placed by
// its anchor; with a halo, a band of `halo` colour round the letters under them.
void PaintLabel(HDC dc, const PlanLabel& label, PlanColour halo) {
    if (label.Text.empty())
        return;
    const std::wstring text = Widen(label.Text);
    LOGFONTW font{};
    font.lfHeight = -std::max(1, Round(label.Size));
    font.lfWeight = label.Bold ? FW_BOLD : FW_NORMAL;
    // GDI turns text anticlockwise, in tenths of a degree.
    font.lfEscapement = font.lfOrientation = -Round(label.Rotation * 10);
    font.lfQuality = ANTIALIASED_QUALITY;
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::wcscpy(font.lfFaceName, L"Arial");
    HFONT handle = ::CreateFontIndirectW(&font);
    HGDIOBJ oldFont = ::SelectObject(dc, handle);
    const UINT align = TA_BASELINE | (label.Anchor == PlanAnchor::Middle ? TA_CENTER
                                      : label.Anchor == PlanAnchor::End  ? TA_RIGHT
                                                                         : TA_LEFT);
    ::SetTextAlign(dc, align);
    ::SetBkMode(dc, TRANSPARENT);
    const int x = Round(label.Position.X);
    const int y = Round(label.Position.Y);
    if (label.HaloWidth > 0) {
        ::BeginPath(dc);
        ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
        ::EndPath(dc);
        PlanStyle style;
        style.Colour = halo;
        style.Width = label.HaloWidth;
        HPEN pen = StrokePen(style);
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        ::StrokePath(dc);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
    }
    ::SetTextColor(dc, ToColorRef(label.Colour));
    ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(dc, oldFont);
    ::DeleteObject(handle);
}

void PaintStrings(HDC dc, const PlanDrawing& drawing) {
    for (const PlanPolyline& line : drawing.Polylines)
        PaintPolyline(dc, line);
    for (const PlanMark& mark : drawing.Marks)
        PaintLine(dc, mark.From, mark.To, mark.Style);
    for (const PlanLabel& label : drawing.Labels)
        PaintLabel(dc, label, drawing.Background);
}

void PaintPanel(HDC dc, const PlanDrawing& drawing) {
    const PlanRect& panel = drawing.Panel;
    HPEN border = ::CreatePen(PS_SOLID, 1, ToColorRef(drawing.PanelBorder));
    HBRUSH fill = ::CreateSolidBrush(ToColorRef(drawing.PanelBackground));
    HGDIOBJ oldPen = ::SelectObject(dc, border);
    HGDIOBJ oldBrush = ::SelectObject(dc, fill);
    ::Rectangle(dc, Round(panel.Left), Round(panel.Top), Round(panel.Left + panel.Width) + 1,
                Round(panel.Top + panel.Height) + 1);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(border);
    ::DeleteObject(fill);

    const PlanNorthArrow& arrow = drawing.NorthArrow;
    if (!arrow.Outline.empty()) {
        HBRUSH brush = ::CreateSolidBrush(ToColorRef(arrow.Colour));
        oldBrush = ::SelectObject(dc, brush);
        oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
        const std::vector<POINT> outline = ToPoints(arrow.Outline);
        ::Polygon(dc, outline.data(), static_cast<int>(outline.size()));
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(brush);
        PaintLabel(dc, arrow.Label, drawing.PanelBackground);
    }
    for (const PlanLegendEntry& entry : drawing.Legend) {
        if (entry.HasSwatch)
            PaintLine(dc, entry.SwatchFrom, entry.SwatchTo, entry.Style);
        PaintLabel(dc, entry.Label, drawing.PanelBackground);
    }
    const PlanScaleBar& bar = drawing.ScaleBar;
    if (!bar.Shape.empty()) {
        HPEN pen = StrokePen(bar.Style);
        oldPen = ::SelectObject(dc, pen);
        const std::vector<POINT> shape = ToPoints(bar.Shape);
        ::Polyline(dc, shape.data(), static_cast<int>(shape.size()));
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
        PaintLabel(dc, bar.Label, drawing.PanelBackground);
    }
}

void FillRect(HDC dc, const RECT& rect, COLORREF colour) {
    ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// The drawing of the strings of the shown models (every model when `models` is none), or none
// when no string is left. Runs on the builder's thread and touches nothing of the window.
std::optional<PlanDrawing> Build(const std::shared_ptr<const std::vector<PlanString>>& strings,
                                 const std::optional<std::vector<std::string>>& models,
                                 const PlanView& view) {
    std::vector<const PlanString*> chosen;
    if (strings) {
        for (const PlanString& s : *strings)
            if (!models || std::binary_search(models->begin(), models->end(), s.Model))
                chosen.push_back(&s);
    }
    if (chosen.empty())
        return std::nullopt;
    return BuildPlanDrawing(std::span<const PlanString* const>(chosen), view);
}

} // namespace

// The builder's thread and what it shares with the window: the latest request, and the result of
// the last build. It lives as long as either needs it; the window's going tells it to stop.
struct PlanControl::Builder {
    std::mutex Lock;
    std::condition_variable Wake;
    HWND Window = nullptr;
    bool Quit = false;
    bool Pending = false;
    std::uint64_t Request = 0;
    std::shared_ptr<const std::vector<PlanString>> Strings;
    std::optional<std::vector<std::string>> Models;
    PlanView View;
    bool HaveResult = false;
    std::uint64_t ResultRequest = 0;
    std::optional<PlanDrawing> Result;

    static void Run(std::shared_ptr<Builder> self) {
        std::unique_lock<std::mutex> lock(self->Lock);
        for (;;) {
            self->Wake.wait(lock, [&] { return self->Quit || self->Pending; });
            if (self->Quit)
                return;
            self->Pending = false;
            const std::uint64_t request = self->Request;
            auto strings = self->Strings;
            auto models = self->Models;
            const PlanView view = self->View;
            lock.unlock();
            std::optional<PlanDrawing> drawing;
            try {
                drawing = Build(strings, models, view);
            } catch (const std::exception&) {
                // A build that fails (out of memory on a huge survey) shows no plan; the program goes on.
            }
            lock.lock();
            self->HaveResult = true;
            self->ResultRequest = request;
            self->Result = std::move(drawing);
            if (self->Window)
                ::PostMessageW(self->Window, DrawingBuilt, 0, 0);
        }
    }
};

PlanControl::PlanControl(HWND parent) {
    static const bool registered = [] {
        WNDCLASSEXW kind{};
        kind.cbSize = sizeof kind;
        kind.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        kind.lpfnWndProc = &Procedure;
        kind.hInstance = ProgramInstance();
        kind.hCursor = ::LoadCursorW(nullptr, IDC_CROSS);
        kind.lpszClassName = ClassName;
        return ::RegisterClassExW(&kind) != 0;
    }();
    (void)registered;
    Control = ::CreateWindowExW(WS_EX_CLIENTEDGE, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                MinimumWidth, 150, parent, nullptr, ProgramInstance(), this);
    Work = std::make_shared<Builder>();
    Work->Window = Control;
    std::thread(&Builder::Run, Work).detach();

    Tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            0, 0, 0, 0, parent, nullptr, ProgramInstance(), nullptr);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    tool.hwnd = Control;
    tool.uId = reinterpret_cast<UINT_PTR>(Control);
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(Tip, TTM_SETMAXTIPWIDTH, 0, 600);
}

PlanControl::~PlanControl() {
    {
        std::lock_guard<std::mutex> lock(Work->Lock);
        Work->Quit = true;
        Work->Window = nullptr;
    }
    Work->Wake.notify_all();
    if (Tip)
        ::DestroyWindow(Tip);
    if (Control)
        ::DestroyWindow(Control);
    if (Buffer) {
        ::SelectObject(Buffer, BufferOld);
        ::DeleteObject(BufferBitmap);
        ::DeleteDC(Buffer);
    }
}

void PlanControl::Deliver(HWND window, std::shared_ptr<const std::vector<PlanString>> strings,
                          const std::wstring& note) {
    auto* delivery = new Delivery{std::move(strings), note};
    if (!::PostMessageW(window, StringsArrived, 0, reinterpret_cast<LPARAM>(delivery)))
        delete delivery;
}

void PlanControl::SetStrings(std::shared_ptr<const std::vector<PlanString>> strings,
                             const std::wstring& note) {
    Strings = std::move(strings);
    Note = note;
    HaveStrings = true;
    Shown.reset();
    NothingToShow = false;
    Fixed.reset();
    RequestBuild();
    ::InvalidateRect(Control, nullptr, FALSE);
}

void PlanControl::SetWaiting() {
    // Strings posted and not yet taken are as gone as these.
    MSG pending;
    while (::PeekMessageW(&pending, Control, StringsArrived, StringsArrived, PM_REMOVE))
        delete reinterpret_cast<Delivery*>(pending.lParam);
    Strings.reset();
    HaveStrings = false;
    Shown.reset();
    NothingToShow = false;
    Fixed.reset();
    // Whatever is under way now belongs to strings that are gone.
    ++Requested;
    Done = Requested;
    ::InvalidateRect(Control, nullptr, FALSE);
}

void PlanControl::SetShownModels(std::vector<std::string> models) {
    std::sort(models.begin(), models.end());
    models.erase(std::unique(models.begin(), models.end()), models.end());
    if (Models && *Models == models)
        return;
    Models = std::move(models);
    Fixed.reset();
    if (HaveStrings)
        RequestBuild();
    ::InvalidateRect(Control, nullptr, FALSE);
}

PlanView PlanControl::ViewForSize() const {
    RECT client{};
    ::GetClientRect(Control, &client);
    PlanView view;
    view.Width = std::max<int>(client.right, 1);
    view.Height = std::max<int>(client.bottom, 1);
    view.PanelWidth = std::clamp(PanelShare * view.Width, MinPanel, MaxPanel);
    view.Margin = FitMargin;
    view.Fixed = Fixed;
    return view;
}

// The latest request replaces one that has not started: a burst of wheel notches makes one build.
void PlanControl::RequestBuild() {
    if (!HaveStrings)
        return;
    ++Requested;
    {
        std::lock_guard<std::mutex> lock(Work->Lock);
        Work->Pending = true;
        Work->Request = Requested;
        Work->Strings = Strings;
        Work->Models = Models;
        Work->View = ViewForSize();
    }
    Work->Wake.notify_one();
}

void PlanControl::BuildFinished() {
    std::optional<PlanDrawing> drawing;
    std::uint64_t request = 0;
    {
        std::lock_guard<std::mutex> lock(Work->Lock);
        if (!Work->HaveResult)
            return;
        Work->HaveResult = false;
        request = Work->ResultRequest;
        drawing = std::move(Work->Result);
    }
    // A later request came meanwhile: this drawing is stale, and the next is on its way.
    if (request != Requested)
        return;
    Done = request;
    Shown = std::move(drawing);
    NothingToShow = !Shown;
    if (Shown && !Fixed)
        FitScale = Shown->Transform.Scale;
    ::InvalidateRect(Control, nullptr, FALSE);
}

PlanTransform PlanControl::TargetTransform() const {
    if (Fixed)
        return *Fixed;
    return Shown ? Shown->Transform : PlanTransform{};
}

// The shown drawing maps plan points to pixels by D, the view asked for by T; a pixel p of the
// drawing shows the plan point D.ToPlan(p), which T puts at k p + ((D.OriginX - T.OriginX) Ts,
// (T.OriginY - D.OriginY) Ts) with k = Ts / Ds.
bool PlanControl::PendingMapping(double& k, double& dx, double& dy) const {
    if (!Shown || !Fixed)
        return false;
    const PlanTransform& d = Shown->Transform;
    const PlanTransform& t = *Fixed;
    if (d.Scale == t.Scale && d.OriginX == t.OriginX && d.OriginY == t.OriginY)
        return false;
    k = t.Scale / d.Scale;
    dx = (d.OriginX - t.OriginX) * t.Scale;
    dy = (t.OriginY - d.OriginY) * t.Scale;
    return true;
}

// Zooms by `factor` keeping the plan point P under `pixel` (c) where it is: with the new scale s',
// OriginX' = P.X - c.x / s' and OriginY' = P.Y + c.y / s'.
void PlanControl::ZoomAbout(POINT pixel, double factor) {
    const PlanTransform t = TargetTransform();
    double scale = t.Scale * factor;
    if (FitScale > 0)
        scale = std::clamp(scale, FitScale / MaxZoomOut, FitScale * MaxZoomIn);
    if (!(scale > 0) || !std::isfinite(scale) || scale == t.Scale)
        return;
    const PlanPoint p = t.ToPlan({static_cast<double>(pixel.x), static_cast<double>(pixel.y)});
    Fixed = PlanTransform{scale, p.X - pixel.x / scale, p.Y + pixel.y / scale};
    RequestBuild();
    ::InvalidateRect(Control, nullptr, FALSE);
}

void PlanControl::Pick(POINT pixel) {
    Picked.clear();
    if (Shown) {
        const PlanDrawing& drawing = *Shown;
        const PlanRect& area = drawing.PlotArea;
        if (pixel.x >= area.Left && pixel.x < area.Left + area.Width && pixel.y >= area.Top &&
            pixel.y < area.Top + area.Height) {
            // In the drawing's own pixels, while it is painted moved for a rebuild.
            double k = 1, dx = 0, dy = 0;
            PlanPixel at{static_cast<double>(pixel.x), static_cast<double>(pixel.y)};
            if (PendingMapping(k, dx, dy))
                at = {(at.X - dx) / k, (at.Y - dy) / k};
            if (const auto found = PolylineAt(drawing, at)) {
                const PlanPolyline& line = drawing.Polylines[*found];
                Picked = L"Model: " + Widen(line.Model) + L"\nString: " + Widen(line.Name);
            }
        }
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Control;
    tool.uId = reinterpret_cast<UINT_PTR>(Control);
    if (Picked.empty()) {
        ::SendMessageW(Tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    Journal("pick", L"Plan", Picked);
    tool.lpszText = Picked.data();
    ::SendMessageW(Tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    POINT screen{pixel.x + 12, pixel.y + 12};
    ::ClientToScreen(Control, &screen);
    ::SendMessageW(Tip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
    ::SendMessageW(Tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void PlanControl::Paint(HDC target) {
    RECT client{};
    ::GetClientRect(Control, &client);
    if (!Buffer || BufferSize.cx != client.right || BufferSize.cy != client.bottom) {
        if (Buffer) {
            ::SelectObject(Buffer, BufferOld);
            ::DeleteObject(BufferBitmap);
            ::DeleteDC(Buffer);
        }
        Buffer = ::CreateCompatibleDC(target);
        BufferBitmap =
            ::CreateCompatibleBitmap(target, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
        BufferOld = ::SelectObject(Buffer, BufferBitmap);
        BufferSize = {client.right, client.bottom};
    }
    HDC dc = Buffer;
    HGDIOBJ oldFont =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(::GetParent(Control), WM_GETFONT, 0, 0)));
    if (!Shown) {
        FillRect(dc, client, RGB(255, 255, 255));
        const wchar_t* text = HaveStrings && NothingToShow ? L"No plan to show" : L"Drawing the plan...";
        ::SetTextColor(dc, MessageColour);
        ::SetBkMode(dc, TRANSPARENT);
        RECT r = client;
        ::DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        const PlanDrawing& drawing = *Shown;
        FillRect(dc, client, ToColorRef(drawing.Background));
        double k = 1, dx = 0, dy = 0;
        if (!PendingMapping(k, dx, dy)) {
            PaintStrings(dc, drawing);
        } else if (k <= MaxPendingZoom && k >= 1 / MaxPendingZoom) {
            // A rebuild is under way: the strings of the last drawing moved and scaled to the new
            // view, cut at the plot area, under the panel as it was.
            const PlanRect& area = drawing.PlotArea;
            const int saved = ::SaveDC(dc);
            ::IntersectClipRect(dc, Round(area.Left), Round(area.Top), Round(area.Left + area.Width),
                                Round(area.Top + area.Height));
            ::SetGraphicsMode(dc, GM_ADVANCED);
            const XFORM form{static_cast<FLOAT>(k), 0, 0, static_cast<FLOAT>(k), static_cast<FLOAT>(dx),
                             static_cast<FLOAT>(dy)};
            ::SetWorldTransform(dc, &form);
            PaintStrings(dc, drawing);
            ::RestoreDC(dc, saved);
        }
        PaintPanel(dc, drawing);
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
    ::SelectObject(dc, oldFont);
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

LRESULT PlanControl::ColourAt(WPARAM x, LPARAM y) {
    ::UpdateWindow(Control);
    if (!Shown || Done != Requested || !Buffer)
        return -1;
    const double planX = static_cast<std::int32_t>(x) / 100.0;
    const double planY = static_cast<std::int32_t>(y) / 100.0;
    const PlanPixel p = Shown->Transform.ToPixel(planX, planY);
    const int px = Round(p.X);
    const int py = Round(p.Y);
    if (px < 0 || py < 0 || px >= BufferSize.cx || py >= BufferSize.cy)
        return -1;
    return static_cast<LRESULT>(::GetPixel(Buffer, px, py));
}

LRESULT CALLBACK PlanControl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PlanControl* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<PlanControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Control = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<PlanControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (message == StringsArrived) {
        std::unique_ptr<Delivery> delivery(reinterpret_cast<Delivery*>(lParam));
        if (self)
            self->SetStrings(std::move(delivery->Strings), delivery->Note);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Strings posted and not taken go with the window.
        MSG pending;
        while (::PeekMessageW(&pending, window, StringsArrived, StringsArrived, PM_REMOVE))
            delete reinterpret_cast<Delivery*>(pending.lParam);
    }
    return self ? self->Handle(message, wParam, lParam) : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PlanControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case DrawingBuilt:
        BuildFinished();
        return 0;
    case PlanColourAt:
        return ColourAt(wParam, lParam);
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
        RequestBuild();
        return 0;
    case WM_MOUSEWHEEL: {
        const double notches = GET_WHEEL_DELTA_WPARAM(wParam) / static_cast<double>(WHEEL_DELTA);
        if (!Shown || notches == 0)
            break;
        POINT pixel{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(Control, &pixel);
        ZoomAbout(pixel, std::pow(WheelZoomFactor, notches));
        return 0;
    }
    case WM_LBUTTONDOWN:
        ::SetFocus(Control);
        ::SetCapture(Control);
        Pressed = true;
        Dragging = false;
        PressPixel = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        PressTransform = TargetTransform();
        return 0;
    case WM_MOUSEMOVE: {
        if (!Pressed || !(wParam & MK_LBUTTON))
            break;
        const int mx = GET_X_LPARAM(lParam) - PressPixel.x;
        const int my = GET_Y_LPARAM(lParam) - PressPixel.y;
        if (!Dragging && Shown &&
            (std::abs(mx) >= ::GetSystemMetrics(SM_CXDRAG) ||
             std::abs(my) >= ::GetSystemMetrics(SM_CYDRAG))) {
            Dragging = true;
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
        }
        if (Dragging) {
            // The plan point under the cursor at the press stays under it: a move of (dx, dy)
            // pixels moves the origin by (-dx / Scale, +dy / Scale).
            const double s = PressTransform.Scale;
            Fixed = PlanTransform{s, PressTransform.OriginX - mx / s, PressTransform.OriginY + my / s};
            RequestBuild();
            ::InvalidateRect(Control, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (!Pressed)
            break;
        Pressed = false;
        ::ReleaseCapture();
        if (Dragging)
            Dragging = false;
        else
            Pick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDBLCLK:
        // A double-click fits the plan again; the release that follows is no click of its own.
        Pressed = false;
        Dragging = false;
        if (Fixed) {
            Fixed.reset();
            RequestBuild();
            ::InvalidateRect(Control, nullptr, FALSE);
        }
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(Control, message, wParam, lParam);
}

} // namespace genioconv
