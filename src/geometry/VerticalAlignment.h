#pragma once

// Vertical profile of one alignment string: vertical intersection points (VIPs) joined by straight
// grade lines, with a symmetric parabola or a circular arc at inner VIPs. Chainages and levels in
// file units; a grade is a ratio (0.02 rises 2 in 100). In the profile plane the plane functions
// get points as (level, chainage).
//
// Symbols: g1, g2 the grades in and out of a VIP; psi = atan(g) the angle of a grade line; L the
// length of a parabola (centred on its VIP, L/2 each side); R a circle's radius; T = R tan(|psi1 -
// psi2| / 2) the distance from the VIP to either tangent point of the circle tangent to both grade
// lines. A parabola runs from its start with level z0 + g1 x + (g2 - g1) x^2 / 2L (x from the start).
//
// A circular curve is the true circle of the chainage-level plane: with its centre (Chainage, Level)
// and radius R, at a chainage ch
//   level = Level + sqrt(R^2 - (ch - Chainage)^2)   on a crest (the arc above its centre),
//   level = Level - sqrt(R^2 - (ch - Chainage)^2)   on a sag,
// and the grade is the slope of the tangent there, square to the radius: -(ch - Chainage) / (level -
// Level). A circle tangent to both grade lines therefore meets them at its tangent points with their
// level and their grade.

#include "geometry/Utils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace genioconv {

enum TVerticalIPKind : std::uint8_t {
    vkNone = 0,        // never stored in a list
    vkGradeChange = 1, // no curve
    vkParabola = 2,
    vkCircle = 3
};

enum TCurveSense : std::uint8_t {
    csNone = 0,
    csSag = 1,  // the grade rises through the curve
    csCrest = 2 // the grade falls or stays
};

// One vertical intersection point. For a vkCircle, Chainage and Level are the circle's centre once
// its tangent points are known (super alignments give them so; BuildGeometry derives them for a
// circle given by a VIP line).
struct TVerticalIP {
    TVerticalIPKind Kind = vkNone;
    TCurveSense CurveSense = csNone; // set by BuildGeometry
    double Chainage = NullValue;
    double Level = NullValue;
    double CurveLength = NullValue; // parabola: length centred on the VIP; circle: tangent point span
    double Radius = NullValue;      // circle radius
    double StartChainage = NullValue;
    double EndChainage = NullValue;
    double StartLevel = NullValue;
    double EndLevel = NullValue;
    double GradeIn = NullValue;  // grade line arriving at the VIP
    double GradeOut = NullValue; // grade line leaving the VIP
};

using TVerticalIPList = std::vector<TVerticalIP>;

// The profile as a receiver draws it: a point of vertical intersection (PVI) without a curve, or a
// curve at the PVI where its two grade lines meet.
enum TProfileElementKind : std::uint8_t {
    pkPoint = 0,    // the start, the end, or a change of grade without a curve
    pkParabola = 1, // a symmetric parabola
    pkCircle = 2    // a circular arc tangent to both grade lines
};

struct TProfileElement {
    TProfileElementKind Kind = pkPoint;
    double Station = NullValue;   // chainage of the PVI
    double Elevation = NullValue; // level of the PVI
    double Length = NullValue;    // curves: the chainage span between the tangent points
    double Radius = NullValue;    // circles: the radius, positive
};

class TVerticalAlignment {
public:
    // In chainage order, as added (never sorted).
    TVerticalIPList IPs;

    // Appends a VIP with these fields (vkNone is ignored).
    void AddIP(TVerticalIPKind kind, double chainage, double level, double curveLength, double radius);

    // Derives grades, tangent points and curve senses; once, after all VIPs are in place and before
    // any query. Removes a VIP within 1e-6 in chainage of the next one (the earlier of the two, the
    // last pair included). A circle from a VIP line (radius but no tangent points) is completed from
    // its two grade lines; a circle given with its tangent points between grade lines of one grade
    // has no arc and leaves the grade line through its tangent points (two plain VIPs there).
    //
    // Returns "" when the profile holds its curves, else a short phrase saying why it cannot be
    // built (it completes "string 'X' was not written: ...", e.g. "its vertical curve at chainage
    // 150 overlaps the next one"): VIPs out of chainage order, an arc's tangent point on its
    // neighbour's chainage at another level, a curve reaching past a neighbouring VIP (a parabola
    // longer than its span, a circle too large for its grades), curves overlapping by more than
    // 5e-4, a parabola of negative length, an arc turning past the vertical, or numbers too large
    // to compute. Such a profile must not be written: its queries would give a bent or
    // broken profile. Never throws.
    [[nodiscard]] std::string BuildGeometry();

    // ch pulled onto the first start or the last end chainage when within 5e-4 (the end wins).
    double SnapChainage(double ch) const;

    // Level and grade at a chainage; NullValue outside [first VIP, last VIP]. At a plain grade
    // change GradeAt gives the incoming grade. Throw RunError on an alignment without VIPs.
    double LevelAt(double ch) const;
    double GradeAt(double ch) const;

    // The curve formulas of the VIP at index (RunError for an index outside the list). The circle
    // formulas are those of the true circle (see above); beyond the circle's reach (|ch - Chainage|
    // >= R) the level is the centre's and the grade a division by zero.
    double ParabolaLevel(int index, double ch) const;
    double CircleLevel(int index, double ch) const;
    double CircleGrade(int index, double ch) const;

    // The point of zero grade on the curve of the VIP at index: both NullValue when there is none
    // (end VIPs, grade changes, a zero-grade point outside the curve).
    void CurveHighLowPoint(int index, double& ch, double& level) const;

    // The profile's elements in station order, one per VIP, once BuildGeometry has run: a PVI at
    // the first and the last VIP and at each VIP without a curve; a parabola at its VIP with its
    // length; a circle at the PVI where its grade lines meet (not at its centre, which a circle
    // holds in Chainage and Level), with the span of its tangent points and its radius.
    std::size_t ProfileElementCount() const { return IPs.size(); }
    TProfileElement ProfileElement(std::size_t index) const;

    // Forget what the lookup learnt about the VIP chainages (after editing them in place once
    // queries have been made; BuildGeometry does it itself).
    void ResetLookup() const { LookupSize = npos; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The steps of BuildGeometry, which only adds the guard against numeric faults.
    std::string Build();
    void RemoveRepeatedVIPs();
    std::string CheckChainageOrder() const;
    void CompleteLineCircles();
    void KeepGradeLinesOfFlatCircles(const std::vector<bool>& given, std::vector<double>& named);
    void DeriveGrades();
    std::string CheckCurvesFit(const std::vector<double>& named) const;

    // Index of the VIP before chainage c, or 0 (step 3 of the level and grade queries).
    std::size_t VipBefore(double c) const;

    // True when the lookup chainages of the VIPs never decrease (binary search allowed).
    bool KeysInOrder() const;

    const TVerticalIP& At(int index) const;

    mutable const TVerticalIP* LookupData = nullptr;
    mutable std::size_t LookupSize = npos;
    mutable bool LookupOrdered = false;
};

} // namespace genioconv
