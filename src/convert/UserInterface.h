// The port through which a conversion run talks to its user: message boxes, the busy cursor and
// the three dialogs. The desktop program implements it with widgets, the command line with
// options and stderr, the tests with a scripted fake.
#pragma once

#include <genioconv/genioconv.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace genioconv {

class InputLines;

// Colours stored with the items of the model selection list.
inline constexpr std::uint32_t ModelColourAlignment = 255; // pure red: the model holds alignments
inline constexpr std::uint32_t ModelColourPlain = 0;       // black

// DroppedString, StringWarning and RunFailure are the public report's (genioconv/genioconv.h).

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Modal message dialog of the error type ("Error"), one OK button.
    virtual void ShowError(const std::string& text) = 0;
    // Modal message dialog of the information type ("Information"), one OK button.
    virtual void ShowInformation(const std::string& text) = 0;
    // Plain message box, titled with the application's title, reading "Exception " + message.
    // `line` is the 1-based input line the failure was found on, or -1 when unknown.
    virtual void ShowException(const std::string& message, long line) = 0;
    // The box of a failed run. By default the exception box above, with the failure's line.
    virtual void ShowFailure(const RunFailure& failure) { ShowException(failure.Message, failure.Line); }
    // Busy (hourglass) cursor on or off.
    virtual void SetBusy(bool busy) = 0;

    // A run of this input file begins (each file of several in turn).
    virtual void BeginRun(const std::string& /*inputFileName*/) {}
    // Of several files, the one at `index` (from 0) of `count` is next; its BeginRun follows.
    virtual void BeginRunOf(const std::string& /*input*/, std::size_t /*index*/, std::size_t /*count*/) {}

    // The model selection dialog of one run: created empty, filled, shown as often as needed,
    // released at the end of the run.
    virtual void CreateModelSelection() = 0;
    virtual void AddModel(const std::string& name, std::uint32_t colour) = 0;
    // What the model of item `item` holds, in words ("12 point strings, 2 alignments").
    virtual void DescribeModel(std::size_t /*item*/, const std::string& /*contents*/) {}
    // The input whose models the dialog lists, offered before it first shows, for a picture of
    // what the models write (see CollectFilePlan). `lines` may be read on other threads until
    // EndModelSelection, which is called once the dialog is done with, on every way out; the
    // interface must have stopped reading by the time it returns.
    virtual void OfferFilePlan(const InputLines& /*lines*/) {}
    virtual void EndModelSelection() {}
    // Shows the dialog modally; true when it was closed by OK.
    virtual bool ShowModelSelection() = 0;
    virtual std::size_t TickedCount() = 0;
    virtual bool IsTicked(std::size_t item) = 0;
    virtual void ReleaseModelSelection() = 0;

    // The save dialog, proposing `defaultName` (no folder); the chosen file, or nothing on cancel.
    virtual std::optional<std::string> AskSaveFileName(const std::string& defaultName) = 0;
    // Whether the name is asked for again after saving under the chosen one failed (its box shown);
    // the converted output is kept meanwhile.
    virtual bool AskAgainAfterFailedSave() { return false; }
    // The output file name dialog of a command-line run, proposing `fileName`; the confirmed
    // name, or nothing on cancel.
    virtual std::optional<std::string> AskOutputFileName(const std::string& fileName) = 0;

    // Several files converted in turn: whether to save each as a GENIO file of its own (false) or
    // to merge them into one (true); nothing when the user cancels.
    virtual std::optional<bool> AskMergeFiles(std::size_t /*fileCount*/) { return false; }
    // The folder for the GENIO files of several inputs, proposing `folder`; nothing on cancel.
    virtual std::optional<std::string> AskOutputFolder(const std::string& folder) { return folder; }
    // Whether an existing file may be replaced by the GENIO file. The run asks it of every name that
    // names an existing file, however the name was given (the save dialog, the folder of several
    // files), once the name has passed the checks that refuse it outright (an input, a 12d ASCII
    // file): a save dialog must not ask it itself, and no front end can pass it over.
    virtual bool ConfirmReplace(const std::string& fileName) = 0;
    // The output was saved under this name.
    virtual void SavedAs(const std::string& /*fileName*/) {}
    // The end of several files converted in turn: what each one came to.
    virtual void ShowSummary(const std::string& text, const std::string& /*details*/) {
        ShowInformation(text);
    }
    // A summary whose first line says that something needs a look (files not saved, strings that
    // wrote nothing, warnings): shown as a warning where the interface can. By default ShowSummary.
    virtual void ShowWarningSummary(const std::string& text, const std::string& details) {
        ShowSummary(text, details);
    }

    // The end of a command-line run: the program ends once the run returns.
    virtual void RequestTerminate() {}

    // Told of each convertible string that wrote nothing (no box is shown for it).
    virtual void ReportDroppedString(const DroppedString&) {}
    // Told of each warning about a string that was written.
    virtual void ReportWarning(const StringWarning&) {}

    // How far the conversion of a large file has come: `done` of its `total` input lines. Called
    // now and then while the chosen models are converted (never per line, and not at all for a
    // small file), and once more with done == total when the conversion is over.
    virtual void ShowProgress(std::size_t /*done*/, std::size_t /*total*/) {}
    // How far saving a large output has come: `written` of its `total` bytes; once more with
    // written == total when it is over.
    virtual void ShowSaveProgress(std::size_t /*written*/, std::size_t /*total*/) {}
    // True once the user has asked to stop the run (the progress dialog's Cancel). Asked after
    // each report of progress and between strings; the run then ends without saving and without
    // a box.
    virtual bool CancelRequested() { return false; }
};

} // namespace genioconv
