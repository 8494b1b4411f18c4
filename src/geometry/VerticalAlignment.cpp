#include "geometry/VerticalAlignment.h"

#include <algorithm>
#include <cmath>
#include <string>

// Symbols:
//   g1, g2  grades in and out (GradeIn, GradeOut); psi = atan(g) the angle of a grade line
//   L       parabola length; h1 = h2 = L/2 its halves
//   R       circle radius; T = R tan(|psi1 - psi2| / 2) the tangent length of a circle at its VIP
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
bool HasTangentPoints(const TVerticalIP& v) {
    return v.Kind == vkCircle && v.StartChainage != NullValue && v.EndChainage != NullValue &&
           v.StartLevel != NullValue && v.EndLevel != NullValue;
}

// Grade of a circle's tangent at its point (c, l): square to the radius from the centre.
double TangentGrade(const TVerticalIP& circle, double c, double l) {
    return CheckedDouble(CheckedDivide(-(static_cast<long double>(c) - circle.Chainage),
                                       static_cast<long double>(l) - circle.Level));
}

// Grade of the grade line from anchor (c1, l1) of `left` to anchor (c2, l2) of `right`. Over a zero
// chainage span, where a circle's tangent point is also its neighbour's anchor, the line has no
// length: the grade is the circle's tangent grade there (`preferRight`: the right circle's first).
double LinkGrade(const TVerticalIP& left, const TVerticalIP& right, bool preferRight, double c1, double l1,
                 double c2, double l2) {
    if (c1 == c2) {
        const bool leftArc = HasTangentPoints(left) && left.EndChainage == c1;
        const bool rightArc = HasTangentPoints(right) && right.StartChainage == c2;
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

void TVerticalAlignment::BuildGeometry() {
    ResetLookup();

    // A VIP within 1e-6 in chainage of the next one is removed (the earlier of the two); the last
    // pair is never examined.
    const std::size_t original = IPs.size();
    std::size_t write = 0;
    for (std::size_t read = 0; read < original; ++read) {
        const bool duplicate =
            read + 2 < original && !HasTangentPoints(IPs[read]) && !HasTangentPoints(IPs[read + 1]) &&
            std::fabs(static_cast<long double>(IPs[read + 1].Chainage) - IPs[read].Chainage) <
                CoincidentTolerance;
        if (!duplicate)
            IPs[write++] = IPs[read];
    }
    IPs.resize(write);

    CompleteLineCircles();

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
            // line's angle from the level axis; equal angles leave no arc.
            v.GradeIn =
                LinkGrade(IPs[i - 1], v, true, previous.Chainage, previous.Level, inChainage, v.StartLevel);
            v.GradeOut = LinkGrade(v, IPs[i + 1], false, outChainage, v.EndLevel, next.Chainage, next.Level);
            const long double alphaIn = HalfPi - std::atan(static_cast<long double>(v.GradeIn));
            const long double alphaOut = HalfPi - std::atan(static_cast<long double>(v.GradeOut));
            if (std::fabs(alphaIn - alphaOut) < CoincidentTolerance) {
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
    // The chainage run from the first tangent point is taken as arc length: the radius from the
    // centre turns by t = (ch - start) / R from its direction theta0 toward the first tangent point,
    // forward (increasing theta) over a crest and backward under a sag.
    const TVerticalIP& v = At(index);
    if (std::fabs(static_cast<long double>(ch) - v.StartChainage) < ChainageTolerance)
        return v.StartLevel;
    if (std::fabs(static_cast<long double>(ch) - v.EndChainage) < ChainageTolerance)
        return v.EndLevel;
    const long double t = CheckedDivide(static_cast<long double>(ch) - v.StartChainage, v.Radius);
    double theta0 = 0, distance = 0;
    BearingDistance(theta0, distance, v.Level, v.Chainage, v.StartLevel, v.StartChainage);
    const bool crest = v.StartLevel >= v.Level;
    const double theta = NormalizeBearing(static_cast<double>(crest ? theta0 + t : theta0 - t));
    double level = 0, chainage = 0;
    PolarPoint(level, chainage, v.Level, v.Chainage, theta, v.Radius);
    return level;
}

double TVerticalAlignment::CircleGrade(int index, double ch) const {
    // The tangent runs square to the radius, at phi = theta + pi/2; its grade (level per chainage)
    // is cot(phi) = tan(pi/2 - phi).
    const TVerticalIP& v = At(index);
    if (std::fabs(static_cast<long double>(ch) - v.StartChainage) < ChainageTolerance)
        return v.GradeIn;
    if (std::fabs(static_cast<long double>(ch) - v.EndChainage) < ChainageTolerance)
        return v.GradeOut;
    const long double t = CheckedDivide(static_cast<long double>(ch) - v.StartChainage, v.Radius);
    double theta0 = 0, distance = 0;
    BearingDistance(theta0, distance, v.Level, v.Chainage, v.StartLevel, v.StartChainage);
    const bool crest = v.StartLevel >= v.Level;
    const double phi =
        NormalizeBearing(static_cast<double>(crest ? theta0 + t + HalfPi : theta0 - t + HalfPi));
    return CheckedDouble(std::tan(HalfPi - phi));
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
