#include "genio/MasterString.h"

#include "base/Basics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace genioconv {

namespace {

// ---- regular stations on a grid of tenths ----------------------------------------------------
//
// The spacing rules only ever step by whole tenths of a chainage unit: curve intervals are cut down
// to tenths, and the jumps to the next multiple of 5 or to the first tenth past an element's end
// are whole tenths as well. A regular station is therefore kept as a whole number of tenths from an
// origin, and its chainage is worked out from that count on its own, never by adding steps to a
// running double (which carries the rounding of every step into the next: 155 would come out as
// 155.00000000000006). The origin is 0, except after a first station off the grid (a first element
// shorter than 5 whose length is not a whole number of tenths): the stations then count from that
// one until the next multiple of 5 brings them back onto the grid. Such stations are not decimals
// of tenths, but each is still rounded once from its origin.

// Tenths in one regular interval.
constexpr long long RegularTenths = 50;
// Beyond this chainage the regular stations are not counted: from 2^56 (7.2e16) on, doubles are 16
// apart or more and a step of 5 cannot advance anyway; below 2^60 tenths every count and difference
// of counts fits a long long.
constexpr double MaxGridChainage = static_cast<double>(1LL << 60) / 10;
// A station more tenths than this past the one before it is out of any real range.
constexpr long double MaxTenthsStep = static_cast<long double>(1LL << 61);

// The double nearest tenths / 10. Both operands are exact doubles up to 2^53, and the quotient of
// two doubles is correctly rounded; beyond that the quotient is taken in extended precision.
double TenthsChainage(long long tenths) {
    constexpr long long exactLimit = 1LL << 53;
    if (tenths >= -exactLimit && tenths <= exactLimit)
        return static_cast<double>(tenths) / 10;
    return static_cast<double>(static_cast<long double>(tenths) / 10);
}

struct GridStation {
    double Origin = 0;
    long long Tenths = 0;

    // Origin + Tenths / 10, rounded once.
    double Chainage() const {
        if (Origin == 0)
            return TenthsChainage(Tenths);
        return static_cast<double>(Origin + static_cast<long double>(Tenths) / 10);
    }
    GridStation After(long long tenths) const { return {Origin, Tenths + tenths}; }
};

[[noreturn]] void ThrowNoAdvance(std::string_view name, double chainage) {
    // Written with to_chars: locale-free, "." whatever the user's settings.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, chainage).ptr;
    throw RunError("Alignment \"" + std::string(name) + "\": master stations do not advance at chainage " +
                   std::string(text, end) + "; its chainages are too large for the station spacing");
}

// The first regular station: Int(start / iv) * iv + iv, where Int cuts toward zero (the last
// multiple of iv at or before a start at or above 0, the first one at or after a negative start,
// then one interval on).
GridStation FirstStation(double start, double interval) {
    const long long n = std::llround(interval * 10);
    if (n < 1 || TenthsChainage(n) != interval) {
        // Not a whole number of tenths: the first station is off the grid and becomes its origin.
        // (Int + 1) is a whole number, exact as a double, so the product is rounded once.
        GridStation station;
        station.Origin = (std::trunc(start / interval) + 1) * interval;
        return station;
    }
    // k = Int(start / iv) in whole intervals. The estimate is corrected by comparing the chainages
    // as written with the start, so that a start on a multiple of iv counts as lying on it even
    // where the quotient of the two doubles misses the whole number by a rounding step.
    long long k = static_cast<long long>(std::trunc(static_cast<long double>(start) * 10 / n));
    if (start >= 0) {
        while (k > 0 && TenthsChainage(k * n) > start)
            --k;
        while (TenthsChainage((k + 1) * n) <= start)
            ++k;
    } else {
        while (k < 0 && TenthsChainage(k * n) < start)
            ++k;
        while (TenthsChainage((k - 1) * n) >= start)
            --k;
    }
    return {0, (k + 1) * n};
}

// The next multiple of 5 by the spacing rule: Trunc(ch / 5) * 5 + 5, Trunc cutting toward zero as
// integer division does.
GridStation NextMultipleOfFive(const GridStation& station) {
    if (station.Origin == 0)
        return {0, station.Tenths / RegularTenths * RegularTenths + RegularTenths};
    const double intervals = std::trunc(station.Chainage() / StationInterval);
    return {0, static_cast<long long>(intervals) * RegularTenths + RegularTenths};
}

// The first station a whole number of tenths on from `station` whose chainage lies beyond `end`:
// Trunc((end - ch) * 10 + 1) / 10 on from ch. False when that is out of any real range.
bool FirstTenthPast(const GridStation& station, double end, GridStation& past) {
    const double chainage = station.Chainage();
    const long double gap = (static_cast<long double>(end) - chainage) * 10;
    if (!(gap < MaxTenthsStep))
        return false;
    long long k = gap > 0 ? static_cast<long long>(std::floor(gap)) + 1 : 1;
    // Correct the estimate on the chainages as written: the station must lie beyond the end, and
    // the one a tenth before it must not.
    while (k > 1 && station.After(k - 1).Chainage() > end)
        --k;
    while (!(station.After(k).Chainage() > end))
        ++k;
    past = station.After(k);
    return true;
}

// Length of the straights that continue an element on either side when it is evaluated on its own.
// Any length well beyond the 5e-4 pull of the queries serves.
constexpr double LeadLength = 1;

// A straight of LeadLength that starts at (x, y) and `chainage` and runs along `bearing`, or, when
// `ending` is set, one that ends there.
THorizElement LeadStraight(double x, double y, double bearing, double chainage, bool ending) {
    THorizElement lead;
    lead.Kind = heStraight;
    const double sign = ending ? -1 : 1;
    const double farX = x + sign * LeadLength * std::sin(bearing);
    const double farY = y + sign * LeadLength * std::cos(bearing);
    lead.StartX = ending ? farX : x;
    lead.StartY = ending ? farY : y;
    lead.EndX = ending ? x : farX;
    lead.EndY = ending ? y : farY;
    lead.StartBearing = bearing;
    lead.EndBearing = bearing;
    lead.Length = LeadLength;
    lead.StartChainage = ending ? chainage - LeadLength : chainage;
    lead.EndChainage = ending ? chainage : chainage + LeadLength;
    return lead;
}

// Level at a chainage, where it lies. Inside the profile (where the level query answers) but within
// 5e-4 of one of its ends, the query would pull the chainage onto that end; the level is then
// taken along the profile's tangent at that end: level at the end + (chainage - end) * grade at
// the end. On the grade line that ends a profile this is exact; should a vertical curve of radius
// R reach the end, it is off by at most (5e-4)^2 / 2R.
double LevelWhereItLies(const TVerticalAlignment& vAlign, double chainage) {
    const double snapped = vAlign.SnapChainage(chainage);
    const bool inside = chainage > vAlign.IPs.front().Chainage && chainage < vAlign.IPs.back().Chainage;
    if (snapped == chainage || !inside)
        return vAlign.LevelAt(chainage);
    const double level = vAlign.LevelAt(snapped);
    const double grade = vAlign.GradeAt(snapped);
    if (level == NullValue || grade == NullValue)
        return vAlign.LevelAt(chainage);
    return CheckedDouble(level + (static_cast<long double>(chainage) - snapped) * grade);
}

} // namespace

double CurveStationInterval(double offset, double radius) {
    // c is half the chord whose mid-ordinate (sagitta) on a circle of this radius is `offset`:
    // r^2 = c^2 + (r - offset)^2.
    const double c = std::sqrt(2 * radius * offset - offset * offset);
    if (!(c >= 0.05))
        return 0.1;
    const double interval = std::trunc(c * 2 * 10) / 10;
    return interval > StationInterval ? StationInterval : interval;
}

int CompareStations(const TStationItem& a, const TStationItem& b) {
    if (a.Chainage == b.Chainage)
        return 0;
    return a.Chainage < b.Chainage ? -1 : 1;
}

TStationValues StationValuesAt(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                               double chainage) {
    TStationValues values;
    const THorizontalAlignment* h = &hAlign;
    THorizontalAlignment alone;
    const THorizElementList& list = hAlign.Elements;
    if (hAlign.SnapChainage(chainage) != chainage && chainage > list.front().StartChainage &&
        chainage < list.back().EndChainage) {
        // Inside the alignment but close enough to an end to be pulled onto it: evaluate the
        // element that holds the chainage on its own, continued by a straight on either side, so
        // that the nearest ends are LeadLength away.
        const THorizElement& e = list[static_cast<std::size_t>(hAlign.ElementIndexAt(chainage))];
        if (e.StartChainage <= chainage && chainage < e.EndChainage) {
            alone.Elements.push_back(LeadStraight(e.StartX, e.StartY, e.StartBearing, e.StartChainage, true));
            alone.Elements.push_back(e);
            alone.Elements.push_back(LeadStraight(e.EndX, e.EndY, e.EndBearing, e.EndChainage, false));
            h = &alone;
        }
    }
    h->PointAt(values.X, values.Y, chainage);
    if (values.X == NullValue || values.Y == NullValue)
        return values;
    values.Level = LevelWhereItLies(vAlign, chainage);
    values.Bearing = h->BearingAt(chainage);
    values.Radius = h->RadiusAt(chainage);
    return values;
}

void WriteMasterString(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                       const TMX12DStringElementList& elements, std::string_view name, OutputLines& output,
                       const AlignmentLabels* labels) {
    WriteMasterHeader(labels ? *labels : AlignmentLabels::Of(name), output);
    WriteMasterStations(hAlign, vAlign, elements, name, output);
}

void WriteMasterHeader(const AlignmentLabels& labels, OutputLines& output) {
    output.Add(records::FormatMaster);
    output.Add(records::OrderMaster);
    output.Add("080," + labels.Master + "," + labels.Geometry + std::string(records::TailMaster));
}

void WriteMasterStations(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                         const TMX12DStringElementList& elements, std::string_view name,
                         OutputLines& output) {

    const THorizElementList& list = hAlign.Elements;
    const THorizElement& first = list.front();
    double interval;
    if (first.Kind == heArc)
        interval = CurveStationInterval(StationChordOffset, first.StartRadius);
    else
        interval = first.Length <= StationInterval ? first.Length : StationInterval;
    // A first element of no length would give no interval at all; the regular spacing serves.
    if (!(interval > 0))
        interval = StationInterval;

    TStationList stations;
    const auto addStation = [&](double chainage, bool geometryPoint) {
        if (stations.size() >= MaxStations)
            throw RunError("Alignment \"" + std::string(name) + "\" needs more than " +
                           std::to_string(MaxStations) +
                           " master stations; its chainages are out of any real range");
        stations.push_back({chainage, geometryPoint});
    };

    const double start = first.StartChainage;
    const double end = list.back().EndChainage;
    const bool countable = std::fabs(start) < MaxGridChainage;
    if (!countable && start < end)
        ThrowNoAdvance(name, start);
    GridStation station = countable ? FirstStation(start, interval) : GridStation{};
    double ch = station.Chainage();
    int previousIndex = 0;
    while (countable && ch < end) {
        addStation(ch, false);
        const int m = hAlign.ElementIndexAt(ch);
        const double r = hAlign.ElementRadius(m);
        const long long step =
            r != NullValue ? std::llround(CurveStationInterval(StationChordOffset, r) * 10) : RegularTenths;
        GridStation next = station.After(step);
        // Entering another element: the next station falls on the next multiple of 5.
        if (step == RegularTenths && m != previousIndex)
            next = NextMultipleOfFive(station);
        // The next station would lie in another element: the first tenth, counted from this
        // station, past this element's end.
        if (hAlign.ElementIndexAt(next.Chainage()) != m &&
            !FirstTenthPast(station, list[static_cast<std::size_t>(m)].EndChainage, next))
            ThrowNoAdvance(name, ch);
        const double nextCh = next.Chainage();
        if (!(nextCh > ch))
            ThrowNoAdvance(name, ch);
        station = next;
        ch = nextCh;
        previousIndex = m;
    }
    for (const TMX12DStringElement& p : elements)
        addStation(p.Chainage, true);

    std::stable_sort(stations.begin(), stations.end(),
                     [](const TStationItem& a, const TStationItem& b) { return CompareStations(a, b) < 0; });

    // No two stations closer than 1e-6: a regular station that close to a geometry point is that
    // point, and of two points that close the first stands for both.
    std::size_t count = 0;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const TStationItem s = stations[i];
        if (count > 0 &&
            static_cast<long double>(s.Chainage) - stations[count - 1].Chainage < CoincidentTolerance) {
            if (s.GeometryPoint && !stations[count - 1].GeometryPoint)
                stations[count - 1] = s;
            continue;
        }
        stations[count++] = s;
    }
    stations.resize(count);

    for (const TStationItem& s : stations) {
        const TStationValues v = StationValuesAt(hAlign, vAlign, s.Chainage);
        if (v.X == NullValue || v.Y == NullValue)
            continue;
        output.AddReals({OutputValue(false, v.X), OutputValue(false, v.Y), OutputValue(true, v.Level)});
        output.AddReals(
            {OutputValue(false, s.Chainage), OutputValue(false, v.Bearing), OutputValue(false, v.Radius)});
    }
    output.Add(records::AlignmentEnd1);
    output.Add(records::AlignmentEnd2);
}

} // namespace genioconv
