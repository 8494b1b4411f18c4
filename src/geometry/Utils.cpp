#include "geometry/Utils.h"

#include <algorithm>
#include <cmath>

namespace genioconv {

namespace {

// The 8-point Gauss-Legendre rule on [-1, 1]: nodes +-Node[i] with weights Weight[i]. The nodes are
// the roots of the Legendre polynomial P8, found once by Newton's method from the usual first
// guesses cos(pi (i + 3/4) / (n + 1/2)); P8 comes from the recurrence
// (k + 1) P(k+1) = (2k + 1) x P(k) - k P(k-1), its derivative from P8' = 8 (x P8 - P7) / (x^2 - 1),
// and the weight of a root x is 2 / ((1 - x^2) P8'(x)^2).
constexpr int GaussPoints = 8;

struct GaussRule {
    long double Node[GaussPoints / 2];
    long double Weight[GaussPoints / 2];
};

GaussRule MakeGaussRule() {
    const auto legendre = [](long double x, long double& value, long double& derivative) {
        long double previous = 1;
        value = x;
        for (int k = 1; k < GaussPoints; ++k) {
            const long double next = ((2 * k + 1) * x * value - k * previous) / (k + 1);
            previous = value;
            value = next;
        }
        derivative = GaussPoints * (x * value - previous) / (x * x - 1);
    };
    GaussRule rule{};
    for (int i = 0; i < GaussPoints / 2; ++i) {
        long double x = std::cos(Pi * (i + 0.75L) / (GaussPoints + 0.5L));
        long double value = 0, derivative = 0;
        for (int iteration = 0; iteration < 50; ++iteration) {
            legendre(x, value, derivative);
            const long double step = value / derivative;
            x -= step;
            if (std::fabs(step) <= 1e-19L)
                break;
        }
        legendre(x, value, derivative);
        rule.Node[i] = x;
        rule.Weight[i] = 2 / ((1 - x * x) * derivative * derivative);
    }
    return rule;
}

// Largest turn of the tangent over one panel of the integration below, in radians. Over a panel
// that turns at most this much the 8-point rule leaves an error far below a double's resolution.
constexpr long double PanelTurn = 0.25L;
constexpr long double MostPanels = 65536;

// along = integral of cos(phi(u)), offset = integral of sin(phi(u)) over [0, s], with the tangent
// turn phi(u) = k0 u + c u^2 (curvature k0 + 2 c u): the 8-point rule on equal panels, as many as
// keep the turn over each below PanelTurn.
void IntegrateTurn(long double& along, long double& offset, long double k0, long double c, long double s) {
    static const GaussRule rule = MakeGaussRule();
    const long double steepest = std::max(std::fabs(k0), std::fabs(k0 + 2 * c * s));
    const long double wanted = std::ceil(steepest * std::fabs(s) / PanelTurn);
    const long double panels = wanted >= 1 ? std::min(wanted, MostPanels) : 1;
    const long double half = s / (2 * panels); // half a panel
    along = 0;
    offset = 0;
    for (long double p = 0; p < panels; ++p) {
        const long double middle = (2 * p + 1) * half;
        for (int i = 0; i < GaussPoints / 2; ++i) {
            for (const long double u : {middle - half * rule.Node[i], middle + half * rule.Node[i]}) {
                const long double phi = k0 * u + c * u * u;
                along += rule.Weight[i] * std::cos(phi);
                offset += rule.Weight[i] * std::sin(phi);
            }
        }
    }
    along *= half;
    offset *= half;
}

} // namespace

void ThrowInvalidOperation() {
    throw RunError("Invalid floating point operation");
}

void ThrowDivisionByZero() {
    throw RunError("Floating point division by zero");
}

void ThrowOverflow() {
    throw RunError("Floating point overflow");
}

long double CheckedArcCos(long double x) {
    if (!(x >= -1 && x <= 1))
        ThrowInvalidOperation();
    return std::acos(x);
}

long double VectorAngle(long double db, long double da) {
    const long double absA = std::fabs(da);
    const long double absB = std::fabs(db);
    const long double larger = absA > absB ? absA : absB;
    if (larger == 0)
        return 0;
    // t = atan(|db| / |da|) in [0, pi/2], always dividing the smaller component by the larger.
    long double t = std::atan((absA < absB ? absA : absB) / larger);
    if (absA < absB)
        t = HalfPi - t;
    if (db >= 0)
        return da >= 0 ? t : Pi - t;
    return da < 0 ? Pi + t : TwoPi - t;
}

bool BearingDistance(double& bearing, double& distance, double a1, double b1, double a2, double b2) {
    if (a1 == NullValue || b1 == NullValue || a2 == NullValue || b2 == NullValue) {
        bearing = NullValue;
        distance = NullValue;
        return false;
    }
    const long double da = static_cast<long double>(a2) - a1;
    const long double db = static_cast<long double>(b2) - b1;
    if (std::fabs(db) < CoincidentTolerance && std::fabs(da) < CoincidentTolerance) {
        bearing = 0;
        distance = 0;
        return true;
    }
    distance = CheckedDouble(std::sqrt(db * db + da * da));
    bearing = CheckedDouble(VectorAngle(db, da));
    return true;
}

double PointDistance(double a1, double b1, double a2, double b2) {
    if (a1 == NullValue || b1 == NullValue || a2 == NullValue || b2 == NullValue)
        return NullValue;
    const long double da = static_cast<long double>(a1) - a2;
    const long double db = static_cast<long double>(b1) - b2;
    return CheckedDouble(std::sqrt(da * da + db * db));
}

bool SamePoint(double a1, double b1, double a2, double b2) {
    return std::fabs(static_cast<long double>(a1) - a2) < ChainageTolerance &&
           std::fabs(static_cast<long double>(b1) - b2) < ChainageTolerance;
}

double NormalizeDeflection(double angle) {
    if (angle == NullValue || (angle >= -Pi && angle <= Pi))
        return angle;
    if (!std::isfinite(angle))
        ThrowInvalidOperation();
    // Subtract the nearest whole number of turns (halves go to the even number: the default
    // rounding mode), then bring a rounding leftover into [-pi, pi).
    const long double turns = std::nearbyint(angle / TwoPi);
    long double reduced = angle - turns * TwoPi;
    if (reduced < -Pi)
        reduced += TwoPi;
    if (reduced >= Pi)
        reduced -= TwoPi;
    return static_cast<double>(reduced);
}

double NormalizeBearing(double angle) {
    if (angle == NullValue)
        return angle;
    if (!std::isfinite(angle))
        ThrowInvalidOperation();
    // Whole turns are added or removed one at a time, each step rounded to double, so that a
    // bearing that is already a stored double stays bit for bit. An absurdly large angle is first
    // reduced by a remainder so that the loops stay short.
    if (std::fabs(angle) > 64 * TwoPi)
        angle = static_cast<double>(std::fmod(static_cast<long double>(angle), TwoPi));
    while (angle < 0)
        angle = static_cast<double>(angle + TwoPi);
    while (angle >= TwoPi)
        angle = static_cast<double>(angle - TwoPi);
    return angle;
}

void PointTowards(double& a, double& b, double a1, double b1, double a2, double b2, double distance) {
    const long double da = static_cast<long double>(a2) - a1;
    const long double db = static_cast<long double>(b2) - b1;
    const long double length = std::sqrt(da * da + db * db);
    // Two coincident points have no direction: (0 * distance) / 0.
    if (length == 0)
        ThrowInvalidOperation();
    a = CheckedDouble(a1 + da * distance / length);
    b = CheckedDouble(b1 + db * distance / length);
}

void ArcAngle(double& angle, double radius, double arcLength) {
    angle = NullValue;
    if (radius == NullValue || radius == 0 || arcLength == NullValue)
        return;
    const long double turned = static_cast<long double>(arcLength) / radius;
    if (std::fabs(turned - TwoPi) < FullCircleTolerance)
        angle = static_cast<double>(TwoPi); // a full circle is exactly the double nearest 2*pi
    else if (turned >= -TwoPi && turned <= TwoPi)
        angle = static_cast<double>(turned);
}

void PolarPoint(double& a, double& b, double a0, double b0, double bearing, double distance) {
    const long double direction = NormalizeBearing(bearing);
    a = CheckedDouble(a0 + distance * std::cos(direction));
    b = CheckedDouble(b0 + distance * std::sin(direction));
}

void ClothoidSeries(double& offset, double& along, double s, double p, double tolerance) {
    // theta = s^2 / 2p is the tangent angle at s. With g = -theta^2 each term of
    //   Along  = s * sum (-1)^n theta^2n     / ((4n+1) (2n)!)
    //   Offset = s * sum (-1)^n theta^(2n+1) / ((4n+3) (2n+1)!)
    // is the one before times g and a ratio of small integers. Terms and sums are kept as doubles.
    const long double theta = CheckedDivide(static_cast<long double>(s) * s, 2.0L * p);
    const long double g = -(theta * theta);

    double term = CheckedDouble(CheckedDivide(static_cast<long double>(s) * s * s, 6.0L * p));
    double sum = term;
    for (int k = 1; std::fabs(term) > tolerance && k < 30; ++k) {
        term =
            CheckedDouble(term * g * (4 * k - 1) / (static_cast<long double>(k) * (4 * k + 3) * (4 * k + 2)));
        sum = CheckedDouble(static_cast<long double>(sum) + term);
    }
    offset = sum;

    term = s;
    sum = s;
    for (int k = 1; std::fabs(term) > tolerance && k < 30; ++k) {
        term =
            CheckedDouble(term * g * (4 * k - 3) / (static_cast<long double>(k) * (4 * k + 1) * (4 * k - 2)));
        sum = CheckedDouble(static_cast<long double>(sum) + term);
    }
    along = sum;
}

bool SpiralOffsets(double& deflection, double& along, double& offset, double r1, double r2, double l,
                   double s, double tolerance) {
    if (l == NullValue || r1 == NullValue || s == NullValue || tolerance == NullValue)
        return false;
    if (s < 0 || s > l) {
        // A distance a rounding step outside the element (the end chainage minus the start chainage
        // of the last element, say) is a point of the element: pull it onto the nearer end. Anything
        // further out is refused.
        if (s >= -CoincidentTolerance && s < 0 && l >= 0)
            s = 0;
        else if (s > l && s <= l + CoincidentTolerance && l >= 0)
            s = l;
        else
            return false;
    }
    if (s == 0 || r1 == 0) {
        deflection = 0;
        along = 0;
        offset = 0;
        return false;
    }

    if (r2 == NullValue) {
        // Transition from a straight: a clothoid from its origin with p = R*L.
        const long double p = static_cast<long double>(r1) * l;
        deflection = CheckedDouble(CheckedDivide(static_cast<long double>(s) * s, 2 * p));
        ClothoidSeries(offset, along, s, static_cast<double>(p), tolerance);
        return true;
    }

    if (r2 == r1) {
        // Arc: the chord subtends the angle s/R; along = R sin(angle), offset = R (1 - cos(angle)).
        ArcAngle(deflection, r1, s);
        if (deflection == NullValue) { // longer than a full circle: no such point
            along = NullValue;
            offset = NullValue;
            return false;
        }
        along = CheckedDouble(r1 * std::sin(static_cast<long double>(deflection)));
        offset = CheckedDouble(r1 - r1 * std::cos(static_cast<long double>(deflection)));
        return true;
    }

    // Transition between two radii: the curvature runs linearly from kStart = 1/R2 at the start to
    // kEnd = 1/R1 at the end, so the tangent has turned by phi(u) = kStart u + c u^2 with
    // c = (kEnd - kStart) / 2L after a distance u. The point at s lies along = integral of cos(phi) and
    // offset = integral of sin(phi) over [0, s] from the start, relative to the start tangent.
    const long double kStart = CheckedDivide(1.0L, static_cast<long double>(r2));
    const long double kEnd = CheckedDivide(1.0L, static_cast<long double>(r1));
    const long double c = (kEnd - kStart) / (2.0L * l);
    deflection = CheckedDouble(kStart * s + c * s * s);
    long double alongSum = 0, offsetSum = 0;
    IntegrateTurn(alongSum, offsetSum, kStart, c, s);
    along = CheckedDouble(alongSum);
    offset = CheckedDouble(offsetSum);
    return true;
}

} // namespace genioconv
