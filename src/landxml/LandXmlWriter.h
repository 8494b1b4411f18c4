// A LandXML 1.2 document of converted strings, written string by string in file order to a sink of
// bytes, so that memory does not grow with the output.
//
// What is written:
//   LandXML (namespace http://www.landxml.org/schema/LandXML-1.2, version 1.2, date, time)
//     Units/Metric: meter, squareMeter, cubicMeter, radians for angles and directions
//     Application (name, version), Project (the input's stem)
//     per model that holds alignments, one Alignments (the model's name) of
//       Alignment (name, length, staStart)
//         CoordGeom: one Line, Curve or Spiral per horizontal element, in order (elements of no
//           length are left out): Line (staStart, length; Start, End), Curve (rot, radius,
//           length, staStart; Start, Center, End, PI), Spiral (rot, length, radiusStart,
//           radiusEnd, "INF" at a straight end, spiType clothoid, staStart; Start, PI, End)
//         Profile/ProfAlign (the alignment's name), when there is a profile: PVI, ParaCurve
//           (length), CircCurve (length, radius) in station order, each "station elevation"
//     per model that holds point strings of two points or more, one PlanFeatures (the model's
//       name) of PlanFeature (name) holding a CoordGeom of one Line from each point to the next
//     per model that holds strings of one point, one CgPoints (the model's name) of CgPoint (name)
// Points are "northing easting", or "northing easting elevation" where a point has a level. Numbers
// are the shortest text that reads back to the same double. Names come in UTF-8 (LandXmlName
// converts the program's own) and are escaped; a name repeated within one Alignments or CgPoints
// (where LandXML wants each once) gets "-1", "-2", ... as the GENIO names table numbers repeated
// master strings. A Curve turning a half circle or more has no PI (its end tangents do not meet
// ahead of it), nor has a Spiral that turns that far.
//
// The groups of a model are written in the order in which its strings first need them. The first
// streams to the sink; the others gather in spill stores (made by the SpillFactory: in memory unless
// the caller gives files) and follow it when the model ends.
#pragma once

#include "geometry/HorizontalAlignment.h"
#include "geometry/VerticalAlignment.h"
#include "landxml/ByteSink.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace genioconv {

// What the document says of itself. Texts are UTF-8.
struct LandXmlDocument {
    std::string Project; // the input's stem
    std::string ApplicationName = "genioconv";
    std::string ApplicationVersion;
    std::string Date; // YYYY-MM-DD
    std::string Time; // hh:mm:ss
};

// The local date and time of `when` as the document writes them.
void SetLocalDateTime(LandXmlDocument& document, std::time_t when);

class LandXmlWriter {
public:
    // Begins the document: the XML declaration (UTF-8), the root, Units, Application and Project.
    // Nothing reaches the sink before it is worth a write, or before Finish.
    LandXmlWriter(ByteSink& sink, const LandXmlDocument& document, SpillFactory spills = {});
    ~LandXmlWriter();
    LandXmlWriter(const LandXmlWriter&) = delete;
    LandXmlWriter& operator=(const LandXmlWriter&) = delete;

    // The strings of one model follow, up to EndModel. Strings outside a model, or a model left
    // open, throw std::logic_error, as does any call after Finish.
    void BeginModel(std::string_view name);
    void EndModel();

    // A point string, its points in order; X easting, Y northing, Z level (NullValue: none). A
    // point without a position is passed over. A string of one point is a CgPoint; one of none
    // writes nothing.
    void BeginPointString(std::string_view name);
    void AddPoint(double x, double y, double z = NullValue);
    void EndPointString();

    // An alignment string: its horizontal elements, its profile when `vertical` is given and holds
    // VIPs, `startChainage` its staStart. An alignment without elements writes nothing.
    void Alignment(std::string_view name, const THorizontalAlignment& horizontal,
                   const TVerticalAlignment* vertical, double startChainage);

    // Closes the document and hands every byte left to the sink.
    void Finish();

private:
    enum Group { AlignmentsGroup = 0, PlanFeaturesGroup = 1, CgPointsGroup = 2, GroupCount = 3 };
    struct GroupState {
        bool Open = false; // holds something in the model being written
        std::unique_ptr<SpillStore> Spill;
        std::unordered_set<std::uint64_t> Names; // of the names written in it, a hash each
    };
    struct Point {
        double X, Y, Z;
    };

    void RequireModel(const char* call) const;
    // Appends `piece_` to the group: straight into the document when the group streams, else to
    // its spill. The group opens first when this is its first piece in the model.
    void Emit(Group group);
    void Flush();
    void FlushWhenFull();
    // The name as written in the group: escaped, with a number when it is already there.
    std::string UniqueName(Group group, std::string_view name);
    // "northing easting" or "northing easting elevation".
    static void PointText(const Point& p, std::string& text);

    ByteSink& sink_;
    SpillFactory spills_;
    std::string buffer_; // bytes of the document not yet written
    std::string piece_;  // what is being composed for a group
    GroupState groups_[GroupCount];
    // The groups of the model in the order they opened; the first writes straight into the
    // document.
    int order_[GroupCount] = {};
    int opened_ = 0;
    bool inModel_ = false;
    bool finished_ = false;
    std::string modelName_; // escaped
    // The point string being written.
    bool inString_ = false;
    std::string stringName_;
    std::size_t points_ = 0;
    std::string lastText_, pointText_; // the last point's text and the new one's
};

} // namespace genioconv
