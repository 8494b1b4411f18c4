// The run's report as a JSON document on standard output (`--report json`), for the scripts of a
// pipeline: written as the run goes, each input's notices as they arise, so that a run with a
// million warnings needs no more memory than one with none. Its form is docs/report.schema.json.
#pragma once

#include <genioconv/genioconv.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// The version of the document's form: raised when a field changes its meaning or goes away (new
// fields may come without it).
inline constexpr int ReportFormatVersion = 1;

class JsonReport {
public:
    explicit JsonReport(std::ostream& out);

    // A conversion: its inputs' notices and ends in the order given, then the whole call.
    void Notice(const std::string& input, const genioconv::Notice& notice);
    void InputDone(const InputReport& report);
    void Done(const ConversionReport& report);

    // A listing (--list): every input's models, then the status.
    void Listed(const std::string& input, const ModelsReport& report);
    void ListingDone(int exitStatus);

private:
    void BeginDocument(const char* list);
    void BeginInput(const std::string& input);

    std::ostream& out_;
    bool begun_ = false;     // the document's head is written
    bool anyEntry_ = false;  // an input has been written into the list
    bool inInput_ = false;   // an input's object is open, in its notices
    bool anyNotice_ = false; // the open input's notices hold one
    std::string input_;      // the open input
};

// `text` as a JSON string, quotes included: UTF-8 kept, quotes, backslashes and control characters
// escaped; a byte that is not UTF-8 (a file name of other bytes) becomes U+FFFD.
std::string JsonString(std::string_view text);

} // namespace genioconv
