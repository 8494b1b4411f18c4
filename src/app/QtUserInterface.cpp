#include "app/QtUserInterface.h"

#include "app/ConvertForm.h"
#include "app/Settings.h"
#include "app/WindowLook.h"
#include "app/dialogs/ModelSelection.h"
#include "app/dialogs/SaveFileForm.h"
#include "app/widgets/PlanPreview.h"
#include "convert/ConversionRun.h"
#include "convert/FilePlan.h"
#include "convert/Progress.h"
#include "reader/InputLines.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <cstdio>
#include <utility>

namespace genioconv {

namespace {

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const std::string& text) {
    QMessageBox box(icon, title, ToDisplayText(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

QtUserInterface::QtUserInterface(TConvertForm& form) : Form(form) {}

QtUserInterface::~QtUserInterface() {
    StopFilePlan();
    while (BusyDepth > 0)
        SetBusy(false);
}

QWidget* QtUserInterface::DialogParent() const {
    return Form.isVisible() ? &Form : nullptr;
}

int QtUserInterface::ProgressDelay = 1000;

void QtUserInterface::ShowError(const std::string& text) {
    Progress.reset(); // a box never stands behind a progress dialog
    ShowMessageBox(DialogParent(), QMessageBox::Critical, QStringLiteral("Error"), text);
}

void QtUserInterface::ShowInformation(const std::string& text) {
    Progress.reset(); // a box never stands behind a progress dialog
    ShowMessageBox(DialogParent(), QMessageBox::Information, QStringLiteral("Information"), text);
}

void QtUserInterface::ShowException(const std::string& message, long) {
    Progress.reset(); // a box never stands behind a progress dialog
    ShowMessageBox(DialogParent(), QMessageBox::NoIcon, QApplication::applicationName(),
                   messages::ExceptionPrefix + message);
}

void QtUserInterface::ShowFailure(const RunFailure& failure) {
    Progress.reset(); // a box never stands behind a progress dialog
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    ToDisplayText(messages::ExceptionPrefix + failure.Message), QMessageBox::Ok,
                    DialogParent());
    box.setTextFormat(Qt::PlainText);
    // Where it went wrong, under the message: the file and its line, as the command line says it.
    QString place;
    if (failure.WhileSaving)
        place = QStringLiteral("Nothing was saved; the converted data is kept. Choose another name.");
    else if (!failure.File.empty() && failure.Line > 0)
        place = QStringLiteral("In %1, line %2.")
                    .arg(QFileInfo(FileNameToQString(failure.File)).fileName())
                    .arg(failure.Line);
    box.setInformativeText(place);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void QtUserInterface::BeginRun(const std::string& inputFileName) {
    Input = inputFileName;
}

void QtUserInterface::BeginRunOf(const std::string& input, std::size_t index, std::size_t count) {
    RunOf = {input, index, count};
}

QString QtUserInterface::OfSeveral() const {
    if (RunOf.Count < 2 || RunOf.Input != Input)
        return {};
    return QStringLiteral(" \u2013 %1 (%2 of %3)")
        .arg(QFileInfo(FileNameToQString(Input)).fileName())
        .arg(RunOf.Index + 1)
        .arg(RunOf.Count);
}

void QtUserInterface::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++BusyDepth;
    } else if (BusyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --BusyDepth;
    }
}

void QtUserInterface::CreateModelSelection() {
    SelectModelsForm = std::make_unique<TSelectModelsForm>(DialogParent());
    // Of several files, each dialog names its own.
    if (!OfSeveral().isEmpty())
        SelectModelsForm->SetInputFile(FileNameToQString(Input), RunOf.Index, RunOf.Count);
    SelectionShown = false;
}

void QtUserInterface::DescribeModel(std::size_t item, const std::string& contents) {
    SelectModelsForm->SetModelContents(static_cast<int>(item), ToDisplayText(contents));
}

void QtUserInterface::AddModel(const std::string& name, std::uint32_t colour) {
    SelectModelsForm->AddModel(QString::fromStdString(Windows1252ToUtf8(name)), colour, name);
}

void QtUserInterface::OfferFilePlan(const InputLines& lines) {
    StopFilePlan();
    SelectModelsForm->ShowPlan();
    // The dialog opens at once; the plan follows when the models are converted. The result goes to
    // the dialog through its event queue, and is dropped there if the dialog is gone by then.
    const QPointer<TSelectModelsForm> dialog(SelectModelsForm.get());
    StopPlan = false;
    PlanThread = std::thread([this, &lines, dialog]() {
        std::shared_ptr<const std::vector<PlanString>> strings;
        std::vector<TSelectModelsForm::PlanStop> stops;
        try {
            FilePlan plan = CollectFilePlan(lines, StopPlan);
            strings = std::make_shared<const std::vector<PlanString>>(std::move(plan.Strings));
            // A value that cannot be read: what came before it is drawn, and the plan says where it
            // stops while its model is ticked (the conversion will end there too).
            for (const FilePlanStop& stop : plan.Stops)
                stops.push_back(
                    {stop.Model, QStringLiteral("The plan stops at ") + ToDisplayText(stop.Message)});
        } catch (const RunCancelled&) {
            return; // no longer wanted
        } catch (const std::exception&) {
            // No plan to show; the conversion itself says what is wrong with the file.
            strings = std::make_shared<const std::vector<PlanString>>();
        }
        QMetaObject::invokeMethod(
            dialog.data(),
            [dialog, strings, stops]() {
                if (dialog)
                    dialog->SetPlanStrings(strings, stops);
            },
            Qt::QueuedConnection);
    });
}

void QtUserInterface::StopFilePlan() {
    StopPlan = true;
    if (PlanThread.joinable())
        PlanThread.join();
}

void QtUserInterface::EndModelSelection() {
    // The run goes on with the lines the plan reads, and lets go of them afterwards.
    StopFilePlan();
    // The conversion needs the memory more than the hidden dialog needs its plan.
    if (SelectModelsForm && SelectModelsForm->Plan)
        SelectModelsForm->Plan->SetWaiting();
}

bool QtUserInterface::ShowModelSelection() {
    QListWidget* list = SelectModelsForm->ModelsListBox;
    const QString file = FileNameToQString(Input);
    if (!SelectionShown) {
        SelectionShown = true;
        // The models ticked when this file was last converted, or its only model.
        const QStringList remembered = RememberedTicks(file);
        for (int row = 0; row < list->count(); ++row)
            SelectModelsForm->SetTicked(row,
                                        list->count() == 1 || remembered.contains(list->item(row)->text()));
    }
    const bool accepted = SelectModelsForm->exec() == QDialog::Accepted;
    if (accepted && SelectModelsForm->TickedCount() > 0) {
        QStringList ticked;
        for (int row = 0; row < list->count(); ++row)
            if (SelectModelsForm->IsTicked(row))
                ticked.append(list->item(row)->text());
        RememberTicks(file, ticked);
    }
    return accepted;
}

std::size_t QtUserInterface::TickedCount() {
    return static_cast<std::size_t>(SelectModelsForm->TickedCount());
}

bool QtUserInterface::IsTicked(std::size_t item) {
    return SelectModelsForm->IsTicked(static_cast<int>(item));
}

void QtUserInterface::ReleaseModelSelection() {
    SelectModelsForm.reset();
}

std::optional<std::string> QtUserInterface::AskSaveFileName(const std::string& defaultName) {
    QFileDialog dialog(DialogParent(), QStringLiteral("Save GENIO File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("GENIO files (*.inp *.crd *.mos)"));
    dialog.setDefaultSuffix(QStringLiteral("mos"));
    // The run asks before replacing, once the name has passed the checks that refuse it outright
    // (the input itself, another 12d ASCII file): those are never asked about first.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    // Beside the input, as the command line saves by default.
    const QString folder = QFileInfo(FileNameToQString(Input)).absolutePath();
    if (!Input.empty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    dialog.selectFile(FileNameToQString(defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileNameFromQString(dialog.selectedFiles().constFirst());
}

std::optional<bool> QtUserInterface::AskMergeFiles(std::size_t fileCount) {
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Convert %1 Files").arg(fileCount),
        QStringLiteral("Save each of the %1 files as a GENIO file of its own, or merge them into one "
                       "GENIO file?")
            .arg(fileCount),
        QMessageBox::NoButton, DialogParent());
    QPushButton* each = box.addButton(QStringLiteral("&Each on its own..."), QMessageBox::AcceptRole);
    QPushButton* merge = box.addButton(QStringLiteral("&Merge into one..."), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(each);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == each)
        return false;
    if (box.clickedButton() == merge)
        return true;
    return std::nullopt;
}

std::optional<std::string> QtUserInterface::AskOutputFolder(const std::string& folder) {
    QFileDialog dialog(DialogParent(), QStringLiteral("Folder for the GENIO Files"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The folder chosen last time, or the one beside the files.
    const QString last = LastFolder(QStringLiteral("output"));
    dialog.setDirectory(!last.isEmpty() && QFileInfo(last).isDir() ? last : FileNameToQString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    RememberFolder(QStringLiteral("output"), dialog.selectedFiles().constFirst());
    return FileNameFromQString(dialog.selectedFiles().constFirst());
}

bool QtUserInterface::ConfirmReplace(const std::string& fileName) {
    Progress.reset(); // a box never stands behind a progress dialog
    if (ReplaceAll)
        return *ReplaceAll;
    // Of several files, one answer may do for the rest. Enter never replaces: No is the default.
    const bool several = RunOf.Count > 1 && RunOf.Index + 1 < RunOf.Count;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (several)
        buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Confirm"),
                    FileNameToQString(fileName) +
                        QStringLiteral(" already exists.\nDo you want to replace it?"),
                    buttons, DialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Alt keys on every button, whatever the style gives them.
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Yes, "&Yes"},
        {QMessageBox::No, "&No"},
        {QMessageBox::YesToAll, "Yes to &all"},
        {QMessageBox::NoToAll, "N&o to all"}};
    for (const auto& [which, text] : texts)
        if (QAbstractButton* button = box.button(which))
            button->setText(QString::fromLatin1(text));
    const int answer = box.exec();
    if (answer == QMessageBox::YesToAll)
        ReplaceAll = true;
    else if (answer == QMessageBox::NoToAll)
        ReplaceAll = false;
    return answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
}

void QtUserInterface::ShowSummary(const std::string& text, const std::string& details) {
    Summary(QMessageBox::Information, text, details);
}

void QtUserInterface::ShowWarningSummary(const std::string& text, const std::string& details) {
    Summary(QMessageBox::Warning, text, details);
}

void QtUserInterface::ReportDroppedString(const DroppedString& dropped) {
    if (Form.BatchMode)
        std::fprintf(stderr, "%s: model \"%s\", string \"%s\", line %zu: %s\n", Input.c_str(),
                     Windows1252ToUtf8(dropped.Model).c_str(), Windows1252ToUtf8(dropped.Name).c_str(),
                     dropped.Line, Windows1252ToUtf8(dropped.Reason).c_str());
}

void QtUserInterface::ReportWarning(const StringWarning& warning) {
    if (Form.BatchMode)
        std::fprintf(stderr, "%s: model \"%s\", string \"%s\", line %zu: warning: %s\n", Input.c_str(),
                     Windows1252ToUtf8(warning.Model).c_str(), Windows1252ToUtf8(warning.Name).c_str(),
                     warning.Line, Windows1252ToUtf8(warning.Text).c_str());
}

void QtUserInterface::Summary(QMessageBox::Icon icon, const std::string& text, const std::string& details) {
    Progress.reset(); // a box never stands behind a progress dialog
    QMessageBox box(
        icon, icon == QMessageBox::Information ? QStringLiteral("Information") : QStringLiteral("Warning"),
        ToDisplayText(text), QMessageBox::Ok, DialogParent());
    box.setTextFormat(Qt::PlainText);
    // What the run came to, under the details, open at once; its text can be selected and copied.
    box.setDetailedText(ToDisplayText(details));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click(); // "Show Details..."
    }
    // Room for a path and a dropped string's reason on a line of their own.
    if (auto* shown = box.findChild<QTextEdit*>()) {
        shown->setMinimumSize(QFontMetrics(shown->font()).averageCharWidth() * 72, 180);
        shown->setLineWrapMode(QTextEdit::WidgetWidth);
    }
    box.exec();
}

std::optional<std::string> QtUserInterface::AskOutputFileName(const std::string& fileName) {
    TOutputFileNameForm* form = Form.OutputFileNameForm();
    if (!form)
        return std::nullopt;
    form->FileName = fileName;
    form->Inputs = {Input};
    if (form->exec() != QDialog::Accepted)
        return std::nullopt;
    return form->FileName;
}

void QtUserInterface::ShowProgress(std::size_t done, std::size_t total) {
    Report(QStringLiteral("Converting the chosen models..."), done, total);
}

void QtUserInterface::ShowSaveProgress(std::size_t written, std::size_t total) {
    Report(QStringLiteral("Saving the GENIO file..."), written, total);
}

void QtUserInterface::Report(const QString& label, std::size_t done, std::size_t total) {
    if (done >= total) {
        Progress.reset();
        return;
    }
    // In thousandths, which any line or byte count fits into the dialog's int range.
    const int value = static_cast<int>(done * 1000 / total);
    if (Progress && Progress->labelText() != label)
        Progress.reset(); // the conversion's dialog is over; the save has its own
    if (!Progress) {
        Progress =
            std::make_unique<QProgressDialog>(label, QStringLiteral("&Cancel"), 0, 1000, DialogParent());
        Progress->setWindowTitle(QApplication::applicationName() + OfSeveral());
        // Cancel, Esc and the title bar's close all stop the run: nothing is saved.
        QObject::connect(Progress.get(), &QProgressDialog::canceled, [this]() { CancelPressed = true; });
        QObject::connect(Progress.get(), &QDialog::rejected, [this]() { CancelPressed = true; });
        Progress->setMinimumWidth(360);
        // The dialog appears only when the whole conversion looks like taking more than a second.
        Progress->setMinimumDuration(ProgressDelay);
        Progress->setWindowModality(Qt::WindowModal);
        Progress->setAutoReset(false);
        Progress->setAutoClose(false);
        Progress->setValue(0);
    }
    Progress->setValue(value);
    // The conversion runs on this thread: let the windows repaint and timers run. Once the dialog
    // is up, clicks and keys are handled too (its Cancel); it is modal, so nothing else can start
    // a second run inside this one. Before, they wait.
    QApplication::processEvents(Progress->isVisible() ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::RequestTerminate() {
    // The program start ends the program once the run returns; nothing to post.
    Terminate = true;
}

} // namespace genioconv
