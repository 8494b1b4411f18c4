#include "geometry/HorizontalAlignment.h"

#include "geometry/HorizontalElements.h"

#include <algorithm>
#include <cmath>
#include <string>

// Symbols of the curve formulas below:
//   b1, b2  bearings of the incoming leg (previous IP -> IP) and the outgoing leg (IP -> next IP)
//   d1, d2  lengths of those legs
//   D       deflection b2 - b1 reduced to [-pi, pi]; D >= 0 turns right
//   R       curve radius; L1, L2 entry and exit spiral lengths
//   T       tangent length, from the IP back (or on) to a tangent point
//   th      spiral angle: the turn of the tangent over a whole spiral, L / 2R
//   x, y    spiral end relative to its start: along the start tangent, and square to it
//   p       shift: how far the spiral moves the arc in from the tangent, y - R (1 - cos th)
//   k       tangent offset: where the shifted arc's tangent point falls, x - R sin th
//   s       distance along an element from its start; back = Length - s, from its end
//   kappa   curvature 1/r along a spiral, running linearly from 1/Rs (StartRadius) to 1/Re
//           (EndRadius), 0 at a straight end: kappa(s) = 1/Rs + (1/Re - 1/Rs) s / L
// Tangent points: TC/CT start and end a plain arc; TS, SC, CS, ST are the tangent-to-spiral,
// spiral-to-curve, curve-to-spiral and spiral-to-tangent points of a spiralled curve.

namespace genioconv {

namespace {

[[noreturn]] void ThrowListIndex(long long index) {
    throw RunError("List index out of bounds (" + std::to_string(index) + ")");
}

// An element whose position, bearings, length or chainages are not all set.
bool HasNull(const THorizElement& e) {
    return e.StartX == NullValue || e.StartY == NullValue || e.EndX == NullValue || e.EndY == NullValue ||
           e.StartBearing == NullValue || e.EndBearing == NullValue || e.Length == NullValue ||
           e.StartChainage == NullValue || e.EndChainage == NullValue;
}

double ChainageAfter(double startChainage, double length) {
    return CheckedDouble(static_cast<long double>(startChainage) + length);
}

// "horizontal intersection point N", N the 1-based position in the caller's list.
std::string NamedIP(std::size_t number) {
    return "horizontal intersection point " + std::to_string(number);
}

} // namespace

// ---- the fit ---------------------------------------------------------------------------------

bool THorizontalAlignment::BuildFromIPs(const TIPList& ips, double startChainage, std::string* problem) {
    FitProblem.clear();
    FitIPNumber = 0;
    bool fitted = false;
    try {
        fitted = FitIPs(ips, startChainage);
    } catch (const RunError&) {
        // Numbers beyond double range (absurd coordinates or radii) make the string unfittable
        // like any other bad geometry: it is dropped, the run goes on.
        fitted = false;
        FitProblem = "its horizontal intersection points hold numbers too large to fit";
    }
    if (!fitted && FitProblem.empty())
        FitProblem = "its horizontal intersection points cannot be fitted";
    if (problem != nullptr)
        *problem = fitted ? std::string() : FitProblem;
    FitProblem.clear();
    ResetLookup();
    return fitted;
}

bool THorizontalAlignment::Refuse(std::string problem) {
    if (FitProblem.empty())
        FitProblem = std::move(problem);
    return false;
}

bool THorizontalAlignment::FitIPs(const TIPList& ips, double startChainage) {
    // Each IP within 5e-4 (both coordinates) of the IP kept before it is dropped first. The fit
    // would pass over such an IP anyway, but a duplicate left in the list spoils its neighbours:
    // the first straight would take bearing 0 from the first IP and its copy, a curve would have no
    // outgoing leg toward a copy of itself, and a copy at the end would leave the first straight
    // without an end. With duplicates gone, every IP has a distinct previous and next IP.
    TIPList kept;
    std::vector<std::size_t> numbers; // 1-based position of each kept IP in `ips`
    kept.reserve(ips.size());
    numbers.reserve(ips.size());
    for (std::size_t n = 0; n < ips.size(); ++n) {
        const TIPElement& ip = ips[n];
        if (kept.empty() || !SamePoint(ip.X, ip.Y, kept.back().X, kept.back().Y)) {
            kept.push_back(ip);
            numbers.push_back(n + 1);
        }
    }
    for (const TIPElement& ip : kept)
        if (ip.X == NullValue || ip.Y == NullValue)
            return Refuse("one of its horizontal intersection points has no position");
    if (kept.size() < 2)
        return Refuse("it has fewer than two distinct horizontal intersection points");

    const std::size_t first = Elements.size();

    // The first IP opens the first straight, in the direction of the second IP; later steps close it.
    FitIPNumber = numbers[0];
    if (kept[0].Kind != ipNoCurve)
        return Refuse("its first horizontal intersection point carries a curve");
    double bearing = 0, distance = 0;
    if (!BearingDistance(bearing, distance, kept[0].Y, kept[0].X, kept[1].Y, kept[1].X))
        return Refuse("one of its horizontal intersection points has no position");
    THorizElement opening;
    opening.Kind = heStraight;
    opening.StartX = kept[0].X;
    opening.StartY = kept[0].Y;
    opening.StartBearing = bearing;
    opening.EndBearing = bearing;
    opening.StartChainage = startChainage;
    Elements.push_back(opening);

    for (std::size_t i = 1; i + 1 < kept.size(); ++i) {
        const TIPElement& previous = kept[i - 1];
        const TIPElement& current = kept[i];
        const TIPElement& next = kept[i + 1];
        FitIPNumber = numbers[i];
        bool ok = false;
        switch (current.Kind) {
        case ipArc:
            ok = AddArc(previous, current, next);
            break;
        case ipSpiralArc:
            ok = AddSpiralArcSpiral(previous, current, next);
            break;
        default:
            ok = AddAnglePoint(previous, current, next);
            break;
        }
        if (!ok)
            return false;
    }

    const TIPElement& last = kept.back();
    FitIPNumber = numbers.back();
    if (last.Kind != ipNoCurve)
        return Refuse("its last horizontal intersection point carries a curve");
    THorizElement& open = Elements.back();
    if (Elements.size() == first + 1 && open.EndX == NullValue) {
        // Only the first straight so far (two IPs, or every IP between passed over as running
        // straight on): close it at the last IP, in its own direction.
        if (!BearingDistance(bearing, distance, open.StartY, open.StartX, last.Y, last.X))
            return Refuse("one of its horizontal intersection points has no position");
        open.EndX = last.X;
        open.EndY = last.Y;
        open.StartBearing = bearing;
        open.EndBearing = bearing;
        open.Length = distance;
        open.EndChainage = ChainageAfter(open.StartChainage, distance);
    } else {
        // The last straight runs from where the last element ends to the last IP, in that element's
        // end direction. When the last IP lies more than 5e-4 behind that end point (the last leg is
        // shorter than the tangent of the curve before it), the straight would run backwards over
        // the curve while its bearing says forwards: refused, as on the first leg.
        const long double ahead = (static_cast<long double>(last.Y) - open.EndY) *
                                      std::cos(static_cast<long double>(open.EndBearing)) +
                                  (static_cast<long double>(last.X) - open.EndX) *
                                      std::sin(static_cast<long double>(open.EndBearing));
        if (ahead < -ChainageTolerance)
            return Refuse("its last leg is shorter than the tangent of the curve before it");
        if (ahead >= 0) {
            // (Within 5e-4 behind, the last IP is a rounding step from the curve's end, which then
            // ends the alignment.)
            THorizElement closing;
            closing.Kind = heStraight;
            closing.StartX = open.EndX;
            closing.StartY = open.EndY;
            closing.EndX = last.X;
            closing.EndY = last.Y;
            closing.StartBearing = open.EndBearing;
            closing.EndBearing = open.EndBearing;
            closing.Length = PointDistance(closing.StartY, closing.StartX, closing.EndY, closing.EndX);
            closing.StartChainage = open.EndChainage;
            closing.EndChainage = ChainageAfter(closing.StartChainage, closing.Length);
            Elements.push_back(closing);
        }
    }

    // A first or last straight of no length (a curve starting at the first IP or ending at the
    // last) is dropped.
    if (Elements[first].Kind == heStraight && Elements[first].Length < CoincidentTolerance)
        Elements.erase(Elements.begin() + static_cast<std::ptrdiff_t>(first));
    if (Elements.size() > first && Elements.back().Kind == heStraight &&
        Elements.back().Length < CoincidentTolerance)
        Elements.pop_back();
    if (Elements.size() == first)
        return Refuse("its horizontal intersection points fold back onto the first one");

    // Every element must have its position, bearings, length and chainages.
    for (std::size_t i = first; i < Elements.size(); ++i)
        if (HasNull(Elements[i]))
            return Refuse("its horizontal geometry is incomplete");
    return true;
}

bool THorizontalAlignment::JoinTangentPoint(const TIPElement& previous, double tangentY, double tangentX,
                                            double tangentLength, double legLength, double legBearing) {
    if (Elements.empty())
        return Refuse("its horizontal geometry has no start");
    THorizElement& last = Elements.back();

    if (last.Kind == heStraight) {
        // The open straight (the first one, or the one leaving an angle point) runs on to the
        // tangent point. A tangent point more than 5e-4 behind the straight's start (the curve needs
        // more of the leg than there is) would make the straight run backwards: the fit fails, as
        // it does for two curves overlapping on a leg.
        const long double ahead = (static_cast<long double>(tangentY) - last.StartY) * std::cos(legBearing) +
                                  (static_cast<long double>(tangentX) - last.StartX) * std::sin(legBearing);
        if (ahead < -ChainageTolerance)
            return Refuse(last.EndX == NullValue // still the open first straight
                              ? "its first leg is shorter than the tangent of the curve after it"
                              : "the leg before " + NamedIP(FitIPNumber) +
                                    " is shorter than the tangent of its curve");
        last.EndX = tangentX;
        last.EndY = tangentY;
        double length = PointDistance(last.StartY, last.StartX, last.EndY, last.EndX);
        if (length < ChainageTolerance)
            length = 0;
        last.Length = length;
        last.EndChainage = ChainageAfter(last.StartChainage, length);
        return true;
    }

    // The previous curve already uses d of the leg; this curve needs tangentLength of it.
    const double used = PointDistance(previous.Y, previous.X, last.EndY, last.EndX);
    if (static_cast<long double>(legLength) - (static_cast<long double>(used) + tangentLength) <
        -ChainageTolerance)
        return Refuse("the curves either side of the leg before " + NamedIP(FitIPNumber) + " overlap");
    const double gap = PointDistance(tangentY, tangentX, last.EndY, last.EndX);
    if (gap <= CoincidentTolerance)
        return true; // the curves meet

    THorizElement join;
    join.Kind = heStraight;
    join.StartX = last.EndX;
    join.StartY = last.EndY;
    join.EndX = tangentX;
    join.EndY = tangentY;
    join.StartBearing = legBearing;
    join.EndBearing = legBearing;
    join.Length = gap;
    join.StartChainage = last.EndChainage;
    join.EndChainage = ChainageAfter(join.StartChainage, gap);
    Elements.push_back(join);
    return true;
}

bool THorizontalAlignment::AddAnglePoint(const TIPElement& previous, const TIPElement& current,
                                         const TIPElement& next) {
    double b1 = 0, d1 = 0, b2 = 0, d2 = 0;
    if (!BearingDistance(b1, d1, previous.Y, previous.X, current.Y, current.X) ||
        !BearingDistance(b2, d2, current.Y, current.X, next.Y, next.X))
        return Refuse("one of its horizontal intersection points has no position");
    if (!JoinTangentPoint(previous, current.Y, current.X, 0, d1, b1))
        return false;

    // A zero-length straight at the IP turns from b1 to b2. The next step stretches it to its own
    // tangent point, so it becomes the straight that leaves the angle point.
    const THorizElement& last = Elements.back();
    THorizElement angle;
    angle.Kind = heStraight;
    angle.StartX = last.EndX;
    angle.StartY = last.EndY;
    angle.EndX = current.X;
    angle.EndY = current.Y;
    angle.StartBearing = b1;
    angle.EndBearing = b2;
    angle.Length = 0;
    angle.StartChainage = last.EndChainage;
    angle.EndChainage = last.EndChainage;
    Elements.push_back(angle);
    return true;
}

namespace {

// The two legs at a curved IP: bearing and length in and out, and the turn between them.
struct CurveLegs {
    double BearingIn = 0, LengthIn = 0, BearingOut = 0, LengthOut = 0, Deflection = 0;
};
enum class LegsFit { Fail, PassOver, Curve };

// Fail when a leg or the radius is missing; PassOver when the legs run straight on (or turn
// straight back), which needs no curve; Curve otherwise.
LegsFit MeasureCurveLegs(const TIPElement& previous, const TIPElement& current, const TIPElement& next,
                         CurveLegs& legs) {
    if (!BearingDistance(legs.BearingIn, legs.LengthIn, previous.Y, previous.X, current.Y, current.X) ||
        !BearingDistance(legs.BearingOut, legs.LengthOut, current.Y, current.X, next.Y, next.X))
        return LegsFit::Fail;
    if (current.Radius == NullValue)
        return LegsFit::Fail;
    legs.Deflection = NormalizeDeflection(legs.BearingOut - legs.BearingIn);
    if (std::fabs(legs.Deflection) < CoincidentTolerance ||
        std::fabs(legs.Deflection - Pi) < CoincidentTolerance)
        return LegsFit::PassOver;
    return LegsFit::Curve;
}

} // namespace

bool THorizontalAlignment::AddArc(const TIPElement& previous, const TIPElement& current,
                                  const TIPElement& next) {
    CurveLegs legs;
    switch (MeasureCurveLegs(previous, current, next, legs)) {
    case LegsFit::Fail:
        return Refuse(current.Radius == NullValue
                          ? "the curve at " + NamedIP(FitIPNumber) + " has no radius"
                          : "one of its horizontal intersection points has no position");
    case LegsFit::PassOver:
        return true;
    case LegsFit::Curve:
        break;
    }
    const double b1 = legs.BearingIn, d1 = legs.LengthIn, b2 = legs.BearingOut;
    const double radius = current.Radius, deflection = legs.Deflection;

    // T = R tan(|D|/2) from the IP to either tangent point; the arc is |D| R long.
    const long double absDeflection = std::fabs(static_cast<long double>(deflection));
    const double tangent = CheckedDouble(radius * std::tan(absDeflection / 2));
    const double arcLength = CheckedDouble(absDeflection * radius);
    double tcY = 0, tcX = 0, ctY = 0, ctX = 0;
    PointTowards(tcY, tcX, current.Y, current.X, previous.Y, previous.X, tangent);
    PointTowards(ctY, ctX, current.Y, current.X, next.Y, next.X, tangent);
    if (!JoinTangentPoint(previous, tcY, tcX, tangent, d1, b1))
        return false;

    const THorizElement& last = Elements.back();
    THorizElement arc;
    arc.Kind = heArc;
    arc.StartX = tcX;
    arc.StartY = tcY;
    arc.EndX = ctX;
    arc.EndY = ctY;
    arc.StartBearing = b1;
    arc.EndBearing = b2;
    arc.StartRadius = radius;
    arc.EndRadius = radius;
    arc.Length = arcLength;
    arc.StartChainage = last.EndChainage;
    arc.EndChainage = ChainageAfter(arc.StartChainage, arcLength);
    arc.RightHand = deflection >= 0;
    Elements.push_back(arc);
    return true;
}

bool THorizontalAlignment::AddSpiralArcSpiral(const TIPElement& previous, const TIPElement& current,
                                              const TIPElement& next) {
    CurveLegs legs;
    switch (MeasureCurveLegs(previous, current, next, legs)) {
    case LegsFit::Fail:
        return Refuse(current.Radius == NullValue
                          ? "the curve at " + NamedIP(FitIPNumber) + " has no radius"
                          : "one of its horizontal intersection points has no position");
    case LegsFit::PassOver:
        return true;
    case LegsFit::Curve:
        break;
    }
    const double b1 = legs.BearingIn, d1 = legs.LengthIn, b2 = legs.BearingOut;
    const double radius = current.Radius, deflection = legs.Deflection;
    // A spiral into radius 0 has no shape: every offset is 0, the tangent points fall on the IP and
    // the spirals would have no direction to run in.
    if (radius == 0)
        return Refuse("the spiralled curve at " + NamedIP(FitIPNumber) + " has radius 0");

    const double entryLength = current.EntrySpiralLength;
    const double exitLength = current.ExitSpiralLength;
    const long double r = radius;
    const long double absDeflection = std::fabs(static_cast<long double>(deflection));

    // End of each spiral relative to its straight end: angle th, along x, offset y.
    double th1 = 0, x1 = 0, y1 = 0, th2 = 0, x2 = 0, y2 = 0;
    SpiralOffsets(th1, x1, y1, radius, NullValue, entryLength, entryLength,
                  static_cast<double>(SpiralTolerance));
    SpiralOffsets(th2, x2, y2, radius, NullValue, exitLength, exitLength,
                  static_cast<double>(SpiralTolerance));
    if ((static_cast<long double>(th1) + th2) - absDeflection > SpiralTolerance)
        return Refuse("the spirals at " + NamedIP(FitIPNumber) + " turn more than its deflection");

    // p = y - R (1 - cos th), k = x - R sin th;
    // T1 = (R + p1) tan(|D|/2) + k1 + (p2 - p1) / sin|D|, and T2 likewise with 1 and 2 swapped.
    const long double p1 = y1 - r * (1 - std::cos(static_cast<long double>(th1)));
    const long double p2 = y2 - r * (1 - std::cos(static_cast<long double>(th2)));
    const long double k1 = x1 - r * std::sin(static_cast<long double>(th1));
    const long double k2 = x2 - r * std::sin(static_cast<long double>(th2));
    const long double halfTan = std::tan(absDeflection / 2);
    const long double sinDeflection = std::sin(absDeflection);
    const double tangent1 = CheckedDouble((r + p1) * halfTan + k1 + CheckedDivide(p2 - p1, sinDeflection));
    const double tangent2 = CheckedDouble((r + p2) * halfTan + k2 + CheckedDivide(p1 - p2, sinDeflection));
    // The spirals run from TS and ST toward the IP; with a tangent point on the IP they have no
    // direction.
    if (tangent1 == 0 || tangent2 == 0)
        return Refuse("the spiralled curve at " + NamedIP(FitIPNumber) + " has no tangent length");

    double tsY = 0, tsX = 0, stY = 0, stX = 0;
    PointTowards(tsY, tsX, current.Y, current.X, previous.Y, previous.X, tangent1);
    PointTowards(stY, stX, current.Y, current.X, next.Y, next.X, tangent2);

    // Directions toward the inside of the curve, square to each leg.
    const long double inward1 = deflection >= 0 ? b1 + HalfPi : b1 - HalfPi;
    const long double inward2 = deflection >= 0 ? b2 + HalfPi : b2 - HalfPi;

    // SC: x1 along the leg from TS toward the IP, then y1 inward. CS likewise from ST.
    double f1Y = 0, f1X = 0, f2Y = 0, f2X = 0;
    PointTowards(f1Y, f1X, tsY, tsX, current.Y, current.X, x1);
    const double scY = CheckedDouble(f1Y + y1 * std::cos(inward1));
    const double scX = CheckedDouble(f1X + y1 * std::sin(inward1));
    PointTowards(f2Y, f2X, stY, stX, current.Y, current.X, x2);
    const double csY = CheckedDouble(f2Y + y2 * std::cos(inward2));
    const double csX = CheckedDouble(f2X + y2 * std::sin(inward2));

    // Arc test: CS must not lie nearer to TS than SC does. Within 1e-5 the spirals meet and there is
    // no arc; otherwise the arc spans the chord c = SC-CS: angle arccos(1 - c^2 / 2R^2).
    const long double e =
        static_cast<long double>(PointDistance(tsY, tsX, csY, csX)) - PointDistance(tsY, tsX, scY, scX);
    if (e < -ArcTestTolerance)
        return Refuse("the exit spiral at " + NamedIP(FitIPNumber) +
                      " starts behind the end of its entry spiral");
    const bool hasArc = e >= ArcTestTolerance;
    double arcLength = 0;
    if (hasArc) {
        const long double chord = PointDistance(scY, scX, csY, csX);
        arcLength = CheckedDouble(r * CheckedArcCos(1 - chord * chord / (2 * r * r)));
    }

    double bearingSC = 0, bearingCS = 0;
    if (deflection >= 0) {
        bearingSC = NormalizeBearing(b1 + th1);
        bearingCS = NormalizeBearing(b2 - th2);
    } else {
        bearingSC = NormalizeBearing(b1 - th1);
        bearingCS = NormalizeBearing(b2 + th2);
    }
    if (arcLength == 0)
        bearingCS = bearingSC;

    if (!JoinTangentPoint(previous, tsY, tsX, tangent1, d1, b1))
        return false;

    const bool rightHand = deflection >= 0;
    auto append = [&](THorizElementKind kind, double startY, double startX, double endY, double endX,
                      double startBearing, double endBearing, double startRadius, double endRadius,
                      double length) {
        const double startChainage = Elements.back().EndChainage;
        THorizElement element;
        element.Kind = kind;
        element.StartX = startX;
        element.StartY = startY;
        element.EndX = endX;
        element.EndY = endY;
        element.StartBearing = startBearing;
        element.EndBearing = endBearing;
        element.StartRadius = startRadius;
        element.EndRadius = endRadius;
        element.Length = length;
        element.StartChainage = startChainage;
        element.EndChainage = ChainageAfter(startChainage, length);
        element.RightHand = rightHand;
        Elements.push_back(element);
    };
    append(heEntrySpiral, tsY, tsX, scY, scX, b1, bearingSC, NullValue, radius, entryLength);
    if (hasArc)
        append(heArc, scY, scX, csY, csX, bearingSC, bearingCS, radius, radius, arcLength);
    append(heExitSpiral, csY, csX, stY, stX, bearingCS, b2, radius, NullValue, exitLength);
    return true;
}

// ---- queries ---------------------------------------------------------------------------------

double THorizontalAlignment::SnapChainage(double ch) const {
    if (Elements.empty())
        ThrowListIndex(0);
    double result = ch;
    if (std::fabs(static_cast<long double>(ch) - Elements.front().StartChainage) < ChainageTolerance)
        result = Elements.front().StartChainage;
    if (std::fabs(static_cast<long double>(ch) - Elements.back().EndChainage) < ChainageTolerance)
        result = Elements.back().EndChainage;
    return result;
}

bool THorizontalAlignment::ChainInOrder() const {
    if (LookupData == Elements.data() && LookupSize == Elements.size())
        return LookupOrdered;
    bool ordered = true;
    for (std::size_t i = 0; i < Elements.size() && ordered; ++i) {
        const THorizElement& e = Elements[i];
        ordered = e.StartChainage <= e.EndChainage &&
                  (i + 1 == Elements.size() || e.EndChainage <= Elements[i + 1].StartChainage);
    }
    LookupData = Elements.data();
    LookupSize = Elements.size();
    LookupOrdered = ordered;
    return ordered;
}

int THorizontalAlignment::ElementIndexAt(double ch) const {
    const int count = static_cast<int>(Elements.size());
    if (ChainInOrder()) {
        // With S0 <= E0 <= S1 <= E1 <= ..., take the last element starting at or before ch. Every
        // element before it ends at or before its start, so if it does not hold ch (ch at its end,
        // or it has no length) no element does.
        const auto after =
            std::upper_bound(Elements.begin(), Elements.end(), ch,
                             [](double c, const THorizElement& e) { return c < e.StartChainage; });
        if (after != Elements.begin()) {
            const auto candidate = after - 1;
            if (ch < candidate->EndChainage)
                return static_cast<int>(candidate - Elements.begin());
        }
        return count - 1;
    }
    for (int i = 0; i < count; ++i)
        if (Elements[i].StartChainage <= ch && ch < Elements[i].EndChainage)
            return i;
    return count - 1;
}

double THorizontalAlignment::ElementRadius(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Elements.size())
        ThrowListIndex(index);
    const THorizElement& e = Elements[static_cast<std::size_t>(index)];
    switch (e.Kind) {
    case heArc:
    case heExitSpiral:
        return e.StartRadius;
    case heEntrySpiral:
        return e.EndRadius;
    default:
        return NullValue;
    }
}

const THorizElement* THorizontalAlignment::Locate(double ch, double& s) const {
    const double c = SnapChainage(ch);
    if (c == NullValue || c < Elements.front().StartChainage || c > Elements.back().EndChainage)
        return nullptr;
    const THorizElement& e = Elements[static_cast<std::size_t>(ElementIndexAt(c))];
    s = CheckedDouble(static_cast<long double>(c) - e.StartChainage);
    return &e;
}

void THorizontalAlignment::PointAt(double& x, double& y, double ch) const {
    x = NullValue;
    y = NullValue;
    double s = 0;
    if (const THorizElement* e = Locate(ch, s))
        ElementPointAt(*e, s, x, y);
}

double THorizontalAlignment::BearingAt(double ch) const {
    double s = 0;
    const THorizElement* e = Locate(ch, s);
    return e == nullptr ? NullValue : ElementBearingAt(*e, s);
}

double THorizontalAlignment::RadiusAt(double ch) const {
    double s = 0;
    const THorizElement* e = Locate(ch, s);
    return e == nullptr ? NullValue : ElementRadiusAt(*e, s);
}

} // namespace genioconv
