// The user interface of a command-line run: no dialogs. The models come from the options, the
// output name from the command line, and every message goes to a stream (stderr, or a buffer
// that is printed in input order when several inputs are converted side by side).
#pragma once

#include "convert/UserInterface.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

inline constexpr const char* Program = "genioconv";

// Windows-1252 text from the input (names, messages that quote it) as the terminal shows it: UTF-8,
// control characters escaped, so that no byte of a file acts on the terminal.
std::string Shown(std::string_view windows1252);

// How far one input has come, for a progress line that a caller draws for several inputs at once:
// permille of its lines, written by the run that converts it.
struct SharedProgress {
    std::atomic<std::uint32_t> Permille{0};
};

class CommandLineInterface : public UserInterface {
public:
    // `models`: the models to tick (names in UTF-8); all that hold convertible strings when empty.
    // With `everyModelHere`, a name that the file does not hold ends the run (one input); without,
    // the run goes on with the names it holds (one of several inputs) and has nothing to convert
    // when it holds none. With `terminalProgress`, a percentage line is drawn on `err`; with
    // `shared`, the progress is told there instead.
    CommandLineInterface(std::string input, std::vector<std::string> models, bool everyModelHere, bool quiet,
                         std::string outputName, std::ostream& err, bool terminalProgress,
                         SharedProgress* shared = nullptr);
    ~CommandLineInterface() override;

    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string&) override {}
    void ShowException(const std::string& message, long line) override;
    void SetBusy(bool) override {}

    void CreateModelSelection() override { items_.clear(); }
    void AddModel(const std::string& name, std::uint32_t colour) override;
    bool ShowModelSelection() override;
    std::size_t TickedCount() override;
    bool IsTicked(std::size_t item) override { return item < items_.size() && items_[item].Ticked; }
    void ReleaseModelSelection() override {}

    std::optional<std::string> AskSaveFileName(const std::string&) override { return outputName_; }
    std::optional<std::string> AskOutputFileName(const std::string& fileName) override { return fileName; }

    void ReportDroppedString(const DroppedString& dropped) override;
    void ReportWarning(const StringWarning& warning) override;
    void ShowProgress(std::size_t done, std::size_t total) override;

    // Removes the progress line, if one is on the terminal, so that the next message starts clean.
    void ClearProgress();

    // Ticks, by the model names asked for, the models of a list (as ListModels gives them);
    // the names that none of them holds are returned.
    static std::vector<std::string> Tick(const std::vector<std::string>& wanted,
                                         const std::vector<std::string>& modelNames,
                                         std::vector<bool>& ticks);

    const std::vector<std::string>& MissingModels() const { return missingModels_; }
    bool ExceptionShown() const { return exceptionShown_; }

private:
    struct Item {
        std::string Name;
        bool Ticked;
    };
    std::string input_;
    std::vector<std::string> models_;
    bool everyModelHere_;
    bool quiet_;
    std::string outputName_;
    std::ostream& err_;
    std::vector<Item> items_;
    std::vector<std::string> missingModels_;
    bool shown_ = false;
    bool exceptionShown_ = false;
    bool terminalProgress_ = false;
    SharedProgress* shared_ = nullptr;
    bool progressOnScreen_ = false;
    int lastPercent_ = -1;
};

} // namespace genioconv
