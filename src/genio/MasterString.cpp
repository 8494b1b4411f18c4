#include "genio/MasterString.h"

#include "base/Basics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace genioconv {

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

void WriteMasterString(const THorizontalAlignment& hAlign, const TVerticalAlignment& vAlign,
                       const TMX12DStringElementList& elements, std::string_view name, OutputLines& output) {
    output.Add(records::FormatMaster);
    output.Add(records::OrderMaster);
    output.Add("080," + MasterLabel(name) + "," + GeometryLabel(name) + std::string(records::TailMaster));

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
    const auto addStation = [&](double chainage) {
        if (stations.size() >= MaxStations)
            throw RunError("Alignment \"" + std::string(name) + "\" needs more than " +
                           std::to_string(MaxStations) +
                           " master stations; its chainages are out of any real range");
        stations.push_back({chainage});
    };

    double ch = std::trunc(first.StartChainage / interval) * interval + interval;
    const double end = list.back().EndChainage;
    int previousIndex = 0;
    while (ch < end) {
        addStation(ch);
        const int m = hAlign.ElementIndexAt(ch);
        const double r = hAlign.ElementRadius(m);
        double iv = r != NullValue ? CurveStationInterval(StationChordOffset, r) : StationInterval;
        if (iv == StationInterval && m != previousIndex) {
            // Entering another element: the next station falls on the next multiple of 5.
            iv = StationInterval - (ch - std::trunc(ch / StationInterval) * StationInterval);
        }
        if (hAlign.ElementIndexAt(ch + iv) != m) {
            // The next station would lie in another element: the first multiple of 0.1, counted
            // from ch, past this element's end.
            iv = std::trunc((list[static_cast<std::size_t>(m)].EndChainage - ch) * 10 + 1) / 10;
        }
        const double next = ch + iv;
        if (!(next > ch)) {
            // Written with to_chars: locale-free, "." whatever the user's settings.
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, ch).ptr;
            throw RunError("Alignment \"" + std::string(name) +
                           "\": master stations do not advance at chainage " + std::string(text, end) +
                           "; its chainages are too large for the station spacing");
        }
        ch = next;
        previousIndex = m;
    }
    for (const TMX12DStringElement& p : elements)
        addStation(p.Chainage);

    std::stable_sort(stations.begin(), stations.end(),
                     [](const TStationItem& a, const TStationItem& b) { return CompareStations(a, b) < 0; });

    bool havePrevious = false;
    double previous = 0;
    for (const TStationItem& station : stations) {
        if (havePrevious && station.Chainage == previous)
            continue;
        havePrevious = true;
        previous = station.Chainage;
        double x, y;
        hAlign.PointAt(x, y, station.Chainage);
        if (x == NullValue || y == NullValue)
            continue;
        const double level = vAlign.LevelAt(station.Chainage);
        const double bearing = hAlign.BearingAt(station.Chainage);
        const double radius = hAlign.RadiusAt(station.Chainage);
        output.AddReals({OutputValue(false, x), OutputValue(false, y), OutputValue(true, level)});
        output.AddReals(
            {OutputValue(false, station.Chainage), OutputValue(false, bearing), OutputValue(false, radius)});
    }
    output.Add(records::AlignmentEnd1);
    output.Add(records::AlignmentEnd2);
}

} // namespace genioconv
