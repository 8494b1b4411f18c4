/*
 * Holds a run's result as plain data and works out the title, the saved text and the proposed file
 * name from the fields on each call, so nothing derived can go stale.
 */
#include "desktop/SummaryContent.h"

#include "convert/OutputName.h"

namespace genioconv {

const char* SummaryContent::Title() const {
    return Kind == SummaryKind::Information ? "Information" : "Warning";
}

std::string SummaryContent::Text() const {
    std::string text;
    // Drops every '\r' and writes CR LF for each '\n', so "a\nb" and "a\r\nb" both give "a\r\nb".
    const auto add = [&text](const std::string& part) {
        for (const char c : part) {
            if (c == '\n')
                text += "\r\n";
            else if (c != '\r')
                text.push_back(c);
        }
    };
    add(Headline);
    text += "\r\n\r\n";
    add(Details);
    // Empty details already end in the separator's CR LF and get no further one.
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        text += "\r\n";
    return text;
}

std::string SummaryContent::DetailsFileName() const {
    // back() below needs at least one saved file.
    if (Saved.empty())
        return "genioconv summary.txt";
    const FileNameParts parts = SplitFileName(Saved.back());
    // Nothing is put between the two parts, so Folder must bring its own separator.
    return parts.Folder + parts.Name + " summary.txt";
}

SummaryContent MakeSummary(const std::string& headline, const std::string& details, bool warning,
                           std::vector<std::string> saved) {
    SummaryContent content;
    content.Headline = headline;
    content.Details = details;
    content.Kind = warning ? SummaryKind::Warning : SummaryKind::Information;
    content.Saved = std::move(saved);
    return content;
}

} // namespace genioconv
