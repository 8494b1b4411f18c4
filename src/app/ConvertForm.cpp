/*
 * Builds the converter's main window, takes the names of the input files and starts the
 * conversion. Browsing, dropping and the recent files menu all end in SetFileNames, which writes
 * the names into the edit as one text; ConvertBtnClick reads that text back, so typed names take
 * the same path. ConvertButton does the run and reaches the user through a QtUserInterface made
 * for that one call. While it works, Running is set, which keeps a second run from starting and
 * the window from closing.
 */
#include "app/ConvertForm.h"

#include "app/QtUserInterface.h"
#include "app/Settings.h"
#include "app/WindowLook.h"
#include "convert/FileIO.h"
#include "convert/SeveralFiles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

namespace genioconv {

namespace {

constexpr int FormCharacterHeight = 11;
constexpr int ControlCharacterHeight = 15;
// The window's size as laid out: its smallest.
constexpr int DesignWidth = 544;
constexpr int DesignHeight = 113;
// The unique labels box, right of Close, its right edge under Browse's.
constexpr int UniqueLabelsLeft = 379;

} // namespace

// Qt::CustomizeWindowHint drops the default title bar buttons, so only those listed here appear:
// there is no maximise button, in keeping with the fixed height.
TConvertForm::TConvertForm(TOutputFileNameForm* outputFileNameForm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      OutputNameForm(outputFileNameForm) {
    setWindowTitle(QStringLiteral("Convert 12d ASCII File to Mx Road GENIO file"));
    // Long paths: the window can be made wider (the edit grows with it), never narrower or taller.
    resize(DesignWidth, DesignHeight);
    setMinimumSize(DesignWidth, DesignHeight);
    setMaximumHeight(DesignHeight);
    setFont(DesignFont(FormCharacterHeight));
    setAcceptDrops(true);

    FileLabel = new QLabel(QStringLiteral("12d ASCII &File:"), this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setGeometry(10, 32, 86, 16);

    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setGeometry(103, 28, 345, 24);
    // The edit is a drop target of its own, so drags over it do not reach the window's handlers
    // first; the filter lets eventFilter take dropped files before the edit can insert them as
    // text.
    FileNameEdit->installEventFilter(this);
    // Alt+F, from the label's "&F", moves the focus to the edit, since the label itself takes
    // none.
    FileLabel->setBuddy(FileNameEdit);

    BrowseBtn = new QPushButton(QStringLiteral("&Browse..."), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->setGeometry(454, 26, 75, 25);
    connect(BrowseBtn, &QPushButton::clicked, this, &TConvertForm::BrowseBtnClick);

    ConvertBtn = new QPushButton(QStringLiteral("&Convert"), this);
    ConvertBtn->setObjectName(QStringLiteral("ConvertBtn"));
    ConvertBtn->setGeometry(186, 77, 75, 25);
    // Qt acts on a default button only inside a QDialog, which this window is not; it is
    // keyPressEvent that makes Enter press Convert.
    ConvertBtn->setDefault(true);
    connect(ConvertBtn, &QPushButton::clicked, this, &TConvertForm::ConvertBtnClick);

    CloseBtn = new QPushButton(QStringLiteral("C&lose"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(282, 77, 75, 25);
    connect(CloseBtn, &QPushButton::clicked, this, &TConvertForm::CloseBtnClick);

    RecentBtn = new QToolButton(this);
    RecentBtn->setObjectName(QStringLiteral("RecentBtn"));
    RecentBtn->setText(QStringLiteral("&Recent"));
    RecentBtn->setToolTip(QStringLiteral("The files converted last"));
    RecentBtn->setGeometry(10, 77, 75, 25);
    RecentBtn->setPopupMode(QToolButton::InstantPopup);
    RecentBtn->setMenu(new QMenu(RecentBtn));
    // A tool button takes the focus by Tab only unless told otherwise; this adds the click.
    RecentBtn->setFocusPolicy(Qt::StrongFocus);

    UniqueLabelsBox = new QCheckBox(QStringLiteral("&Unique labels"), this);
    UniqueLabelsBox->setObjectName(QStringLiteral("UniqueLabelsBox"));
    UniqueLabelsBox->setToolTip(QStringLiteral(
        "Strings are told apart by labels made of the first four characters of their names; "
        "a string whose label another string already holds gets a free one (listed in the summary)"));
    UniqueLabelsBox->setGeometry(UniqueLabelsLeft, 80, 150, 20);
    // Set before the signal is connected, so showing the stored setting does not write it back.
    UniqueLabelsBox->setChecked(UniqueLabelsSetting());
    // The setting is stored at each toggle, and ConvertBtnClick reads the setting, not the box.
    connect(UniqueLabelsBox, &QCheckBox::toggled, this, [](bool on) { SetUniqueLabelsSetting(on); });

    // Enter presses the button that has the focus; anywhere else it presses Convert (keyPressEvent).
    for (QPushButton* button : {BrowseBtn, ConvertBtn, CloseBtn})
        button->setAutoDefault(true);

    const QFont controlFont =
        FitToControls(DesignFont(ControlCharacterHeight), {FileLabel, BrowseBtn, ConvertBtn, CloseBtn});
    // The list's type is spelled out because the pointers are of different classes, from which no
    // common type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{FileLabel, FileNameEdit, BrowseBtn, ConvertBtn,
                                                            CloseBtn, RecentBtn, UniqueLabelsBox})
        control->setFont(controlFont);

    // As laid out: the edit and Browse, then Recent, Convert and Close from left to right.
    setTabOrder(FileNameEdit, BrowseBtn);
    // Each call places its second control after its first, so the calls must follow the order of
    // the chain.
    setTabOrder(BrowseBtn, RecentBtn);
    setTabOrder(RecentBtn, ConvertBtn);
    setTabOrder(ConvertBtn, CloseBtn);
    setTabOrder(CloseBtn, UniqueLabelsBox);
    FileNameEdit->setFocus();

    UpdateRecentFiles();
    // Clears the batch state, so values for a batch run must be set after the constructor has
    // ended.
    FormCreate();
}

// Shifts the laid out positions by the width gained over DesignWidth, which the minimum size keeps
// from being negative. At a width of 644 the gain is 100: the edit is 445 wide, Browse stands at
// 554, Convert at 236, Close at 332 and the labels box at 479. A geometry changed in the
// constructor must be changed here too.
void TConvertForm::PlaceControls() {
    const int wider = width() - DesignWidth;
    FileNameEdit->resize(345 + wider, 24);
    BrowseBtn->move(454 + wider, 26);
    // Convert and Close stay in the middle.
    ConvertBtn->move(186 + wider / 2, 77);
    CloseBtn->move(282 + wider / 2, 77);
    UniqueLabelsBox->move(UniqueLabelsLeft + wider, 80);
}

// Escape, the Close button and the title bar all end here. During a run the close is refused,
// because ConvertBtnClick is still on the stack and uses this window's members.
void TConvertForm::closeEvent(QCloseEvent* event) {
    if (Running) {
        event->ignore();
        return;
    }
    // A window that is not on the screen has no place chosen by the user to remember.
    if (isVisible())
        RememberPlace(this, QStringLiteral("main"));
    QWidget::closeEvent(event);
}

// The constructor's resize() on the hidden window only leaves this event pending, so it arrives
// once the controls exist.
void TConvertForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TConvertForm::UpdateRecentFiles() {
    QMenu* menu = RecentBtn->menu();
    // Deletes the old actions and their connections with them, so refilling the menu leaves no
    // double entries.
    menu->clear();
    for (const QString& file : RecentFiles()) {
        QAction* action = menu->addAction(QDir::toNativeSeparators(file));
        // The path is captured by value because the loop's reference is gone by the time an entry
        // is chosen.
        connect(action, &QAction::triggered, this, [this, file]() {
            SetFileNames({file});
            FileNameEdit->setFocus();
        });
    }
    RecentBtn->setEnabled(!menu->isEmpty());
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
    openDialog.setNameFilters(
        {QStringLiteral("12d Model Files (*.12da *.12daz)"), QStringLiteral("All files (*)")});
    openDialog.setDefaultSuffix(QStringLiteral("12da"));
    // Where the last file was chosen.
    const QString folder = LastFolder(QStringLiteral("open"));
    // A remembered folder that has since been removed is passed over, and the dialog opens where
    // Qt puts it.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        openDialog.setDirectory(folder);
    if (openDialog.exec() == QDialog::Accepted && !openDialog.selectedFiles().isEmpty()) {
        SetFileNames(openDialog.selectedFiles());
        RememberFolder(QStringLiteral("open"),
                       QFileInfo(openDialog.selectedFiles().constFirst()).absolutePath());
    }
}

void TConvertForm::SetFileNames(const QStringList& files) {
    std::vector<std::string> names;
    for (const QString& file : files)
        names.push_back(file.toStdString());
    FileNameEdit->setText(QString::fromStdString(JoinFileNames(names)));
}

QStringList TConvertForm::FileNames(const QString& text) {
    QStringList names;
    for (const std::string& name : SplitFileNames(text.toStdString()))
        names.append(QString::fromStdString(name));
    return names;
}

RunOutcome TConvertForm::OutcomeOf(const RunReport& report) {
    // Qualified because lookup of the bare name would stop at this member instead of reaching the
    // namespace's function.
    return genioconv::OutcomeOf(report.End);
}

void TConvertForm::ConvertBtnClick() {
    // One run at a time: while a conversion lets the windows repaint, a click that slipped through
    // (Convert right after the progress dialog's Cancel) must not start a run inside the run.
    if (Running)
        return;
    Running = true;
    // Resets the flag on every way out, an exception included; left set, it would block all later
    // runs and the closing of the window.
    const auto finished = qScopeGuard([this] { Running = false; });
    ConvertButtonResult result;
    {
        // The inner block ends the interface object before the result is used.
        QtUserInterface ui(*this);
        result = ConvertButton(FileNameFromQString(FileNameEdit->text()), BatchMode, CommandLineOutputName,
                               UniqueLabelsSetting(), ui);
    }
    Outcome = result.Outcome;
    // Only files the run reports as saved enter the recent list; a run that saved none leaves the
    // menu as it is.
    for (const std::string& file : result.Saved)
        RememberRecentFile(FileNameToQString(file));
    if (!result.Saved.empty())
        UpdateRecentFiles();
}

void TConvertForm::CloseBtnClick() {
    close();
}

void TConvertForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    // The edit passes Enter on to the window after handling it, while a focused button uses it up
    // itself. The Enter of the number pad carries KeypadModifier, so that one is masked out; with
    // Ctrl, Shift or Alt held the key is not taken here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ConvertBtn->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TConvertForm::showEvent(QShowEvent* event) {
    // Where the user left it last time, else centred; whole on the screen either way.
    if (!Centred) {
        if (!RestorePlace(this, QStringLiteral("main")))
            CentreOnScreen(this);
        FitToScreen(this);
        // Done at the first showing only, so a window hidden and shown again stays where it was
        // moved.
        Centred = true;
    }
    QWidget::showEvent(event);
}

// Keeps the local files with a fitting suffix, in any case and in the order dropped: of road.12DA,
// notes.txt and model.12daz the first and the third are returned. An empty list means that the
// drop is not for this window.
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

// Returns true when the event was a drag or drop with at least one fitting file and has been
// accepted. Enter and move must be accepted as well, or Qt never delivers the drop.
bool TConvertForm::TakeDroppedFile(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Valid for both cases, as QDragEnterEvent derives from QDragMoveEvent.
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
        // Copy is set whatever the source proposes, so that a source offering a move does not take
        // its files as moved away.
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
    // Reached by all other events of the edit, which go on to it as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace genioconv
