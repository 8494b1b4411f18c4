#include "plan/Plan.h"

#include "plan/PlanDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

namespace genioconv {

PlanCollector::PlanCollector() : PlanCollector(PlanView{}) {}

PlanCollector::PlanCollector(const PlanView& picture, std::size_t keepWholeBelow)
    : WholeLimit(keepWholeBelow),
      PictureScale([picture](double spanX, double spanY) { return FittedScale(picture, spanX, spanY); }) {}

PlanCollector::PlanCollector(EveryPoint) : KeepsEveryPoint(true) {}

void PlanCollector::Add(PlanString string) {
    if (KeepsEveryPoint) {
        Collected.push_back(std::move(string));
        return;
    }
    Widen(string);
    const double scale = Scale();
    if (Thinning && scale <= ThinnedAt / 2)
        ThinHeld(scale); // the picture has come to show at least twice as much
    if (Thinning)
        Thin(string, scale);
    Held += string.Points.size();
    Collected.push_back(std::move(string));
    if (!Thinning && Held >= WholeLimit) {
        Thinning = true;
        ThinHeld(scale);
    }
}

std::vector<PlanString> PlanCollector::Take() {
    Held = 0;
    return std::move(Collected);
}

// The extent of the drawable points, as the drawing takes it: the points and the tangent points.
void PlanCollector::Widen(const PlanString& string) {
    const auto add = [this](double x, double y) {
        if (!(std::abs(x) <= MaxPlanCoordinate && std::abs(y) <= MaxPlanCoordinate))
            return;
        if (!AnyPoint) {
            MinX = MaxX = x;
            MinY = MaxY = y;
            AnyPoint = true;
            return;
        }
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
    };
    for (const PlanPoint& p : string.Points)
        add(p.X, p.Y);
    for (const PlanTangentPoint& t : string.TangentPoints)
        add(t.X, t.Y);
}

// The scale of a fitted picture of what is collected so far: the final picture's scale or larger.
double PlanCollector::Scale() const {
    return AnyPoint ? PictureScale(MaxX - MinX, MaxY - MinY) : PictureScale(0, 0);
}

// A point that reaches the extent stays, the first of the string's points at each edge that it
// reaches: the drawing takes its scale and its centre from the extent of the points it is given,
// which must be that of every point. A point left out lies inside the extent, and the extent only
// grows.
void PlanCollector::Thin(PlanString& string, double scale) {
    if (string.Kind == PlanStringKind::Alignment)
        return;
    std::array<std::size_t, 4> edges;
    edges.fill(string.Points.size());
    for (std::size_t i = 0; i < string.Points.size(); ++i) {
        const PlanPoint& p = string.Points[i];
        const std::array<bool, 4> reaches = {p.X == MinX, p.X == MaxX, p.Y == MinY, p.Y == MaxY};
        for (std::size_t e = 0; e < edges.size(); ++e) {
            if (reaches[e] && edges[e] == string.Points.size())
                edges[e] = i;
        }
    }
    std::sort(edges.begin(), edges.end());
    const auto end = std::lower_bound(edges.begin(), edges.end(), string.Points.size());
    ThinPlanPoints(string.Points, ThinningTolerance / scale,
                   std::span<const std::size_t>(edges.begin(), end));
}

void PlanCollector::ThinHeld(double scale) {
    ThinnedAt = scale;
    Held = 0;
    for (PlanString& string : Collected) {
        Thin(string, scale);
        Held += string.Points.size();
    }
}

} // namespace genioconv
