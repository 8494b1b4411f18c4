/*
 * Answers one input's conversion run from options fixed at construction, with no one to ask, and
 * writes what the run says to the error stream. Models are gathered first through AddModel;
 * ShowModelSelection then ticks them once against the names asked for. Messages and the progress
 * line share that stream, so each report wipes the line through ClearProgress before it writes.
 */
#include "cli/CommandLineInterface.h"

#include "convert/ConversionRun.h"
#include "reader/InputLines.h"

#include <algorithm>

namespace genioconv {

std::string Shown(std::string_view windows1252) {
    // Escaping comes first because it judges Windows-1252 bytes. After conversion, the letter at
    // 0xC1 would be C3 81, and its second byte would be escaped as an unused one.
    return Windows1252ToUtf8(EscapeControls(windows1252));
}

// The stream and the shared progress are not owned and must outlive this object, whose destructor
// may still write; the shared progress may be null.
CommandLineInterface::CommandLineInterface(std::string input, std::vector<std::string> models,
                                           bool everyModelHere, bool quiet, std::string outputName,
                                           std::ostream& err, bool terminalProgress, SharedProgress* shared)
    : input_(std::move(input)), models_(std::move(models)), everyModelHere_(everyModelHere), quiet_(quiet),
      outputName_(std::move(outputName)), err_(err), terminalProgress_(terminalProgress), shared_(shared) {}

CommandLineInterface::~CommandLineInterface() {
    ClearProgress();
}

void CommandLineInterface::ShowError(const std::string& text) {
    ClearProgress();
    err_ << Program << ": " << input_ << ": " << text << "\n";
}

void CommandLineInterface::ShowException(const std::string& message, long line) {
    ClearProgress();
    exceptionShown_ = true;
    err_ << input_;
    if (line > 0)
        err_ << ":" << line;
    err_ << ": " << Shown(message) << "\n";
}

void CommandLineInterface::AddModel(const std::string& name, std::uint32_t) {
    items_.push_back({name, false});
}

// Names asked for are UTF-8 and model names Windows-1252, hence the conversion before comparing.
// Asking for A and C among A, B, A ticks the first and third and returns C as missing, in its
// UTF-8 form.
std::vector<std::string> CommandLineInterface::Tick(const std::vector<std::string>& wanted,
                                                    const std::vector<std::string>& modelNames,
                                                    std::vector<bool>& ticks) {
    // With no names asked for, every model starts ticked.
    ticks.assign(modelNames.size(), wanted.empty());
    std::vector<std::string> missing;
    for (const std::string& name : wanted) {
        const std::string windows1252 = Utf8ToWindows1252(name);
        bool found = false;
        for (std::size_t i = 0; i < modelNames.size(); ++i) {
            if (modelNames[i] == windows1252) {
                ticks[i] = true;
                found = true;
            }
        }
        if (!found)
            missing.push_back(name);
    }
    return missing;
}

bool CommandLineInterface::ShowModelSelection() {
    // The selection is made once from the options; there is nobody to ask again.
    if (shown_)
        return false;
    shown_ = true;
    std::vector<std::string> names;
    for (const Item& item : items_)
        names.push_back(item.Name);
    std::vector<bool> ticks;
    missingModels_ = Tick(models_, names, ticks);
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i].Ticked = ticks[i];
    // Here one missing name is enough to refuse; otherwise a single ticked model lets the run go
    // on.
    if (everyModelHere_)
        return missingModels_.empty();
    if (TickedCount() == 0) {
        ShowError("holds none of the models asked for");
        return false;
    }
    return true;
}

std::size_t CommandLineInterface::TickedCount() {
    return static_cast<std::size_t>(
        std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.Ticked; }));
}

void CommandLineInterface::ReportDroppedString(const DroppedString& dropped) {
    if (quiet_)
        return;
    ClearProgress();
    err_ << Program << ": warning: " << input_ << ":" << dropped.Line << ": string '" << Shown(dropped.Name)
         << "' of model '" << Shown(dropped.Model) << "' was not written: " << Shown(dropped.Reason) << "\n";
}

void CommandLineInterface::ReportWarning(const StringWarning& warning) {
    if (quiet_)
        return;
    ClearProgress();
    err_ << Program << ": warning: " << input_ << ":" << warning.Line << ": string '" << Shown(warning.Name)
         << "' of model '" << Shown(warning.Model) << "': " << Shown(warning.Text) << "\n";
}

// One line on the terminal, rewritten in place as the percentage grows and wiped when the
// conversion is over or anything else is to be said.
void CommandLineInterface::ShowProgress(std::size_t done, std::size_t total) {
    if (total == 0)
        return;
    // Stored before the terminal check, so the shared figure advances without a terminal too. 1234
    // of 5000 gives 246 here and 24 percent below.
    if (shared_)
        shared_->Permille.store(static_cast<std::uint32_t>(std::min(done, total) * 1000 / total));
    if (!terminalProgress_)
        return;
    if (done >= total) {
        ClearProgress();
        return;
    }
    const int percent = static_cast<int>(done * 100 / total);
    // A percentage already on screen is not rewritten, but one wiped by a message is drawn again.
    if (progressOnScreen_ && percent == lastPercent_)
        return;
    lastPercent_ = percent;
    progressOnScreen_ = true;
    err_ << "\r" << Program << ": converting " << input_ << ": " << percent << "%" << std::flush;
}

void CommandLineInterface::ClearProgress() {
    if (!progressOnScreen_)
        return;
    progressOnScreen_ = false;
    err_ << "\r\033[K" << std::flush;
}

} // namespace genioconv
