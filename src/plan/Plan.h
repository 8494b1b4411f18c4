// What a conversion run hands over for its plan drawing: every string it writes, in plan
// coordinates (X the easting, Y the northing), with the model and name it was written under.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace genioconv {

struct PlanPoint {
    double X = 0; // easting
    double Y = 0; // northing
};

// A point of an alignment's 12D geometry string where one horizontal element meets the next.
struct PlanTangentPoint {
    double X = 0;
    double Y = 0;
    double Chainage = 0;
    std::string Code; // the 12D point code as written, blank-padded: "TS  ", "SC  ", "PC  "
};

enum class PlanStringKind {
    Design,       // a 3D point string
    InterfaceCut, // a 3D string written as an interface cut
    Alignment,    // a master alignment (with its 12D geometry points as tangent points)
};

struct PlanString {
    // The converter's own text: Windows-1252 bytes.
    std::string Model;
    std::string Name;
    PlanStringKind Kind = PlanStringKind::Design;
    std::vector<PlanPoint> Points;
    // Alignments only: the horizontal element changes, in chainage order.
    std::vector<PlanTangentPoint> TangentPoints;
    // Alignments only: the chainage of each of Points (same size as Points, nondecreasing);
    // empty for other strings.
    std::vector<double> Chainages;
    // The level of each of Points (same size as Points), NullValue where a point has none; empty
    // when no level is known.
    std::vector<double> Levels;
};

struct PlanView;

// Gathers the strings of a run in the order they are written. Adding moves the string in and
// copies nothing. One collector per run; it is not shared between threads.
//
// A collector for a picture keeps no more of the point strings than that picture can show: while
// the strings hold fewer than KeepWholeBelow points in all, it keeps them as given (and their
// drawing is exactly that of every point); past that, it keeps each design and interface string
// thinned as the drawing thins it (ThinPlanPoints at ThinningTolerance pixels), at the scale of a
// fitted picture of what it has collected so far. More strings can only widen the extent, and so
// only make the final scale smaller: a string is never thinned coarser than its drawing will be.
// When the extent has grown so far that the scale has halved, the strings held are thinned again at
// the new scale. Alignments are kept as given: their points follow their length, not a survey's
// density, and their chainages must stay beside them.
//
// A collector that keeps every point serves a view that may be zoomed in.
class PlanCollector {
public:
    // Strings holding fewer points than this in all are kept as given: 4 MB of points, small next to
    // the text that a run reads them from.
    static constexpr std::size_t KeepWholeBelow = std::size_t{1} << 18;

    struct EveryPoint {};

    // For a fitted picture of the default view's size (what the command line draws).
    PlanCollector();
    explicit PlanCollector(const PlanView& picture, std::size_t keepWholeBelow = KeepWholeBelow);
    explicit PlanCollector(EveryPoint);

    void Add(PlanString string);
    const std::vector<PlanString>& Strings() const { return Collected; }
    // Hands the strings over, leaving the collector empty.
    std::vector<PlanString> Take();
    // The points held, of every string.
    std::size_t PointsHeld() const { return Held; }

private:
    void Widen(const PlanString& string);
    double Scale() const;
    void Thin(PlanString& string, double scale);
    void ThinHeld(double scale);

    std::vector<PlanString> Collected;
    std::size_t Held = 0;
    bool Thinning = false;
    bool KeepsEveryPoint = false;
    std::size_t WholeLimit = KeepWholeBelow;
    // The scale of the picture over data of the given spans (FittedScale).
    std::function<double(double, double)> PictureScale;
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    bool AnyPoint = false;
    // The scale the held strings were last thinned at, pixels per plan unit.
    double ThinnedAt = 0;
};

} // namespace genioconv
