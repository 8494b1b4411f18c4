// What a conversion run hands over for its plan drawing: every string it writes, in plan
// coordinates (X the easting, Y the northing), with the model and name it was written under.
#pragma once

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
};

// Gathers the strings of a run in the order they are written. Adding moves the string in and
// copies nothing, so a survey of millions of points costs the run no more than its own vectors;
// thinning to the picture's resolution happens when the drawing is built. One collector per run;
// it is not shared between threads.
class PlanCollector {
public:
    void Add(PlanString string) { Collected.push_back(std::move(string)); }
    const std::vector<PlanString>& Strings() const { return Collected; }
    // Hands the strings over, leaving the collector empty.
    std::vector<PlanString> Take() { return std::move(Collected); }

private:
    std::vector<PlanString> Collected;
};


} // namespace genioconv
