/*
 * Builds a JSON document by hand and streams it piece by piece as events come in, so nothing
 * already written can be changed. A conversion calls Notice for an input as often as needed, then
 * InputDone for it, and Done once at the end; a listing calls Listed for each input, then
 * ListingDone. The first call writes the document's head, and the last closes the list and the
 * outer object. Flags kept between calls tell which brackets are open and whether a comma is due.
 */
#include "cli/JsonReport.h"

#include "base/Windows1252.h"
#include "convert/Assembly.h"

namespace genioconv {

namespace {

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Saved:
        return "saved";
    case Outcome::NothingToSave:
        return "nothingToSave";
    case Outcome::Cancelled:
        return "cancelled";
    case Outcome::Failed:
        return "failed";
    case Outcome::NotReached:
        return "notReached";
    }
    // Reached by a value that none of the cases names, so that the member still gets a word of the
    // report's vocabulary; both KindName functions end the same way.
    return "failed";
}

const char* KindName(DropKind kind) {
    switch (kind) {
    case DropKind::NoPoints:
        return "noPoints";
    case DropKind::HorizontalGeometry:
        return "horizontalGeometry";
    case DropKind::VerticalGeometry:
        return "verticalGeometry";
    case DropKind::UnsupportedTransition:
        return "unsupportedTransition";
    }
    return "noPoints";
}

const char* KindName(WarningKind kind) {
    switch (kind) {
    case WarningKind::LabelShared:
        return "labelShared";
    case WarningKind::LabelReplaced:
        return "labelReplaced";
    case WarningKind::PointAtOrigin:
        return "pointAtOrigin";
    case WarningKind::LinePassedOver:
        return "linePassedOver";
    case WarningKind::BlockNotWritten:
        return "blockNotWritten";
    case WarningKind::FieldsReadByPlace:
        return "fieldsReadByPlace";
    case WarningKind::ElementWithoutRadius:
        return "elementWithoutRadius";
    }
    return "linePassedOver";
}

// The strings written, by the words a summary uses for them.
std::string Written(const std::map<std::string, std::size_t>& byType) {
    // The codes are the keys that OutputAssembly::Add counts under, and the table's order is the
    // order of the members. A type without strings is written as 0: {"3D": 2} gives design 2 and
    // the other three 0. A code missing from this table would not show up in the report.
    static const std::pair<const char*, const char*> Names[] = {
        {"3D", "design"}, {"5D", "interfaceCut"}, {"12D", "geometry"}, {"6D", "masterAlignment"}};
    std::string text = "{";
    for (const auto& [code, name] : Names) {
        const auto found = byType.find(code);
        if (text.size() > 1)
            text += ",";
        text += JsonString(name) + ":" + std::to_string(found == byType.end() ? 0 : found->second);
    }
    return text + "}";
}

// File and line are left out when unknown (empty, or not above 0), while whileSaving is written
// either way.
std::string Failure(const RunFailure& failure) {
    std::string text = "{\"message\":" + JsonString(failure.Message);
    if (!failure.File.empty())
        text += ",\"file\":" + JsonString(failure.File);
    if (failure.Line > 0)
        text += ",\"line\":" + std::to_string(failure.Line);
    return text + ",\"whileSaving\":" + (failure.WhileSaving ? "true" : "false") + "}";
}

// A size above 1 means that something follows the opening bracket, so a comma is due; no names
// give [].
std::string Names(const std::vector<std::string>& names) {
    std::string text = "[";
    for (const std::string& name : names)
        text += (text.size() > 1 ? "," : "") + JsonString(name);
    return text + "]";
}

} // namespace

std::string JsonString(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string json = "\"";
    json.reserve(text.size() + 2);
    for (std::size_t k = 0; k < text.size();) {
        const auto c = static_cast<unsigned char>(text[k]);
        // The sequence length that the lead byte promises. 0 marks bytes that cannot start a
        // character: continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1, which could begin only
        // overlong forms, and 0xF5 upwards.
        const std::size_t length = c < 0x80                ? 1
                                   : c >= 0xC2 && c < 0xE0 ? 2
                                   : c >= 0xE0 && c < 0xF0 ? 3
                                   : c >= 0xF0 && c < 0xF5 ? 4
                                                           : 0;
        // One replacement for each bad byte, not for each broken sequence. E2 82 at the end of the
        // text promises three bytes but has two, so E2 is replaced, then 82, which cannot lead.
        // Moving on by a single byte keeps a good character that follows a broken lead: E2 41
        // gives U+FFFD and then A.
        if (length == 0 || k + length > text.size() || !IsUtf8(text.substr(k, length))) {
            json += "\\ufffd";
            ++k;
            continue;
        }
        if (length > 1) {
            json.append(text.substr(k, length));
        } else if (c == '"' || c == '\\') {
            json.push_back('\\');
            json.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            json += "\\u00";
            json.push_back(Hex[c >> 4]);
            json.push_back(Hex[c & 15]);
        } else {
            json.push_back(static_cast<char>(c));
        }
        k += length;
    }
    return json + "\"";
}

JsonReport::JsonReport(std::ostream& out) : out_(out) {}

// The first call fixes the list's name; later calls do nothing, whatever name they pass. One
// report object therefore serves either a conversion or a listing.
void JsonReport::BeginDocument(const char* list) {
    if (begun_)
        return;
    begun_ = true;
    out_ << "{\"genioconv\":" << JsonString(Version()) << ",\"reportVersion\":" << ReportFormatVersion
         << ",\"" << list << "\":[";
}

// Opens the input's object at its first notice, or at InputDone when it had none. It does not
// close an object left open, so the notices of different inputs must not interleave.
void JsonReport::BeginInput(const std::string& input) {
    BeginDocument("inputs");
    if (inInput_ && input == input_)
        return;
    out_ << (anyEntry_ ? "," : "") << "\n{\"input\":" << JsonString(input) << ",\"notices\":[";
    anyEntry_ = true;
    inInput_ = true;
    anyNotice_ = false;
    input_ = input;
}

// The parameter's type is qualified because inside the class the plain name means this method. The
// separator goes out before the kind is looked at, so a notice must hold either a dropped string
// or a warning.
void JsonReport::Notice(const std::string& input, const genioconv::Notice& notice) {
    BeginInput(input);
    out_ << (anyNotice_ ? ",\n" : "\n");
    anyNotice_ = true;
    if (notice.Dropped) {
        const DroppedString& d = *notice.Dropped;
        // The line is one-based already, and the kind is a fixed word that needs no escaping.
        out_ << "{\"type\":\"dropped\",\"file\":" << JsonString(input) << ",\"line\":" << d.Line
             << ",\"model\":" << JsonString(d.Model) << ",\"string\":" << JsonString(d.Name)
             << ",\"reason\":" << JsonString(d.Reason) << ",\"kind\":\"" << KindName(d.Kind) << "\"}";
    } else if (notice.Warning) {
        const StringWarning& w = *notice.Warning;
        out_ << "{\"type\":\"warning\",\"file\":" << JsonString(input) << ",\"line\":" << w.Line
             << ",\"model\":" << JsonString(w.Model) << ",\"string\":" << JsonString(w.Name)
             << ",\"message\":" << JsonString(w.Text) << ",\"kind\":\"" << KindName(w.Kind) << "\"}";
    }
}

void JsonReport::InputDone(const InputReport& report) {
    BeginInput(report.Input);
    const AssemblySummary& summary = report.Summary;
    // Closes the notices array that BeginInput left open. The two counts cover all the notices
    // reported, also those past KeptNotices that the summary does not store.
    out_ << "],\"output\":" << JsonString(report.Output) << ",\"format\":\""
         << (report.Format == OutputFormat::LandXml ? "landxml" : "genio") << "\",\"outcome\":\""
         << OutcomeName(report.End)
         << "\",\"exitStatus\":" << report.ExitStatus << ",\"models\":" << summary.ModelsWalked
         << ",\"written\":" << Written(summary.StringsByType) << ",\"droppedCount\":" << summary.DroppedCount
         << ",\"warningCount\":" << summary.WarningCount;
    if (!report.Failure.Message.empty())
        out_ << ",\"failure\":" << Failure(report.Failure);
    if (!report.MissingModels.empty())
        out_ << ",\"missingModels\":" << Names(report.MissingModels);
    out_ << "}";
    // With the object closed, the same name given again as a later input opens an object of its
    // own.
    inInput_ = false;
}

// Beginning the document here too gives a run without inputs a complete report with an empty list.
// The failure and missing models below belong to the whole call, beside those of the single
// inputs.
void JsonReport::Done(const ConversionReport& report) {
    BeginDocument("inputs");
    out_ << "\n]";
    if (!report.Output.empty())
        out_ << ",\"output\":" << JsonString(report.Output);
    out_ << ",\"outcome\":\"" << OutcomeName(report.End) << "\"";
    if (!report.Failure.Message.empty())
        out_ << ",\"failure\":" << Failure(report.Failure);
    if (!report.MissingModels.empty())
        out_ << ",\"missingModels\":" << Names(report.MissingModels);
    out_ << ",\"exitStatus\":" << report.ExitStatus << "}\n" << std::flush;
}

// Writes the entry in one go, so it needs none of the open-input state and shares just the comma
// flag with conversions.
void JsonReport::Listed(const std::string& input, const ModelsReport& report) {
    BeginDocument("listings");
    out_ << (anyEntry_ ? "," : "") << "\n{\"input\":" << JsonString(input) << ",\"models\":[";
    anyEntry_ = true;
    bool first = true;
    for (const ModelListing& model : report.Models) {
        const ModelContents& holds = model.Holds;
        // HeaderLine is an index from 0; adding 1 makes it a line number like those in the
        // notices.
        out_ << (first ? "\n" : ",\n") << "{\"name\":" << JsonString(model.Name)
             << ",\"line\":" << model.HeaderLine + 1
             << ",\"hasAlignment\":" << (model.HasAlignment ? "true" : "false")
             << ",\"holds\":{\"pointStrings\":" << holds.PointStrings
             << ",\"interfaceStrings\":" << holds.InterfaceStrings
             << ",\"superStrings\":" << holds.SuperStrings << ",\"alignments\":" << holds.Alignments
             << ",\"superAlignments\":" << holds.SuperAlignments
             << "},\"contents\":" << JsonString(model.Contents) << "}";
        first = false;
    }
    out_ << "],\"exitStatus\":" << report.ExitStatus;
    if (!report.Failure.Message.empty())
        out_ << ",\"failure\":" << Failure(report.Failure);
    out_ << "}";
}

// Must come last, as it closes the document; the flush hands the complete text on to the stream's
// reader.
void JsonReport::ListingDone(int exitStatus) {
    BeginDocument("listings");
    out_ << "\n],\"exitStatus\":" << exitStatus << "}\n" << std::flush;
}

} // namespace genioconv
