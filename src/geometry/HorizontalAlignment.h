#pragma once

// Horizontal geometry of one alignment string: intersection points (IPs), the elements fitted to
// them (straights, arcs, entry and exit clothoid spirals), and the queries the writers make.
//
// X is the easting, Y the northing; bearings are radians clockwise from north; every call of the
// plane functions passes points as (Y, X). A deflection (turn) at an IP is the change of bearing
// from the incoming leg to the outgoing one, positive to the right.
//
// Along every element the curvature kappa = 1/r runs linearly from 1/Rs at its start to 1/Re at its
// end (1/r = 0 on a straight or at a spiral's straight end; Rs = Re on an arc), so after a distance s
// along an element of length L the tangent has turned by
//   phi(s) = s / Rs + (1/Re - 1/Rs) s^2 / 2L
// (to the right when RightHand, else to the left), and the point lies integral of cos(phi) along the
// start tangent and integral of sin(phi) square to it (see SpiralOffsets). A spiral from a straight
// is the clothoid phi = s^2 / 2RL; a spiral between two arcs (a super alignment spiral with both
// radii) is a piece of a clothoid that does not reach its origin. Each kind of element describes
// and evaluates itself (HorizontalElements.h); the queries below find the element and ask it.

#include "geometry/Utils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace genioconv {

enum TIPKind : std::uint8_t {
    ipNoCurve = 0,  // first or last IP, or an angle point
    ipArc = 1,      // circular curve of Radius
    ipSpiralArc = 2 // circular curve with entry and exit spirals
};

// One horizontal intersection point.
struct TIPElement {
    TIPKind Kind = ipNoCurve;
    double X = NullValue;
    double Y = NullValue;
    double Radius = NullValue;    // positive
    double EntrySpiralLength = 0; // SPIL1
    double ExitSpiralLength = 0;  // SPIL2
};

using TIPList = std::vector<TIPElement>;

enum THorizElementKind : std::uint8_t {
    heStraight = 0,
    heArc = 1,
    heEntrySpiral = 2, // from the straight side into a curve
    heExitSpiral = 3   // from a curve out to the straight side
};

// One horizontal element. A radius of NullValue is infinite. A zero-length straight whose bearings
// differ marks an angle point.
struct THorizElement {
    THorizElementKind Kind = heStraight;
    double StartX = NullValue;
    double StartY = NullValue;
    double EndX = NullValue;
    double EndY = NullValue;
    double StartBearing = NullValue;
    double EndBearing = NullValue;
    double StartRadius = NullValue;
    double EndRadius = NullValue;
    double Length = NullValue;
    double StartChainage = NullValue;
    double EndChainage = NullValue;
    bool RightHand = true; // the bearing increases along the element
};

using THorizElementList = std::vector<THorizElement>;

class THorizontalAlignment {
public:
    // The elements in chainage order. Readers may append to it directly. Appending (or replacing the
    // list) is noticed by the queries; after editing chainages of elements in place once queries
    // have been made, call ResetLookup().
    THorizElementList Elements;

    // ---- the fit from intersection points ----

    // Appends the elements fitted to `ips` (kept by the caller), the first IP at `startChainage`.
    // False when the list cannot be fitted (fewer than two distinct IPs, a curve at the first or
    // last IP, a NullValue coordinate or radius, spirals turning more than the IP, a curve needing
    // more of a leg than there is, or numbers too large to compute); the elements appended before
    // the failure then stay, and `problem`, when given, receives a short phrase saying why (it
    // completes "string 'X' was not written: ...", e.g. "its last leg is shorter than the tangent of
    // the curve before it"); it is cleared on success. Never throws; on success no element holds a
    // NullValue position, length or chainage.
    bool BuildFromIPs(const TIPList& ips, double startChainage, std::string* problem = nullptr);

    // The steps of the fit. Each appends nothing when it fails.
    bool JoinTangentPoint(const TIPElement& previous, double tangentY, double tangentX, double tangentLength,
                          double legLength, double legBearing);
    bool AddAnglePoint(const TIPElement& previous, const TIPElement& current, const TIPElement& next);
    bool AddArc(const TIPElement& previous, const TIPElement& current, const TIPElement& next);
    bool AddSpiralArcSpiral(const TIPElement& previous, const TIPElement& current, const TIPElement& next);

    // ---- queries (an empty element list throws RunError "List index out of bounds (0)") ----

    // ch pulled onto the first start chainage or the last end chainage when within 5e-4 of it
    // (the end wins when both are that close).
    double SnapChainage(double ch) const;

    // Position at chainage ch; both NullValue outside the alignment. A straight of no length (say a
    // repeated last point) answers with its start point.
    void PointAt(double& x, double& y, double ch) const;

    // Bearing at ch, NullValue outside. Not reduced on curves (may be below 0 or reach 2*pi).
    double BearingAt(double ch) const;

    // Signed radius at ch (positive turning right, negative turning left); NullValue on straights,
    // at the straight end of a spiral and outside the alignment. Along a spiral the curvature runs
    // linearly between its end curvatures (0 at a straight end): r(s) = R L / s from a straight,
    // r(s) = Rs Re L / (Re L + (Rs - Re) s) between a start radius Rs and an end radius Re.
    double RadiusAt(double ch) const;

    // Index of the first element with StartChainage <= ch < EndChainage, else the last index (-1 for
    // an empty list). No snapping or range test. Logarithmic when the element chainages run in order.
    int ElementIndexAt(double ch) const;

    // Unsigned curve radius of an element: StartRadius of arcs and exit spirals, EndRadius of entry
    // spirals, NullValue otherwise. Throws RunError for an index outside the list.
    double ElementRadius(int index) const;

    // Forget what the lookup learnt about the element chainages (see Elements).
    void ResetLookup() const { LookupSize = npos; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // BuildFromIPs without its guard against numeric faults.
    bool FitIPs(const TIPList& ips, double startChainage);

    // Records why the fit failed (see BuildFromIPs) and returns false.
    bool Refuse(std::string problem);

    // While a fit runs: the 1-based number, in the caller's list, of the IP being fitted, and why
    // the fit failed.
    std::size_t FitIPNumber = 0;
    std::string FitProblem;

    // True when the element chainages form a chain S0 <= E0 <= S1 <= E1 <= ...; then a binary
    // search over the start chainages finds the same element as a scan from the first.
    bool ChainInOrder() const;

    // Snap, range test and element lookup shared by PointAt, BearingAt and RadiusAt: the element
    // holding ch and the distance s along it, or nullptr outside the alignment.
    const THorizElement* Locate(double ch, double& s) const;

    mutable const THorizElement* LookupData = nullptr;
    mutable std::size_t LookupSize = npos;
    mutable bool LookupOrdered = false;
};

} // namespace genioconv
