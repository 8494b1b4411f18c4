// Strings for the plan tests, built as the conversion hands them over.
#pragma once

#include "plan/Plan.h"

#include <string>
#include <utility>
#include <vector>

namespace genioconv::testing {

inline PlanString PointString(std::string model, std::string name, std::vector<PlanPoint> points,
                              PlanStringKind kind = PlanStringKind::Design) {
    PlanString s;
    s.Model = std::move(model);
    s.Name = std::move(name);
    s.Kind = kind;
    s.Points = std::move(points);
    return s;
}

} // namespace genioconv::testing
