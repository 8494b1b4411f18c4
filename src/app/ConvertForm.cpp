#include "app/ConvertForm.h"

#include "app/QtUserInterface.h"
#include "app/WindowLook.h"
#include "convert/SeveralFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

namespace genioconv {

namespace {

constexpr int FormCharacterHeight = 11;
constexpr int ControlCharacterHeight = 15;

} // namespace

TConvertForm::TConvertForm(TOutputFileNameForm* outputFileNameForm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      OutputNameForm(outputFileNameForm) {
    setWindowTitle(QStringLiteral("Convert 12d ASCII File to Mx Road GENIO file"));
    setFixedSize(544, 113);
    setFont(DesignFont(FormCharacterHeight));
    setAcceptDrops(true);

    FileLabel = new QLabel(QStringLiteral("12d ASCII File:"), this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setGeometry(10, 32, 86, 16);

    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setGeometry(103, 28, 345, 24);
    FileNameEdit->installEventFilter(this);
    FileLabel->setBuddy(FileNameEdit);

    BrowseBtn = new QPushButton(QStringLiteral("Browse..."), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->setGeometry(454, 26, 75, 25);
    connect(BrowseBtn, &QPushButton::clicked, this, &TConvertForm::BrowseBtnClick);

    ConvertBtn = new QPushButton(QStringLiteral("Convert"), this);
    ConvertBtn->setObjectName(QStringLiteral("ConvertBtn"));
    ConvertBtn->setGeometry(186, 77, 75, 25);
    ConvertBtn->setDefault(true);
    connect(ConvertBtn, &QPushButton::clicked, this, &TConvertForm::ConvertBtnClick);

    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(282, 77, 75, 25);
    connect(CloseBtn, &QPushButton::clicked, this, &TConvertForm::CloseBtnClick);

    // Enter presses the button that has the focus; anywhere else it presses Convert (keyPressEvent).
    for (QPushButton* button : {BrowseBtn, ConvertBtn, CloseBtn})
        button->setAutoDefault(true);

    const QFont controlFont =
        FitToControls(DesignFont(ControlCharacterHeight), {FileLabel, BrowseBtn, ConvertBtn, CloseBtn});
    for (QWidget* control :
         std::initializer_list<QWidget*>{FileLabel, FileNameEdit, BrowseBtn, ConvertBtn, CloseBtn})
        control->setFont(controlFont);

    setTabOrder(FileNameEdit, BrowseBtn);
    setTabOrder(BrowseBtn, CloseBtn);
    setTabOrder(CloseBtn, ConvertBtn);
    FileNameEdit->setFocus();

    FormCreate();
}

void TConvertForm::FormCreate() {
    BatchMode = false;
    CommandLineOutputName.clear();
}

void TConvertForm::BrowseBtnClick() {
    QFileDialog openDialog(this);
    openDialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several files may be chosen together: they are converted in one go.
    openDialog.setFileMode(QFileDialog::ExistingFiles);
    openDialog.setNameFilter(QStringLiteral("12d Model Files (*.12da)"));
    openDialog.setDefaultSuffix(QStringLiteral("12da"));
    if (openDialog.exec() == QDialog::Accepted && !openDialog.selectedFiles().isEmpty())
        SetFileNames(openDialog.selectedFiles());
}

void TConvertForm::SetFileNames(const QStringList& files) {
    if (files.size() == 1) {
        FileNameEdit->setText(files.constFirst());
        return;
    }
    // Several files: each name in double quotes, as file dialogs write them.
    QStringList quoted;
    for (const QString& file : files)
        quoted.append(QLatin1Char('"') + file + QLatin1Char('"'));
    FileNameEdit->setText(quoted.join(QLatin1Char(' ')));
}

QStringList TConvertForm::FileNames(const QString& text) {
    // Names in double quotes, one after another; anything else is one name exactly as typed.
    if (!text.trimmed().startsWith(QLatin1Char('"')))
        return {text};
    QStringList names;
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    while (at < trimmed.size()) {
        const qsizetype open = trimmed.indexOf(QLatin1Char('"'), at);
        if (open < 0)
            break;
        const qsizetype close = trimmed.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            return {text}; // an unclosed quote: the text is one name after all
        names.append(trimmed.mid(open + 1, close - open - 1));
        at = close + 1;
    }
    return names.isEmpty() ? QStringList{text} : names;
}

void TConvertForm::ConvertBtnClick() {
    const QStringList files = FileNames(FileNameEdit->text());
    if (files.size() > 1) {
        ConvertSeveral(files);
        return;
    }
    // The name exactly as typed, blanks and all.
    const RunSettings settings{FileNameFromQString(files.constFirst()), BatchMode, CommandLineOutputName};
    QtUserInterface ui(*this);
    RunReport report;
    ConvertRequested(settings, ui, &report);

    // The boxes that say the run could not be carried out.
    const std::vector<std::string>& errors = ui.ErrorsShown();
    const auto failureBox = [&](const std::string& text) {
        return std::find(errors.begin(), errors.end(), text) != errors.end();
    };
    if (report.Saved)
        Outcome = RunOutcome::Saved;
    else if (report.Failed || failureBox(messages::NoFileSelected) || failureBox(messages::FileNotFound) ||
             failureBox(messages::ErrorProcessingFile(settings.InputFileName)))
        Outcome = RunOutcome::Failed;
    else
        Outcome = RunOutcome::NothingSaved;
}

void TConvertForm::ConvertSeveral(const QStringList& files) {
    std::vector<std::string> inputs;
    for (const QString& file : files)
        inputs.push_back(FileNameFromQString(file));
    QtUserInterface ui(*this);
    const std::vector<FileOutcome> outcomes = ConvertSeveralRequested(inputs, ui);
    const bool anySaved =
        std::any_of(outcomes.begin(), outcomes.end(), [](const FileOutcome& o) { return o.Report.Saved; });
    const bool anyFailed =
        std::any_of(outcomes.begin(), outcomes.end(), [](const FileOutcome& o) { return o.Report.Failed; });
    Outcome = anySaved ? RunOutcome::Saved : anyFailed ? RunOutcome::Failed : RunOutcome::NothingSaved;
}

void TConvertForm::CloseBtnClick() {
    close();
}

void TConvertForm::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ConvertBtn->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TConvertForm::showEvent(QShowEvent* event) {
    if (!Centred) {
        CentreOnScreen(this);
        Centred = true;
    }
    QWidget::showEvent(event);
}

QStringList TConvertForm::Dropped12daFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QString suffix = QFileInfo(url.toLocalFile()).suffix();
        if (url.isLocalFile() && (suffix.compare(QLatin1String("12da"), Qt::CaseInsensitive) == 0 ||
                                  suffix.compare(QLatin1String("12daz"), Qt::CaseInsensitive) == 0))
            files.append(url.toLocalFile());
    }
    return files;
}

bool TConvertForm::TakeDroppedFile(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (Dropped12daFiles(drag->mimeData()).isEmpty())
            return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = Dropped12daFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        SetFileNames(files);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        activateWindow();
        return true;
    }
    default:
        return false;
    }
}

void TConvertForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!TakeDroppedFile(event))
        event->ignore();
}

void TConvertForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!TakeDroppedFile(event))
        event->ignore();
}

void TConvertForm::dropEvent(QDropEvent* event) {
    if (!TakeDroppedFile(event))
        event->ignore();
}

bool TConvertForm::eventFilter(QObject* watched, QEvent* event) {
    // A .12da file dropped on the edit goes the same way as one dropped on the window; other
    // drops (text) are the edit's own business.
    if (watched == FileNameEdit && TakeDroppedFile(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace genioconv
