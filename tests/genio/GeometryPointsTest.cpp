// The vertical events merged into the 12D points: each rule worked by hand on a small list, and
// the one-pass merge against the rules applied event by event, as they read, on random lists.
#include "genio/GeometryString.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

// A straight heading north from (0, 0), chainage 0 to `length`: the point at chainage c is (0, c).
THorizontalAlignment Straight(double length) {
    THorizElement e;
    e.Kind = heStraight;
    // Bearings run clockwise from north, so bearing 0 keeps X at 0 and lets Y grow by the
    // chainage; the arc in the last test uses the same convention with its sines and cosines.
    e.StartX = e.StartY = e.EndX = 0;
    e.EndY = length;
    e.StartBearing = e.EndBearing = 0;
    e.Length = length;
    e.StartChainage = 0;
    e.EndChainage = length;
    THorizontalAlignment h;
    h.Elements.push_back(e);
    return h;
}

// A grade of 1 % from level 0 at chainage 0 to the end.
TVerticalAlignment OnePercent(double length) {
    TVerticalAlignment v;
    // Two grade changes with no curve length define one constant grade: for a length of 200 the
    // level rises from 0 to 2, which is 0.01 throughout.
    v.AddIP(vkGradeChange, 0, 0, 0, NullValue);
    v.AddIP(vkGradeChange, length, length / 100, 0, NullValue);
    // An empty string is the result expected of a successful build. EXPECT is used because the
    // ASSERT macros return without a value and cannot stand in a function that returns one.
    EXPECT_EQ(v.BuildGeometry(), "");
    return v;
}

Label4 L(const char* text) {
    return Label4::Of(text);
}

// A point as the list holds it before the events: its chainage, vertical code, vertical number and
// rate; horizontal numbers count the given points from 1.
struct Given {
    double chainage;
    const char* code;
    const char* number;
    double rate;
};

// The order is number, then code, whereas Given and Expected have code, then number. All of them
// are filled by position and both fields are plain text, so a swapped pair compiles without
// complaint.
struct Event {
    const char* number;
    const char* code;
    double rate;
    double chainage;
};

// The horizontal number is the label of the given point itself or, for an added point, the one
// copied from the point before it.
struct Expected {
    double chainage;
    const char* code;
    const char* number;
    double rate;
    const char* horizontalNumber;
};

// Takes level, radius and grade from the same alignments that the merge is given, so given and
// added points follow one geometry. X, Y and bearing are set for a road straight north from (0,
// 0), so the result is right only with an alignment from Straight.
TMX12DStringElementList PointsOf(const std::vector<Given>& given, const THorizontalAlignment& h,
                                 const TVerticalAlignment& v) {
    TMX12DStringElementList points;
    for (std::size_t k = 0; k < given.size(); ++k) {
        TMX12DStringElement p;
        p.Chainage = given[k].chainage;
        p.X = 0;
        p.Y = given[k].chainage;
        p.Level = v.LevelAt(p.Chainage);
        p.Bearing = 0;
        p.Radius = h.RadiusAt(p.Chainage);
        p.Grade = v.GradeAt(p.Chainage);
        p.GradeChangeRate = given[k].rate;
        p.VerticalCode = L(given[k].code);
        p.VerticalNumber = L(given[k].number);
        p.HorizontalNumber = NumberLabel(static_cast<long>(k) + 1);
        points.push_back(p);
    }
    return points;
}

// Keeps the order of the list, because the outcome depends on it: the events are applied as they
// come, not by chainage.
TVerticalEventList EventsOf(const std::vector<Event>& list) {
    TVerticalEventList events;
    for (const Event& e : list)
        events.push_back({L(e.number), L(e.code), e.rate, e.chainage});
    return events;
}

// The rules as they read, one event at a time: scan from the first point, merge or insert, then
// hand the rate and number on to every later point.
void MergeOneByOne(const THorizontalAlignment& h, const TVerticalAlignment& v,
                   const TVerticalEventList& events, TMX12DStringElementList& points) {
    for (const TVerticalEvent& event : events) {
        // A copy, because merging at a PAC point sets it to 0, and the loop at the end hands on
        // this value rather than the event's own rate.
        double rate = event.Rate;
        const double c = event.Chainage;
        double x, y;
        h.PointAt(x, y, c);
        // An event with no position on the horizontal alignment leaves here, before the scan, so
        // it neither changes a point nor hands anything on.
        if (x == NullValue || y == NullValue)
            continue;
        // Declared outside the loop because its value afterwards tells the outcome: an index in
        // the list is the merged or added point, the size of the list means that no place was
        // found.
        std::size_t at = 0;
        for (; at < points.size(); ++at) {
            TMX12DStringElement& e = points[at];
            // This test comes before the one for a point further on. An event at 99.9996 would
            // otherwise be added in front of the point at 100 instead of merging into it. The
            // first point within the tolerance wins: with points at 100 and 100.0003, an event at
            // 100.0004 merges into the one at 100.
            if (std::fabs(c - e.Chainage) < 0.0005) {
                // Filling a blank comes first, so the rules below already see the event's code: a
                // blank point meeting PAC becomes PAC here and then has its rate set to 0.
                if (e.VerticalCode == BlankLabel)
                    e.VerticalCode = event.Code;
                if (e.VerticalNumber == BlankLabel)
                    e.VerticalNumber = event.NumberLabel;
                // This works in one direction only. A PBC point meeting a PBT event keeps PBC
                // simply because its code is not blank.
                if (e.VerticalCode == "PBT " && event.Code == "PBC ")
                    e.VerticalCode = "PBC ";
                // Has to stand before the PAC test. A PAT point with rate 5 meeting PAC with rate
                // -10 becomes PAC here, and the next step can then give it the rate 0.
                if (e.VerticalCode == "PAT " && (event.Code == "PAC " || event.Code == "PT  "))
                    e.VerticalCode = "PAC ";
                // Looks at the point's code, not the event's, so a VM event with rate 3 at a PAC
                // point also ends with 0, both at the point and at the points after it.
                if (e.VerticalCode == "PAC ") {
                    e.GradeChangeRate = 0;
                    rate = 0;
                }
                // Comes after the PAC test, so a PAC point that meets PCC takes the new code but
                // keeps the rate 0 set just before.
                if (event.Code == "PCC " || event.Code == "PRC ")
                    e.VerticalCode = event.Code;
                // Depends on the order of the events: PT followed by PC gives PRC, while a PC
                // point that meets a later PT stays PC.
                if (e.VerticalCode == "PT  " && event.Code == "PC  ")
                    e.VerticalCode = "PRC ";
                if (e.VerticalCode == "VM  " && event.Code == "VX  ")
                    e.VerticalCode = "VMX ";
                // Only the point itself is spared by a rate of 0. With 7 at the point and an event
                // rate of 0, the point keeps 7 and the later points still get 0.
                if (rate != 0)
                    e.GradeChangeRate = rate;
                break;
            }
            // The first point beyond the event marks the place to insert, which relies on the list
            // being in ascending chainage and keeps it so.
            if (e.Chainage > c) {
                TMX12DStringElement p;
                p.Chainage = c;
                p.X = x;
                p.Y = y;
                p.Level = v.LevelAt(c);
                p.Bearing = h.BearingAt(c);
                p.Radius = h.RadiusAt(c);
                p.Grade = v.GradeAt(c);
                // An added point takes the event's rate unchanged, even when its code is PAC; the
                // rate is set to 0 only when merging into a point.
                p.GradeChangeRate = rate;
                p.VerticalCode = event.Code;
                p.VerticalNumber = event.NumberLabel;
                // Before the first point there is nothing to copy from, so the number stays blank.
                // Between the points numbered 1 and 2 the new point takes 1.
                p.HorizontalNumber = at == 0 ? BlankLabel : points[at - 1].HorizontalNumber;
                // The new point takes over index `at`, so the loop below starts at the point that
                // was found beyond the event. The reference to that point must not be used after
                // the insertion.
                points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), p);
                break;
            }
        }
        // The scan ran out: the event lies beyond the last point by at least the tolerance, or the
        // list is empty.
        if (at == points.size())
            continue;
        // Starts one past the event's own point and overwrites numbers and rates whether or not
        // they are blank, but leaves codes alone. A later event therefore wins over an earlier one
        // at every point behind it.
        for (std::size_t k = at + 1; k < points.size(); ++k) {
            points[k].GradeChangeRate = rate;
            points[k].VerticalNumber = event.NumberLabel;
        }
    }
}

// Every field, exactly (the same double, the same four characters).
void ExpectSamePoints(const TMX12DStringElementList& actual, const TMX12DStringElementList& expected) {
    // Guards the indexing below. A failure here leaves only this function, so a caller that loops
    // has to check for failures itself.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("point " + std::to_string(k));
        const TMX12DStringElement& a = actual[k];
        const TMX12DStringElement& e = expected[k];
        // Exact equality of doubles holds only if both merges take each value from the same
        // alignment calls at the same chainage; a value reached by different arithmetic could
        // differ in its last bits.
        EXPECT_EQ(a.Chainage, e.Chainage);
        EXPECT_EQ(a.X, e.X);
        EXPECT_EQ(a.Y, e.Y);
        EXPECT_EQ(a.Level, e.Level);
        EXPECT_EQ(a.Bearing, e.Bearing);
        EXPECT_EQ(a.Radius, e.Radius);
        EXPECT_EQ(a.Grade, e.Grade);
        EXPECT_EQ(a.GradeChangeRate, e.GradeChangeRate);
        EXPECT_EQ(a.HorizontalCode.String(), e.HorizontalCode.String());
        EXPECT_EQ(a.VerticalCode.String(), e.VerticalCode.String());
        EXPECT_EQ(a.HorizontalNumber.String(), e.HorizontalNumber.String());
        EXPECT_EQ(a.VerticalNumber.String(), e.VerticalNumber.String());
    }
}

} // namespace

// Shorter text is padded with blanks and longer text is cut to four. Comparison includes the
// padding, which is why the codes in these tests are written out in full, as "PC  " and not "PC".
TEST(GeometryPoints, LabelsAreFourCharacters) {
    EXPECT_EQ(Label4::Of("PC").String(), "PC  ");
    EXPECT_EQ(Label4::Of("ABCDE").String(), "ABCD");
    EXPECT_EQ(Label4().String(), "    ");
    EXPECT_TRUE(Label4::Of("VM") == "VM  ");
    EXPECT_FALSE(Label4::Of("VM") == "VMX ");
}

// Each case: the points before, the events in their order, and every point after, worked from the
// rules by hand. The straight runs from chainage 0 to 200.
TEST(GeometryPoints, MergeRulesWorkedByHand) {
    const std::vector<Given> three = {
        {0, "    ", "    ", 0}, {100, "    ", "    ", 0}, {200, "    ", "    ", 0}};
    // The text in `what` names the case in a failure message, and `expected` lists the whole list
    // afterwards, untouched points included.
    struct Case {
        const char* what;
        std::vector<Given> points;
        std::vector<Event> events;
        std::vector<Expected> expected;
    } cases[] = {
        {"a blank code and number take the event's; the points after take its rate and number",
         three,
         {{"3   ", "TT  ", 1.5, 100}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "TT  ", "3   ", 1.5, "2   "},
          {200, "    ", "3   ", 1.5, "3   "}}},
        {"a code and a number already there stay; a rate other than 0 replaces the point's",
         {{0, "    ", "    ", 0}, {100, "TT  ", "1   ", 0}, {200, "    ", "    ", 0}},
         {{"4   ", "VM  ", 2.5, 100}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "TT  ", "1   ", 2.5, "2   "},
          {200, "    ", "4   ", 2.5, "3   "}}},
        {"a rate of 0 leaves the point's, but is what the points after take",
         {{0, "    ", "    ", 0}, {100, "    ", "2   ", 7}, {200, "    ", "2   ", 7}},
         {{"3   ", "TT  ", 0, 100}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "TT  ", "2   ", 7, "2   "},
          {200, "    ", "3   ", 0, "3   "}}},
        {"PBT meeting PBC is PBC",
         {{0, "PBT ", "1   ", 0}, {100, "    ", "1   ", 0}, {200, "PAT ", "1   ", 0}},
         {{"1   ", "PBC ", -10, 0}},
         {{0, "PBC ", "1   ", -10, "1   "},
          {100, "    ", "1   ", -10, "2   "},
          {200, "PAT ", "1   ", -10, "3   "}}},
        {"PAT meeting PAC is PAC, whose rate is 0",
         {{0, "    ", "    ", 0}, {200, "PAT ", "2   ", 5}},
         {{"2   ", "PAC ", -10, 200.0003}},
         {{0, "    ", "    ", 0, "1   "}, {200, "PAC ", "2   ", 0, "2   "}}},
        {"PAT meeting PT is PAC",
         {{0, "    ", "    ", 0}, {200, "PAT ", "2   ", 0}},
         {{"2   ", "PT  ", 0, 200}},
         {{0, "    ", "    ", 0, "1   "}, {200, "PAC ", "2   ", 0, "2   "}}},
        {"an event at a PAC point hands on the rate 0",
         {{0, "    ", "    ", 0}, {100, "PAC ", "    ", 4}, {200, "    ", "    ", 4}},
         {{"5   ", "VM  ", 3, 100}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "PAC ", "5   ", 0, "2   "},
          {200, "    ", "5   ", 0, "3   "}}},
        {"PCC replaces any code",
         {{0, "    ", "    ", 0}, {100, "PT  ", "2   ", 0}, {200, "    ", "2   ", 0}},
         {{"2   ", "PCC ", 4, 100}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "PCC ", "2   ", 4, "2   "},
          {200, "    ", "2   ", 4, "3   "}}},
        {"PRC replaces any code",
         {{0, "    ", "    ", 0}, {100, "VM  ", "2   ", 0}, {200, "    ", "2   ", 0}},
         {{"2   ", "PRC ", 4, 100}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "PRC ", "2   ", 4, "2   "},
          {200, "    ", "2   ", 4, "3   "}}},
        {"PT meeting PC is PRC",
         {{0, "    ", "    ", 0}, {100, "PT  ", "2   ", 0}, {200, "    ", "2   ", 0}},
         {{"3   ", "PC  ", 6, 100.0002}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "PRC ", "2   ", 6, "2   "},
          {200, "    ", "3   ", 6, "3   "}}},
        {"VM meeting VX is VMX",
         {{0, "    ", "    ", 0}, {100, "VM  ", "2   ", -10}, {200, "    ", "2   ", -10}},
         {{"2   ", "VX  ", -10, 99.9996}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "VMX ", "2   ", -10, "2   "},
          {200, "    ", "2   ", -10, "3   "}}},
        {"6e-4 away is a point of its own, with the horizontal number of the point before it",
         three,
         {{"3   ", "TT  ", 2, 100.0006}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "    ", "    ", 0, "2   "},
          {100.0006, "TT  ", "3   ", 2, "2   "},
          {200, "    ", "3   ", 2, "3   "}}},
        {"an event beyond the last point is dropped, and hands nothing on",
         {{0, "    ", "    ", 0}, {100, "    ", "    ", 0}},
         {{"3   ", "TT  ", 2, 150}},
         {{0, "    ", "    ", 0, "1   "}, {100, "    ", "    ", 0, "2   "}}},
        {"an event without a position is passed over",
         three,
         {{"3   ", "TT  ", 2, -1}},
         {{0, "    ", "    ", 0, "1   "},
          {100, "    ", "    ", 0, "2   "},
          {200, "    ", "    ", 0, "3   "}}},
        {"a later event at an earlier chainage hands its rate and number on over the points of earlier "
         "events",
         {{0, "    ", "    ", 0}, {200, "    ", "    ", 0}},
         {{"5   ", "TT  ", 3, 120}, {"6   ", "TT  ", 4, 80}, {"7   ", "VM  ", 9, 120}},
         // 120 is added (3, 5), 200 takes (3, 5); 80 is added (4, 6), 120 and 200 take (4, 6); the
         // third merges into 120, whose code and number stay, takes the rate 9 and hands (9, 7) on.
         {{0, "    ", "    ", 0, "1   "},
          {80, "TT  ", "6   ", 4, "1   "},
          {120, "TT  ", "6   ", 9, "1   "},
          {200, "    ", "7   ", 9, "2   "}}},
        {"a number handed on is no blank: a later event at that point keeps it",
         three,
         {{"2   ", "TT  ", 1, 50}, {"3   ", "VM  ", 5, 100}},
         {{0, "    ", "    ", 0, "1   "},
          {50, "TT  ", "2   ", 1, "1   "},
          {100, "VM  ", "2   ", 5, "2   "},
          {200, "    ", "3   ", 5, "3   "}}},
        {"a number set at a point is overwritten by one handed on later from before it",
         three,
         {{"3   ", "TT  ", 5, 100}, {"2   ", "VM  ", 1, 50}},
         {{0, "    ", "    ", 0, "1   "},
          {50, "VM  ", "2   ", 1, "1   "},
          {100, "TT  ", "2   ", 1, "2   "},
          {200, "    ", "2   ", 1, "3   "}}},
        {"an event merges into a point that an earlier one added",
         three,
         {{"2   ", "TT  ", 0, 50}, {"3   ", "VM  ", 5, 50.0003}},
         {{0, "    ", "    ", 0, "1   "},
          {50, "TT  ", "2   ", 5, "1   "},
          {100, "    ", "3   ", 5, "2   "},
          {200, "    ", "3   ", 5, "3   "}}},
    };
    // Shared by all cases, which sets two ways of dropping an event apart: 150 is on the road but
    // beyond a list ending at 100, whereas -1 has no position on the road at all.
    const THorizontalAlignment h = Straight(200);
    const TVerticalAlignment v = OnePercent(200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, since the merge changes the list in place.
        TMX12DStringElementList points = PointsOf(c.points, h, v);
        MergeGeometryPoints(h, v, EventsOf(c.events), points);
        // Stops the whole test on a wrong count, so the cases after it do not run, and neither
        // list is read past its end.
        ASSERT_EQ(points.size(), c.expected.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            SCOPED_TRACE("point " + std::to_string(k));
            const Expected& e = c.expected[k];
            const TMX12DStringElement& p = points[k];
            // A merged point keeps its own chainage: after the event at 100.0002 it is still
            // exactly 100.
            EXPECT_EQ(p.Chainage, e.chainage);
            EXPECT_EQ(p.VerticalCode.String(), e.code);
            EXPECT_EQ(p.VerticalNumber.String(), e.number);
            EXPECT_EQ(p.GradeChangeRate, e.rate);
            EXPECT_EQ(p.HorizontalNumber.String(), e.horizontalNumber);
            // On the straight north from (0, 0) at 1 %: (0, c), level c / 100, grade 0.01.
            EXPECT_EQ(p.X, 0);
            EXPECT_NEAR(p.Y, e.chainage, 1e-9);
            EXPECT_NEAR(p.Level, e.chainage / 100, 1e-9);
            EXPECT_NEAR(p.Grade, 0.01, 1e-12);
            EXPECT_EQ(p.HorizontalCode.String(), "    ");
        }
    }
}

// Random lists and events (events out of chainage order, on points and within or just beyond the
// tolerance of them, beyond the ends, given points that share a chainage): the one pass gives every
// field exactly as the rules applied one event after the other.
TEST(GeometryPoints, OnePassMergesAsEventByEvent) {
    const double length = 1000;
    const THorizontalAlignment h = Straight(length);
    const TVerticalAlignment v = OnePercent(length);
    // Holds the codes named in the rules, the blank, and VMX and TT, which no rule looks for, so
    // pairs that must leave a code alone are drawn too.
    const char* const codes[] = {"    ", "PBT ", "PBC ", "PAT ", "PAC ", "PC  ", "PT  ",
                                 "PCC ", "PRC ", "VM  ", "VX  ", "VMX ", "TT  "};
    const char* const numbers[] = {"    ", "0   ", "1   ", "2   ", "3   ", "12  "};
    // The 0 stands twice so that two draws in five use it, because a rate of 0 follows a rule of
    // its own.
    const double rates[] = {0, 0, 1.5, -2, 12.25};
    // The fixed seed repeats the same rounds on every run of a given build, so the round named in
    // a failure can be reproduced.
    std::mt19937 random(20261219);
    // Gives an index from 0 to n - 1. The count must be at least 1, because 0 - 1 wraps round to
    // the largest unsigned value.
    const auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const auto uniform = [&random](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    // The first four offsets are inside the tolerance of 0.0005 and the last three outside it, so
    // both merging and adding occur right at the limit.
    const double nearby[] = {0, 0.0003, -0.0003, 0.0004999, 0.0006, -0.0006, 0.002};
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Given points in increasing chainage, some sharing one (an element of no length).
        std::vector<Given> given;
        // Half the rounds start beyond 0, leaving room for events before the first point, where an
        // added point has a blank horizontal number.
        double at = pick(2) == 0 ? 0 : uniform(0, 50);
        const std::size_t count = 1 + pick(12);
        // The first chainage is at most 50, so at least one point is made and the draws from this
        // list below have something to pick. Long steps can pass the end of the road and cut the
        // list short.
        for (std::size_t k = 0; k < count && at <= length; ++k) {
            given.push_back({at, codes[pick(std::size(codes))], numbers[pick(std::size(numbers))],
                             rates[pick(std::size(rates))]});
            // One time in six the chainage stays and the next point shares it. Otherwise a third
            // of the steps are at most 0.002, so that the tolerances of neighbouring points
            // overlap and the choice of the first match matters.
            if (pick(6) != 0)
                at += pick(3) == 0 ? uniform(0.0001, 0.002) : uniform(1, 150);
        }
        TMX12DStringElementList points = PointsOf(given, h, v);
        TVerticalEventList events;
        // From 0 to 39 events; with none, the list has to come back unchanged.
        const std::size_t eventCount = pick(40);
        for (std::size_t k = 0; k < eventCount; ++k) {
            double c;
            switch (pick(4)) {
            case 0: // on or near a given point
                c = given[pick(given.size())].chainage + nearby[pick(std::size(nearby))];
                break;
            case 1: // on or near an earlier event
                // With no earlier event there is nothing to pick from, so the first one falls
                // anywhere along the road.
                c = events.empty() ? uniform(0, length)
                                   : events[pick(events.size())].Chainage + nearby[pick(std::size(nearby))];
                break;
            case 2: // anywhere, beyond the ends too
                c = uniform(-5, length + 5);
                break;
            default: // close after the event before it, as a curve's events come
                // The step may go back by up to 3, so even these runs of events are not strictly
                // in order of chainage.
                c = (events.empty() ? uniform(0, length) : events.back().Chainage) + uniform(-3, 10);
                break;
            }
            events.push_back({L(numbers[pick(std::size(numbers))]), L(codes[pick(std::size(codes))]),
                              rates[pick(std::size(rates))], c});
        }
        // Copied before either merge runs, as both change their list in place.
        TMX12DStringElementList expected = points;
        MergeOneByOne(h, v, events, expected);
        MergeGeometryPoints(h, v, events, points);
        ExpectSamePoints(points, expected);
        // Ends at the first failing round, since thousands more would bury its message.
        if (HasFailure())
            break;
    }
}

// The events of whole profiles through AddVerticalPoints, over a road of straights and arcs.
TEST(GeometryPoints, ProfilesMergeAsEventByEvent) {
    THorizontalAlignment h;
    // Straight 0-100 north, arc of radius 200 right 100-180, straight 180-300.
    {
        // Reuses the straight from (0, 0) to (0, 100), so the arc must begin at that end point,
        // with bearing 0 and chainage 100.
        THorizElement s = Straight(100).Elements.front();
        h.Elements.push_back(s);
        THorizElement a;
        a.Kind = heArc;
        a.StartX = 0;
        a.StartY = 100;
        a.StartBearing = 0;
        // The bearing turns by length over radius, 80 / 200 = 0.4 radians.
        a.EndBearing = 80.0 / 200;
        // A right-hand turn from north puts the centre at (200, 100), so the arc ends near (15.79,
        // 177.88).
        a.EndX = 200 - 200 * std::cos(a.EndBearing);
        a.EndY = 100 + 200 * std::sin(a.EndBearing);
        a.StartRadius = a.EndRadius = 200;
        a.RightHand = true;
        a.Length = 80;
        a.StartChainage = 100;
        a.EndChainage = 180;
        h.Elements.push_back(a);
        THorizElement t;
        t.Kind = heStraight;
        t.StartX = a.EndX;
        t.StartY = a.EndY;
        // The straight leaves along the arc's final bearing, so position and direction both run on
        // without a break, ending near (62.52, 288.41).
        t.StartBearing = t.EndBearing = a.EndBearing;
        t.EndX = a.EndX + 120 * std::sin(a.EndBearing);
        t.EndY = a.EndY + 120 * std::cos(a.EndBearing);
        t.Length = 120;
        t.StartChainage = 180;
        // 180 + 120 = 300, the chainage of the last intersection point in each profile.
        t.EndChainage = 300;
        h.Elements.push_back(t);
    }
    struct Vip {
        TVerticalIPKind kind;
        double chainage, level, length;
    };
    // Half of a curve's length lies on each side of its intersection point. In the first profile
    // the curves cover 100 to 140 and 140 to 180, so they meet at 140 and the second ends on the
    // arc's end. In the last, 99.9997 lies within the tolerance of the arc's start at 100.
    const std::vector<std::vector<Vip>> profiles = {
        // Crest and sag back to back, the first curve starting on the arc's start.
        {{vkGradeChange, 0, 10, 0},
         {vkParabola, 120, 12, 40},
         {vkParabola, 160, 10, 40},
         {vkGradeChange, 300, 14, 0}},
        // A grade change on an element start, a parabola over the arc's end, a curve at the far end.
        {{vkGradeChange, 0, 10, 0},
         {vkGradeChange, 100, 11, 0},
         {vkParabola, 180, 9, 30},
         {vkParabola, 300, 10, 20}},
        // Many short curves.
        {{vkGradeChange, 0, 0, 0},
         {vkParabola, 20, 1, 10},
         {vkGradeChange, 40, 0.5, 0},
         {vkParabola, 60, 2, 16},
         {vkParabola, 80, 0, 16},
         {vkGradeChange, 99.9997, 1, 0},
         {vkParabola, 150, 3, 50},
         {vkGradeChange, 300, 2, 0}},
    };
    for (std::size_t k = 0; k < profiles.size(); ++k) {
        SCOPED_TRACE("profile " + std::to_string(k));
        TVerticalAlignment v;
        for (const Vip& p : profiles[k])
            v.AddIP(p.kind, p.chainage, p.level, p.length, NullValue);
        // The alignment has to be built before its levels, grades and events are used, so a failed
        // build ends the test here.
        ASSERT_EQ(v.BuildGeometry(), "");
        TMX12DStringElementList points;
        // Lays down the points that both merges start from; the copy below has to be taken before
        // the vertical events go in.
        BuildGeometryElements(h, v, points);
        TMX12DStringElementList expected = points;
        // The expected side draws the events explicitly and applies them one by one, while
        // AddVerticalPoints gets only the alignments. A difference can therefore come from the
        // events it uses as well as from the way it merges them.
        MergeOneByOne(h, v, VerticalEvents(v), expected);
        AddVerticalPoints(h, v, points);
        ExpectSamePoints(points, expected);
    }
}
