/*
 * Builds a LandXML document as text and passes it to a byte sink in large writes. Calls come as
 * BeginModel, then alignments and point strings, then EndModel, with Finish last; flags guard that
 * order and a breach throws std::logic_error. Strings are composed in piece_, and Emit moves each
 * piece to buffer_, bound for the sink, or to the spill store of its group. EndModel puts the
 * spilled groups behind the streamed one.
 */
#include "landxml/LandXmlWriter.h"

#include "geometry/HorizontalElements.h"
#include "landxml/XmlText.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace genioconv {

namespace {

// Bytes gathered before they are handed to the sink.
constexpr std::size_t WriteSize = 1 << 16;

// Indexed by the Group enum, so the order here must match its values 0, 1 and 2.
const char* const GroupTags[] = {"Alignments", "PlanFeatures", "CgPoints"};

// 64-bit FNV-1a: what the groups remember of each name written in them.
std::uint64_t NameHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Without the cast, a byte above 0x7F would sign-extend where char is signed and disturb
        // the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Escaped(std::string_view utf8) {
    std::string text;
    AppendXmlAttribute(text, utf8);
    return text;
}

// ` name="value"`, the value a number.
void AppendNumberAttribute(std::string& out, const char* name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendXmlNumber(out, value);
    out += '"';
}

// A radius of a spiral end: INF at a straight end.
void AppendRadiusAttribute(std::string& out, const char* name, double radius) {
    // Tested first because AppendXmlNumber throws on NullValue.
    if (radius == NullValue) {
        out += ' ';
        out += name;
        out += "=\"INF\"";
    } else {
        AppendNumberAttribute(out, name, radius);
    }
}

// <Tag>northing easting</Tag> on a line of its own.
void AppendPosition(std::string& out, const char* indent, const char* tag, const TPlanPosition& p) {
    out += indent;
    out += '<';
    out += tag;
    out += '>';
    AppendXmlNumber(out, p.Y);
    out += ' ';
    AppendXmlNumber(out, p.X);
    out += "</";
    out += tag;
    out += ">\n";
}

constexpr const char* ElementIndent = "        ";
constexpr const char* PointIndent = "          ";

// One horizontal element as its LandXML element.
void AppendElement(std::string& out, const TElementDescription& d) {
    out += ElementIndent;
    switch (d.Kind) {
    case heStraight:
        out += "<Line";
        AppendNumberAttribute(out, "staStart", d.StartChainage);
        AppendNumberAttribute(out, "length", d.Length);
        out += ">\n";
        AppendPosition(out, PointIndent, "Start", d.Start);
        AppendPosition(out, PointIndent, "End", d.End);
        out += ElementIndent;
        out += "</Line>\n";
        break;
    case heArc:
        out += d.Clockwise ? "<Curve rot=\"cw\"" : "<Curve rot=\"ccw\"";
        AppendNumberAttribute(out, "radius", d.StartRadius);
        AppendNumberAttribute(out, "length", d.Length);
        AppendNumberAttribute(out, "staStart", d.StartChainage);
        out += ">\n";
        AppendPosition(out, PointIndent, "Start", d.Start);
        AppendPosition(out, PointIndent, "Center", d.Centre);
        AppendPosition(out, PointIndent, "End", d.End);
        if (d.PI.IsSet())
            AppendPosition(out, PointIndent, "PI", d.PI);
        out += ElementIndent;
        out += "</Curve>\n";
        break;
    // Every kind other than straight and arc lands here and is written as a clothoid.
    default:
        out += d.Clockwise ? "<Spiral rot=\"cw\"" : "<Spiral rot=\"ccw\"";
        AppendNumberAttribute(out, "length", d.Length);
        AppendRadiusAttribute(out, "radiusStart", d.StartRadius);
        AppendRadiusAttribute(out, "radiusEnd", d.EndRadius);
        out += " spiType=\"clothoid\"";
        AppendNumberAttribute(out, "staStart", d.StartChainage);
        out += ">\n";
        AppendPosition(out, PointIndent, "Start", d.Start);
        if (d.PI.IsSet())
            AppendPosition(out, PointIndent, "PI", d.PI);
        AppendPosition(out, PointIndent, "End", d.End);
        out += ElementIndent;
        out += "</Spiral>\n";
        break;
    }
}

// One element of the profile: "station elevation" with its curve's attributes.
void AppendProfileElement(std::string& out, const TProfileElement& e) {
    out += "          ";
    // Remembers which element the switch opens, so that the shared tail closes the same one.
    const char* tag = "PVI";
    switch (e.Kind) {
    case pkParabola:
        tag = "ParaCurve";
        out += "<ParaCurve";
        AppendNumberAttribute(out, "length", e.Length);
        out += '>';
        break;
    case pkCircle:
        tag = "CircCurve";
        out += "<CircCurve";
        AppendNumberAttribute(out, "length", e.Length);
        AppendNumberAttribute(out, "radius", e.Radius);
        out += '>';
        break;
    default:
        out += "<PVI>";
        break;
    }
    AppendXmlNumber(out, e.Station);
    out += ' ';
    AppendXmlNumber(out, e.Elevation);
    out += "</";
    out += tag;
    out += ">\n";
}

} // namespace

void SetLocalDateTime(LandXmlDocument& document, std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    // The Windows call takes the result first and the time second, the reverse of localtime_r.
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    document.Date = text;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    document.Time = text;
}

LandXmlWriter::LandXmlWriter(ByteSink& sink, const LandXmlDocument& document, SpillFactory spills)
    : sink_(sink), spills_(std::move(spills)) {
    LandXmlDocument dated = document;
    // One missing field replaces both, so that date and time come from the same instant; a Date
    // given without a Time is overwritten.
    if (dated.Date.empty() || dated.Time.empty())
        SetLocalDateTime(dated, std::time(nullptr));
    buffer_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.2 "
               "http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd\" version=\"1.2\" date=\"";
    AppendXmlAttribute(buffer_, dated.Date);
    buffer_ += "\" time=\"";
    AppendXmlAttribute(buffer_, dated.Time);
    buffer_ += "\">\n"
               "  <Units>\n"
               "    <Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
               "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"radians\" "
               "directionUnit=\"radians\"/>\n"
               "  </Units>\n"
               "  <Application name=\"";
    AppendXmlAttribute(buffer_, dated.ApplicationName);
    buffer_ += '"';
    if (!dated.ApplicationVersion.empty()) {
        buffer_ += " version=\"";
        AppendXmlAttribute(buffer_, dated.ApplicationVersion);
        buffer_ += '"';
    }
    buffer_ += "/>\n  <Project name=\"";
    AppendXmlAttribute(buffer_, dated.Project);
    buffer_ += "\"/>\n";
}

// Flushes nothing: without Finish, the text still in buffer_ and the closing root tag do not reach
// the sink.
LandXmlWriter::~LandXmlWriter() = default;

void LandXmlWriter::RequireModel(const char* call) const {
    if (finished_ || !inModel_)
        throw std::logic_error(std::string(call) + " outside a model of the LandXML output");
}

void LandXmlWriter::BeginModel(std::string_view name) {
    if (finished_ || inModel_)
        throw std::logic_error("BeginModel within a model, or after the LandXML output was finished");
    inModel_ = true;
    // Escaped once here, since Emit pastes it unchanged into the opening tag of each group.
    modelName_ = Escaped(name);
}

void LandXmlWriter::EndModel() {
    RequireModel("EndModel");
    if (inString_)
        throw std::logic_error("EndModel within a point string of the LandXML output");
    const auto close = [this](int group) {
        buffer_ += "  </";
        buffer_ += GroupTags[group];
        buffer_ += ">\n";
    };
    // The group that streamed ends; those that gathered aside follow in the order they opened.
    for (int k = 0; k < opened_; ++k) {
        const int group = order_[k];
        if (k > 0) {
            // Drain writes straight to the sink, so the previous group's closing tag must leave
            // buffer_ first. With PlanFeatures opened before CgPoints, the sink gets the end of
            // PlanFeatures, the spilled CgPoints text, then the end of CgPoints.
            Flush();
            groups_[group].Spill->Drain(sink_);
        }
        close(group);
    }
    // Names need to be unique within one model's group only, so the hashes go; the Spill objects
    // stay for later models.
    for (GroupState& state : groups_) {
        state.Open = false;
        state.Names.clear();
    }
    opened_ = 0;
    inModel_ = false;
    FlushWhenFull();
}

void LandXmlWriter::Emit(Group group) {
    GroupState& state = groups_[group];
    if (!state.Open) {
        state.Open = true;
        std::string open = "  <";
        open += GroupTags[group];
        open += " name=\"";
        open += modelName_;
        open += "\">\n";
        // Position 0 marks the streaming group. A model that starts with an alignment and goes on
        // with a string of one point gets order_ = {0, 2}, and its CgPoints wait in a spill store.
        order_[opened_++] = group;
        if (opened_ == 1) {
            buffer_ += open;
        } else {
            // Made only when a group first has to wait. An empty factory, or one that returns
            // null, falls back to memory.
            if (!state.Spill)
                state.Spill = spills_ ? spills_() : nullptr;
            if (!state.Spill)
                state.Spill = std::make_unique<MemorySpill>();
            state.Spill->Append(open);
        }
    }
    if (group == order_[0]) {
        buffer_ += piece_;
        FlushWhenFull();
    } else {
        state.Spill->Append(piece_);
    }
    piece_.clear();
}

void LandXmlWriter::Flush() {
    if (!buffer_.empty())
        sink_.Write(buffer_);
    buffer_.clear();
}

void LandXmlWriter::FlushWhenFull() {
    if (buffer_.size() >= WriteSize)
        Flush();
}

// Records the name it returns, so a second call for the same item would number it. Two different
// names with equal hashes cost the later one a needless suffix, but a true repeat is not missed.
// Three strings named A become A, A-1 and A-2; if another string already took A-1, the second A
// becomes A-2.
std::string LandXmlWriter::UniqueName(Group group, std::string_view name) {
    // The escaped form is compared, because names that differ only in unusable bytes get the same
    // "?" there and would clash in the output.
    std::string escaped = Escaped(name);
    std::unordered_set<std::uint64_t>& names = groups_[group].Names;
    if (names.insert(NameHash(escaped)).second)
        return escaped;
    for (unsigned long n = 1;; ++n) {
        std::string candidate = escaped + "-" + std::to_string(n);
        if (names.insert(NameHash(candidate)).second)
            return candidate;
    }
}

void LandXmlWriter::PointText(const Point& p, std::string& text) {
    text.clear();
    AppendXmlNumber(text, p.Y);
    text += ' ';
    AppendXmlNumber(text, p.X);
    if (p.Z != NullValue) {
        text += ' ';
        AppendXmlNumber(text, p.Z);
    }
}

void LandXmlWriter::BeginPointString(std::string_view name) {
    RequireModel("BeginPointString");
    if (inString_)
        throw std::logic_error("BeginPointString within a point string of the LandXML output");
    inString_ = true;
    stringName_ = name;
    points_ = 0;
}

void LandXmlWriter::AddPoint(double x, double y, double z) {
    if (!inString_)
        throw std::logic_error("AddPoint outside a point string of the LandXML output");
    // A skipped point does not break the string: the points on either side are joined by one Line.
    // A level that is not finite drops only the level, which AppendXmlNumber would otherwise
    // reject.
    if (x == NullValue || y == NullValue || !std::isfinite(x) || !std::isfinite(y))
        return;
    // Each point's text is made once: it ends one line and starts the next.
    PointText({x, y, z == NullValue || !std::isfinite(z) ? NullValue : z}, pointText_);
    ++points_;
    if (points_ > 1) {
        // The PlanFeature opens only at the second point, when the string can no longer be a
        // CgPoint. Points A, B, C write nothing at A, the opening tags and line A-B at B, and line
        // B-C at C.
        if (points_ == 2) {
            piece_ += "    <PlanFeature name=\"";
            AppendXmlAttribute(piece_, stringName_);
            piece_ += "\">\n      <CoordGeom>\n";
        }
        piece_ += "        <Line><Start>";
        piece_ += lastText_;
        piece_ += "</Start><End>";
        piece_ += pointText_;
        piece_ += "</End></Line>\n";
        Emit(PlanFeaturesGroup);
    }
    // The new text becomes the start of the next Line without a copy; what lands in pointText_ is
    // stale and PointText clears it.
    lastText_.swap(pointText_);
}

void LandXmlWriter::EndPointString() {
    if (!inString_)
        throw std::logic_error("EndPointString outside a point string of the LandXML output");
    inString_ = false;
    // Only accepted points are counted. At 0 neither branch runs, so the string opens no group.
    if (points_ == 1) {
        piece_ += "    <CgPoint name=\"";
        piece_ += UniqueName(CgPointsGroup, stringName_);
        piece_ += "\">";
        piece_ += lastText_;
        piece_ += "</CgPoint>\n";
        Emit(CgPointsGroup);
    } else if (points_ > 1) {
        piece_ += "      </CoordGeom>\n    </PlanFeature>\n";
        Emit(PlanFeaturesGroup);
    }
}

void LandXmlWriter::Alignment(std::string_view name, const THorizontalAlignment& horizontal,
                              const TVerticalAlignment* vertical, double startChainage) {
    RequireModel("Alignment");
    if (inString_)
        throw std::logic_error("Alignment within a point string of the LandXML output");
    const THorizElementList& elements = horizontal.Elements;
    if (elements.empty())
        return;
    // Elements of no length (the zero-length straight of an angle point, a spiral of length 0)
    // carry nothing a receiver draws; they are left out unless nothing else is left.
    const auto written = [](const THorizElement& e) {
        return e.Length != NullValue && e.Length >= CoincidentTolerance;
    };
    // Stays false when every element is too short; the loop below then writes them all, so that
    // CoordGeom is not left empty.
    bool any = false;
    for (const THorizElement& e : elements)
        any = any || written(e);

    // Taken after the return for an empty alignment, so that one uses up no name.
    const std::string unique = UniqueName(AlignmentsGroup, name);
    // Measured between the outer chainages, not summed, so left-out elements do not change it:
    // 1000 to 1250.5 gives 250.5. The cast makes the whole subtraction run in long double.
    const double length =
        CheckedDouble(static_cast<long double>(elements.back().EndChainage) - elements.front().StartChainage);
    piece_ += "    <Alignment name=\"";
    piece_ += unique;
    piece_ += '"';
    AppendNumberAttribute(piece_, "length", length);
    AppendNumberAttribute(piece_, "staStart", startChainage);
    piece_ += ">\n      <CoordGeom>\n";
    for (const THorizElement& e : elements) {
        if (any && !written(e))
            continue;
        AppendElement(piece_, DescribeElement(e));
        // Emitting per element keeps piece_ short on long alignments. The first call also carries
        // the Alignment opening tag.
        Emit(AlignmentsGroup);
    }
    piece_ += "      </CoordGeom>\n";
    if (vertical != nullptr && vertical->ProfileElementCount() > 0) {
        piece_ += "      <Profile>\n        <ProfAlign name=\"";
        // Reuses the alignment's name; asking UniqueName again would return it with a number.
        piece_ += unique;
        piece_ += "\">\n";
        for (std::size_t i = 0; i < vertical->ProfileElementCount(); ++i) {
            AppendProfileElement(piece_, vertical->ProfileElement(i));
            if (piece_.size() >= WriteSize)
                Emit(AlignmentsGroup);
        }
        piece_ += "        </ProfAlign>\n      </Profile>\n";
    }
    piece_ += "    </Alignment>\n";
    Emit(AlignmentsGroup);
}

void LandXmlWriter::Finish() {
    if (finished_ || inModel_)
        throw std::logic_error("Finish within a model, or twice, of the LandXML output");
    // Set before the write, so that a Finish whose write throws cannot run again and append the
    // closing tag twice.
    finished_ = true;
    buffer_ += "</LandXML>\n";
    Flush();
}

} // namespace genioconv
