#include "app/QtUserInterface.h"

#include "app/ConvertForm.h"
#include "app/Settings.h"
#include "app/WindowLook.h"
#include "app/dialogs/ModelSelection.h"
#include "app/dialogs/SaveFileForm.h"
#include "app/widgets/PlanPreview.h"
#include "convert/ConversionRun.h"
#include "convert/Progress.h"
#include "desktop/Texts.h"
#include "reader/InputLines.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>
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

QtUserInterface::QtUserInterface(TConvertForm& form) : DesktopInterface(ProgramStore(), false), Form(form) {}

QtUserInterface::~QtUserInterface() {
    // The plan's thread ends before the window it delivers to.
    ReleaseModelSelection();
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
        place = QString::fromUtf8(texts::NothingSavedKeepData);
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

QString QtUserInterface::OfSeveral() const {
    const std::string title = SelectionTitle();
    const std::size_t dash = title.find(" \xE2\x80\x93 ");
    return dash == std::string::npos || !MoreFilesToCome() ? QString()
                                                           : QString::fromStdString(title.substr(dash));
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

void QtUserInterface::MakeModelWindow() {
    SelectModelsForm = std::make_unique<TSelectModelsForm>(DialogParent(), &Choice);
    SelectModelsForm->ShowPlan();
}

void QtUserInterface::ModelsChanged() {
    if (SelectModelsForm)
        SelectModelsForm->Refresh();
}

bool QtUserInterface::RunModelWindow() {
    TSelectModelsForm& form = *SelectModelsForm;
    form.setWindowTitle(QString::fromStdString(SelectionTitle()));
    // Of several files with more to come, one choice may serve the rest.
    if (MoreFilesToCome())
        form.OfferSameForOthers(SameForOthers);
    form.Refresh();
    const bool accepted = form.exec() == QDialog::Accepted;
    SameForOthers =
        form.SameForOthersBox && !form.SameForOthersBox->isHidden() && form.SameForOthersBox->isChecked();
    return accepted;
}

void QtUserInterface::DestroyModelWindow() {
    SelectModelsForm.reset();
}

void QtUserInterface::DeliverPlan(std::shared_ptr<const std::vector<PlanString>> strings,
                                  std::vector<FilePlanStop> stops) {
    // On the plan's thread: the result goes to the dialog through its event queue, and is dropped
    // there if the dialog is gone by then.
    const QPointer<TSelectModelsForm> dialog(SelectModelsForm.get());
    QMetaObject::invokeMethod(
        qApp,
        [dialog, strings = std::move(strings), stops = std::move(stops)]() mutable {
            if (dialog)
                dialog->SetPlanStrings(std::move(strings), std::move(stops));
        },
        Qt::QueuedConnection);
}

void QtUserInterface::PlanNoLongerNeeded() {
    // The conversion needs the memory more than the hidden dialog needs its plan.
    if (SelectModelsForm && SelectModelsForm->Plan)
        SelectModelsForm->Plan->SetWaiting();
}

std::string QtUserInterface::FileKey(const std::string& file) const {
    return FileKeyOf(FileNameToQString(file));
}

std::string QtUserInterface::AbsoluteFolderOf(const std::string& file) const {
    return file.empty() ? std::string()
                        : FileNameFromQString(QFileInfo(FileNameToQString(file)).absolutePath());
}

std::optional<DesktopInterface::SaveChoice> QtUserInterface::AskSaveFile(const std::string& folder,
                                                                          const std::string& name) {
    QFileDialog dialog(DialogParent(), QString::fromUtf8(texts::SaveTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const texts::SaveType& type : texts::SaveTypes)
        filters.append(QString::fromUtf8(type.Label.data(), static_cast<qsizetype>(type.Label.size())) +
                       QStringLiteral(" (") +
                       QString::fromUtf8(type.Patterns.data(), static_cast<qsizetype>(type.Patterns.size()))
                           .replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QStringLiteral(")"));
    dialog.setNameFilters(filters);
    // A name typed without an extension is given that of the type selected.
    const auto suffixOf = [](std::size_t type) {
        const std::string_view extension = texts::SaveTypes[type].Extension;
        return QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
    };
    dialog.setDefaultSuffix(suffixOf(0));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters, &suffixOf](const QString& filter) {
        const qsizetype type = filters.indexOf(filter);
        if (type >= 0)
            dialog.setDefaultSuffix(suffixOf(static_cast<std::size_t>(type)));
    });
    // The run asks before replacing, once the name has passed the checks that refuse it outright
    // (the input itself, another 12d ASCII file): those are never asked about first.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    const QString start = FileNameToQString(folder);
    if (!start.isEmpty() && QFileInfo(start).isDir())
        dialog.setDirectory(start);
    dialog.selectFile(FileNameToQString(name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const qsizetype type = filters.indexOf(dialog.selectedNameFilter());
    return SaveChoice{FileNameFromQString(dialog.selectedFiles().constFirst()),
                      type < 0 ? std::size_t{0} : static_cast<std::size_t>(type)};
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
    QFileDialog dialog(DialogParent(), QString::fromUtf8(texts::FolderTitle));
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

DesktopInterface::ReplaceAnswer QtUserInterface::AskReplace(const std::string& fileName, bool offerAll,
                                                            bool outputNameWindow) {
    Progress.reset(); // a box never stands behind a progress dialog
    if (outputNameWindow) {
        QWidget* window = Form.OutputFileNameForm();
        return AskOverwrite(window && window->isVisible() ? window : DialogParent(), fileName) ==
                       QMessageBox::Ok
                   ? ReplaceAnswer::Yes
                   : ReplaceAnswer::No;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (offerAll)
        buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Confirm"),
                    FileNameToQString(fileName) +
                        QStringLiteral(" already exists.\nDo you want to replace it?"),
                    buttons, DialogParent());
    box.setTextFormat(Qt::PlainText);
    // Enter never replaces: No is the default.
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
    switch (box.exec()) {
    case QMessageBox::Yes:
        return ReplaceAnswer::Yes;
    case QMessageBox::YesToAll:
        return ReplaceAnswer::YesToAll;
    case QMessageBox::NoToAll:
        return ReplaceAnswer::NoToAll;
    default:
        return ReplaceAnswer::No;
    }
}

void QtUserInterface::ReportDroppedString(const DroppedString& dropped) {
    if (Form.BatchMode)
        std::fprintf(stderr, "%s: model \"%s\", string \"%s\", line %zu: %s\n", InputFile().c_str(),
                     Windows1252ToUtf8(dropped.Model).c_str(), Windows1252ToUtf8(dropped.Name).c_str(),
                     dropped.Line, Windows1252ToUtf8(dropped.Reason).c_str());
}

void QtUserInterface::ReportWarning(const StringWarning& warning) {
    if (Form.BatchMode)
        std::fprintf(stderr, "%s: model \"%s\", string \"%s\", line %zu: warning: %s\n", InputFile().c_str(),
                     Windows1252ToUtf8(warning.Model).c_str(), Windows1252ToUtf8(warning.Name).c_str(),
                     warning.Line, Windows1252ToUtf8(warning.Text).c_str());
}

void QtUserInterface::PresentSummary(const SummaryContent& summary) {
    Progress.reset(); // a box never stands behind a progress dialog
    const bool information = summary.Kind == SummaryKind::Information;
    QMessageBox box(information ? QMessageBox::Information : QMessageBox::Warning,
                    QString::fromUtf8(summary.Title()), ToDisplayText(summary.Headline), QMessageBox::Ok,
                    DialogParent());
    box.setTextFormat(Qt::PlainText);
    // What the run came to, under the details, open at once; its text can be selected and copied.
    box.setDetailedText(ToDisplayText(summary.Details));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click(); // "Show Details..."
    }
    // Room for a path and a dropped string's reason on a line of their own; the details scroll
    // inside a box that fits the screen.
    if (auto* shown = box.findChild<QTextEdit*>()) {
        shown->setMinimumSize(QFontMetrics(shown->font()).averageCharWidth() * 72, 180);
        shown->setLineWrapMode(QTextEdit::WidgetWidth);
    }
    // What a designer does next: the folder of the file saved, with the file selected, and the
    // details as a text file. They leave the box open.
    auto* actions = new QWidget(&box);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    auto* openFolder = new QPushButton(QString::fromUtf8(texts::OpenFolder), actions);
    openFolder->setObjectName(QStringLiteral("OpenFolderBtn"));
    openFolder->setAutoDefault(false);
    openFolder->setEnabled(!summary.Saved.empty());
    auto* saveDetails = new QPushButton(QString::fromUtf8(texts::SaveDetails), actions);
    saveDetails->setObjectName(QStringLiteral("SaveDetailsBtn"));
    saveDetails->setAutoDefault(false);
    row->addWidget(openFolder);
    row->addWidget(saveDetails);
    row->addStretch();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addWidget(actions, grid->rowCount(), 0, 1, grid->columnCount());
    QObject::connect(openFolder, &QPushButton::clicked, &box, [&summary]() {
        const QString file = QFileInfo(FileNameToQString(summary.Saved.back())).absoluteFilePath();
        // A file manager that selects the file where one answers on the session's bus; else its folder.
        const bool bus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
                         !QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty();
        if (!bus ||
            !QProcess::startDetached(
                QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
                 QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
                 QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                 QStringLiteral("array:string:") + QUrl::fromLocalFile(file).toString(),
                 QStringLiteral("string:")}))
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    });
    QObject::connect(saveDetails, &QPushButton::clicked, &box, [&box, &summary]() {
        QFileDialog dialog(&box, QString::fromUtf8(texts::SaveDetailsTitle));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Text files (*.txt)"));
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(FileNameToQString(summary.DetailsFileName()));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        QFile out(dialog.selectedFiles().constFirst());
        const std::string text = summary.Text();
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
            ShowMessageBox(&box, QMessageBox::Critical, QStringLiteral("Error"),
                           FileNameFromQString(out.fileName()) + " could not be written");
    });
    box.exec();
}

std::optional<std::string> QtUserInterface::AskOutputFileName(const std::string& fileName) {
    TOutputFileNameForm* form = Form.OutputFileNameForm();
    if (!form)
        return std::nullopt;
    form->FileName = fileName;
    form->Inputs = {InputFile()};
    // The window asks the run's own question before its name replaces a file.
    form->ConfirmReplace = [this](const std::string& name) {
        return ConfirmReplaceFromOutputNameWindow(name);
    };
    const bool accepted = form->exec() == QDialog::Accepted;
    form->ConfirmReplace = nullptr;
    if (!accepted)
        return std::nullopt;
    return form->FileName;
}

void QtUserInterface::ShowProgress(std::size_t done, std::size_t total) {
    Report(QString::fromUtf8(texts::Converting), done, total);
}

void QtUserInterface::ShowSaveProgress(std::size_t written, std::size_t total) {
    Report(QString::fromUtf8(texts::Saving), written, total);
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
