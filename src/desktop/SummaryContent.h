// What the summary at the end of a run shows, without a window: its headline, the kind it is shown
// as (its icon), its details, the files saved (the summary's button opens the folder of the last
// with it selected) and the text its details are saved as on request.
#pragma once

#include <string>
#include <vector>

namespace genioconv {

enum class SummaryKind {
    Information, // everything was saved and nothing needs a look
    Warning,     // something needs a look: files not saved, strings that wrote nothing, warnings
};

struct SummaryContent {
    std::string Headline; // UTF-8, as the run says it
    SummaryKind Kind = SummaryKind::Information;
    std::string Details;            // UTF-8, lines ended by "\n"
    std::vector<std::string> Saved; // the files the run saved, in order

    // The box's title: "Information" or "Warning".
    const char* Title() const;
    // The summary as a text file holds it: the headline, a blank line, the details; CR LF line ends.
    std::string Text() const;
    // The name proposed for that file: beside the last file saved, "<its name> summary.txt".
    std::string DetailsFileName() const;
};

SummaryContent MakeSummary(const std::string& headline, const std::string& details, bool warning,
                           std::vector<std::string> saved);

} // namespace genioconv
