// The plan drawing of a run: what it wrote, as plain drawing data in pixels (polylines, tick
// marks, labels, a legend, a scale bar and a north arrow) that an SVG writer or a painter draws
// as it stands, with the transform that maps plan coordinates to pixels and back.
#pragma once

#include "plan/Plan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace genioconv {

struct PlanColour {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    bool operator==(const PlanColour&) const = default;
};

struct PlanStyle {
    PlanColour Colour;
    double Width = 1; // line width, pixels
    // Dash and gap lengths in pixels, alternating, starting with a dash; empty for a solid line.
    std::vector<double> Dashes;
};

// Device coordinates: pixels from the picture's top-left corner, x to the right, y down.
struct PlanPixel {
    double X = 0;
    double Y = 0;
};

struct PlanRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

// Plan coordinates (X easting, Y northing) to pixels and back, north up, one scale for both axes:
//   px = (X - OriginX) * Scale        X = OriginX + px / Scale
//   py = (OriginY - Y) * Scale        Y = OriginY - py / Scale
// Scale is in pixels per plan unit (always above 0); (OriginX, OriginY) is the plan point at the
// picture's top-left corner.
struct PlanTransform {
    double Scale = 1;
    double OriginX = 0;
    double OriginY = 0;

    PlanPixel ToPixel(double x, double y) const { return {(x - OriginX) * Scale, (OriginY - y) * Scale}; }
    PlanPoint ToPlan(PlanPixel p) const { return {OriginX + p.X / Scale, OriginY - p.Y / Scale}; }
};

// The StringIndex of what belongs to no string.
inline constexpr std::size_t NoString = static_cast<std::size_t>(-1);

// One drawn string. In a fixed view (PlanView::Fixed) a string that leaves the picture and comes
// back is drawn as one polyline for each run of it across the picture, all with its StringIndex.
struct PlanPolyline {
    // At least one point. A polyline whose points all coincide is drawn as a dot.
    std::vector<PlanPixel> Points;
    PlanStyle Style;
    PlanStringKind Kind = PlanStringKind::Design;
    std::size_t StringIndex = NoString; // its place in the strings the drawing was built from
    std::string Model;                  // UTF-8
    std::string Name;                   // UTF-8
};

// A short straight line across an alignment: at a tangent point or a labelled chainage.
struct PlanMark {
    PlanPixel From;
    PlanPixel To;
    PlanStyle Style;
    std::size_t StringIndex = NoString;
};

// Where Position lies along the text's baseline.
enum class PlanAnchor { Start, Middle, End };

struct PlanLabel {
    std::string Text;   // UTF-8
    PlanPixel Position; // on the baseline, at the anchor
    PlanAnchor Anchor = PlanAnchor::Start;
    double Size = 11;    // font size (em height), pixels
    double Rotation = 0; // degrees, clockwise on the screen, about Position
    bool Bold = false;
    PlanColour Colour;
    // Width of a band in the background colour drawn round the letters before them, so that the
    // text stays readable over strings; 0 for none.
    double HaloWidth = 0;
    std::size_t StringIndex = NoString;
};

// A row of the legend: a short line in the style it stands for, and its text. A row without a
// swatch is text alone (the count of items the legend had no room for).
struct PlanLegendEntry {
    bool HasSwatch = true;
    PlanPixel SwatchFrom;
    PlanPixel SwatchTo;
    PlanStyle Style;
    PlanLabel Label;
};

struct PlanScaleBar {
    double Length = 0;            // plan units: 1, 2 or 5 times a power of ten
    std::vector<PlanPixel> Shape; // a polyline: the tick at the start, the bar, the tick at the end
    PlanStyle Style;
    PlanLabel Label;
};

struct PlanNorthArrow {
    PlanPixel Tip;                  // the arrow points straight up: north is up
    std::vector<PlanPixel> Outline; // a closed arrowhead, filled
    PlanColour Colour;
    PlanLabel Label; // "N"
};

struct PlanView {
    int Width = 1200; // picture size, pixels
    int Height = 900;
    // Pixels kept clear between the data and the edges of the plot area: room for the labels of
    // strings at the data's edge.
    double Margin = 40;
    // The panel at the right holding the north arrow, the legend and the scale bar; kept between
    // 80 pixels and half the picture.
    double PanelWidth = 220;
    // The unit named on the scale bar.
    std::string Unit = "m";
    // When set, the drawing takes this transform as it stands instead of fitting the data to the
    // plot area: a view that its user has zoomed or moved. Each string is then clipped to the plot
    // area widened by FixedViewClipMargin, so that a segment crossing the picture is drawn across
    // it while points far off it cost nothing; it is thinned at this transform's scale. Ticks and
    // labels placed far off the picture are left out, and chainages are labelled along the part of
    // an alignment in view. A transform whose Scale is not a finite number above 0, or whose
    // origin is not finite, is ignored.
    std::optional<PlanTransform> Fixed;
};

struct PlanDrawing {
    int Width = 0;
    int Height = 0;
    PlanColour Background{255, 255, 255};
    PlanColour PanelBackground{246, 246, 246};
    PlanColour PanelBorder{200, 200, 200};
    PlanRect PlotArea; // the strings' part of the picture
    PlanRect Panel;    // legend, scale bar and north arrow
    PlanTransform Transform;
    std::vector<PlanPolyline> Polylines; // in painting order: point strings, then alignments
    std::vector<PlanMark> Marks;
    std::vector<PlanLabel> Labels; // the strings' labels: tangent points, chainages, alignment names
    std::vector<PlanLegendEntry> Legend;
    PlanScaleBar ScaleBar;
    PlanNorthArrow NorthArrow;
};

// Points closer than this to the last one kept are not drawn, and a run of points that lies
// within it of a straight line is drawn as that line; pixels.
inline constexpr double ThinningTolerance = 0.5;
// The least span of plan units that a view shows, so that one point, or many at one place, still
// has a scale.
inline constexpr double MinimumViewSpan = 10;
// Coordinates beyond this (in either direction) are not a place on a site but the unset value or
// damage; such points are not drawn.
inline constexpr double MaxPlanCoordinate = 1e12;
// Chainage labels stand at least this far apart along the picture, pixels.
inline constexpr double ChainageLabelSpacing = 60;
// In a fixed view, how far past the plot area's edges the strings are still drawn before they are
// cut, pixels: more than half the widest line and a dot's radius, so that a cut never shows.
inline constexpr double FixedViewClipMargin = 16;
// How near a click must fall to a drawn string to pick it, pixels.
inline constexpr double PickDistance = 4;

// The colour of the k-th model of point strings (in the order the drawing meets them): a muted set
// of ten first, then colours of other hues and shades, none the same as another of the first hundred.
PlanColour ModelColour(std::size_t k);

// The drawing of `strings`, fitted to the view: the data's extent scaled alike in x and y to fill
// the plot area less its margin, centred in it. Strings without a drawable point are left out;
// every other string becomes one polyline, thinned to ThinningTolerance. With view.Fixed the
// transform is that one instead, and a string becomes a polyline for each run of it across the
// picture (none when it lies off the picture); the legend stays that of the whole data.
PlanDrawing BuildPlanDrawing(const std::vector<PlanString>& strings, const PlanView& view = {});
// The same over strings held elsewhere, such as a chosen few of a run's strings: StringIndex then
// counts in `strings`. Every pointer must be valid.
PlanDrawing BuildPlanDrawing(std::span<const PlanString* const> strings, const PlanView& view = {});

// The points a drawing keeps of a polyline, in order: the first point, then each point at least
// `tolerance` from the last one kept, then the last point (always, when there are two or more);
// afterwards a point goes when it lies within `tolerance` of the line between its kept neighbours
// (Douglas-Peucker, over runs of a few hundred of the points left, so that its time stays linear).
// Every point returned is one of `points`, unchanged, and the result lies within twice `tolerance`
// of the original.
std::vector<PlanPixel> ThinPolyline(std::span<const PlanPixel> points, double tolerance);

// Thins plan points as ThinPolyline thins pixels, with `tolerance` in plan units, leaving out the
// points that are not drawn (beyond MaxPlanCoordinate, or not numbers). The drawable points whose
// places in `points` are listed in `staying` (in increasing order) are kept whatever lies near
// them.
void ThinPlanPoints(std::vector<PlanPoint>& points, double tolerance,
                    std::span<const std::size_t> staying = {});

// The scale, in pixels per plan unit, of the drawing of data spanning spanX by spanY plan units in
// a fitted view of `view`'s size (a span of 0 or less for data without one). Data that spans more
// is drawn at this scale or a smaller one.
double FittedScale(const PlanView& view, double spanX, double spanY);

// The smallest of 1, 2 and 5 times a power of ten that is at least `value`, and the largest that is
// at most `value`; for values from 1e-15 to 1e20, which hold every step and length a drawing needs.
double RoundStepAtLeast(double value);
double RoundStepAtMost(double value);

// The polyline of `drawing` nearest to `pixel` within `within` pixels, as its index in Polylines;
// of two equally near, the one painted later (on top). None when no polyline is that near.
std::optional<std::size_t> PolylineAt(const PlanDrawing& drawing, PlanPixel pixel,
                                      double within = PickDistance);

} // namespace genioconv
