/*
 * Answers the questions and notices of a conversion run with Windows dialogs, boxes and a progress
 * window. Each box or file dialog first closes the progress window, which re-enables the main
 * window it had disabled, so that the new one has a usable owner. The model window is made, run
 * and destroyed in separate steps, because its plan is filled meanwhile from another thread.
 * Cancelled dialogs come back as an empty optional or as No, and a cancelled progress window sets
 * a flag for the run.
 */
#include "winapp/WinUserInterface.h"

#include "convert/ConversionRun.h"
#include "convert/FileIO.h"
#include "desktop/Texts.h"
#include "winapp/ConvertWindow.h"
#include "winapp/Dialogs.h"
#include "winapp/ModelDialog.h"
#include "winapp/PlanControl.h"
#include "winapp/ProgressWindow.h"
#include "winapp/SummaryWindow.h"
#include "winapp/WinText.h"

#include <algorithm>
#include <shobjidl.h>

namespace genioconv {

namespace {

// The colon counts as a separator too, so "C:a.txt" gives "a.txt".
std::wstring FileNameOnly(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

// The save dialog's filter: each type of texts::SaveTypes, its label with its patterns.
std::wstring SaveFilter() {
    std::wstring filter;
    for (const texts::SaveType& type : texts::SaveTypes) {
        std::wstring patterns = Widen(std::string(type.Patterns));
        std::wstring shown = patterns;
        std::replace(shown.begin(), shown.end(), L';', L',');
        // "*.a;*.b" is shown as "*.a, *.b". The search goes on at + 2, past the comma and the
        // space just put in.
        for (std::size_t at = shown.find(L','); at != std::wstring::npos; at = shown.find(L',', at + 2))
            shown.insert(at + 1, L" ");
        // The NULs are added as single characters, since a literal holding one would be cut there.
        // Label and pattern each end in a NUL, and the last line adds the one that closes the
        // list.
        filter += Widen(std::string(type.Label)) + L" (" + shown + L")" + L'\0' + patterns + L'\0';
    }
    return filter + L'\0';
}

} // namespace

WinUserInterface::WinUserInterface(ConvertWindow& window)
    : DesktopInterface(ProgramStore(), true), Window(window) {}

WinUserInterface::~WinUserInterface() {
    // The plan's thread ends before the windows it delivers to.
    ReleaseModelSelection();
    // Undoes busy levels still open, so the wait cursor does not outlive this object.
    while (BusyDepth > 0)
        SetBusy(false);
}

// While the main window is hidden, dialogs get no owner and stand on their own.
HWND WinUserInterface::DialogOwner() const {
    return ::IsWindowVisible(Window.Window()) ? Window.Window() : nullptr;
}

void WinUserInterface::CloseProgress() {
    // The window's destructor enables its owner again; this does nothing when no progress window
    // is up.
    Progress.reset();
}

void WinUserInterface::ShowError(const std::string& text) {
    CloseProgress(); // a box never stands behind a progress window
    ShowBox(DialogOwner(), L"Error", DisplayText(text), MB_OK | MB_ICONERROR);
}

void WinUserInterface::ShowInformation(const std::string& text) {
    CloseProgress();
    ShowBox(DialogOwner(), L"Information", DisplayText(text), MB_OK | MB_ICONINFORMATION);
}

// The number that comes with the message is not shown.
void WinUserInterface::ShowException(const std::string& message, long) {
    CloseProgress();
    ShowBox(DialogOwner(), ProgramTitle, DisplayText(messages::ExceptionPrefix + message), MB_OK);
}

void WinUserInterface::ShowFailure(const RunFailure& failure) {
    CloseProgress();
    // A failure while saving gets the note that nothing was saved and no position, even if a file
    // and line are known. Otherwise the position is added only when both the file name and a line
    // above 0 are there.
    std::wstring text = DisplayText(messages::ExceptionPrefix + failure.Message);
    // Where it went wrong, under the message: the file and its line, as the command line says it.
    if (failure.WhileSaving)
        text += L"\n\n" + Widen(texts::NothingSavedKeepData);
    else if (!failure.File.empty() && failure.Line > 0)
        text += L"\n\nIn " + FileNameOnly(Widen(failure.File)) + L", line " + std::to_wstring(failure.Line) +
                L".";
    ShowBox(DialogOwner(), ProgramTitle, WithCrLf(text), MB_OK);
}

// Calls nest: after two calls with true, the arrow returns only at the second false. A false too
// many is ignored, so the depth does not fall below zero.
void WinUserInterface::SetBusy(bool busy) {
    if (busy) {
        ++BusyDepth;
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    } else if (BusyDepth > 0 && --BusyDepth == 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
}

void WinUserInterface::MakeModelWindow() {
    Models = std::make_unique<ModelDialog>(DialogOwner(), *this);
    // The plan beside the buttons, waiting for its strings.
    Models->ShowPlan();
}

void WinUserInterface::ModelsChanged() {
    // Ticks can change while no model window exists; there is nothing to redraw then.
    if (Models)
        Models->Refresh();
}

// MakeModelWindow has to come first, as Models is used here without a check.
bool WinUserInterface::RunModelWindow() {
    std::wstring listed;
    for (std::size_t k = 0; k < Choice.Count(); ++k)
        listed += (k ? L"\n" : L"") + Widen(Choice.Item(k).Name);
    Journal("window", Widen(SelectionTitle()), listed);
    return Models->Show();
}

void WinUserInterface::DestroyModelWindow() {
    // From here on, plan deliveries and the call to let the strings go find no window and do
    // nothing.
    Models.reset();
}

// Models is read here without a lock, so the model window must not be made or destroyed while the
// plan's thread is running.
void WinUserInterface::DeliverPlan(std::shared_ptr<const std::vector<PlanString>> strings,
                                   std::vector<FilePlanStop> stops) {
    // On the plan's thread: through the control's queue, and nowhere if it is gone by then.
    if (Models && Models->Plan())
        PlanControl::Deliver(Models->Plan()->Window(), std::move(strings), std::move(stops));
}

void WinUserInterface::PlanNoLongerNeeded() {
    if (Models && Models->Plan())
        Models->Plan()->SetWaiting();
}

std::string WinUserInterface::AbsoluteFolderOf(const std::string& file) const {
    // An empty name stays empty; making it whole could only name a folder the caller did not mean.
    return file.empty() ? std::string() : Narrow(FolderPart(FullPath(Widen(file))));
}

std::optional<DesktopInterface::SaveChoice> WinUserInterface::AskSaveFile(const std::string& folder,
                                                                           const std::string& name) {
    CloseProgress();
    // The buffer carries the proposed name in and the chosen path out. The copy leaves at least
    // the last character zero, so the name is ended even when it is cut.
    std::vector<wchar_t> buffer(32 * 1024, L'\0');
    const std::wstring proposed = Widen(name);
    std::copy(proposed.begin(), proposed.begin() + std::min(proposed.size(), buffer.size() - 1),
              buffer.begin());
    const std::wstring start = Widen(folder);
    // Kept in a local, like `start`, because the dialog's structure holds only pointers to them
    // while it is open.
    const std::wstring filter = SaveFilter();

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = DialogOwner();
    dialog.lpstrTitle = L"Save GENIO File";
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    // No extension from the dialog: the run gives a bare name that of the type selected.
    dialog.lpstrDefExt = nullptr;
    if (!start.empty())
        dialog.lpstrInitialDir = start.c_str();
    // No replace question here: the run asks it, naming the file, once it has said why a name may
    // not be used at all (an input, a 12d file).
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    Journal("window", L"Save GENIO File", start + L"|" + proposed);
    // Cancel and a dialog that failed both give no choice.
    if (!::GetSaveFileNameW(&dialog))
        return std::nullopt;
    // The dialog counts its filters from 1 and the result from 0: the second type, 2, becomes 1.
    // An index of 0 is taken as the first type.
    return SaveChoice{Narrow(buffer.data()), dialog.nFilterIndex > 0 ? dialog.nFilterIndex - 1 : 0};
}

// False means a file for each input, true means one merged file, and no value means the user
// cancelled.
std::optional<bool> WinUserInterface::AskMergeFiles(std::size_t fileCount) {
    CloseProgress();
    const std::wstring title = L"Convert " + std::to_wstring(fileCount) + L" Files";
    const std::wstring text = L"Save each of the " + std::to_wstring(fileCount) +
                              L" files as a GENIO file of its own, or merge them into one GENIO file?";
    // Numbers well above the system's own button identifiers such as IDCANCEL, with which
    // `pressed` is compared too.
    constexpr int EachButton = 1001;
    constexpr int MergeButton = 1002;
    const TASKDIALOG_BUTTON buttons[] = {{EachButton, L"&Each on its own..."},
                                         {MergeButton, L"&Merge into one..."}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = DialogOwner();
    // The first flag lets Esc and the title bar's close work as Cancel.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = nullptr;
    config.pszContent = text.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = EachButton;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    Journal("box", title, text);
    int pressed = IDCANCEL;
    // A box that could not be shown counts as cancelled, so no way of saving is chosen for the
    // user.
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr)))
        return std::nullopt;
    if (pressed == EachButton)
        return false;
    if (pressed == MergeButton)
        return true;
    return std::nullopt;
}

// COM must be initialised on this thread; otherwise the dialog cannot be created and the result is
// empty, as after Cancel.
std::optional<std::string> WinUserInterface::AskOutputFolder(const std::string& folder) {
    CloseProgress();
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(
            ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
        return std::nullopt;
    // The dialog's default options are read first, so that the new ones are added and do not
    // replace them. FOS_FORCEFILESYSTEM admits only items with a path on disk, which the code
    // below asks for.
    DWORD options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(L"Folder for the GENIO Files");
    // The folder chosen last time, or the one beside the files.
    std::wstring start = Widen(Settings().LastFolder("output"));
    // A remembered folder that is gone is passed over. With no folder given, "." made whole is the
    // current one, and the shell needs a full path here.
    if (start.empty() || ::GetFileAttributesW(start.c_str()) == INVALID_FILE_ATTRIBUTES)
        start = FullPath(Widen(folder.empty() ? std::string(".") : folder));
    IShellItem* startItem = nullptr;
    // If this fails, the dialog merely opens at a place of its own choosing.
    if (SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&startItem)))) {
        dialog->SetFolder(startItem);
        // The dialog keeps its own reference if it needs one; this one belongs to this function.
        startItem->Release();
    }
    Journal("window", L"Folder for the GENIO Files", start);
    std::optional<std::string> chosen;
    // Cancel is reported as a failure code, so `chosen` stays empty and the remembered folder is
    // left alone.
    if (SUCCEEDED(dialog->Show(DialogOwner()))) {
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                Settings().RememberFolder("output", Narrow(path));
                chosen = Narrow(path);
                ::CoTaskMemFree(path);
            }
            item->Release();
        }
    }
    dialog->Release();
    return chosen;
}

DesktopInterface::ReplaceAnswer WinUserInterface::AskReplace(const std::string& fileName, bool offerAll,
                                                             bool outputNameWindow) {
    CloseProgress();
    // Asked over the active window, since the output name window is open at that moment and the
    // main window is not the one in use.
    if (outputNameWindow)
        return AskOverwrite(::GetActiveWindow(), fileName) ? ReplaceAnswer::Yes : ReplaceAnswer::No;
    const std::wstring text = Widen(fileName) + L" already exists.\r\nDo you want to replace it?";
    if (!offerAll)
        return ShowBox(DialogOwner(), L"Confirm", text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES
                   ? ReplaceAnswer::Yes
                   : ReplaceAnswer::No;
    // Of several files, one answer may do for the rest. Enter never replaces: No is the default.
    constexpr int YesToAll = 1001;
    // The two extra answers use numbers apart from IDYES and IDNO, so that the switch below can
    // tell the four buttons from each other.
    constexpr int NoToAll = 1002;
    const TASKDIALOG_BUTTON buttons[] = {
        {IDYES, L"&Yes"}, {IDNO, L"&No"}, {YesToAll, L"Yes to &all"}, {NoToAll, L"N&o to all"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = DialogOwner();
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = L"Confirm";
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = text.c_str();
    config.cButtons = 4;
    config.pButtons = buttons;
    config.nDefaultButton = IDNO;
    Journal("box", L"Confirm", text);
    int pressed = IDNO;
    // Without an answer from the user the file is kept.
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr)))
        return ReplaceAnswer::No;
    switch (pressed) {
    case IDYES:
        return ReplaceAnswer::Yes;
    case YesToAll:
        return ReplaceAnswer::YesToAll;
    case NoToAll:
        return ReplaceAnswer::NoToAll;
    // Besides No itself, Esc and the title bar's close end here, and they refuse only this one
    // file.
    default:
        return ReplaceAnswer::No;
    }
}

void WinUserInterface::PresentSummary(const SummaryContent& summary) {
    CloseProgress();
    // Written to the journal before the modal window opens, so the entry does not wait for the
    // user to close it.
    Journal("summary", Widen(summary.Title()),
            DisplayText(summary.Headline) + L"\n" + DisplayText(summary.Details));
    ShowSummaryWindow(DialogOwner(), summary);
}

std::optional<std::string> WinUserInterface::AskOutputFileName(const std::string& fileName) {
    CloseProgress();
    // The form belongs to the main window and is used again, so its fields are set anew for each
    // question.
    OutputNameDialog& form = Window.OutputName();
    form.FileName = fileName;
    form.Inputs = {InputFile()};
    // The window asks the run's own question before its name replaces a file.
    form.ConfirmReplace = [this](const std::string& name) {
        return ConfirmReplaceFromOutputNameWindow(name);
    };
    const bool accepted = form.Show(DialogOwner());
    // The form outlives this call while the function captured `this`; clearing it leaves no
    // pointer to this object behind.
    form.ConfirmReplace = nullptr;
    if (!accepted)
        return std::nullopt;
    return form.FileName;
}

void WinUserInterface::ShowProgress(std::size_t done, std::size_t total) {
    Report(texts::Converting, done, total);
}

void WinUserInterface::ShowSaveProgress(std::size_t written, std::size_t total) {
    Report(texts::Saving, written, total);
}

void WinUserInterface::Report(const char* label, std::size_t done, std::size_t total) {
    // The last report closes the window. A total of 0 ends here as well, so no window is made for
    // empty work.
    if (done >= total) {
        CloseProgress();
        return;
    }
    const std::wstring text = Widen(label);
    if (Progress && Progress->Label() != text)
        Progress.reset(); // the conversion's window is over; the save has its own
    // A new window starts its delay afresh, so a short save after a long conversion may show none
    // at all.
    if (!Progress)
        Progress = std::make_unique<ProgressWindow>(DialogOwner(), text.c_str());
    Progress->Report(done, total);
    // Copied out at once, because the progress window and its own flag may be gone before the run
    // looks.
    if (Progress->Cancelled())
        CancelPressed = true;
}

} // namespace genioconv
