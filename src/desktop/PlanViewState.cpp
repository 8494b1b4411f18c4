#include "desktop/PlanViewState.h"

#include "base/Basics.h"
#include "base/Windows1252.h"
#include "desktop/Texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

namespace genioconv {

namespace {

// What the legend's rows take besides their text, and the width of a character of its text, pixels
// (as the drawing lays the legend out: its padding on both sides, the swatch and the gap after it,
// characters of 0.6 em at 12 pixels).
constexpr double LegendRowOverhead = 2 * 12 + 28 + 8;
constexpr double LegendCharacter = 0.6 * 12;

std::size_t Characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Fixed3(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The point of a string nearest to a plan point, and how far along the string it lies: its chainage
// on an alignment that has them, else the distance from the string's first point.
struct StringPlace {
    double X = 0;
    double Y = 0;
    double Along = 0;
    double Level = NullValue; // none where either end of its leg has none
};

std::optional<StringPlace> PlaceOn(const PlanString& string, PlanPoint at) {
    const std::vector<PlanPoint>& points = string.Points;
    const bool chainages = string.Chainages.size() == points.size();
    std::optional<StringPlace> best;
    double bestDistance = 0;
    double walked = 0; // along the string to point i
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PlanPoint& a = points[i];
        const PlanPoint& b = i + 1 < points.size() ? points[i + 1] : a;
        if (!(std::abs(a.X) <= MaxPlanCoordinate && std::abs(a.Y) <= MaxPlanCoordinate &&
              std::abs(b.X) <= MaxPlanCoordinate && std::abs(b.Y) <= MaxPlanCoordinate))
            continue;
        const double dx = b.X - a.X;
        const double dy = b.Y - a.Y;
        const double length = std::hypot(dx, dy);
        const double t =
            length > 0 ? std::clamp(((at.X - a.X) * dx + (at.Y - a.Y) * dy) / (length * length), 0.0, 1.0)
                       : 0.0;
        const double along =
            chainages ? string.Chainages[i] +
                            t * ((i + 1 < points.size() ? string.Chainages[i + 1] : string.Chainages[i]) -
                                 string.Chainages[i])
                      : walked + t * length;
        StringPlace place{a.X + t * dx, a.Y + t * dy, along};
        if (string.Levels.size() == points.size()) {
            const double from = string.Levels[i];
            const double to = i + 1 < points.size() ? string.Levels[i + 1] : from;
            if (from != NullValue && to != NullValue)
                place.Level = from + t * (to - from);
        }
        const double distance = std::hypot(place.X - at.X, place.Y - at.Y);
        if (!best || distance < bestDistance) {
            best = place;
            bestDistance = distance;
        }
        walked += length;
    }
    return best;
}

// The drawing of the strings of the shown models (every model when `models` is none), or none when
// no string is left.
std::optional<PlanDrawing> BuildShown(const std::shared_ptr<const std::vector<PlanString>>& strings,
                                      const std::optional<std::vector<std::string>>& models,
                                      const PlanView& view, std::vector<const PlanString*>& chosen) {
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

std::string PlaceReadout(const PlanString& string, PlanPoint at) {
    const std::optional<StringPlace> place = PlaceOn(string, at);
    if (!place)
        return {};
    const bool road =
        string.Kind == PlanStringKind::Alignment && string.Chainages.size() == string.Points.size();
    return (road ? "Chainage: " : "Distance along: ") + Fixed3(place->Along) + "\nX: " + Fixed3(place->X) +
           "  Y: " + Fixed3(place->Y) + (place->Level != NullValue ? "  Level: " + Fixed3(place->Level) : "");
}


// ---- the builder ----------------------------------------------------------------------------

// The builder's thread and what it shares with the view: the latest request, and the result of the
// last build. It lives as long as either needs it; the view's going tells it to stop. The latest
// request replaces one not yet started: a burst of wheel notches makes one build.
struct PlanViewState::Builder {
    std::mutex Lock;
    std::condition_variable Wake;
    std::function<void()> Built;
    bool Quit = false;
    bool Pending = false;
    std::uint64_t Request = 0;
    std::shared_ptr<const std::vector<PlanString>> Strings;
    std::optional<std::vector<std::string>> Models;
    PlanView View;
    bool HaveResult = false;
    std::uint64_t ResultRequest = 0;
    std::optional<PlanDrawing> Result;
    std::vector<const PlanString*> ResultChosen;
    std::shared_ptr<const std::vector<PlanString>> ResultStrings;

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
            std::vector<const PlanString*> chosen;
            try {
                drawing = BuildShown(strings, models, view, chosen);
            } catch (const std::exception&) {
                // A build that fails (out of memory on a huge survey) shows no plan; the program goes on.
                drawing.reset();
                chosen.clear();
            }
            lock.lock();
            self->HaveResult = true;
            self->ResultRequest = request;
            self->Result = std::move(drawing);
            self->ResultChosen = std::move(chosen);
            self->ResultStrings = std::move(strings);
            if (self->Built && !self->Pending)
                self->Built();
        }
    }
};

PlanViewState::PlanViewState(std::function<void()> built) : Work(std::make_shared<Builder>()) {
    Work->Built = std::move(built);
    std::thread(&Builder::Run, Work).detach();
}

PlanViewState::~PlanViewState() {
    {
        std::lock_guard<std::mutex> lock(Work->Lock);
        Work->Quit = true;
        Work->Built = nullptr;
    }
    Work->Wake.notify_all();
}

void PlanViewState::SetStrings(std::shared_ptr<const std::vector<PlanString>> strings) {
    Strings = std::move(strings);
    // The characters of the legend's longest row: an alignment's "name (model)", a model's name.
    LongestLegendRow = 0;
    if (Strings) {
        const std::string* last = nullptr;
        for (const PlanString& s : *Strings) {
            if (s.Kind == PlanStringKind::Alignment)
                LongestLegendRow = std::max(LongestLegendRow, Characters(Windows1252ToUtf8(s.Name)) + 3 +
                                                                  Characters(Windows1252ToUtf8(s.Model)));
            else if (!last || *last != s.Model)
                LongestLegendRow = std::max(LongestLegendRow, Characters(Windows1252ToUtf8(s.Model)));
            if (s.Kind != PlanStringKind::Alignment)
                last = &s.Model;
        }
    }
    Have = true;
    Shown.reset();
    ShownChosen.clear();
    NothingToShow = false;
    Fixed.reset();
    Picked.clear();
    RequestBuild();
}

void PlanViewState::SetWaiting() {
    Strings.reset();
    Have = false;
    Shown.reset();
    ShownChosen.clear();
    ShownStrings.reset();
    NothingToShow = false;
    Fixed.reset();
    Picked.clear();
    // Whatever is under way now belongs to strings that are gone.
    ++Requested;
    Done = Requested;
    std::lock_guard<std::mutex> lock(Work->Lock);
    Work->Pending = false;
    Work->Strings.reset();
}

bool PlanViewState::SetShownModels(std::vector<std::string> models) {
    std::sort(models.begin(), models.end());
    models.erase(std::unique(models.begin(), models.end()), models.end());
    if (Models && *Models == models)
        return false;
    Models = std::move(models);
    Fixed.reset();
    Picked.clear();
    RequestBuild();
    return true;
}

void PlanViewState::SetSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == Width && height == Height)
        return;
    Width = width;
    Height = height;
    RequestBuild();
}

std::string PlanViewState::Message() const {
    if (Shown)
        return {};
    return Have && NothingToShow ? texts::PlanEmpty : texts::PlanWaiting;
}

PlanView PlanViewState::ViewForSize() const {
    PlanView view;
    view.Width = Width;
    view.Height = Height;
    // The legend gets the room its longest row needs (of every model of the file, so that it does not
    // change as models are ticked), within its share of a narrow view and up to WidePanel of a wide
    // one: names are cut only where the plan would be squeezed.
    const std::size_t longest = LongestLegendRow;
    const double needs = LegendRowOverhead + LegendCharacter * static_cast<double>(longest) + 1;
    const double share = std::clamp(PanelShare * view.Width, MinPanel, MaxPanel);
    const double most = std::max(share, std::min(WidePanel, 0.45 * view.Width));
    view.PanelWidth = std::clamp(needs, MinPanel, most);
    view.Margin = FitMargin;
    view.Fixed = Fixed;
    return view;
}

void PlanViewState::RequestBuild() {
    if (!Have)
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

bool PlanViewState::TakeBuilt() {
    std::optional<PlanDrawing> drawing;
    std::vector<const PlanString*> chosen;
    std::shared_ptr<const std::vector<PlanString>> strings;
    std::uint64_t request = 0;
    {
        std::lock_guard<std::mutex> lock(Work->Lock);
        if (!Work->HaveResult)
            return false;
        Work->HaveResult = false;
        request = Work->ResultRequest;
        drawing = std::move(Work->Result);
        chosen = std::move(Work->ResultChosen);
        strings = std::move(Work->ResultStrings);
    }
    // A later request came meanwhile: this drawing is stale, and the next is on its way.
    if (request != Requested || !Have)
        return false;
    Done = request;
    Shown = std::move(drawing);
    ShownChosen = std::move(chosen);
    ShownStrings = std::move(strings);
    NothingToShow = !Shown;
    if (Shown && !Fixed)
        FitScale = Shown->Transform.Scale;
    return true;
}

PlanTransform PlanViewState::TargetTransform() const {
    if (Fixed)
        return *Fixed;
    return Shown ? Shown->Transform : PlanTransform{};
}

// The shown drawing maps plan points to pixels by D, the view asked for by T; a pixel p of the
// drawing shows the plan point D.ToPlan(p), which T puts at
//   x' = (D.OriginX + p.x / Ds - T.OriginX) Ts = k p.x + (D.OriginX - T.OriginX) Ts
//   y' = (T.OriginY - D.OriginY + p.y / Ds) Ts = k p.y + (T.OriginY - D.OriginY) Ts
// with k = Ts / Ds (Ds, Ts the scales).
PlanMapping PlanViewState::Mapping() const {
    if (!Shown || !Fixed)
        return {};
    const PlanTransform& d = Shown->Transform;
    const PlanTransform& t = *Fixed;
    if (d.Scale == t.Scale && d.OriginX == t.OriginX && d.OriginY == t.OriginY)
        return {};
    return {t.Scale / d.Scale, (d.OriginX - t.OriginX) * t.Scale, (t.OriginY - d.OriginY) * t.Scale};
}

PlanPaint PlanViewState::Paint() const {
    if (!Shown)
        return PlanPaint::Message;
    const PlanMapping mapping = Mapping();
    if (mapping.K == 1 && mapping.Dx == 0 && mapping.Dy == 0)
        return PlanPaint::AsBuilt;
    if (mapping.K > MaxPendingZoom || mapping.K < 1 / MaxPendingZoom)
        return PlanPaint::PanelOnly;
    return PlanPaint::Moved;
}

// Zooms by `factor` keeping the plan point P under `pixel` (c) where it is: with the new scale s',
//   OriginX' = P.X - c.x / s',   OriginY' = P.Y + c.y / s'
// so that ToPixel(P) = ((P.X - OriginX') s', (OriginY' - P.Y) s') = c.
bool PlanViewState::ZoomAbout(PlanPixel pixel, double factor) {
    const PlanTransform t = TargetTransform();
    double scale = t.Scale * factor;
    if (FitScale > 0)
        scale = std::clamp(scale, FitScale / MaxZoomOut, FitScale * MaxZoomIn);
    if (!(scale > 0) || !std::isfinite(scale) || scale == t.Scale)
        return false;
    const PlanPoint p = t.ToPlan(pixel);
    Fixed = PlanTransform{scale, p.X - pixel.X / scale, p.Y + pixel.Y / scale};
    RequestBuild();
    return true;
}

bool PlanViewState::Wheel(PlanPixel pixel, double notches) {
    if (!Shown || notches == 0)
        return false;
    return ZoomAbout(pixel, std::pow(WheelZoomFactor, notches));
}

void PlanViewState::Press(PlanPixel pixel) {
    Pressed = true;
    Drag = false;
    PressPixel = pixel;
    PressTransform = TargetTransform();
}

// Dragging moves the plan with the cursor: a plan point under the cursor at the press stays under
// it, so a move of (dx, dy) pixels moves the origin by (-dx / Scale, +dy / Scale) (pixel y runs
// down, northing up).
bool PlanViewState::DragTo(PlanPixel pixel, double threshold) {
    if (!Pressed)
        return false;
    const double mx = pixel.X - PressPixel.X;
    const double my = pixel.Y - PressPixel.Y;
    if (!Drag && Shown && std::abs(mx) + std::abs(my) >= threshold)
        Drag = true;
    if (!Drag)
        return false;
    const double s = PressTransform.Scale;
    Fixed = PlanTransform{s, PressTransform.OriginX - mx / s, PressTransform.OriginY + my / s};
    RequestBuild();
    return true;
}

std::optional<PlanPick> PlanViewState::Release(PlanPixel pixel) {
    if (!Pressed)
        return std::nullopt;
    Pressed = false;
    if (Drag) {
        Drag = false;
        return std::nullopt;
    }
    std::optional<PlanPick> picked = Pick(pixel);
    Picked = picked ? picked->Text : std::string();
    return picked;
}

bool PlanViewState::DoubleClick() {
    // The release that follows is no click of its own.
    Pressed = false;
    Drag = false;
    return Fit();
}

bool PlanViewState::Fit() {
    if (!Fixed)
        return false;
    Fixed.reset();
    RequestBuild();
    return true;
}

// Moving the view by (dx, dy) pixels moves its origin by (dx / Scale, -dy / Scale).
bool PlanViewState::MoveBy(double dx, double dy) {
    const PlanTransform t = TargetTransform();
    Fixed = PlanTransform{t.Scale, t.OriginX + dx / t.Scale, t.OriginY - dy / t.Scale};
    RequestBuild();
    return true;
}

bool PlanViewState::Key(PlanKey key) {
    if (!Shown)
        return false;
    const PlanRect& area = Shown->PlotArea;
    const double across = ArrowMoveShare * area.Width;
    const double down = ArrowMoveShare * area.Height;
    const PlanPixel middle{area.Left + area.Width / 2, area.Top + area.Height / 2};
    switch (key) {
    case PlanKey::Left:
        return MoveBy(-across, 0);
    case PlanKey::Right:
        return MoveBy(across, 0);
    case PlanKey::Up:
        return MoveBy(0, -down);
    case PlanKey::Down:
        return MoveBy(0, down);
    case PlanKey::ZoomIn:
        return ZoomAbout(middle, WheelZoomFactor);
    case PlanKey::ZoomOut:
        return ZoomAbout(middle, 1 / WheelZoomFactor);
    case PlanKey::Fit:
        Fit();
        return true;
    }
    return false;
}

std::optional<PlanPick> PlanViewState::Pick(PlanPixel pixel) const {
    if (!Shown)
        return std::nullopt;
    const PlanDrawing& drawing = *Shown;
    const PlanRect& area = drawing.PlotArea;
    if (pixel.X < area.Left || pixel.X >= area.Left + area.Width || pixel.Y < area.Top ||
        pixel.Y >= area.Top + area.Height)
        return std::nullopt;
    // In the drawing's own pixels, while it is painted moved for a rebuild.
    const PlanPixel at = Mapping().Unmap(pixel);
    const auto k = PolylineAt(drawing, at);
    if (!k)
        return std::nullopt;
    const PlanPolyline& line = drawing.Polylines[*k];
    PlanPick pick{line.Model, line.Name, "Model: " + line.Model + "\nString: " + line.Name};
    if (line.StringIndex < ShownChosen.size()) {
        const std::string place = PlaceReadout(*ShownChosen[line.StringIndex], drawing.Transform.ToPlan(at));
        if (!place.empty())
            pick.Text += "\n" + place;
    }
    return pick;
}

} // namespace genioconv
