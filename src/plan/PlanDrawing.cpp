#include "plan/PlanDrawing.h"

#include "base/Windows1252.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <utility>

namespace genioconv {

namespace {

// ---- look -----------------------------------------------------------------------------------

// Each alignment takes the next of these strong colours.
constexpr std::array<PlanColour, 5> AlignmentColours = {
    {{220, 0, 0}, {0, 0, 230}, {210, 0, 190}, {240, 120, 0}, {0, 150, 200}}};
constexpr PlanColour TextColour{40, 40, 40};
constexpr PlanColour KeyColour{90, 90, 90};

constexpr double PointStringWidth = 1;
constexpr double AlignmentWidth = 2.5;
const std::vector<double> InterfaceDashes = {5, 3};

constexpr double TangentTickHalf = 7; // a tangent point's tick reaches this far either side
constexpr double TangentTickWidth = 1.5;
constexpr double ChainageTickLength = 5; // a chainage tick stands on the right of the road
constexpr double ChainageTickWidth = 1;
constexpr double LabelGap = 3; // between a tick's end and its label
constexpr double TangentLabelSize = 11;
constexpr double ChainageLabelSize = 10;
constexpr double AlignmentNameSize = 13;
constexpr double AlignmentNameStart = TangentTickHalf + 6; // along the road from its first point
// Most chainage labels on one alignment; more means chainages that the plan cannot hold.
constexpr double MaxChainageLabels = 10000;
// A multiple of the chainage step this close to an end of the alignment (in steps) is labelled
// there: an alignment whose last chainage is 99.99999999 ends at 100 to rounding.
constexpr double ChainageEndReach = 1e-6;
constexpr double LabelHalo = 3;
// The baseline lies this many font sizes below the middle of a line of text.
constexpr double BaselineDrop = 0.35;

// The panel: north arrow at the top, legend rows, scale bar at the bottom.
constexpr double MinPanelWidth = 80;
constexpr double PanelPadding = 12;
constexpr double NorthLetterBaseline = 24;
constexpr double NorthArrowTop = 30;
constexpr double NorthArrowLength = 32;
constexpr double NorthArrowHalfWidth = 9;
constexpr double LegendTop = 84;
constexpr double LegendRowHeight = 18;
constexpr double LegendSwatchLength = 28;
constexpr double LegendTextGap = 8;
constexpr double LegendTextSize = 12;
// A character of the legend's text is taken as this many font sizes wide when cutting it to fit.
constexpr double AverageCharacterWidth = 0.6;
constexpr double ScaleBarBottom = 20; // from the picture's bottom edge
constexpr double ScaleBarTick = 6;
constexpr double ScaleBarTextGap = 4;
constexpr double ScaleBarTextSize = 12;
constexpr double LegendBottom = 56; // from the bottom edge: the legend rows stop above the scale bar

// ---- numbers --------------------------------------------------------------------------------

struct RoundNumber {
    double Value = 1;
    int Decimals = 0; // decimal places that write it exactly
};

double PowerOfTen(int k) {
    double p = 1;
    for (int i = 0; i < k; ++i)
        p *= 10;
    return p;
}

// m * 10^k, with 10^k for k < 0 taken as a division so that 0.2 is the double nearest 0.2.
RoundNumber Scaled(int m, int k) {
    return k >= 0 ? RoundNumber{m * PowerOfTen(k), 0} : RoundNumber{m / PowerOfTen(-k), -k};
}

// Exponents stay where a double holds 10^k exactly (up to 10^22) and a number's text stays short.
constexpr int MinExponent = -15;
constexpr int MaxExponent = 20;

RoundNumber RoundAtLeast(double value) {
    if (!(value > 0))
        return {1, 0};
    const int k0 = std::clamp(static_cast<int>(std::floor(std::log10(value))), MinExponent, MaxExponent);
    for (int k = k0 - 1; k <= k0 + 1; ++k) {
        for (const int m : {1, 2, 5}) {
            const RoundNumber c = Scaled(m, k);
            if (c.Value >= value)
                return c;
        }
    }
    return Scaled(1, k0 + 2);
}

RoundNumber RoundAtMost(double value) {
    if (!(value > 0))
        return {1, 0};
    const int k0 = std::clamp(static_cast<int>(std::floor(std::log10(value))), MinExponent, MaxExponent);
    for (int k = k0 + 1; k >= k0 - 1; --k) {
        for (const int m : {5, 2, 1}) {
            const RoundNumber c = Scaled(m, k);
            if (c.Value <= value)
                return c;
        }
    }
    return Scaled(1, k0 - 2);
}

std::string FixedText(double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    if (text.find_first_not_of("-0.") == std::string::npos)
        return decimals > 0 ? "0." + std::string(decimals, '0') : "0";
    return text;
}

// ---- thinning -------------------------------------------------------------------------------

// The thinning works alike on pixels and on plan points: both are an x and a y on one scale.
template <class Point> double SquaredDistance(Point a, Point b) {
    const double dx = a.X - b.X;
    const double dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

// Squared distance from p to the segment a-b (to a when a and b coincide).
template <class Point> double SquaredSegmentDistance(Point p, Point a, Point b) {
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0)
        return SquaredDistance(p, a);
    const double t = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / lengthSquared, 0.0, 1.0);
    return SquaredDistance(p, Point{a.X + t * dx, a.Y + t * dy});
}

// The first pass of the thinning, fed one point at a time so that a string of millions of
// points is mapped and thinned without a full copy in pixels.
template <class Point> class RadialThinner {
public:
    RadialThinner(std::vector<Point>& kept, double tolerance)
        : Kept(kept), ToleranceSquared(tolerance * tolerance) {}

    void Add(Point p) {
        if (Kept.empty() || SquaredDistance(p, Kept.back()) >= ToleranceSquared) {
            Kept.push_back(p);
            LastDropped = false;
        } else {
            Last = p;
            LastDropped = true;
        }
    }

    // A point that stays however near it lies to the one before.
    void Keep(Point p) {
        Kept.push_back(p);
        LastDropped = false;
    }

    // The last point stays, even when it lies near the one before.
    void Finish() {
        if (LastDropped)
            Kept.push_back(Last);
        LastDropped = false;
    }

private:
    std::vector<Point>& Kept;
    double ToleranceSquared;
    Point Last;
    bool LastDropped = false;
};

// Douglas-Peucker works on runs of at most this many points, whose ends stay. Within a run it may
// take time in the square of the run's length (a survey swept back and forth, where each split
// peels off one sweep); over a whole string of a million points that would be seconds.
constexpr std::size_t SimplifyRun = 512;

// Douglas-Peucker in place: the ends stay; between two kept points the farthest point from the
// segment joining them stays when it lies farther than the tolerance, and the halves are treated
// alike. A stack instead of recursion, so a long string cannot exhaust the call stack. With
// `fixed`, the points marked in it (one mark for each point) stay as well, and end runs as the
// run ends do.
template <class Point>
void DropNearlyStraight(std::vector<Point>& points, double tolerance,
                        const std::vector<char>* fixed = nullptr) {
    const std::size_t n = points.size();
    if (n < 3)
        return;
    const double toleranceSquared = tolerance * tolerance;
    std::vector<char> keep(n, 0);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t first = 0; first < n - 1;) {
        std::size_t last = std::min(first + SimplifyRun - 1, n - 1);
        if (fixed) {
            for (std::size_t i = first + 1; i < last; ++i) {
                if ((*fixed)[i]) {
                    last = i;
                    break;
                }
            }
        }
        keep[first] = keep[last] = 1;
        ranges.emplace_back(first, last);
        first = last;
    }
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        double farthest = -1;
        std::size_t at = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = SquaredSegmentDistance(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (farthest > toleranceSquared) {
            keep[at] = 1;
            if (at - first > 1)
                ranges.emplace_back(first, at);
            if (last - at > 1)
                ranges.emplace_back(at, last);
        }
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i])
            points[out++] = points[i];
    }
    points.resize(out);
}

// ---- the view -------------------------------------------------------------------------------

bool Drawable(double x, double y) {
    // False for NaN and the infinities as well.
    return std::abs(x) <= MaxPlanCoordinate && std::abs(y) <= MaxPlanCoordinate;
}

struct Extent {
    double MinX = std::numeric_limits<double>::infinity();
    double MinY = std::numeric_limits<double>::infinity();
    double MaxX = -std::numeric_limits<double>::infinity();
    double MaxY = -std::numeric_limits<double>::infinity();
    bool Empty() const { return MinX > MaxX; }
    void Add(double x, double y) {
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
    }
};

Extent ExtentOf(std::span<const PlanString* const> strings) {
    Extent extent;
    for (const PlanString* string : strings) {
        const PlanString& s = *string;
        for (const PlanPoint& p : s.Points) {
            if (Drawable(p.X, p.Y))
                extent.Add(p.X, p.Y);
        }
        for (const PlanTangentPoint& t : s.TangentPoints) {
            if (Drawable(t.X, t.Y))
                extent.Add(t.X, t.Y);
        }
    }
    return extent;
}

// The picture's parts: the plot area, the panel at its right, and the data area that a fitted
// view fills (the plot area less its margin, at least a pixel each way).
struct Layout {
    double Width = 1;
    double Height = 1;
    PlanRect PlotArea;
    PlanRect Panel;
    double DataWidth = 1;
    double DataHeight = 1;
};

Layout LayoutOf(const PlanView& view) {
    Layout layout;
    layout.Width = std::max(view.Width, 1);
    layout.Height = std::max(view.Height, 1);
    const double panelWidth = std::min(std::max(view.PanelWidth, MinPanelWidth), layout.Width / 2);
    layout.PlotArea = {0, 0, layout.Width - panelWidth, layout.Height};
    layout.Panel = {layout.Width - panelWidth, 0, panelWidth, layout.Height};
    const double margin = std::max(view.Margin, 0.0);
    layout.DataWidth = std::max(layout.PlotArea.Width - 2 * margin, 1.0);
    layout.DataHeight = std::max(layout.Height - 2 * margin, 1.0);
    return layout;
}

// The scale that fits spans of spanX by spanY (0 or less where there is no span) into a data area
// of w x h pixels, showing at least MinimumViewSpan.
double FitScale(double spanX, double spanY, double w, double h) {
    double scale = std::min(w, h) / MinimumViewSpan;
    if (spanX > 0)
        scale = std::min(scale, w / spanX);
    if (spanY > 0)
        scale = std::min(scale, h / spanY);
    return scale;
}

// The scale that fits the extent into a data area of w x h pixels (both at least 1), and the
// origin that puts the extent's centre at (centreX, centreY).
PlanTransform FitTransform(const Extent& extent, double w, double h, double centreX, double centreY) {
    double midX = 0;
    double midY = 0;
    double scale = FitScale(0, 0, w, h);
    if (!extent.Empty()) {
        midX = extent.MinX / 2 + extent.MaxX / 2;
        midY = extent.MinY / 2 + extent.MaxY / 2;
        scale = FitScale(extent.MaxX - extent.MinX, extent.MaxY - extent.MinY, w, h);
    }
    return {scale, midX - centreX / scale, midY + centreY / scale};
}

// ---- clipping ------------------------------------------------------------------------------

// Beyond FixedViewClipMargin, a tick or a label of a fixed view is kept while its place lies
// within this many pixels of the plot area: room for the longest label reaching into the picture.
constexpr double FixedViewLabelReach = 200;

// A rectangle of the picture, by its edges.
struct ClipArea {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    ClipArea(const PlanRect& rect, double widening)
        : Left(rect.Left - widening), Top(rect.Top - widening), Right(rect.Left + rect.Width + widening),
          Bottom(rect.Top + rect.Height + widening) {}

    bool Contains(PlanPixel p) const { return p.X >= Left && p.X <= Right && p.Y >= Top && p.Y <= Bottom; }
};

// The part of the segment a-b inside the area (Liang-Barsky): the segment is a + t (b - a) for t
// from 0 to 1, and each edge bounds t from one side where the segment crosses it; what is left,
// t0 <= t1, is returned, or none when the segment misses the area.
std::optional<std::pair<double, double>> ClipSegment(PlanPixel a, PlanPixel b, const ClipArea& area) {
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    double t0 = 0;
    double t1 = 1;
    // Each edge as p t <= q: the point at t lies on the inner side when that holds.
    const std::array<std::pair<double, double>, 4> edges = {
        {{-dx, a.X - area.Left}, {dx, area.Right - a.X}, {-dy, a.Y - area.Top}, {dy, area.Bottom - a.Y}}};
    for (const auto& [p, q] : edges) {
        if (p == 0) {
            if (q < 0)
                return std::nullopt; // parallel to the edge, outside it
            continue;
        }
        const double r = q / p;
        if (p < 0)
            t0 = std::max(t0, r); // entering across this edge
        else
            t1 = std::min(t1, r); // leaving across it
        if (t0 > t1)
            return std::nullopt;
    }
    return std::pair{t0, t1};
}

PlanPixel Along(PlanPixel a, PlanPixel b, double t) {
    return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
}

// ---- labels ---------------------------------------------------------------------------------

struct Direction {
    double X = 1; // on the screen: x right, y down; unit length
    double Y = 0;
};

// The screen direction of the segment from a to b, or none when they coincide.
std::optional<Direction> ScreenDirection(const PlanPoint& a, const PlanPoint& b) {
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length))
        return std::nullopt;
    return Direction{dx / length, -dy / length};
}

// The direction of the string along its segment `i` (points i and i + 1); where that segment has
// no length, the nearest segment after it that has, else before it.
Direction DirectionOfSegment(const std::vector<PlanPoint>& points, std::size_t i) {
    for (std::size_t k = i; k + 1 < points.size(); ++k) {
        if (const auto d = ScreenDirection(points[k], points[k + 1]))
            return *d;
    }
    for (std::size_t k = std::min(i, points.size() - 1); k > 0; --k) {
        if (const auto d = ScreenDirection(points[k - 1], points[k]))
            return *d;
    }
    return {};
}

bool HasChainages(const PlanString& s) {
    return s.Points.size() >= 2 && s.Chainages.size() == s.Points.size();
}

// The segment of the string that holds `chainage`: i with Chainages[i] <= chainage <=
// Chainages[i + 1], or the first or last segment for a chainage outside the string.
std::size_t SegmentAtChainage(const PlanString& s, double chainage) {
    const auto after = std::upper_bound(s.Chainages.begin(), s.Chainages.end(), chainage);
    const std::size_t i =
        after == s.Chainages.begin() ? 0 : static_cast<std::size_t>(after - s.Chainages.begin()) - 1;
    return std::min(i, s.Points.size() - 2);
}

// The segment that starts or ends at the point of the string nearest to (x, y).
std::size_t SegmentNear(const PlanString& s, double x, double y) {
    std::size_t nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < s.Points.size(); ++i) {
        const double d = std::hypot(s.Points[i].X - x, s.Points[i].Y - y);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest + 1 < s.Points.size() ? nearest : nearest - 1;
}

// A label whose text runs from `at` in `outward` direction on the screen, turned so that it
// reads from left to right (then it ends at `at` instead), its middle line on the direction.
PlanLabel LabelAlong(std::string text, PlanPixel at, Direction outward, double size, PlanColour colour,
                     std::size_t stringIndex) {
    PlanLabel label;
    label.Text = std::move(text);
    label.Size = size;
    label.Colour = colour;
    label.HaloWidth = LabelHalo;
    label.StringIndex = stringIndex;
    Direction baseline = outward;
    label.Anchor = PlanAnchor::Start;
    if (baseline.X < 0 || (baseline.X == 0 && baseline.Y > 0)) {
        baseline = {-baseline.X, -baseline.Y};
        label.Anchor = PlanAnchor::End;
    }
    label.Rotation = std::atan2(baseline.Y, baseline.X) * 180 / std::numbers::pi;
    // Down from the baseline's direction is a quarter turn clockwise on the screen.
    label.Position = {at.X - baseline.Y * BaselineDrop * size, at.Y + baseline.X * BaselineDrop * size};
    return label;
}

// ---- label placement ------------------------------------------------------------------------

// Which labels win where two would overlap: a road's name over the codes of its tangent points,
// those over its chainages.
enum class LabelRank { Name, TangentCode, Chainage };

// A label to be placed: the first of its choices that lies inside the plot area clear of every
// label placed before it is drawn; a label with no such choice is left out at this scale (a view
// zoomed in has room for it).
struct PendingLabel {
    std::vector<PlanLabel> Choices;
    LabelRank Rank = LabelRank::Chainage;
};

// How far along the road from its end a name may start, pixels, in the order tried.
constexpr double NameDistances[] = {AlignmentNameStart, 45, 90};

// The room a label takes is judged from its text without a font at hand: a character is taken as
// this many font sizes wide (wider than most letters and digits of the usual sans-serif faces, so
// that labels judged apart are apart on the screen), the letters as reaching this far above and
// below the baseline.
constexpr double LabelCharacterWidth = 0.7;
constexpr double BoldLabelCharacterWidth = 0.78;
constexpr double LabelAscent = 0.8;
constexpr double LabelDescent = 0.25;
// Room kept clear round each label besides its halo, pixels.
constexpr double LabelClearance = 1;

// A label's room: a rectangle centred on Centre with sides along U (the baseline) and V (a
// quarter turn clockwise from it), half as long as HalfU and HalfV.
struct LabelBox {
    PlanPixel Centre;
    Direction U;
    Direction V;
    double HalfU = 0;
    double HalfV = 0;

    std::array<PlanPixel, 4> Corners() const {
        std::array<PlanPixel, 4> corners;
        int k = 0;
        for (const double a : {-1.0, 1.0})
            for (const double b : {-1.0, 1.0})
                corners[k++] = {Centre.X + a * HalfU * U.X + b * HalfV * V.X,
                                Centre.Y + a * HalfU * U.Y + b * HalfV * V.Y};
        return corners;
    }
};

std::size_t CharacterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

LabelBox BoxOf(const PlanLabel& label) {
    const double width = static_cast<double>(CharacterCount(label.Text)) * label.Size *
                         (label.Bold ? BoldLabelCharacterWidth : LabelCharacterWidth);
    const double start = label.Anchor == PlanAnchor::Middle ? -width / 2
                         : label.Anchor == PlanAnchor::End  ? -width
                                                            : 0.0;
    const double turn = label.Rotation * std::numbers::pi / 180;
    LabelBox box;
    box.U = {std::cos(turn), std::sin(turn)};
    box.V = {-box.U.Y, box.U.X};
    const double along = start + width / 2;
    const double across = (LabelDescent - LabelAscent) / 2 * label.Size;
    box.Centre = {label.Position.X + along * box.U.X + across * box.V.X,
                  label.Position.Y + along * box.U.Y + across * box.V.Y};
    const double around = label.HaloWidth / 2 + LabelClearance;
    box.HalfU = width / 2 + around;
    box.HalfV = (LabelAscent + LabelDescent) / 2 * label.Size + around;
    return box;
}

// Whether two boxes overlap: they are apart exactly when one of their four side directions
// separates their projections.
bool Overlap(const LabelBox& a, const LabelBox& b) {
    const double dx = b.Centre.X - a.Centre.X;
    const double dy = b.Centre.Y - a.Centre.Y;
    const auto reach = [](const LabelBox& box, const Direction& axis) {
        return box.HalfU * std::abs(box.U.X * axis.X + box.U.Y * axis.Y) +
               box.HalfV * std::abs(box.V.X * axis.X + box.V.Y * axis.Y);
    };
    for (const Direction& axis : {a.U, a.V, b.U, b.V}) {
        if (std::abs(dx * axis.X + dy * axis.Y) >= reach(a, axis) + reach(b, axis))
            return false;
    }
    return true;
}

bool Inside(const LabelBox& box, const PlanRect& area) {
    for (const PlanPixel& p : box.Corners()) {
        if (p.X < area.Left || p.X > area.Left + area.Width || p.Y < area.Top || p.Y > area.Top + area.Height)
            return false;
    }
    return true;
}

// Whether the segment a-b crosses the box: in the box's own axes the box is the rectangle
// [-HalfU, HalfU] x [-HalfV, HalfV].
bool Crosses(const LabelBox& box, PlanPixel a, PlanPixel b) {
    const auto local = [&](PlanPixel p) {
        const double x = p.X - box.Centre.X;
        const double y = p.Y - box.Centre.Y;
        return PlanPixel{x * box.U.X + y * box.U.Y, x * box.V.X + y * box.V.Y};
    };
    const PlanRect rect{-box.HalfU, -box.HalfV, 2 * box.HalfU, 2 * box.HalfV};
    return ClipSegment(local(a), local(b), ClipArea(rect, 0)).has_value();
}

// The placed labels' boxes, filed by the cells of a grid that their bounding rectangles touch, so
// that a label is checked only against its neighbours.
class PlacedBoxes {
public:
    bool Clear(const LabelBox& box) const {
        bool clear = true;
        ForCells(box, [&](long long cell) {
            const auto found = Cells.find(cell);
            if (found == Cells.end())
                return;
            for (const std::size_t k : found->second)
                clear = clear && !Overlap(box, Boxes[k]);
        });
        return clear;
    }

    void Add(const LabelBox& box) {
        Boxes.push_back(box);
        ForCells(box, [&](long long cell) { Cells[cell].push_back(Boxes.size() - 1); });
    }

private:
    static constexpr double CellSize = 64;

    template <class F> static void ForCells(const LabelBox& box, F f) {
        double left = box.Centre.X, right = box.Centre.X, top = box.Centre.Y, bottom = box.Centre.Y;
        for (const PlanPixel& p : box.Corners()) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        const auto cell = [](double v) { return static_cast<long long>(std::floor(v / CellSize)); };
        for (long long i = cell(left); i <= cell(right); ++i)
            for (long long j = cell(top); j <= cell(bottom); ++j)
                f(i * 1000003 + j);
    }

    std::vector<LabelBox> Boxes;
    std::unordered_map<long long, std::vector<std::size_t>> Cells;
};

// Whether any drawn string or tick crosses the box.
bool OverStrings(const LabelBox& box, const PlanDrawing& drawing) {
    const auto corners = box.Corners();
    double left = corners[0].X, right = corners[0].X, top = corners[0].Y, bottom = corners[0].Y;
    for (const PlanPixel& p : corners) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    for (const PlanPolyline& line : drawing.Polylines) {
        const std::vector<PlanPixel>& points = line.Points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PlanPixel a = points[i];
            const PlanPixel b = i + 1 < points.size() ? points[i + 1] : a;
            if (std::max(a.X, b.X) < left || std::min(a.X, b.X) > right || std::max(a.Y, b.Y) < top ||
                std::min(a.Y, b.Y) > bottom)
                continue;
            if (Crosses(box, a, b))
                return true;
        }
    }
    for (const PlanMark& mark : drawing.Marks) {
        if (Crosses(box, mark.From, mark.To))
            return true;
    }
    return false;
}

// Places the pending labels by rank, each where it overlaps no label placed before it and stays
// inside the plot area; a name goes where no string runs either, when it has such a choice. The
// labels kept go into the drawing in the order they were made.
void PlaceLabels(const std::vector<PendingLabel>& pending, PlanDrawing& drawing) {
    std::vector<std::size_t> order(pending.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pending[a].Rank < pending[b].Rank; });
    PlacedBoxes placed;
    std::vector<const PlanLabel*> chosen(pending.size(), nullptr);
    for (const std::size_t k : order) {
        const PendingLabel& label = pending[k];
        const PlanLabel* fallback = nullptr;
        LabelBox fallbackBox;
        for (const PlanLabel& choice : label.Choices) {
            const LabelBox box = BoxOf(choice);
            if (!Inside(box, drawing.PlotArea) || !placed.Clear(box))
                continue;
            if (label.Rank == LabelRank::Name && OverStrings(box, drawing)) {
                if (!fallback) {
                    fallback = &choice;
                    fallbackBox = box;
                }
                continue;
            }
            fallback = &choice;
            fallbackBox = box;
            break;
        }
        if (fallback) {
            chosen[k] = fallback;
            placed.Add(fallbackBox);
        }
    }
    for (const PlanLabel* label : chosen) {
        if (label)
            drawing.Labels.push_back(*label);
    }
}

// A place on the road `distance` pixels along it from its start (or, with `fromEnd`, back from its
// end), and the road's heading there on the screen, pointing away from that end; the far end when
// the road is shorter.
struct RoadPlace {
    PlanPixel At;
    Direction Heading;
};

double PixelLength(const std::vector<PlanPoint>& points, const PlanTransform& transform) {
    double length = 0;
    for (std::size_t k = 1; k < points.size(); ++k)
        length += std::hypot(points[k].X - points[k - 1].X, points[k].Y - points[k - 1].Y);
    return length * transform.Scale;
}

RoadPlace PlaceAlongRoad(const std::vector<PlanPoint>& points, const PlanTransform& transform,
                         double distance, bool fromEnd) {
    const std::size_t n = points.size();
    const auto pointAt = [&](std::size_t k) {
        const PlanPoint& p = points[fromEnd ? n - 1 - k : k];
        return transform.ToPixel(p.X, p.Y);
    };
    PlanPixel a = pointAt(0);
    RoadPlace place{a, {}};
    bool headed = false;
    double left = distance;
    for (std::size_t k = 1; k < n; ++k) {
        const PlanPixel b = pointAt(k);
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        if (length > 0) {
            place.Heading = {(b.X - a.X) / length, (b.Y - a.Y) / length};
            headed = true;
            if (length >= left) {
                place.At = {a.X + (b.X - a.X) * left / length, a.Y + (b.Y - a.Y) * left / length};
                return place;
            }
            left -= length;
            place.At = b;
        }
        a = b;
    }
    if (!headed)
        place.Heading = {};
    return place;
}

std::string TrimmedCode(const std::string& code) {
    const auto end = code.find_last_not_of(' ');
    const auto start = code.find_first_not_of(' ');
    return end == std::string::npos ? std::string() : code.substr(start, end - start + 1);
}

// The alignment's name, its tangent points and its chainages: the ticks go into the drawing, the
// labels into `pending`, to be placed with every other label. With `area` (a fixed view) only the
// ticks and labels placed within it are made, and chainages only along the part of the alignment
// that crosses it.
void AddAlignmentLabels(const PlanString& s, std::size_t index, PlanColour colour,
                        const PlanTransform& transform, const RoundNumber& chainageStep, const ClipArea* area,
                        PlanDrawing& drawing, std::vector<PendingLabel>& pending) {
    const auto shown = [area](PlanPixel p) { return !area || area->Contains(p); };
    std::vector<PlanPoint> points;
    std::vector<double> chainages;
    const bool withChainages = HasChainages(s);
    for (std::size_t i = 0; i < s.Points.size(); ++i) {
        if (Drawable(s.Points[i].X, s.Points[i].Y)) {
            points.push_back(s.Points[i]);
            if (withChainages)
                chainages.push_back(s.Chainages[i]);
        }
    }
    if (points.empty())
        return;
    PlanString drawn;
    drawn.Points = std::move(points);
    drawn.Chainages = std::move(chainages);
    const bool chainageOrder =
        HasChainages(drawn) && std::is_sorted(drawn.Chainages.begin(), drawn.Chainages.end());

    // The name along the road near one of its ends, on either side: first along the first stretch,
    // on its left, after the tick at its start; where another label or a string is in the way,
    // farther along, on the right, at the road's middle, or at its other end. Only a road whose
    // end lies within the picture is named (a view zoomed into its middle shows the legend's
    // name instead).
    const PlanPixel start = transform.ToPixel(drawn.Points.front().X, drawn.Points.front().Y);
    const PlanPixel end = transform.ToPixel(drawn.Points.back().X, drawn.Points.back().Y);
    std::string nameText = Windows1252ToUtf8(s.Name);
    if (!nameText.empty()) {
        PendingLabel name;
        name.Rank = LabelRank::Name;
        const double aside = AlignmentWidth / 2 + LabelGap + AlignmentNameSize / 2;
        for (const bool fromEnd : {false, true}) {
            if (!shown(fromEnd ? end : start) || (fromEnd && drawn.Points.size() < 2))
                continue;
            std::vector<double> distances(std::begin(NameDistances), std::end(NameDistances));
            // Last, the middle of the road, on a small picture where its ends are crowded.
            if (!fromEnd)
                distances.push_back(PixelLength(drawn.Points, transform) / 2);
            for (const double along : distances) {
                const RoadPlace place = PlaceAlongRoad(drawn.Points, transform, along, fromEnd);
                const Direction left{place.Heading.Y, -place.Heading.X};
                for (const double side : {1.0, -1.0}) {
                    PlanLabel label = LabelAlong(
                        nameText, {place.At.X + left.X * aside * side, place.At.Y + left.Y * aside * side},
                        place.Heading, AlignmentNameSize, colour, index);
                    label.Bold = true;
                    name.Choices.push_back(std::move(label));
                }
            }
        }
        if (!name.Choices.empty())
            pending.push_back(std::move(name));
    }
    if (drawn.Points.size() < 2)
        return;

    // Tangent points: a tick across the road, the code on its left.
    const PlanStyle tickStyle{colour, TangentTickWidth, {}};
    for (const PlanTangentPoint& t : s.TangentPoints) {
        if (!Drawable(t.X, t.Y))
            continue;
        const std::size_t segment =
            chainageOrder ? SegmentAtChainage(drawn, t.Chainage) : SegmentNear(drawn, t.X, t.Y);
        const Direction along = DirectionOfSegment(drawn.Points, segment);
        const Direction left{along.Y, -along.X};
        const PlanPixel at = transform.ToPixel(t.X, t.Y);
        if (!shown(at))
            continue;
        drawing.Marks.push_back({{at.X - left.X * TangentTickHalf, at.Y - left.Y * TangentTickHalf},
                                 {at.X + left.X * TangentTickHalf, at.Y + left.Y * TangentTickHalf},
                                 tickStyle,
                                 index});
        std::string code = TrimmedCode(t.Code);
        if (!code.empty()) {
            const double reach = TangentTickHalf + LabelGap;
            pending.push_back(
                {{LabelAlong(Windows1252ToUtf8(code), {at.X + left.X * reach, at.Y + left.Y * reach}, left,
                             TangentLabelSize, colour, index)},
                 LabelRank::TangentCode});
        }
    }

    // Chainages at every multiple of the step: a tick and the chainage on the right.
    if (!chainageOrder)
        return;
    const double step = chainageStep.Value;
    double firstMultiple = std::ceil(drawn.Chainages.front() / step - ChainageEndReach);
    double lastMultiple = std::floor(drawn.Chainages.back() / step + ChainageEndReach);
    if (area) {
        // The chainages of the segments that cross the area: a zoomed view of a long road labels
        // its own stretch at its own step.
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        PlanPixel a = transform.ToPixel(drawn.Points[0].X, drawn.Points[0].Y);
        for (std::size_t i = 0; i + 1 < drawn.Points.size(); ++i) {
            const PlanPixel b = transform.ToPixel(drawn.Points[i + 1].X, drawn.Points[i + 1].Y);
            if (ClipSegment(a, b, *area)) {
                low = std::min(low, drawn.Chainages[i]);
                high = std::max(high, drawn.Chainages[i + 1]);
            }
            a = b;
        }
        if (low > high)
            return;
        firstMultiple = std::max(firstMultiple, std::floor(low / step));
        lastMultiple = std::min(lastMultiple, std::ceil(high / step));
    }
    if (!(lastMultiple - firstMultiple < MaxChainageLabels))
        return;
    const PlanStyle chainageStyle{colour, ChainageTickWidth, {}};
    for (double k = firstMultiple; k <= lastMultiple; ++k) {
        const double chainage = k * step;
        const std::size_t i = SegmentAtChainage(drawn, chainage);
        const double c0 = drawn.Chainages[i];
        const double c1 = drawn.Chainages[i + 1];
        const double t = c1 > c0 ? std::clamp((chainage - c0) / (c1 - c0), 0.0, 1.0) : 0.0;
        const PlanPoint& a = drawn.Points[i];
        const PlanPoint& b = drawn.Points[i + 1];
        const PlanPixel at = transform.ToPixel(a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y));
        if (!shown(at))
            continue;
        const Direction along = DirectionOfSegment(drawn.Points, i);
        const Direction right{-along.Y, along.X};
        drawing.Marks.push_back({at,
                                 {at.X + right.X * ChainageTickLength, at.Y + right.Y * ChainageTickLength},
                                 chainageStyle,
                                 index});
        const double reach = ChainageTickLength + LabelGap;
        pending.push_back({{LabelAlong(FixedText(chainage, chainageStep.Decimals),
                                       {at.X + right.X * reach, at.Y + right.Y * reach}, right,
                                       ChainageLabelSize, colour, index)},
                           LabelRank::Chainage});
    }
}

// ---- the panel ------------------------------------------------------------------------------

// The text cut to at most `characters` characters (UTF-8 aware), an ellipsis ending a cut text.
std::string FitText(const std::string& text, std::size_t characters) {
    const auto isLead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    if (static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isLead)) <= characters)
        return text;
    std::size_t count = 0;
    std::size_t cut = 0;
    for (; cut < text.size(); ++cut) {
        if (isLead(text[cut]) && count++ == characters - 1)
            break;
    }
    return text.substr(0, cut) + "\xE2\x80\xA6";
}

struct LegendItem {
    std::string Text; // UTF-8
    PlanStyle Style;
};

void AddLegend(const std::vector<LegendItem>& items, const PlanRect& panel, PlanDrawing& drawing) {
    const double bottom = panel.Top + panel.Height - LegendBottom;
    const auto rows =
        static_cast<std::size_t>(std::max(0.0, std::floor((bottom - LegendTop) / LegendRowHeight)));
    if (rows == 0)
        return;
    const double textLeft = panel.Left + PanelPadding + LegendSwatchLength + LegendTextGap;
    const double textRoom = panel.Left + panel.Width - PanelPadding - textLeft;
    const auto characters = static_cast<std::size_t>(
        std::max(1.0, std::floor(textRoom / (AverageCharacterWidth * LegendTextSize))));
    // When the rows cannot hold every item, the last row says how many are left out.
    const std::size_t shown = items.size() <= rows ? items.size() : rows - 1;
    const auto baselineOf = [&](std::size_t row) {
        return panel.Top + LegendTop + (static_cast<double>(row) + 1) * LegendRowHeight;
    };
    for (std::size_t k = 0; k < shown; ++k) {
        PlanLegendEntry entry;
        const double baseline = baselineOf(k);
        const double middle = baseline - BaselineDrop * LegendTextSize;
        entry.SwatchFrom = {panel.Left + PanelPadding, middle};
        entry.SwatchTo = {panel.Left + PanelPadding + LegendSwatchLength, middle};
        entry.Style = items[k].Style;
        entry.Label = {FitText(items[k].Text, characters),
                       {textLeft, baseline},
                       PlanAnchor::Start,
                       LegendTextSize,
                       0,
                       false,
                       TextColour,
                       0,
                       NoString};
        drawing.Legend.push_back(std::move(entry));
    }
    if (shown < items.size()) {
        PlanLegendEntry more;
        more.HasSwatch = false;
        more.Label = {"and " + std::to_string(items.size() - shown) + " more",
                      {panel.Left + PanelPadding, baselineOf(shown)},
                      PlanAnchor::Start,
                      LegendTextSize,
                      0,
                      false,
                      TextColour,
                      0,
                      NoString};
        drawing.Legend.push_back(std::move(more));
    }
}

void AddNorthArrow(const PlanRect& panel, PlanDrawing& drawing) {
    const double x = panel.Left + panel.Width / 2;
    const double top = panel.Top + NorthArrowTop;
    const double base = top + NorthArrowLength;
    PlanNorthArrow& arrow = drawing.NorthArrow;
    arrow.Tip = {x, top};
    arrow.Outline = {{x, top},
                     {x + NorthArrowHalfWidth, base},
                     {x, base - NorthArrowLength / 3},
                     {x - NorthArrowHalfWidth, base}};
    arrow.Colour = TextColour;
    arrow.Label.Text = "N";
    arrow.Label.Position = {x, panel.Top + NorthLetterBaseline};
    arrow.Label.Anchor = PlanAnchor::Middle;
    arrow.Label.Size = 14;
    arrow.Label.Bold = true;
    arrow.Label.Colour = TextColour;
}

void AddScaleBar(const PlanRect& panel, double scale, const std::string& unit, PlanDrawing& drawing) {
    const double room = panel.Width - 2 * PanelPadding;
    const RoundNumber length = RoundAtMost(room / scale);
    const double pixels = length.Value * scale;
    const double left = panel.Left + PanelPadding;
    const double y = panel.Top + panel.Height - ScaleBarBottom;
    PlanScaleBar& bar = drawing.ScaleBar;
    bar.Length = length.Value;
    bar.Shape = {{left, y - ScaleBarTick}, {left, y}, {left + pixels, y}, {left + pixels, y - ScaleBarTick}};
    bar.Style = {TextColour, 1.5, {}};
    bar.Label.Text = FixedText(length.Value, length.Decimals) + (unit.empty() ? "" : " " + unit);
    bar.Label.Position = {left + pixels / 2, y - ScaleBarTick - ScaleBarTextGap};
    bar.Label.Anchor = PlanAnchor::Middle;
    bar.Label.Size = ScaleBarTextSize;
    bar.Label.Colour = TextColour;
}

} // namespace

double RoundStepAtLeast(double value) {
    return RoundAtLeast(value).Value;
}

double RoundStepAtMost(double value) {
    return RoundAtMost(value).Value;
}

double FittedScale(const PlanView& view, double spanX, double spanY) {
    const Layout layout = LayoutOf(view);
    return FitScale(spanX, spanY, layout.DataWidth, layout.DataHeight);
}

void ThinPlanPoints(std::vector<PlanPoint>& points, double tolerance, std::span<const std::size_t> staying) {
    std::vector<PlanPoint> kept;
    std::vector<char> fixed;
    RadialThinner<PlanPoint> thinner(kept, tolerance);
    auto stays = staying.begin();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PlanPoint& p = points[i];
        const bool fixedHere = stays != staying.end() && *stays == i;
        while (stays != staying.end() && *stays <= i)
            ++stays;
        if (!Drawable(p.X, p.Y))
            continue;
        if (fixedHere) {
            thinner.Keep(p);
            fixed.resize(kept.size(), 0);
            fixed.back() = 1;
        } else {
            thinner.Add(p);
        }
    }
    thinner.Finish();
    fixed.resize(kept.size(), 0);
    DropNearlyStraight(kept, tolerance, &fixed);
    kept.shrink_to_fit();
    points = std::move(kept);
}

std::vector<PlanPixel> ThinPolyline(std::span<const PlanPixel> points, double tolerance) {
    std::vector<PlanPixel> kept;
    RadialThinner<PlanPixel> thinner(kept, tolerance);
    for (const PlanPixel& p : points)
        thinner.Add(p);
    thinner.Finish();
    DropNearlyStraight(kept, tolerance);
    return kept;
}

PlanDrawing BuildPlanDrawing(const std::vector<PlanString>& strings, const PlanView& view) {
    std::vector<const PlanString*> pointers;
    pointers.reserve(strings.size());
    for (const PlanString& s : strings)
        pointers.push_back(&s);
    return BuildPlanDrawing(std::span<const PlanString* const>(pointers), view);
}

PlanDrawing BuildPlanDrawing(std::span<const PlanString* const> strings, const PlanView& view) {
    PlanDrawing drawing;
    const Layout layout = LayoutOf(view);
    drawing.Width = std::max(view.Width, 1);
    drawing.Height = std::max(view.Height, 1);
    const double height = layout.Height;
    drawing.PlotArea = layout.PlotArea;
    drawing.Panel = layout.Panel;
    const bool fixed = view.Fixed && std::isfinite(view.Fixed->Scale) && view.Fixed->Scale > 0 &&
                       std::isfinite(view.Fixed->OriginX) && std::isfinite(view.Fixed->OriginY);
    PlanTransform transform;
    if (fixed) {
        transform = *view.Fixed;
    } else {
        transform = FitTransform(ExtentOf(strings), layout.DataWidth, layout.DataHeight,
                                 drawing.PlotArea.Width / 2, height / 2);
    }
    drawing.Transform = transform;
    const ClipArea clip(drawing.PlotArea, FixedViewClipMargin);
    const ClipArea labelArea(drawing.PlotArea, FixedViewClipMargin + FixedViewLabelReach);

    // Colours by model, in the order the models are met; alignments in turn.
    std::vector<std::string> models;
    std::vector<LegendItem> modelItems;
    bool anyInterface = false;
    std::vector<PlanColour> colourOf(strings.size());
    std::size_t alignments = 0;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const PlanString& s = *strings[i];
        if (s.Kind == PlanStringKind::Alignment) {
            colourOf[i] = AlignmentColours[alignments++ % AlignmentColours.size()];
            continue;
        }
        const auto found = std::find(models.begin(), models.end(), s.Model);
        colourOf[i] = ModelColour(static_cast<std::size_t>(found - models.begin()));
        if (found == models.end()) {
            models.push_back(s.Model);
            modelItems.push_back({Windows1252ToUtf8(s.Model), {colourOf[i], 2, {}}});
        }
        anyInterface = anyInterface || s.Kind == PlanStringKind::InterfaceCut;
    }

    // The polylines of string i; false when it has no drawable point. A fitted view holds every
    // point; a fixed view draws each run of the string across the clip area as a polyline.
    bool anyDrawn = false;
    const auto draw = [&](std::size_t i) {
        const PlanString& s = *strings[i];
        PlanPolyline look;
        look.Kind = s.Kind;
        look.StringIndex = i;
        look.Model = Windows1252ToUtf8(s.Model);
        look.Name = Windows1252ToUtf8(s.Name);
        look.Style.Colour = colourOf[i];
        look.Style.Width = s.Kind == PlanStringKind::Alignment ? AlignmentWidth : PointStringWidth;
        if (s.Kind == PlanStringKind::InterfaceCut)
            look.Style.Dashes = InterfaceDashes;

        PlanPolyline line = look;
        std::optional<RadialThinner<PlanPixel>> thinner;
        const auto open = [&]() { thinner.emplace(line.Points, ThinningTolerance); };
        const auto close = [&]() {
            if (!thinner)
                return;
            thinner->Finish();
            thinner.reset();
            if (line.Points.empty())
                return;
            DropNearlyStraight(line.Points, ThinningTolerance);
            drawing.Polylines.push_back(std::move(line));
            line = look;
        };
        bool any = false;
        if (!fixed) {
            open();
            for (const PlanPoint& p : s.Points) {
                if (Drawable(p.X, p.Y))
                    thinner->Add(transform.ToPixel(p.X, p.Y));
            }
            any = !line.Points.empty();
            close();
            anyDrawn = anyDrawn || any;
            return any;
        }
        // A run is open while the last point lies in the clip area; a segment that leaves the
        // area ends the run where it crosses the edge, and one that enters starts a run there.
        PlanPixel previous;
        for (const PlanPoint& p : s.Points) {
            if (!Drawable(p.X, p.Y))
                continue;
            const PlanPixel q = transform.ToPixel(p.X, p.Y);
            if (!any) {
                any = true;
                if (clip.Contains(q)) {
                    open();
                    thinner->Add(q);
                }
                previous = q;
                continue;
            }
            const auto part = ClipSegment(previous, q, clip);
            if (!thinner) {
                // Entering: a segment that only touches a corner of the area draws nothing.
                if (part && part->first < part->second) {
                    open();
                    thinner->Add(Along(previous, q, part->first));
                    thinner->Add(part->second < 1 ? Along(previous, q, part->second) : q);
                    if (part->second < 1)
                        close();
                }
            } else if (!part) {
                close(); // only by rounding: the segment starts inside
            } else {
                thinner->Add(part->second < 1 ? Along(previous, q, part->second) : q);
                if (part->second < 1)
                    close();
            }
            previous = q;
        }
        close();
        anyDrawn = anyDrawn || any;
        return any;
    };
    for (std::size_t i = 0; i < strings.size(); ++i) {
        if (strings[i]->Kind != PlanStringKind::Alignment)
            draw(i);
    }
    // The legend: alignments first (few, and what the drawing is usually looked at for), the key to
    // interface cuts, then the models of the point strings (a survey may have many). A fixed view
    // keeps the legend of the whole data, whatever of it lies in view.
    std::vector<LegendItem> legend;
    std::vector<PendingLabel> pending;
    const RoundNumber chainageStep = RoundAtLeast(ChainageLabelSpacing / transform.Scale);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const PlanString& s = *strings[i];
        if (s.Kind != PlanStringKind::Alignment || !draw(i))
            continue;
        AddAlignmentLabels(s, i, colourOf[i], transform, chainageStep, fixed ? &labelArea : nullptr, drawing,
                           pending);
        legend.push_back({Windows1252ToUtf8(s.Name) + " (" + Windows1252ToUtf8(s.Model) + ")",
                          {colourOf[i], AlignmentWidth, {}}});
    }
    if (anyInterface)
        legend.push_back({"interface cut", {KeyColour, PointStringWidth, InterfaceDashes}});
    legend.insert(legend.end(), modelItems.begin(), modelItems.end());

    PlaceLabels(pending, drawing);

    if (!anyDrawn) {
        PlanLabel nothing;
        nothing.Text = "Nothing to draw";
        nothing.Position = {drawing.PlotArea.Width / 2, height / 2};
        nothing.Anchor = PlanAnchor::Middle;
        nothing.Size = 14;
        nothing.Colour = KeyColour;
        drawing.Labels.push_back(std::move(nothing));
    }
    AddNorthArrow(drawing.Panel, drawing);
    AddLegend(legend, drawing.Panel, drawing);
    AddScaleBar(drawing.Panel, transform.Scale, view.Unit, drawing);
    return drawing;
}

std::optional<std::size_t> PolylineAt(const PlanDrawing& drawing, PlanPixel pixel, double within) {
    std::optional<std::size_t> nearest;
    double best = within * within;
    for (std::size_t k = drawing.Polylines.size(); k-- > 0;) {
        const std::vector<PlanPixel>& points = drawing.Polylines[k].Points;
        double d = SquaredDistance(pixel, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            d = std::min(d, SquaredSegmentDistance(pixel, points[i - 1], points[i]));
        if (d < best || (d == best && !nearest)) {
            best = d;
            nearest = k;
        }
    }
    return nearest;
}

PlanColour ModelColour(std::size_t k) {
    // Point strings take the colour of their model: this muted set first.
    static constexpr std::array<PlanColour, 10> First = {{{90, 110, 130},
                                                          {46, 139, 87},
                                                          {160, 110, 60},
                                                          {70, 130, 180},
                                                          {128, 128, 0},
                                                          {112, 84, 160},
                                                          {0, 128, 128},
                                                          {140, 140, 140},
                                                          {188, 120, 120},
                                                          {85, 107, 47}}};
    if (k < First.size())
        return First[k];
    // Then hues a golden angle apart (no two alike however many), in three shades that alternate,
    // saturation and lightness muted like the first ten: HSL to RGB.
    const double hue = std::fmod(static_cast<double>(k - First.size()) * 137.50776405 + 15.0, 360.0);
    constexpr std::array<double, 3> Lightness = {0.36, 0.48, 0.28};
    const double l = Lightness[(k - First.size()) % Lightness.size()];
    const double s = 0.55;
    const double c = (1 - std::abs(2 * l - 1)) * s;
    const double h = hue / 60;
    const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1)
        r = c, g = x;
    else if (h < 2)
        r = x, g = c;
    else if (h < 3)
        g = c, b = x;
    else if (h < 4)
        g = x, b = c;
    else if (h < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const double m = l - c / 2;
    const auto byte = [m](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v + m, 0.0, 1.0) * 255));
    };
    return {byte(r), byte(g), byte(b)};
}


} // namespace genioconv
