#include "geometry/VerticalAlignment.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

// Symbols:
//   g1, g2  grades in and out (GradeIn, GradeOut); psi = atan(g) the angle of a grade line
//   L       parabola length; h1 = h2 = L/2 its halves
//   R       circle radius; T = R tan(|psi1 - psi2| / 2) the tangent length of a circle at its VIP
//   run     ch - Chainage: the chainage from a circle's centre; rise = sqrt(R^2 - run^2)
//   theta   bearing in the (level, chainage) plane, from the level axis toward the chainage axis
// Anchors: a grade line leaves a VIP at its outgoing anchor and arrives at its incoming anchor;
// for a circle these are its end and start tangent points, for anything else the VIP itself.

namespace genioconv {

namespace {

struct ProfilePoint {
    double Chainage;
    double Level;
};

ProfilePoint IncomingAnchor(const TVerticalIP& v) {
    if (v.Kind == vkCircle)
        return {v.StartChainage, v.StartLevel};
    return {v.Chainage, v.Level};
}

ProfilePoint OutgoingAnchor(const TVerticalIP& v) {
    if (v.Kind == vkCircle)
        return {v.EndChainage, v.EndLevel};
    return {v.Chainage, v.Level};
}

// (level difference) / (chainage difference), later minus earlier; a zero chainage span throws.
double Grade(double fromChainage, double fromLevel, double toChainage, double toLevel) {
    return CheckedDouble(CheckedDivide(static_cast<long double>(toLevel) - fromLevel,
                                       static_cast<long double>(toChainage) - fromChainage));
}

// A circle from a super alignment: it carries its tangent points, and Chainage/Level are its centre.
// (After BuildGeometry has completed them, circles from VIP lines carry them too.)
bool HasTangentPoints(const TVerticalIP& v) {
    return v.Kind == vkCircle && v.StartChainage != NullValue && v.EndChainage != NullValue &&
           v.StartLevel != NullValue && v.EndLevel != NullValue;
}

// A circle with tangent points apart: it has an arc between them.
bool HasArc(const TVerticalIP& v) {
    return HasTangentPoints(v) && v.StartChainage < v.EndChainage;
}

// Grade of a circle's tangent at its point (c, l): square to the radius from the centre.
double TangentGrade(const TVerticalIP& circle, double c, double l) {
    return CheckedDouble(CheckedDivide(-(static_cast<long double>(c) - circle.Chainage),
                                       static_cast<long double>(l) - circle.Level));
}

// Grade of the grade line from anchor (c1, l1) of `left` to anchor (c2, l2) of `right`. Over a
// chainage span shorter than 5e-4, where a circle's tangent point is also its neighbour's anchor
// (or touches it), the line has next to no length and its level difference is rounding: the grade
// is the circle's tangent grade there (`preferRight`: the right circle's first).
double LinkGrade(const TVerticalIP& left, const TVerticalIP& right, bool preferRight, double c1, double l1,
                 double c2, double l2) {
    if (std::fabs(static_cast<long double>(c2) - c1) < ChainageTolerance) {
        const bool leftArc = HasArc(left) && left.EndChainage == c1;
        const bool rightArc = HasArc(right) && right.StartChainage == c2;
        if (rightArc && (preferRight || !leftArc))
            return TangentGrade(right, right.StartChainage, right.StartLevel);
        if (leftArc)
            return TangentGrade(left, left.EndChainage, left.EndLevel);
    }
    return Grade(c1, l1, c2, l2);
}

// The chainage by which the level and grade queries find a VIP: its own chainage, except for a
// circle whose centre does not lie strictly between its tangent points (both grades rising or both
// falling puts the centre beyond one of them); that circle is found by the middle of its tangent
// points, so that the grade line beyond a tangent point is not taken for the arc.
double LookupChainage(const TVerticalIP& v) {
    if (v.Kind == vkCircle && v.StartChainage != NullValue && v.EndChainage != NullValue &&
        v.StartChainage < v.EndChainage && !(v.StartChainage < v.Chainage && v.Chainage < v.EndChainage))
        return static_cast<double>((static_cast<long double>(v.StartChainage) + v.EndChainage) / 2);
    return v.Chainage;
}

// The circle's arc lies above its centre (a crest) when its first tangent point does.
bool UpperArc(const TVerticalIP& v) {
    return v.StartLevel >= v.Level;
}

// sqrt(R^2 - run^2), as sqrt((R - |run|)(R + |run|)) to keep its digits near the tangent points;
// 0 beyond the circle's reach.
long double Rise(double radius, long double run) {
    const long double r = std::fabs(static_cast<long double>(radius));
    const long double a = std::fabs(run);
    return a >= r ? 0.0L : std::sqrt((r - a) * (r + a));
}

// A chainage for a message: at most three decimals, without trailing zeros; "." whatever the locale.
std::string ChainageText(double chainage) {
    char text[400]; // room for any double in fixed notation
    const auto [end, error] = std::to_chars(text, text + sizeof text, chainage, std::chars_format::fixed, 3);
    std::string result = error == std::errc() ? std::string(text, end) : std::string("?");
    while (result.find('.') != std::string::npos && (result.back() == '0' || result.back() == '.'))
        result.pop_back();
    return result == "-0" ? "0" : result;
}

std::string CurveAt(double chainage) {
    return "its vertical curve at chainage " + ChainageText(chainage);
}

} // namespace

void TVerticalAlignment::AddIP(TVerticalIPKind kind, double chainage, double level, double curveLength,
                               double radius) {
    if (kind == vkNone)
        return;
    TVerticalIP ip;
    ip.Kind = kind;
    ip.Chainage = chainage;
    ip.Level = level;
    ip.CurveLength = curveLength;
    ip.Radius = radius;
    IPs.push_back(ip);
}

std::string TVerticalAlignment::BuildGeometry() {
    ResetLookup();
    std::string problem;
    try {
        problem = Build();
    } catch (const RunError& error) {
        // Numbers beyond double range (absurd levels or chainages) make the profile unbuildable like
        // any other bad geometry: the string is dropped, the run goes on.
        std::string message = error.what();
        if (!message.empty())
            message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
        problem = "its vertical geometry cannot be computed (" + message + ")";
    }
    ResetLookup();
    return problem;
}

std::string TVerticalAlignment::Build() {
    RemoveRepeatedVIPs();
    std::string problem = CheckChainageOrder();

    // What was given before completion: circles with their tangent points, and the chainage by
    // which the input names each VIP (its own, or where an arc given by its tangent points starts).
    std::vector<bool> given;
    std::vector<double> named;
    for (const TVerticalIP& v : IPs) {
        given.push_back(HasTangentPoints(v));
        named.push_back(HasTangentPoints(v) ? v.StartChainage : v.Chainage);
    }

    // VIPs out of order are reported as such, whatever the arithmetic on them then meets; the
    // profile is still derived as far as it goes.
    try {
        CompleteLineCircles();
        KeepGradeLinesOfFlatCircles(given, named);
        DeriveGrades();
    } catch (const RunError&) {
        if (problem.empty())
            throw;
    }
    if (problem.empty())
        problem = CheckCurvesFit(named);
    return problem;
}

void TVerticalAlignment::RemoveRepeatedVIPs() {
    // A VIP within 1e-6 in chainage of the next one is removed (the earlier of the two), so that no
    // grade is taken over a zero span; the last pair too, where the later VIP ends the profile.
    // Circles given with their tangent points stay: their centre may lie anywhere.
    const std::size_t original = IPs.size();
    std::size_t write = 0;
    for (std::size_t read = 0; read < original; ++read) {
        const bool duplicate =
            read + 1 < original && !HasTangentPoints(IPs[read]) && !HasTangentPoints(IPs[read + 1]) &&
            std::fabs(static_cast<long double>(IPs[read + 1].Chainage) - IPs[read].Chainage) <
                CoincidentTolerance;
        if (!duplicate)
            IPs[write++] = IPs[read];
    }
    IPs.resize(write);
}

std::string TVerticalAlignment::CheckChainageOrder() const {
    // The chainages the input gives run forward: each VIP's own, and for a circle given by its
    // tangent points those two points. A circle's tangent point may be its neighbour's point, but
    // then at its level: within 5e-4 of chainage the grade between them is the circle's tangent
    // grade, and a level that differs would be a step.
    const auto first = [](const TVerticalIP& v) {
        return HasTangentPoints(v) ? ProfilePoint{v.StartChainage, v.StartLevel}
                                   : ProfilePoint{v.Chainage, v.Level};
    };
    const auto last = [](const TVerticalIP& v) {
        return HasTangentPoints(v) ? ProfilePoint{v.EndChainage, v.EndLevel}
                                   : ProfilePoint{v.Chainage, v.Level};
    };
    for (std::size_t i = 0; i < IPs.size(); ++i) {
        const TVerticalIP& v = IPs[i];
        if (HasTangentPoints(v) && !(v.StartChainage < v.EndChainage))
            return "its vertical intersection points are out of chainage order at chainage " +
                   ChainageText(v.EndChainage);
        if (i == 0)
            continue;
        const ProfilePoint before = last(IPs[i - 1]), here = first(v);
        if (!(here.Chainage >= before.Chainage))
            return "its vertical intersection points are out of chainage order at chainage " +
                   ChainageText(here.Chainage);
        if ((HasTangentPoints(IPs[i - 1]) || HasTangentPoints(v)) &&
            static_cast<long double>(here.Chainage) - before.Chainage < ChainageTolerance &&
            !(std::fabs(static_cast<long double>(here.Level) - before.Level) <= ChainageTolerance))
            return "its vertical intersection points step in level at chainage " +
                   ChainageText(here.Chainage);
    }
    return "";
}

void TVerticalAlignment::CompleteLineCircles() {
    // A circle read from a VIP line carries the VIP (the meeting point of its grade lines) and a
    // radius, but none of the tangent points and centre that the circle formulas use. The arc is
    // the circle of radius R tangent to both grade lines: with psi = atan(g) the tangent points lie
    // T = R tan(|psi1 - psi2| / 2) from the VIP along each line, and the centre lies R square to
    // the incoming line from the first tangent point, below it on a crest and above it on a sag.
    const std::size_t count = IPs.size();
    auto isLineCircle = [](const TVerticalIP& v) {
        return v.Kind == vkCircle && v.StartChainage == NullValue && v.EndChainage == NullValue &&
               v.StartLevel == NullValue && v.EndLevel == NullValue;
    };
    auto collapse = [](TVerticalIP& v) {
        v.StartChainage = v.EndChainage = v.Chainage;
        v.StartLevel = v.EndLevel = v.Level;
    };

    // A curve at either end is ignored; its VIP is simply the end of the profile.
    if (count > 0 && isLineCircle(IPs.front()))
        collapse(IPs.front());
    if (count > 1 && isLineCircle(IPs.back()))
        collapse(IPs.back());

    for (std::size_t i = 1; i + 1 < count; ++i) {
        TVerticalIP& v = IPs[i];
        if (!isLineCircle(v))
            continue;
        // The grade lines as the grade computation will see them: from the first VIP itself, or
        // from where the previous VIP's grade line leaves it; to the next VIP itself, or to a
        // super alignment circle's first tangent point.
        const ProfilePoint before =
            i == 1 ? ProfilePoint{IPs[0].Chainage, IPs[0].Level} : OutgoingAnchor(IPs[i - 1]);
        const TVerticalIP& next = IPs[i + 1];
        const ProfilePoint after = next.Kind == vkCircle && next.StartChainage != NullValue
                                       ? ProfilePoint{next.StartChainage, next.StartLevel}
                                       : ProfilePoint{next.Chainage, next.Level};
        const long double g1 = Grade(before.Chainage, before.Level, v.Chainage, v.Level);
        const long double g2 = Grade(v.Chainage, v.Level, after.Chainage, after.Level);
        const long double psi1 = std::atan(g1);
        const long double psi2 = std::atan(g2);
        const long double turn = psi1 - psi2; // > 0: the grade falls through the curve (crest)
        const long double radius =
            v.Radius == NullValue ? 0.0L : std::fabs(static_cast<long double>(v.Radius));
        if (v.Radius != NullValue)
            v.Radius = static_cast<double>(radius);
        if (radius == 0 || std::fabs(turn) < CoincidentTolerance) {
            collapse(v); // no arc fits: the VIP stays a plain change of grade
            continue;
        }
        const long double tangent = radius * std::tan(std::fabs(turn) / 2);
        const long double startChainage = v.Chainage - tangent * std::cos(psi1);
        const long double startLevel = v.Level - tangent * std::sin(psi1);
        const long double endChainage = v.Chainage + tangent * std::cos(psi2);
        const long double endLevel = v.Level + tangent * std::sin(psi2);
        const long double side = turn > 0 ? 1 : -1; // crest: centre below the grade line
        v.Chainage = CheckedDouble(startChainage + side * radius * std::sin(psi1));
        v.Level = CheckedDouble(startLevel - side * radius * std::cos(psi1));
        v.StartChainage = CheckedDouble(startChainage);
        v.StartLevel = CheckedDouble(startLevel);
        v.EndChainage = CheckedDouble(endChainage);
        v.EndLevel = CheckedDouble(endLevel);
    }
}

void TVerticalAlignment::KeepGradeLinesOfFlatCircles(const std::vector<bool>& given,
                                                     std::vector<double>& named) {
    // A circle given by its tangent points between grade lines of one grade (their angles within
    // 1e-6) has no arc to draw between them. Its centre is no point of the profile: the profile
    // keeps the grade line through its tangent points, which become plain VIPs. A tangent point on
    // the chainage of the neighbouring anchor (the copy of the first point in front of an arc that
    // starts the profile, say) is that anchor already and is left out. The list is rebuilt in one
    // pass; each circle sees its previous neighbour as already rebuilt.
    const std::size_t count = IPs.size();
    TVerticalIPList kept;
    std::vector<double> keptNames;
    kept.reserve(count);
    keptNames.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const TVerticalIP& v = IPs[i];
        if (i == 0 || i + 1 == count || !given[i] || !HasTangentPoints(v)) {
            kept.push_back(v);
            keptNames.push_back(named[i]);
            continue;
        }
        const ProfilePoint previous = OutgoingAnchor(kept.back());
        const ProfilePoint next = IncomingAnchor(IPs[i + 1]);
        const long double gradeIn =
            LinkGrade(kept.back(), v, true, previous.Chainage, previous.Level, v.StartChainage, v.StartLevel);
        const long double gradeOut =
            LinkGrade(v, IPs[i + 1], false, v.EndChainage, v.EndLevel, next.Chainage, next.Level);
        if (std::fabs(std::atan(gradeIn) - std::atan(gradeOut)) >= CoincidentTolerance) {
            kept.push_back(v);
            keptNames.push_back(named[i]);
            continue;
        }
        const auto keep = [&](double chainage, double level) {
            TVerticalIP point;
            point.Kind = vkGradeChange;
            point.Chainage = chainage;
            point.Level = level;
            point.CurveLength = 0;
            kept.push_back(point);
            keptNames.push_back(chainage);
        };
        if (std::fabs(static_cast<long double>(v.StartChainage) - previous.Chainage) >= CoincidentTolerance)
            keep(v.StartChainage, v.StartLevel);
        if (std::fabs(static_cast<long double>(v.EndChainage) - v.StartChainage) >= CoincidentTolerance &&
            std::fabs(static_cast<long double>(next.Chainage) - v.EndChainage) >= CoincidentTolerance)
            keep(v.EndChainage, v.EndLevel);
    }
    IPs = std::move(kept);
    named = std::move(keptNames);
}

void TVerticalAlignment::DeriveGrades() {
    const std::size_t count = IPs.size();
    for (std::size_t i = 0; i < count; ++i) {
        TVerticalIP& v = IPs[i];
        if (i == 0) {
            v.StartChainage = v.EndChainage = v.Chainage;
            v.StartLevel = v.EndLevel = v.Level;
            v.GradeIn = NullValue;
            if (count > 1) {
                const ProfilePoint next = IncomingAnchor(IPs[1]);
                v.GradeOut = LinkGrade(v, IPs[1], true, v.Chainage, v.Level, next.Chainage, next.Level);
            }
            continue;
        }
        if (i + 1 == count) {
            v.StartChainage = v.EndChainage = v.Chainage;
            v.GradeOut = NullValue;
            const ProfilePoint previous = OutgoingAnchor(IPs[i - 1]);
            v.GradeIn =
                LinkGrade(IPs[i - 1], v, false, previous.Chainage, previous.Level, v.Chainage, v.Level);
            continue;
        }

        const ProfilePoint previous = OutgoingAnchor(IPs[i - 1]);
        const ProfilePoint next = IncomingAnchor(IPs[i + 1]);
        const double inChainage = IncomingAnchor(v).Chainage;
        const double outChainage = OutgoingAnchor(v).Chainage;
        v.GradeIn = LinkGrade(IPs[i - 1], v, true, previous.Chainage, previous.Level, inChainage, v.Level);
        v.GradeOut = LinkGrade(v, IPs[i + 1], false, outChainage, v.Level, next.Chainage, next.Level);

        switch (v.Kind) {
        case vkGradeChange:
            v.StartChainage = v.EndChainage = v.Chainage;
            v.StartLevel = v.EndLevel = v.Level;
            v.CurveSense = csNone;
            break;
        case vkParabola: {
            const long double half = static_cast<long double>(v.CurveLength) / 2;
            v.StartChainage = CheckedDouble(v.Chainage - half);
            v.EndChainage = CheckedDouble(v.Chainage + half);
            v.StartLevel = CheckedDouble(v.Level - half * v.GradeIn);
            v.EndLevel = CheckedDouble(v.Level + half * v.GradeOut);
            v.CurveSense = v.GradeIn >= v.GradeOut ? csCrest : csSag;
            break;
        }
        case vkCircle: {
            // The grades run to and from the tangent points. alpha = pi/2 - atan(g) is the grade
            // line's angle from the level axis. A circle whose tangent points fell together (a
            // circle from a VIP line without an arc) is the plain change of grade at its VIP.
            v.GradeIn =
                LinkGrade(IPs[i - 1], v, true, previous.Chainage, previous.Level, inChainage, v.StartLevel);
            v.GradeOut = LinkGrade(v, IPs[i + 1], false, outChainage, v.EndLevel, next.Chainage, next.Level);
            const long double alphaIn = HalfPi - std::atan(static_cast<long double>(v.GradeIn));
            const long double alphaOut = HalfPi - std::atan(static_cast<long double>(v.GradeOut));
            if (!HasArc(v)) {
                v.StartChainage = v.EndChainage = v.Chainage;
                v.StartLevel = v.EndLevel = v.Level;
            } else {
                v.CurveLength = CheckedDouble(static_cast<long double>(v.EndChainage) - v.StartChainage);
                v.CurveSense = alphaOut >= alphaIn ? csCrest : csSag;
            }
            break;
        }
        default:
            break;
        }
    }
}

std::string TVerticalAlignment::CheckCurvesFit(const std::vector<double>& named) const {
    // Each curve must lie between the VIPs either side of it and end before the next curve starts
    // (5e-4 of overlap is rounding: curves that touch in the input still fit), a parabola must have
    // a length, and an arc must be a curve over chainage: both tangent points on its half of the
    // circle, within the radius of the centre's chainage.
    const std::size_t count = IPs.size();
    const auto isCurve = [&](std::size_t i) {
        const TVerticalIP& v = IPs[i];
        if (i == 0 || i + 1 == count)
            return false;
        return (v.Kind == vkParabola && v.CurveLength != 0) || (v.Kind == vkCircle && HasArc(v));
    };
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const TVerticalIP& v = IPs[i];
        if (v.Kind == vkParabola && v.CurveLength < 0)
            return CurveAt(named[i]) + " has a negative length";
        if (v.Kind == vkCircle && HasArc(v)) {
            const bool upper = UpperArc(v);
            const auto onArc = [&](double chainage, double level) {
                return std::fabs(static_cast<long double>(chainage) - v.Chainage) < std::fabs(v.Radius) &&
                       (upper ? level > v.Level : level < v.Level);
            };
            if (!onArc(v.StartChainage, v.StartLevel) || !onArc(v.EndChainage, v.EndLevel))
                return CurveAt(named[i]) + " turns past the vertical";
        }
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!(static_cast<long double>(IPs[i].EndChainage) - IPs[i + 1].StartChainage > ChainageTolerance))
            continue;
        if (isCurve(i) && isCurve(i + 1))
            return CurveAt(named[i]) + " overlaps the next one";
        if (isCurve(i))
            return CurveAt(named[i]) + " reaches past the next vertical intersection point";
        if (isCurve(i + 1))
            return CurveAt(named[i + 1]) + " reaches back past the vertical intersection point before it";
        return "its vertical intersection points are out of chainage order at chainage " +
               ChainageText(named[i + 1]);
    }
    return "";
}

double TVerticalAlignment::SnapChainage(double ch) const {
    if (IPs.empty())
        throw RunError("List index out of bounds (0)");
    double result = ch;
    if (std::fabs(static_cast<long double>(ch) - IPs.front().StartChainage) < ChainageTolerance)
        result = IPs.front().StartChainage;
    if (std::fabs(static_cast<long double>(ch) - IPs.back().EndChainage) < ChainageTolerance)
        result = IPs.back().EndChainage;
    return result;
}

bool TVerticalAlignment::KeysInOrder() const {
    if (LookupData == IPs.data() && LookupSize == IPs.size())
        return LookupOrdered;
    bool ordered = true;
    for (std::size_t i = 1; i < IPs.size() && ordered; ++i)
        ordered = LookupChainage(IPs[i - 1]) <= LookupChainage(IPs[i]);
    LookupData = IPs.data();
    LookupSize = IPs.size();
    LookupOrdered = ordered;
    return ordered;
}

std::size_t TVerticalAlignment::VipBefore(double c) const {
    // The first VIP at or after c (the last one when there is none), then the one before it.
    const std::size_t count = IPs.size();
    std::size_t first = count - 1;
    if (KeysInOrder()) {
        const auto it = std::lower_bound(IPs.begin(), IPs.end(), c, [](const TVerticalIP& v, double ch) {
            return LookupChainage(v) < ch;
        });
        if (it != IPs.end())
            first = static_cast<std::size_t>(it - IPs.begin());
    } else {
        for (std::size_t i = 0; i < count; ++i)
            if (LookupChainage(IPs[i]) >= c) {
                first = i;
                break;
            }
    }
    return first > 0 ? first - 1 : 0;
}

const TVerticalIP& TVerticalAlignment::At(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= IPs.size())
        throw RunError("List index out of bounds (" + std::to_string(index) + ")");
    return IPs[static_cast<std::size_t>(index)];
}

double TVerticalAlignment::LevelAt(double ch) const {
    const double c = SnapChainage(ch);
    if (c < IPs.front().Chainage || c > IPs.back().Chainage)
        return NullValue;
    const std::size_t k = VipBefore(c);
    auto curveLevel = [this, c](std::size_t index) {
        return IPs[index].Kind == vkParabola ? ParabolaLevel(static_cast<int>(index), c)
                                             : CircleLevel(static_cast<int>(index), c);
    };
    if (IPs[k].EndChainage > c)
        return curveLevel(k); // on the part of k's curve after its VIP
    if (k + 1 < IPs.size() && IPs[k + 1].StartChainage < c)
        return curveLevel(k + 1); // on the part of the next curve before its VIP
    const TVerticalIP& v = IPs[k];
    return CheckedDouble(v.EndLevel + (static_cast<long double>(c) - v.EndChainage) * v.GradeOut);
}

double TVerticalAlignment::GradeAt(double ch) const {
    const double c = SnapChainage(ch);
    if (c < IPs.front().Chainage || c > IPs.back().Chainage)
        return NullValue;
    const std::size_t k = VipBefore(c);
    auto curveGrade = [this, c](std::size_t index) {
        const TVerticalIP& v = IPs[index];
        if (v.Kind != vkParabola)
            return CircleGrade(static_cast<int>(index), c);
        // On a parabola the grade changes linearly from g1 to g2 over its length.
        return CheckedDouble(v.GradeIn +
                             (static_cast<long double>(v.GradeOut) - v.GradeIn) *
                                 CheckedDivide(static_cast<long double>(c) - v.StartChainage, v.CurveLength));
    };
    if (IPs[k].EndChainage > c)
        return curveGrade(k);
    if (k + 1 < IPs.size() && IPs[k + 1].StartChainage < c && IPs[k + 1].EndChainage > c)
        return curveGrade(k + 1);
    return IPs[k].GradeOut;
}

double TVerticalAlignment::ParabolaLevel(int index, double ch) const {
    // Symmetric parabola as two halves: from the start, g1 d + k1 d^2 / (2 h1) with d = ch - start;
    // toward the end, g2 d + k2 d^2 / (2 h2) with d = ch - end <= 0; k1 = k2 = (g2 - g1) / 2 here.
    const TVerticalIP& v = At(index);
    const long double h1 = static_cast<long double>(v.CurveLength) / 2;
    const long double h2 = h1;
    const long double change = static_cast<long double>(v.GradeOut) - v.GradeIn;
    long double k1 = 0, k2 = 0;
    if (h1 + h2 > 0) {
        k1 = change * h2 / (h1 + h2);
        k2 = change * h1 / (h1 + h2);
    }
    if (ch < v.Chainage) {
        const long double d = static_cast<long double>(ch) - v.StartChainage;
        long double level = v.GradeIn * d + v.StartLevel;
        if (h1 != 0)
            level += k1 * d * d / (2 * h1);
        return CheckedDouble(level);
    }
    const long double d = static_cast<long double>(ch) - v.EndChainage;
    long double level = v.GradeOut * d + v.EndLevel;
    if (h2 != 0)
        level += k2 * d * d / (2 * h2);
    return CheckedDouble(level);
}

double TVerticalAlignment::CircleLevel(int index, double ch) const {
    // The true circle: level = centre level + rise on a crest, - rise on a sag, with
    // rise = sqrt(R^2 - run^2) and run = ch - centre chainage.
    const TVerticalIP& v = At(index);
    const long double rise = Rise(v.Radius, static_cast<long double>(ch) - v.Chainage);
    return CheckedDouble(UpperArc(v) ? v.Level + rise : v.Level - rise);
}

double TVerticalAlignment::CircleGrade(int index, double ch) const {
    // The tangent runs square to the radius (run, +-rise): grade = -run / rise on a crest,
    // run / rise on a sag.
    const TVerticalIP& v = At(index);
    const long double run = static_cast<long double>(ch) - v.Chainage;
    const long double rise = Rise(v.Radius, run);
    return CheckedDouble(CheckedDivide(UpperArc(v) ? -run : run, rise));
}

TProfileElement TVerticalAlignment::ProfileElement(std::size_t index) const {
    const TVerticalIP& v = At(static_cast<int>(index));
    TProfileElement element;
    element.Station = v.Chainage;
    element.Elevation = v.Level;
    const bool inner = index > 0 && index + 1 < IPs.size();
    if (!inner)
        return element; // the profile's ends carry no curve
    if (v.Kind == vkParabola && v.CurveLength != 0 && v.CurveLength != NullValue) {
        element.Kind = pkParabola;
        element.Length = v.CurveLength;
    } else if (v.Kind == vkCircle && HasArc(v)) {
        // The grade lines leave the tangent points with the grades g1 and g2 and meet d past the
        // first: z1 + g1 d = z2 + g2 (d - span), so d = (z2 - z1 - g2 span) / (g1 - g2).
        const long double span = static_cast<long double>(v.EndChainage) - v.StartChainage;
        const long double g1 = v.GradeIn, g2 = v.GradeOut;
        const long double d =
            CheckedDivide(static_cast<long double>(v.EndLevel) - v.StartLevel - g2 * span, g1 - g2);
        element.Kind = pkCircle;
        element.Station = CheckedDouble(v.StartChainage + d);
        element.Elevation = CheckedDouble(v.StartLevel + g1 * d);
        element.Length = CheckedDouble(span);
        element.Radius = std::fabs(v.Radius);
    }
    return element;
}

void TVerticalAlignment::CurveHighLowPoint(int index, double& ch, double& level) const {
    ch = NullValue;
    level = NullValue;
    const TVerticalIP& v = At(index);
    if (index == 0 || static_cast<std::size_t>(index) + 1 == IPs.size())
        return;
    if (v.Kind == vkCircle) {
        // The top of a crest, or the bottom of a sag, lies straight above or below the centre,
        // when the centre lies between the tangent points.
        if (v.StartChainage < v.Chainage && v.Chainage < v.EndChainage) {
            ch = v.Chainage;
            level = v.StartLevel < v.Level ? CheckedDouble(static_cast<long double>(v.Level) - v.Radius)
                                           : CheckedDouble(static_cast<long double>(v.Level) + v.Radius);
        }
        return;
    }
    if (v.Kind == vkParabola) {
        // Zero grade where g1 + (g2 - g1) d / L = 0, i.e. d = -g1 L / (g2 - g1) from the start.
        if (v.GradeIn == v.GradeOut)
            return;
        ch =
            CheckedDouble(v.StartChainage - CheckedDivide(static_cast<long double>(v.GradeIn) * v.CurveLength,
                                                          static_cast<long double>(v.GradeOut) - v.GradeIn));
        if (v.StartChainage <= ch && ch <= v.EndChainage)
            level = ParabolaLevel(index, ch);
        else
            ch = NullValue;
    }
}

} // namespace genioconv
