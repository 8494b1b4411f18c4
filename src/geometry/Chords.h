// Curves given by the two points they join: a horizontal arc between two tangent points, a
// vertical circle through two, and the bearings an element list built from such records lacks.
//
//   L  the chord between the two points, c its bearing
//   R  the signed radius: positive turns right (plan) or is a crest (profile)
//   h  half the central angle of the minor arc on the chord: sin h = L / 2|R|
//   u  the turn of the tangent from the chord at either end: h for the minor arc, -h - pi for the
//      major one (the rest of the circle)
#pragma once

#include "geometry/HorizontalAlignment.h"
#include "geometry/VerticalAlignment.h"

#include <optional>

namespace genioconv {

// Half the central angle of the minor arc of radius |radius| on a chord of length `chord`:
// pi/2 - arccos(chord / 2 / |radius|). Nothing when there is no such arc (a zero radius, or a
// chord longer than the diameter).
std::optional<long double> HalfCentralAngle(double radius, double chord);

// Makes `element` (its start and end points set) the arc of signed radius `radius` between them:
// the minor arc, or with `major` the rest of the circle. With `semicircleTolerance` a chord within
// CoincidentTolerance of the diameter is a half circle. Sets Kind, both radii, the bearings,
// Length and RightHand; false when there is no such arc (`chord` then holds the chord's length).
bool ArcOnChord(THorizElement& element, double radius, bool major, bool semicircleTolerance, double& chord);

// Makes `start` the circle of signed radius `radius` through `start` (its start tangent point) and
// `end` (its end tangent point), in the profile plane with level as the first coordinate and
// chainage as the second: the centre lies |R| cos h = tan(pi/2 - h) L/2 from the chord's midpoint,
// square to the chord, below it for a crest (R > 0) and above for a sag. Sets the tangent points,
// the centre (Chainage, Level), Radius and Kind; false when there is no such circle (`chord` then
// holds the chord's length).
bool CircleOnChord(TVerticalIP& start, const TVerticalIP& end, double radius, double& chord);

// Gives every element the bearings it lacks: a start bearing from the element before it, an end
// bearing from the element after it, and otherwise from the element's own start bearing and
// curvature (a transition that ends the road, or two transitions meeting), so that every element
// can be evaluated alone.
void CompleteBearings(THorizontalAlignment& hAlign);

} // namespace genioconv
