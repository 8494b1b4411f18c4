/*
 * Works out circles from a chord and a signed radius, in plan and in profile, and fills in missing
 * bearings along an element list. Both circle functions get the chord from BearingDistance and the
 * half angle from HalfCentralAngle, which also decides whether a circle exists. Coordinates are
 * passed as Y before X, or level before chainage, so bearing 0 points along increasing Y or level.
 * CompleteBearings is a separate pass that depends on the elements being in road order.
 */
#include "geometry/Chords.h"

#include "geometry/Utils.h"

#include <cmath>

namespace genioconv {

namespace {

// The turn of the tangent over a spiral of this length whose curvature runs linearly from 1/r1 to
// 1/r2 (NullValue: none): the mean curvature times the length.
long double SpiralTurn(double length, double r1, double r2) {
    const auto curvature = [](double r) {
        return r == NullValue || r == 0 ? 0.0L : 1 / std::fabs(static_cast<long double>(r));
    };
    // From a straight end to radius 100 over length 50 the turn is 50 * (0 + 0.01) / 2 = 0.25
    // radians. With equal radii this is length / R, so it holds for arcs too.
    return static_cast<long double>(length) * (curvature(r1) + curvature(r2)) / 2;
}

} // namespace

std::optional<long double> HalfCentralAngle(double radius, double chord) {
    // The chord subtends 2a at the centre with sin(a) = (L/2) / R, so a = pi/2 - arccos(L/2/R).
    const long double magnitude = std::fabs(static_cast<long double>(radius));
    if (magnitude == 0)
        return std::nullopt;
    const long double ratio = static_cast<long double>(chord) / 2 / magnitude;
    // Written as a negated range test so that a NaN ratio is refused as well. A chord of 100 on
    // radius 100 gives 0.5, hence a half angle of pi/6.
    if (!(ratio >= -1 && ratio <= 1))
        return std::nullopt;
    return HalfPi - std::acos(ratio);
}

bool ArcOnChord(THorizElement& element, double radius, bool major, bool semicircleTolerance, double& chord) {
    element.Kind = heArc;
    const double magnitude = std::fabs(radius);
    element.StartRadius = element.EndRadius = magnitude;
    double chordBearing = 0;
    BearingDistance(chordBearing, chord, element.StartY, element.StartX, element.EndY, element.EndX);
    long double h = 0;
    // Rounding can make the chord of a true half circle slightly longer than the diameter, which
    // HalfCentralAngle would refuse, so this test comes first.
    if (semicircleTolerance && magnitude != 0 &&
        std::fabs(static_cast<long double>(chord) / 2 - magnitude) < CoincidentTolerance) {
        h = HalfPi;
    } else if (const auto half = HalfCentralAngle(radius, chord)) {
        h = *half;
    } else {
        // Kind, both radii and chord are already set at this point; bearings, Length and RightHand
        // are untouched.
        return false;
    }
    long double u = h;
    if (major) {
        // The major arc turns through what the minor arc leaves of the circle: with R = 100 and h
        // = pi/6 it is about 523.6 long against 104.7.
        element.Length = CheckedDouble(magnitude * (TwoPi - 2 * h));
        u = -h - Pi;
    } else {
        element.Length = CheckedDouble(magnitude * 2 * h);
    }
    const long double c = chordBearing;
    const bool right = radius >= 0;
    // The tangents lie symmetrically about the chord. A right-hand minor arc with c = pi/2 and h =
    // pi/6 starts at pi/3 and ends at 2 pi/3; a left-hand one swaps the two.
    element.StartBearing = NormalizeBearing(CheckedDouble(right ? c - u : c + u));
    element.EndBearing = NormalizeBearing(CheckedDouble(right ? c + u : c - u));
    element.RightHand = right;
    return true;
}

bool CircleOnChord(TVerticalIP& start, const TVerticalIP& end, double radius, double& chord) {
    double chordBearing = 0;
    BearingDistance(chordBearing, chord, start.Level, start.Chainage, end.Level, end.Chainage);
    const std::optional<long double> half = HalfCentralAngle(radius, chord);
    if (!half)
        return false;
    const double h = static_cast<double>(*half);
    const long double theta = HalfPi - h; // between the chord and the radius at a tangent point
    const double toCentre = CheckedDouble(std::tan(theta) * chord / 2);
    // A level chord running forward has bearing pi/2, so adding pi/2 points toward falling level
    // and puts a crest's centre below the chord.
    const double side = CheckedDouble(radius > 0 ? chordBearing + HalfPi : chordBearing - HalfPi);
    double centreLevel = 0, centreChainage = 0;
    PolarPoint(centreLevel, centreChainage,
               CheckedDouble((static_cast<long double>(start.Level) + end.Level) / 2),
               CheckedDouble((static_cast<long double>(start.Chainage) + end.Chainage) / 2),
               NormalizeBearing(side), toCentre);
    // The tangent point must be saved before Chainage and Level are overwritten with the centre.
    // Nothing in start changes before this line, so a refused circle leaves it as it was.
    start.StartChainage = start.Chainage;
    start.StartLevel = start.Level;
    start.EndChainage = end.Chainage;
    start.EndLevel = end.Level;
    start.Chainage = centreChainage;
    start.Level = centreLevel;
    start.Radius = std::fabs(radius);
    start.Kind = vkCircle;
    return true;
}

void CompleteBearings(THorizontalAlignment& hAlign) {
    THorizElementList& elements = hAlign.Elements;
    // Going front to back lets an end bearing found for one element serve as the start bearing of
    // the next.
    for (std::size_t j = 0; j < elements.size(); ++j) {
        THorizElement& e = elements[j];
        if (e.StartBearing == NullValue && j > 0 && elements[j - 1].EndBearing != NullValue)
            e.StartBearing = elements[j - 1].EndBearing;
        if (e.EndBearing != NullValue)
            continue;
        if (j + 1 < elements.size() && elements[j + 1].StartBearing != NullValue) {
            // A neighbour's known bearing is preferred to one computed from curvature. If the
            // start bearing or length is missing too, the end bearing stays NullValue.
            e.EndBearing = elements[j + 1].StartBearing;
        } else if (e.StartBearing != NullValue && e.Length != NullValue) {
            // Nothing after it says where it ends: its own curvature does.
            const long double turn = SpiralTurn(e.Length, e.StartRadius, e.EndRadius);
            e.EndBearing =
                NormalizeBearing(CheckedDouble(e.RightHand ? e.StartBearing + turn : e.StartBearing - turn));
        }
    }
}

} // namespace genioconv
