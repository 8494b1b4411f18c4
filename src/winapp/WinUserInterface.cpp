#include "winapp/WinUserInterface.h"

#include "convert/ConversionRun.h"
#include "convert/FileIO.h"
#include "convert/FilePlan.h"
#include "convert/Progress.h"
#include "reader/InputLines.h"
#include "winapp/ConvertWindow.h"
#include "winapp/Dialogs.h"
#include "winapp/ModelDialog.h"
#include "winapp/PlanControl.h"
#include "winapp/ProgressWindow.h"
#include "winapp/Settings.h"
#include "winapp/WinText.h"

#include <algorithm>
#include <shobjidl.h>

namespace genioconv {

namespace {

std::wstring FileNameOnly(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

// Line ends as the boxes of Windows want them.
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring result;
    for (const wchar_t c : text) {
        if (c == L'\n' && (result.empty() || result.back() != L'\r'))
            result.push_back(L'\r');
        result.push_back(c);
    }
    return result;
}

} // namespace

WinUserInterface::WinUserInterface(ConvertWindow& window) : Window(window) {}

WinUserInterface::~WinUserInterface() {
    StopFilePlan();
    while (BusyDepth > 0)
        SetBusy(false);
}

HWND WinUserInterface::DialogOwner() const {
    return ::IsWindowVisible(Window.Window()) ? Window.Window() : nullptr;
}

void WinUserInterface::CloseProgress() {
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

void WinUserInterface::ShowException(const std::string& message, long) {
    CloseProgress();
    ShowBox(DialogOwner(), ProgramTitle, DisplayText(messages::ExceptionPrefix + message), MB_OK);
}

void WinUserInterface::ShowFailure(const RunFailure& failure) {
    CloseProgress();
    std::wstring text = DisplayText(messages::ExceptionPrefix + failure.Message);
    // Where it went wrong, under the message: the file and its line, as the command line says it.
    if (failure.WhileSaving)
        text += L"\n\nNothing was saved; the converted data is kept. Choose another name.";
    else if (!failure.File.empty() && failure.Line > 0)
        text += L"\n\nIn " + FileNameOnly(Widen(failure.File)) + L", line " + std::to_wstring(failure.Line) +
                L".";
    ShowBox(DialogOwner(), ProgramTitle, WithCrLf(text), MB_OK);
}

void WinUserInterface::SetBusy(bool busy) {
    if (busy) {
        ++BusyDepth;
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    } else if (BusyDepth > 0 && --BusyDepth == 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
}

void WinUserInterface::BeginRun(const std::string& inputFileName) {
    Input = inputFileName;
}

void WinUserInterface::CreateModelSelection() {
    Models = std::make_unique<ModelDialog>(DialogOwner());
    SelectionShown = false;
}

void WinUserInterface::AddModel(const std::string& name, std::uint32_t colour) {
    Models->AddModel(name, colour);
}

void WinUserInterface::DescribeModel(std::size_t item, const std::string& contents) {
    Models->SetContents(item, DisplayText(contents));
}

void WinUserInterface::OfferFilePlan(const InputLines& lines) {
    StopFilePlan();
    // The window opens at once; the plan follows when the models are converted, on a thread of its
    // own. The strings go to the plan through its queue, and nowhere if it is gone by then.
    HWND plan = Models->ShowPlan().Window();
    StopPlan = false;
    PlanThread = std::thread([this, &lines, plan]() {
        std::shared_ptr<const std::vector<PlanString>> strings;
        std::wstring note;
        try {
            FilePlan made = CollectFilePlan(lines, StopPlan);
            strings = std::make_shared<const std::vector<PlanString>>(std::move(made.Strings));
            // A value that cannot be read: what came before it is drawn, and the plan says where it
            // stops (the conversion will end there too).
            if (!made.Failure.empty())
                note = L"The plan stops at " + DisplayText(made.Failure);
        } catch (const RunCancelled&) {
            return; // no longer wanted
        } catch (const std::exception&) {
            // No plan to show; the conversion itself says what is wrong with the file.
            strings = std::make_shared<const std::vector<PlanString>>();
        }
        PlanControl::Deliver(plan, std::move(strings), note);
    });
}

void WinUserInterface::StopFilePlan() {
    StopPlan = true;
    if (PlanThread.joinable())
        PlanThread.join();
}

void WinUserInterface::EndModelSelection() {
    // The run goes on with the lines the plan reads, and lets go of them afterwards.
    StopFilePlan();
    // The conversion needs the memory more than the hidden window needs its plan.
    if (Models && Models->Plan())
        Models->Plan()->SetWaiting();
}

bool WinUserInterface::ShowModelSelection() {
    const std::wstring file = Widen(Input);
    if (!SelectionShown) {
        SelectionShown = true;
        // The models ticked when this file was last converted, or its only model.
        const std::vector<std::string> remembered = RememberedTicks(file);
        for (std::size_t k = 0; k < Models->Count(); ++k)
            Models->SetTicked(k, Models->Count() == 1 || std::find(remembered.begin(), remembered.end(),
                                                                   Models->Key(k)) != remembered.end());
    }
    std::wstring listed;
    for (std::size_t k = 0; k < Models->Count(); ++k)
        listed += (k ? L"\n" : L"") + FromWindows1252(Models->Key(k));
    Journal("window", L"Select the 12d Model Data to be Written to GENIO Road File", listed);
    const bool accepted = Models->Show();
    if (accepted && Models->TickedCount() > 0) {
        std::vector<std::string> ticked;
        for (std::size_t k = 0; k < Models->Count(); ++k)
            if (Models->IsTicked(k))
                ticked.push_back(Models->Key(k));
        RememberTicks(file, ticked);
    }
    return accepted;
}

std::size_t WinUserInterface::TickedCount() {
    return Models->TickedCount();
}

bool WinUserInterface::IsTicked(std::size_t item) {
    return Models->IsTicked(item);
}

void WinUserInterface::ReleaseModelSelection() {
    StopFilePlan();
    Models.reset();
}

std::optional<std::string> WinUserInterface::AskSaveFileName(const std::string& defaultName) {
    CloseProgress();
    std::vector<wchar_t> buffer(32 * 1024, L'\0');
    const std::wstring proposed = Widen(defaultName);
    std::copy(proposed.begin(), proposed.begin() + std::min(proposed.size(), buffer.size() - 1),
              buffer.begin());
    // Beside the input, as the command line saves by default.
    const std::wstring folder = Input.empty() ? std::wstring() : FolderPart(FullPath(Widen(Input)));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = DialogOwner();
    dialog.lpstrTitle = L"Save GENIO File";
    dialog.lpstrFilter = L"GENIO files (*.inp, *.crd, *.mos)\0*.inp;*.crd;*.mos\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrDefExt = L"mos";
    if (!folder.empty())
        dialog.lpstrInitialDir = folder.c_str();
    // No replace question here: the run asks it, naming the file, once it has said why a name may
    // not be used at all (an input, a 12d file).
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    Journal("window", L"Save GENIO File", folder + L"|" + proposed);
    if (!::GetSaveFileNameW(&dialog))
        return std::nullopt;
    return Narrow(buffer.data());
}

std::optional<bool> WinUserInterface::AskMergeFiles(std::size_t fileCount) {
    CloseProgress();
    const std::wstring title = L"Convert " + std::to_wstring(fileCount) + L" Files";
    const std::wstring text = L"Save each of the " + std::to_wstring(fileCount) +
                              L" files as a GENIO file of its own, or merge them into one GENIO file?";
    constexpr int EachButton = 1001;
    constexpr int MergeButton = 1002;
    const TASKDIALOG_BUTTON buttons[] = {{EachButton, L"&Each on its own..."},
                                         {MergeButton, L"&Merge into one..."}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = DialogOwner();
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
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr)))
        return std::nullopt;
    if (pressed == EachButton)
        return false;
    if (pressed == MergeButton)
        return true;
    return std::nullopt;
}

std::optional<std::string> WinUserInterface::AskOutputFolder(const std::string& folder) {
    CloseProgress();
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(
            ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
        return std::nullopt;
    DWORD options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(L"Folder for the GENIO Files");
    // The folder chosen last time, or the one beside the files.
    std::wstring start = LastFolder("output");
    if (start.empty() || ::GetFileAttributesW(start.c_str()) == INVALID_FILE_ATTRIBUTES)
        start = FullPath(Widen(folder.empty() ? std::string(".") : folder));
    IShellItem* startItem = nullptr;
    if (SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&startItem)))) {
        dialog->SetFolder(startItem);
        startItem->Release();
    }
    Journal("window", L"Folder for the GENIO Files", start);
    std::optional<std::string> chosen;
    if (SUCCEEDED(dialog->Show(DialogOwner()))) {
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                RememberFolder("output", path);
                chosen = Narrow(path);
                ::CoTaskMemFree(path);
            }
            item->Release();
        }
    }
    dialog->Release();
    return chosen;
}

bool WinUserInterface::ConfirmReplace(const std::string& fileName) {
    CloseProgress();
    return ShowBox(DialogOwner(), L"Confirm",
                   Widen(fileName) + L" already exists.\r\nDo you want to replace it?",
                   MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
}

void WinUserInterface::ShowSummary(const std::string& text, const std::string& details) {
    CloseProgress();
    const std::wstring content = DisplayText(text);
    const std::wstring more = WithCrLf(DisplayText(details));
    Journal("summary", L"Information", content + L"\n" + DisplayText(details));
    // What the run came to, under the details, open at once.
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = DialogOwner();
    config.dwFlags =
        TDF_ALLOW_DIALOG_CANCELLATION | TDF_EXPANDED_BY_DEFAULT | TDF_POSITION_RELATIVE_TO_WINDOW;
    // Room for a path and a dropped string's reason on a line of their own (dialog units).
    config.cxWidth = 320;
    config.pszWindowTitle = L"Information";
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pszMainInstruction = content.c_str();
    config.pszExpandedInformation = more.empty() ? nullptr : more.c_str();
    config.pszExpandedControlText = L"Hide details";
    config.pszCollapsedControlText = L"Show details";
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    if (FAILED(::TaskDialogIndirect(&config, nullptr, nullptr, nullptr)))
        ::MessageBoxW(DialogOwner(), (content + L"\r\n\r\n" + more).c_str(), L"Information",
                      MB_OK | MB_ICONINFORMATION);
}

std::optional<std::string> WinUserInterface::AskOutputFileName(const std::string& fileName) {
    CloseProgress();
    OutputNameDialog& form = Window.OutputName();
    form.FileName = fileName;
    form.Inputs = {Input};
    if (!form.Show(DialogOwner()))
        return std::nullopt;
    return form.FileName;
}

void WinUserInterface::ShowProgress(std::size_t done, std::size_t total) {
    Report(L"Converting the chosen models...", done, total);
}

void WinUserInterface::ShowSaveProgress(std::size_t written, std::size_t total) {
    Report(L"Saving the GENIO file...", written, total);
}

void WinUserInterface::Report(const wchar_t* label, std::size_t done, std::size_t total) {
    if (done >= total) {
        CloseProgress();
        return;
    }
    if (Progress && Progress->Label() != label)
        Progress.reset(); // the conversion's window is over; the save has its own
    if (!Progress)
        Progress = std::make_unique<ProgressWindow>(DialogOwner(), label);
    Progress->Report(done, total);
    if (Progress->Cancelled())
        CancelPressed = true;
}

} // namespace genioconv
