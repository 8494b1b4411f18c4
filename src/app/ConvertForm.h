// The main window: the user names a 12d ASCII file and starts a conversion run.
#pragma once

#include "convert/ConversionRun.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QToolButton;

namespace genioconv {

class TOutputFileNameForm;

class TConvertForm : public QWidget {
    Q_OBJECT
public:
    // `outputFileNameForm` is the output file name dialog of a command-line run that named its
    // output; it lives as long as the program, like this window.
    explicit TConvertForm(TOutputFileNameForm* outputFileNameForm = nullptr, QWidget* parent = nullptr);

    bool BatchMode = false;            // the run was started from the command line
    std::string CommandLineOutputName; // second command-line argument

    QLabel* FileLabel;
    QLineEdit* FileNameEdit;
    QPushButton* BrowseBtn;
    QPushButton* ConvertBtn;
    QPushButton* CloseBtn;
    // The input files converted last; choosing one puts it into the edit.
    QToolButton* RecentBtn;
    // Gives a string whose four-character label another string of the output holds a free one;
    // remembered from one use to the next, command-line runs included.
    QCheckBox* UniqueLabelsBox;

    TOutputFileNameForm* OutputFileNameForm() const { return OutputNameForm; }
    RunOutcome LastRunOutcome() const { return Outcome; }

    // The local .12da and .12daz files among dropped data.
    static QStringList Dropped12daFiles(const QMimeData* data);
    // The file names in the edit's text: several names each in double quotes, or one name exactly
    // as typed.
    static QStringList FileNames(const QString& text);
    // Puts one file name, or several in double quotes, into the edit.
    void SetFileNames(const QStringList& files);
    // Fills the menu of RecentBtn from the remembered files.
    void UpdateRecentFiles();

public slots:
    void BrowseBtnClick();
    void ConvertBtnClick();
    void CloseBtnClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The window stays while a run is under way.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // Handles a drag or drop event carrying a .12da file; false leaves the event alone.
    bool TakeDroppedFile(QEvent* event);
    // The outcome of a run from how it ended.
    static RunOutcome OutcomeOf(const RunReport& report);
    // Places the controls for the window's width: the edit takes what the window gains.
    void PlaceControls();

    TOutputFileNameForm* OutputNameForm;
    RunOutcome Outcome = RunOutcome::NotRun;
    bool Running = false; // a run is under way (ConvertBtnClick)
    bool Centred = false;
};

} // namespace genioconv
