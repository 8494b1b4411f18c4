#include "app/QtUserInterface.h"

#include "app/ConvertForm.h"
#include "app/WindowLook.h"
#include "app/dialogs/ModelSelection.h"
#include "app/dialogs/SaveFileForm.h"
#include "convert/ConversionRun.h"
#include "reader/InputLines.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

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
    while (BusyDepth > 0)
        SetBusy(false);
}

QWidget* QtUserInterface::DialogParent() const {
    return Form.isVisible() ? &Form : nullptr;
}

void QtUserInterface::ShowError(const std::string& text) {
    Progress.reset(); // a box never stands behind a progress dialog
    Errors.push_back(text);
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
}

void QtUserInterface::AddModel(const std::string& name, std::uint32_t colour) {
    SelectModelsForm->AddModel(QString::fromStdString(Windows1252ToUtf8(name)), colour);
}

bool QtUserInterface::ShowModelSelection() {
    return SelectModelsForm->exec() == QDialog::Accepted;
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
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
    // No folder is given: the dialog starts where it thinks best.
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
    dialog.setDirectory(FileNameToQString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileNameFromQString(dialog.selectedFiles().constFirst());
}

bool QtUserInterface::ConfirmReplace(const std::string& fileName) {
    Progress.reset(); // a box never stands behind a progress dialog
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Confirm"),
                    FileNameToQString(fileName) +
                        QStringLiteral(" already exists.\nDo you want to replace it?"),
                    QMessageBox::Ok | QMessageBox::Cancel, DialogParent());
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void QtUserInterface::ShowSummary(const std::string& text, const std::string& details) {
    Progress.reset(); // a box never stands behind a progress dialog
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), ToDisplayText(text),
                    QMessageBox::Ok, DialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(ToDisplayText(details));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

std::optional<std::string> QtUserInterface::AskOutputFileName(const std::string& fileName) {
    TOutputFileNameForm* form = Form.OutputFileNameForm();
    if (!form)
        return std::nullopt;
    form->FileName = fileName;
    if (form->exec() != QDialog::Accepted)
        return std::nullopt;
    return form->FileName;
}

void QtUserInterface::ShowProgress(std::size_t done, std::size_t total) {
    if (done >= total) {
        Progress.reset();
        return;
    }
    // In thousandths, which any line count fits into the dialog's int range.
    const int value = static_cast<int>(done * 1000 / total);
    if (!Progress) {
        Progress = std::make_unique<QProgressDialog>(QStringLiteral("Converting the chosen models..."),
                                                     QString(), 0, 1000, DialogParent());
        Progress->setWindowTitle(QApplication::applicationName());
        // No cancel button: a conversion runs to its end. The dialog appears only when the whole
        // conversion looks like taking more than a second.
        Progress->setCancelButton(nullptr);
        Progress->setMinimumWidth(360);
        Progress->setMinimumDuration(1000);
        Progress->setWindowModality(Qt::WindowModal);
        Progress->setAutoReset(false);
        Progress->setAutoClose(false);
        Progress->setValue(0);
    }
    Progress->setValue(value);
    // The conversion runs on this thread: let the windows repaint and timers run. Clicks and keys
    // are not handled here, and the dialog is modal to the main window once it shows, so nothing
    // can start a second run inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::RequestTerminate() {
    // The program start ends the program once the run returns; nothing to post.
    Terminate = true;
}

} // namespace genioconv
