// The main window: its controls, the checks before a run, Browse, Enter, dropped files, and
// interactive runs through the model selection dialog, the save dialog and the message boxes.
#include "app/ConvertForm.h"

#include "GuiTestSupport.h"
#include "app/QtUserInterface.h"
#include "app/dialogs/ModelSelection.h"
#include "app/dialogs/SaveFileForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

using namespace genioconv;
using namespace genioconv::testing;

namespace {

// The selection dialog's title when one file is converted. With several files the run adds the
// file's name and its place in the row, as the two-file test below spells out. The script records
// the title of each window it meets in Seen, so this is usually the first entry a test compares.
const QString SelectionTitle = QStringLiteral("Select the 12d Model Data to be Written to GENIO Road File");

// Notes how the selection dialog shows its items: text, stored colour, weight.
void NoteItems(WindowScript& script, TSelectModelsForm* form) {
    // The notes land in the same list as the window titles, in the order they happen, so a test
    // can compare one list and so check both what was shown and when.
    for (int row = 0; row < form->ModelsListBox->count(); ++row) {
        const QListWidgetItem* item = form->ModelsListBox->item(row);
        const unsigned colour = item->data(TSelectModelsForm::ColourRole).toUInt();
        // The weight is not stored with the item. It is worked out from the stored colour by the
        // form's own ItemFont, starting from the list's font. With the TwoModels input, colour 0
        // gives "plain" for Kerbs and colour 255 gives "bold" for Roads.
        const bool bold = TSelectModelsForm::ItemFont(form->ModelsListBox->font(), colour).bold();
        script.Note(
            QStringLiteral("%1: colour %2, %3").arg(item->text()).arg(colour).arg(bold ? "bold" : "plain"));
    }
}

// Reads the form's own count at the moment of the call. Called before and after a click, it leaves
// a trace such as "ticked 0", "ticked 2", "ticked 0" that shows what each button did.
void NoteTicked(WindowScript& script, TSelectModelsForm* form) {
    script.Note(QStringLiteral("ticked %1").arg(form->TickedCount()));
}

} // namespace

// Drives the real window and dialogs. Each test builds its own form, queues one answer for each
// window it expects in a WindowScript, starts the run, and then compares what the script saw with
// the expected windows and files. What the program remembers between windows, such as the unique
// labels box and the Recent list, is shared by the tests, so a test that changes or counts on it
// has to put it in order itself.
class ConvertFormTest : public QObject {
    Q_OBJECT
public:
    // Qt Test looks for a public static function of exactly this name and calls it before the
    // application object is made. Settings that must be in place before QApplication exists belong
    // here; an ordinary initTestCase slot would run too late for them.
    static void initMain() { PrepareApplication(); }

private slots:
    // Qt Test finds the tests through these slots and runs them in the order declared here, not in
    // the order of the definitions below. A slot whose name ends in _data fills the table for the
    // slot it is named after, so the two must be renamed together.
    void windowLayout();
    void checksBeforeTheRun_data();
    void checksBeforeTheRun();
    void errorBoxIsOfTheErrorTypeWithOneButton();
    void browseCancelKeepsTheEdit();
    void browsePutsTheChosenFileInTheEdit();
    void enterKey_data();
    void enterKey();
    void droppedFile_data();
    void droppedFile();
    void nothingTickedAsksAgainThenCancelEndsSilently();
    void savedThroughTheSaveDialog();
    void saveDialogAsksBeforeReplacing();
    void landXmlByTheTypeChosen();
    void outputNameWindowAsksOnceBeforeReplacing();
    void savingOverTheInputIsRefusedAtOnce();
    void recentKeepsTheFilesConverted();
    void severalFilesReplaceQuestionHasYesToAll();
    void exceptionBoxThenErrorProcessingFile();
    void longConversionShowsProgressAndKeepsEventsFlowing();
    void twoDroppedFilesAreSavedEachWithOneSummary();
    void uniqueLabelsAreRememberedAndWritten();
};

// Checks the window as built, without showing it: size limits, window buttons, defaults, the place
// and caption of each control in the table, and the tab order. Moving a control or changing its
// caption means changing the table below as well.
void ConvertFormTest::windowLayout() {
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    QCOMPARE(form.windowTitle(), QStringLiteral("Convert 12d ASCII File to Mx Road GENIO file"));
    // As laid out, no smaller; only wider.
    QCOMPARE(form.size(), QSize(544, 113));
    QCOMPARE(form.minimumSize(), QSize(544, 113));
    // The minimum and the maximum height are both 113, which fixes the height, while the width may
    // grow from 544 upwards.
    QCOMPARE(form.maximumHeight(), 113);
    QVERIFY(form.maximumWidth() > 544);
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    // These two defaults make a run interactive. The output file name window test sets both and
    // thereby gets a different sequence of windows.
    QVERIFY(!form.BatchMode);
    QVERIFY(form.CommandLineOutputName.empty());

    // One row for each control, in window coordinates. The edit has an empty caption because it is
    // neither a label nor a button: both casts below give null for it, and the width check passes
    // with a text width of 0.
    const struct {
        QWidget* Control;
        QRect Geometry;
        QString Caption;
    } controls[] = {
        {form.FileLabel, {10, 32, 86, 16}, QStringLiteral("12d ASCII File:")},
        {form.RecentBtn, {10, 77, 75, 25}, QStringLiteral("Recent")},
        {form.FileNameEdit, {103, 28, 345, 24}, QString()},
        {form.BrowseBtn, {454, 26, 75, 25}, QStringLiteral("Browse...")},
        {form.ConvertBtn, {186, 77, 75, 25}, QStringLiteral("Convert")},
        {form.CloseBtn, {282, 77, 75, 25}, QStringLiteral("Close")},
        {form.UniqueLabelsBox, {379, 80, 150, 20}, QStringLiteral("Unique labels")},
    };
    for (const auto& control : controls) {
        QCOMPARE(control.Control->geometry(), control.Geometry);
        // Captions with their mnemonics.
        if (auto* label = qobject_cast<QLabel*>(control.Control))
            QCOMPARE(label->text().remove('&'), control.Caption);
        // QAbstractButton is the common base of push buttons, tool buttons and check boxes, so one
        // cast serves all of these rows. The ampersand that marks the Alt key is removed before
        // comparing, so a changed mnemonic does not fail the test.
        if (auto* button = qobject_cast<QAbstractButton*>(control.Control))
            QCOMPARE(button->text().remove('&'), control.Caption);
        // Every caption is whole in its box, whichever font the desktop has.
        const QFontMetrics metrics(control.Control->font());
        QVERIFY(metrics.horizontalAdvance(control.Caption) <= control.Geometry.width());
    }
    QVERIFY(form.FileNameEdit->text().isEmpty());
    QVERIFY(form.ConvertBtn->isDefault());

    // Tab walks as laid out: edit, Browse, then Recent, Convert, Close and the unique labels box
    // along the bottom.
    QList<QWidget*> order;
    // Follows Qt's focus chain from the edit until it comes round again. The inner loop skips the
    // form itself and widgets that Tab does not stop at, such as labels. With the six expected
    // controls, the step after the sixth append returns to the edit and ends the walk; the limit
    // of 10 stops it if the chain holds more stops than that.
    QWidget* widget = form.FileNameEdit;
    do {
        order.append(widget);
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus) || widget == &form);
    } while (widget != form.FileNameEdit && order.size() < 10);
    QCOMPARE(order, (QList<QWidget*>{form.FileNameEdit, form.BrowseBtn, form.RecentBtn, form.ConvertBtn,
                                     form.CloseBtn, form.UniqueLabelsBox}));
}

// Each row pairs a typed name with the one box it must bring up. In the two rows with a blank,
// two.12da does exist in the folder, so the box shows that the name is looked up exactly as typed,
// blanks included.
void ConvertFormTest::checksBeforeTheRun_data() {
    QTest::addColumn<QString>("typed"); // %1 stands for the test's folder
    QTest::addColumn<QString>("box");
    QTest::newRow("empty") << QString() << QStringLiteral("Error: No 12d ASCII file selected for processing");
    QTest::newRow("missing") << QStringLiteral("%1/missing.12da")
                             << QStringLiteral("Error: Specified 12d ASCII file cannot be located");
    QTest::newRow("leading blank") << QStringLiteral(" %1/two.12da")
                                   << QStringLiteral("Error: Specified 12d ASCII file cannot be located");
    QTest::newRow("trailing blank") << QStringLiteral("%1/two.12da ")
                                    << QStringLiteral("Error: Specified 12d ASCII file cannot be located");
}

// Every row must end in a single error box and the outcome Failed, before any selection dialog
// opens.
void ConvertFormTest::checksBeforeTheRun() {
    QFETCH(QString, typed);
    QFETCH(QString, box);
    Scratch scratch;
    scratch.Write(QStringLiteral("two.12da"), TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    // The path of a made-up file "x" is taken only to get at the scratch folder, so
    // "%1/missing.12da" becomes that folder followed by /missing.12da. The empty row has no %1 and
    // is passed on as it is, since arg() on a text without a marker prints a warning.
    form.FileNameEdit->setText(
        typed.contains(QLatin1String("%1")) ? typed.arg(QFileInfo(scratch.Path("x")).path()) : typed);
    WindowScript script;
    // The answer is queued before the click because the box opens inside click(), which returns
    // only once the box has been closed. Queued afterwards, it would come too late.
    script.Then(Press(QMessageBox::Ok));
    form.ConvertBtn->click();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, QStringList{box});
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Failed);
}

// Looks at the box while it is open, from within the script's step. By the time ConvertBtnClick
// returns the box has been answered, so its properties have to be noted before its button is
// clicked.
void ConvertFormTest::errorBoxIsOfTheErrorTypeWithOneButton() {
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    WindowScript script;
    script.Then([&script](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        script.Note(box->icon() == QMessageBox::Critical ? "error icon" : "other icon");
        // Comparing the whole set with Ok, instead of testing for the Ok flag, also fails when a
        // second button is present.
        script.Note(box->standardButtons() == QMessageBox::Ok ? "OK only" : "other buttons");
        script.Note(box->isModal() ? "modal" : "modeless");
        box->button(QMessageBox::Ok)->click();
    });
    form.ConvertBtnClick();
    QCOMPARE(script.Seen, (QStringList{"Error: No 12d ASCII file selected for processing", "error icon",
                                       "OK only", "modal"}));
}

// Cancelling the dialog must leave the name typed earlier alone. The step also notes how the
// dialog was set up: opening, not saving, the two filters, and the extension added to a bare name.
void ConvertFormTest::browseCancelKeepsTheEdit() {
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(QStringLiteral("previous.12da"));
    WindowScript script;
    script.Then([&script](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        script.Note(dialog->acceptMode() == QFileDialog::AcceptOpen ? "open" : "save");
        script.Note(dialog->nameFilters().join('|'));
        script.Note(dialog->defaultSuffix());
        dialog->reject();
    });
    form.BrowseBtn->click();
    // Entry 0 is the dialog's title, checked here only by how it begins; the notes made in the
    // step start at entry 1.
    QVERIFY(script.Seen.value(0).startsWith("File dialog"));
    QCOMPARE(script.Seen.mid(1),
             (QStringList{"open", "12d Model Files (*.12da *.12daz)|All files (*)", "12da"}));
    QCOMPARE(form.FileNameEdit->text(), QStringLiteral("previous.12da"));
}

// The counterpart of the cancel test: the file chosen in the dialog replaces the edit's text with
// its full path.
void ConvertFormTest::browsePutsTheChosenFileInTheEdit() {
    Scratch scratch;
    const QString road = scratch.Write(QStringLiteral("road.12da"), TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    // An old name is put in first so that the final comparison shows it was replaced and not
    // merely added to.
    form.FileNameEdit->setText(QStringLiteral("previous.12da"));
    WindowScript script;
    script.Then([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        // Typed without its extension: the default extension completes it.
        dialog->selectFile(QFileInfo(road).path() + QStringLiteral("/road"));
        // QFileDialog declares accept() protected while QDialog has it public, so the call goes
        // through the base class. It is virtual, and QFileDialog's own version still runs, with
        // its completion of the name. The other file dialog steps below use the same cast.
        static_cast<QDialog*>(dialog)->accept(); // as its Save or Open button
    });
    form.BrowseBtnClick();
    QVERIFY(script.AllAnswered());
    QCOMPARE(form.FileNameEdit->text(), road);
}

// The edit stays empty in these rows, so a started conversion stops at its first check. The "No
// 12d ASCII file" box is therefore the sign that the key reached Convert; on Close the expected
// list is empty and the window is gone instead.
void ConvertFormTest::enterKey_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("windowOpen");
    const QStringList convert{"Error: No 12d ASCII file selected for processing"};
    QTest::newRow("Return in the edit") << "edit" << int(Qt::Key_Return) << convert << true;
    QTest::newRow("Enter in the edit") << "edit" << int(Qt::Key_Enter) << convert << true;
    QTest::newRow("Return on the window") << "window" << int(Qt::Key_Return) << convert << true;
    // A button with the focus takes Enter for itself.
    QTest::newRow("Return on Close") << "close" << int(Qt::Key_Return) << QStringList{} << false;
}

// Sends the key to the edit, the window or the Close button of a window that is really shown, and
// checks both what opened and whether the main window is still there.
void ConvertFormTest::enterKey() {
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(QStringList, seen);
    QFETCH(bool, windowOpen);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    WindowScript script;
    // The script also meets the main window when it is shown. This empty step uses up that turn,
    // so that the next answer goes to the message box; it is also why the comparison below leaves
    // out entry 0.
    script.Then([](QWidget*) {}); // the main window
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Queued for every row, though the Close row opens no box and leaves it unused. For that
    // reason the test asks about the watchdog and not whether all steps were answered.
    script.Then(Press(QMessageBox::Ok));
    QWidget* receiver = target == "edit"    ? static_cast<QWidget*>(form.FileNameEdit)
                        : target == "close" ? static_cast<QWidget*>(form.CloseBtn)
                                            : static_cast<QWidget*>(&form);
    // The Enter key of the number pad arrives with the keypad modifier on a real keyboard, and the
    // Return key without it, so each is sent the way Qt would deliver it.
    QTest::keyClick(receiver, static_cast<Qt::Key>(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen.mid(1), seen);
    QCOMPARE(form.isVisible(), windowOpen);
}

// The upper-case row shows that the extension is matched without regard to case. The edit has rows
// of its own because a line edit accepts dropped text by itself, and Qt counts a dropped file's
// address as text: a text file must be refused there just as on the window.
void ConvertFormTest::droppedFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("onEdit");
    QTest::addColumn<bool>("taken");
    QTest::newRow("12da on the window") << "road.12da" << false << true;
    QTest::newRow("12DA on the window") << "ROAD.12DA" << false << true;
    QTest::newRow("12da on the edit") << "road.12da" << true << true;
    QTest::newRow("text file on the window") << "notes.txt" << false << false;
    QTest::newRow("text file on the edit") << "notes.txt" << true << false;
}

// Sends the drag events straight to the target widget, with no mouse involved. The file is really
// written first, so its path is one that exists.
void ConvertFormTest::droppedFile() {
    QFETCH(QString, file);
    QFETCH(bool, onEdit);
    QFETCH(bool, taken);
    Scratch scratch;
    const QString path = scratch.Write(file, TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(QStringLiteral("previous.12da"));
    QWidget* target = onEdit ? static_cast<QWidget*>(form.FileNameEdit) : static_cast<QWidget*>(&form);

    // The events keep only a pointer to this data, so it must live until the last of them has been
    // handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even when the drag was refused. In the rows with notes.txt this checks that
    // the drop handler on its own leaves the old name in place too.
    QApplication::sendEvent(target, &drop);
    QCOMPARE(form.FileNameEdit->text(), taken ? path : QStringLiteral("previous.12da"));
}

// Follows OK with nothing ticked: the error box comes up, then the same dialog returns. Cancelling
// it ends the run with no further box, no output file and the outcome Cancelled.
void ConvertFormTest::nothingTickedAsksAgainThenCancelEndsSilently() {
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);

    WindowScript script;
    // Kept only to compare addresses between the first and the second showing; it is not used to
    // reach the dialog.
    TSelectModelsForm* firstShowing = nullptr;
    script
        .Then([&](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            firstShowing = selection;
            // An override cursor still set at this point would leave the user with a busy cursor
            // over a dialog that waits for an answer. The same check after the run makes sure none
            // is left behind.
            script.Note(QApplication::overrideCursor() ? "busy cursor" : "normal cursor");
            NoteItems(script, selection);
            NoteTicked(script, selection);
            // All, then None, take the count from 0 to 2 and back to 0, so OK is pressed with
            // nothing ticked and the error box has to follow.
            selection->AllBtn->click();
            NoteTicked(script, selection);
            selection->NoneBtn->click();
            NoteTicked(script, selection);
            selection->OKBtn->click();
        })
        .Then(Press(QMessageBox::Ok))
        .Then([&](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            script.Note(selection == firstShowing ? "same dialog" : "another dialog");
            NoteTicked(script, selection);
            // A model is ticked just before Cancel, so that the run has something it could
            // convert; the folder listing below shows that nothing was written even so.
            selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
            selection->CancelBtn->click();
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, "normal cursor", "Kerbs: colour 0, plain",
                                       "Roads: colour 255, bold", "ticked 0", "ticked 2", "ticked 0",
                                       "Error: No 12d models have been selected", SelectionTitle,
                                       "same dialog", "ticked 0"}));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Cancelled);
    QCOMPARE(QDir(QFileInfo(input).path()).entryList(QDir::Files), QStringList{"two.12da"});
    QVERIFY(!QApplication::overrideCursor());

    // The next run starts from a new dialog with nothing ticked.
    WindowScript again;
    // The cancelled dialog was left with its first model ticked. A count of 0 here shows that
    // neither the dialog nor its ticks are carried over to the next run.
    again.Then([&](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        NoteTicked(again, selection);
        selection->CancelBtn->click();
    });
    form.ConvertBtnClick();
    QCOMPARE(again.Seen, (QStringList{SelectionTitle, "ticked 0"}));
}

// The whole interactive path for one file: selection dialog, save dialog, completion box, then the
// text written. Only the first model, Kerbs, is ticked.
void ConvertFormTest::savedThroughTheSaveDialog() {
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    const QString output = scratch.Path(QStringLiteral("chosen.mos"));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);

    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
            selection->OKBtn->click();
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            script.Note(dialog->acceptMode() == QFileDialog::AcceptSave ? "save" : "open");
            script.Note(dialog->nameFilters().join('|'));
            script.Note(dialog->defaultSuffix());
            // The run asks before replacing, after its own refusals: the dialog never asks itself.
            script.Note(dialog->testOption(QFileDialog::DontConfirmOverwrite)
                            ? "run asks before replacing"
                            : "dialog asks before replacing");
            // The name offered is that of the input with the output's extension, two.12da giving
            // two.mos. The test then picks another name, so that the proposal and the choice can
            // be told apart.
            script.Note("proposed " + QFileInfo(dialog->selectedFiles().value(0)).fileName());
            dialog->selectFile(output);
            static_cast<QDialog*>(dialog)->accept(); // as its Save or Open button
        })
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            script.Note(box->icon() == QMessageBox::Information ? "information icon" : "other icon");
            box->button(QMessageBox::Ok)->click();
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen,
             (QStringList{SelectionTitle, "File dialog: Save GENIO File", "save",
                          // .mos first: the pattern a dialog may take a bare name's extension from
                          "GENIO files (*.mos *.inp *.crd)|LandXML 1.2 files (*.xml)", "mos", "run asks before replacing",
                          "proposed two.mos", "Information: File processing completed", "information icon"}));
    const QByteArray text = Scratch::Read(output);
    // The header carries the input's name in capitals, TWO from two.12da, although the output is
    // called chosen.mos. Lines end in carriage return and line feed, and the keywords GENIO and
    // FINISH are padded with blanks to eight characters.
    QVERIFY(text.startsWith("GENIO   TWO\r\n017,RADI\r\n"));
    QVERIFY(text.contains("kerb"));
    QVERIFY(text.endsWith("999\r\nFINISH  \r\n"));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Saved);
}

// Two strings whose names begin with the same four letters would both get the label Kerb. With the
// box ticked, the first keeps Kerb and the second is written as Ker2.
void ConvertFormTest::uniqueLabelsAreRememberedAndWritten() {
    Scratch scratch;
    const QString input =
        scratch.Write(QStringLiteral("kerbs.12da"),
                      "model Design\n{\n"
                      " string 3d {\n  name \"Kerb left\"\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n"
                      " string 3d {\n  name \"Kerb right\"\n  data {\n   1 3 3\n   4 6 6\n  }\n }\n"
                      "}\n");
    const QString output = scratch.Path(QStringLiteral("kerbs.mos"));
    {
        TOutputFileNameForm outputForm;
        TConvertForm form(&outputForm);
        // Expects the remembered setting to be off at the start, which holds only as long as no
        // earlier test leaves the box ticked.
        QVERIFY(!form.UniqueLabelsBox->isChecked());
        form.UniqueLabelsBox->click();
    }
    // A window opened later (or a command-line run) starts with the box as it was left.
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    // Unticks the box when the test ends, also when a failed check returns early, because QVERIFY
    // simply leaves the function. The guard is declared after the form and so runs while the box
    // still exists.
    const auto uncheck = qScopeGuard([&] { form.UniqueLabelsBox->setChecked(false); });
    QVERIFY(form.UniqueLabelsBox->isChecked());
    form.FileNameEdit->setText(input);
    QString details;
    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            selection->OKBtn->click(); // one model: ticked from the start
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            dialog->selectFile(output);
            static_cast<QDialog*>(dialog)->accept();
        })
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // Copied while the box is open, since the box is answered on the next line and is not
            // available to the checks after the run.
            details = box->detailedText();
            box->button(QMessageBox::Ok)->click();
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    const QByteArray text = Scratch::Read(output);
    QVERIFY(text.contains("080,Kerb,    ,"));
    QVERIFY(text.contains("080,Ker2,    ,"));
    // The summary lists the label given.
    QVERIFY2(details.contains("it was written as 'Ker2'"), qPrintable(details));
}

// Answering No to the replace question must neither write the file nor end the run: the save
// dialog comes back for another name, and leaving that one cancels the run.
void ConvertFormTest::saveDialogAsksBeforeReplacing() {
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    const QString output = scratch.Write(QStringLiteral("old.mos"), "old");
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);

    WindowScript script;
    QPointer<QFileDialog> saveDialog;
    script
        .Then([](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
            selection->OKBtn->click();
        })
        .Then([&](QWidget* window) {
            saveDialog = qobject_cast<QFileDialog*>(window);
            saveDialog->selectFile(output);
            static_cast<QDialog*>(saveDialog)->accept(); // as its Save or Open button
        })
        .Then([&](QWidget* window) {
            // The question before the old file is replaced, naming it; Enter keeps the file.
            auto* box = qobject_cast<QMessageBox*>(window);
            script.Note(box && box->defaultButton() == box->button(QMessageBox::No) ? "asked, No by default"
                                                                                    : "not asked");
            box->button(QMessageBox::No)->click();
        })
        .Then([&](QWidget* window) {
            // Another name is asked for; leave the dialog.
            script.Note(qobject_cast<QFileDialog*>(window) ? "save dialog again" : "no save dialog");
            qobject_cast<QDialog*>(window)->reject();
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen.value(2), "Confirm: " + output + " already exists.\nDo you want to replace it?");
    QCOMPARE(script.Seen.value(3), QStringLiteral("asked, No by default"));
    QCOMPARE(script.Seen.last(), QStringLiteral("save dialog again"));
    // The six entries are the selection dialog, the save dialog, the question, the note on its
    // default button, the second save dialog and the note on that. Any extra window would change
    // the count.
    QCOMPARE(script.Seen.size(), 6);
    QCOMPARE(Scratch::Read(output), QByteArray("old"));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Cancelled);
}

// The LandXML type chosen in the save dialog: a name given without an extension is saved as .xml,
// a LandXML document.
void ConvertFormTest::landXmlByTheTypeChosen() {
    // The order of the steps matters: the type is picked first and the bare name accepted
    // afterwards, so the extension has to come from the type in force and not from the default
    // mos.
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    const QString bare = QFileInfo(input).absolutePath() + QStringLiteral("/chosen");
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
            selection->OKBtn->click();
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            // As the designer picks it from the list of types.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            script.Note(types && types->count() == 2 ? types->itemText(1) : QStringLiteral("no second type"));
            if (types)
                QTest::keyClick(types, Qt::Key_Down);
            dialog->selectFile(bare);
            static_cast<QDialog*>(dialog)->accept();
        })
        .Then([](QWidget* window) { qobject_cast<QMessageBox*>(window)->button(QMessageBox::Ok)->click(); });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    // The second filter was noted in the save dialog's step. On failure the whole list is printed,
    // which shows how far the run got.
    QVERIFY2(script.Seen.contains(QStringLiteral("LandXML 1.2 files (*.xml)")), qPrintable(script.Seen.join('|')));
    const QByteArray text = Scratch::Read(bare + QStringLiteral(".xml"));
    QVERIFY2(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"), text.left(80).constData());
    QVERIFY(text.contains("<Project name=\"two\"/>"));
    // Neither chosen.mos nor a file called just chosen may be left beside chosen.xml, so the
    // extension is settled before anything is written under the name.
    QVERIFY(!QFileInfo::exists(bare + QStringLiteral(".mos")));
    QVERIFY(!QFileInfo::exists(bare));
}

// A value that is not a number fails the run only after the selection: the models can still be
// listed and ticked. Two boxes follow, first the exception's own text without an icon, then the
// error naming the file.
void ConvertFormTest::exceptionBoxThenErrorProcessingFile() {
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("bad.12da"), BadNumber);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);

    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
            selection->OKBtn->click();
        })
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            script.Note(box->icon() == QMessageBox::NoIcon ? "plain box" : "box with icon");
            box->button(QMessageBox::Ok)->click();
        })
        .Then(Press(QMessageBox::Ok));
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    // The first box is titled with the application's name, which for a test program is its own, so
    // it is asked for here instead of being written out.
    QCOMPARE(script.Seen, (QStringList{SelectionTitle,
                                       QCoreApplication::applicationName() +
                                           ": Exception 'two' is not a valid floating point value",
                                       "plain box", "Error: Error processing file (" + input + ")"}));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Failed);
}

// Choosing the input in the save dialog is refused at once, in a box naming it; nobody is asked
// first whether to replace it.
void ConvertFormTest::savingOverTheInputIsRefusedAtOnce() {
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
            selection->OKBtn->click();
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            // The name already has an extension, so the dialog does not add mos to it and the run
            // receives exactly the input's path.
            dialog->selectFile(input);
            static_cast<QDialog*>(dialog)->accept();
        })
        .Then(Press(QMessageBox::Ok))
        .Then(Reject());
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen.value(2), "Error: " + input +
                                       ": the GENIO file cannot replace the 12d ASCII file it is converted "
                                       "from; choose another name");
    // After the refusal the save dialog is offered again, and the last step of the script leaves
    // it. The input must still hold its original text.
    QCOMPARE(script.Seen.value(3), QStringLiteral("File dialog: Save GENIO File"));
    QCOMPARE(Scratch::Read(input), QByteArray(TwoModels));
}

// Recent offers the files that were converted; runs that failed or were cancelled do not push
// them out.
void ConvertFormTest::recentKeepsTheFilesConverted() {
    // Files converted by other tests could otherwise still be in the remembered list and spoil the
    // count of one entry at the end.
    ForgetSettings();
    Scratch scratch;
    const QString good = scratch.Write(QStringLiteral("good.12da"), TwoModels);
    const QString bad = scratch.Write(QStringLiteral("bad.12da"), BadNumber);
    const QString cancelled = scratch.Write(QStringLiteral("cancelled.12da"), TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    // Shared by the runs below that get past the selection dialog: it ticks the first model and
    // presses OK.
    const auto tick = [](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
        selection->OKBtn->click();
    };
    {
        // The successful run comes first, so that the two runs after it have an entry they could
        // push out. The script lives in this block only, and each later run starts with a fresh
        // one.
        form.FileNameEdit->setText(good);
        WindowScript script;
        script.Then(tick)
            .Then([&](QWidget* window) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                dialog->selectFile(scratch.Path(QStringLiteral("good.mos")));
                static_cast<QDialog*>(dialog)->accept();
            })
            .Then(Press(QMessageBox::Ok));
        form.ConvertBtnClick();
        QVERIFY(!script.WatchdogFired());
    }
    for (const QString& file : {bad, cancelled}) {
        form.FileNameEdit->setText(file);
        WindowScript script;
        // The bad file needs three answers, the selection and then the exception box and the error
        // box. The cancelled one ends at the selection dialog, which is rejected.
        if (file == bad)
            script.Then(tick).Then(Press(QMessageBox::Ok)).Then(Press(QMessageBox::Ok));
        else
            script.Then(Reject());
        form.ConvertBtnClick();
        QVERIFY(!script.WatchdogFired());
    }
    QCOMPARE(form.RecentBtn->menu()->actions().size(), 1);
    // The menu shows the path with the separators of the platform, so the expected path is
    // converted in the same way before comparing.
    QCOMPARE(form.RecentBtn->menu()->actions().constFirst()->text(), QDir::toNativeSeparators(good));
}

// Several files into a folder that holds their GENIO files already: the replace question names the
// file, keeps it on Enter, has Alt keys, and "Yes to all" answers it for the files still to come.
void ConvertFormTest::severalFilesReplaceQuestionHasYesToAll() {
    Scratch scratch;
    const QString kerbs = scratch.Write(QStringLiteral("kerbs.12da"), TwoModels);
    const QString fences = scratch.Write(QStringLiteral("fences.12da"), TwoModels);
    const QString folder = scratch.Path(QStringLiteral("out"));
    // The output folder is made before the two old files are put into it. Both names must be taken
    // for "Yes to all" to have a second file to answer for.
    QVERIFY(QDir().mkpath(folder));
    scratch.Write(QStringLiteral("out/kerbs.mos"), "old");
    scratch.Write(QStringLiteral("out/fences.mos"), "old");
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.SetFileNames({kerbs, fences});
    const auto tick = [](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
        selection->OKBtn->click();
    };
    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // The button has a text of its own and no standard role to ask for, so it is found by
            // a word in its caption. buttons() returns a list of its own, so going on with the
            // loop after the click is fine.
            for (QAbstractButton* button : box->buttons())
                if (button->text().contains(QStringLiteral("Each")))
                    button->click();
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            dialog->setDirectory(folder);
            dialog->selectFile(folder);
            static_cast<QDialog*>(dialog)->accept();
        })
        .Then(tick)
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // Enter presses the default button, so No as the default means that a stray Enter
            // keeps the old file.
            script.Note(box->defaultButton() == box->button(QMessageBox::No) ? "No by default"
                                                                             : "other default");
            QStringList texts;
            // A button that is not there is noted as "missing" instead of being used through a
            // null pointer. The four texts are joined in this fixed order, whatever order the
            // platform lays the buttons out in; their mnemonics Y, A, N and O differ.
            for (auto which :
                 {QMessageBox::Yes, QMessageBox::YesToAll, QMessageBox::No, QMessageBox::NoToAll})
                texts.append(box->button(which) ? box->button(which)->text() : QStringLiteral("missing"));
            script.Note(texts.join(QLatin1Char('|')));
            box->button(QMessageBox::YesToAll)->click();
        })
        .Then(tick)
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            script.Note(box->icon() == QMessageBox::Warning ? "warning icon" : "information icon");
            box->button(QMessageBox::Ok)->click();
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    // Entries 0 to 2 are the question about saving each file, the folder dialog and the selection
    // for kerbs. The replace question is 3, its two notes are 4 and 5, the selection for fences is
    // 6, and the summary with its icon is 7 and 8. A second question would move the summary from
    // its place.
    QCOMPARE(script.Seen.value(3),
             "Confirm: " + folder + "/kerbs.mos already exists.\nDo you want to replace it?");
    QCOMPARE(script.Seen.mid(4, 2), (QStringList{"No by default", "&Yes|Yes to &all|&No|N&o to all"}));
    // No question for the second file; the summary comes next.
    QCOMPARE(script.Seen.value(7), QStringLiteral("Information: File processing completed"));
    QCOMPARE(script.Seen.value(8), QStringLiteral("information icon"));
    // Both files held "old" before, so a GENIO header in each shows that the one answer led to
    // both being replaced.
    QVERIFY(Scratch::Read(folder + "/kerbs.mos").startsWith("GENIO"));
    QVERIFY(Scratch::Read(folder + "/fences.mos").startsWith("GENIO"));
}

// A run started with an output name that names a file there: the output file name window asks
// before replacing it (OK and Cancel), and the run takes that answer, asking no second time.
void ConvertFormTest::outputNameWindowAsksOnceBeforeReplacing() {
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    const QString output = scratch.Write(QStringLiteral("old.mos"), "old");
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    // Together with the output name on the next lines this takes the path of a run started from
    // the command line: the output file name window opens in place of the save dialog.
    form.BatchMode = true;
    form.CommandLineOutputName = output.toStdString();
    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            selection->SetTicked(0, true);
            selection->OKBtn->click();
        })
        .Then([&](QWidget*) { outputForm.btnOK->click(); })
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            script.Note(box && box->standardButtons() == (QMessageBox::Ok | QMessageBox::Cancel)
                            ? "OK and Cancel"
                            : "other buttons");
            box->button(QMessageBox::Ok)->click();
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    // The list ends with the overwrite question. After its OK there is no second question and,
    // unlike in an interactive run, no box reporting that processing is complete.
    QCOMPARE(script.Seen,
             (QStringList{SelectionTitle, "Specify output file name",
                          "Confirm: " + output + " already exists. Overwrite file?", "OK and Cancel"}));
    QVERIFY(Scratch::Read(output).startsWith("GENIO   TWO\r\n"));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Saved);
}

// Supplies main(): it calls initMain, creates the QApplication, runs the slots in turn and returns
// the number of failures as the exit code.
QTEST_MAIN(ConvertFormTest)
void ConvertFormTest::longConversionShowsProgressAndKeepsEventsFlowing() {
    // Calls the progress reporting directly, with no conversion behind it, so that the counts and
    // the time between them are under the test's control.
    TConvertForm form;
    // The delay the program has, not the tests' none.
    const int delay = std::exchange(QtUserInterface::ProgressDelay, 1000);
    // The delay is a static value shared with the other tests. The guard puts the old one back
    // even when a check below returns early; without that, later tests would run with the
    // one-second delay.
    const auto restore = qScopeGuard([delay] { QtUserInterface::ProgressDelay = delay; });
    QtUserInterface ui(form);
    bool timerRan = false;
    // A timer of 0 fires as soon as events are handled. Nothing in this test runs an event loop,
    // so the flag can be set in time only if ShowProgress handles events itself.
    QTimer::singleShot(0, [&] { timerRan = true; });
    ui.ShowProgress(100'000, 1'000'000);
    // Timers and painting go on while the conversion reports.
    QVERIFY(timerRan);
    QVERIFY(ui.ProgressDialog() != nullptr);
    QVERIFY(!ui.ProgressDialog()->isVisible()); // a short run never shows it

    // A tenth more took over a second: the whole run will take far longer, so the dialog shows.
    QThread::msleep(1100);
    // The pause of 1100 ms is longer than the delay of 1000 ms set above, so at this second report
    // the dialog is due.
    ui.ShowProgress(200'000, 1'000'000);
    QVERIFY(ui.ProgressDialog()->isVisible());
    // The dialog does not carry the raw count: 200,000 out of 1,000,000 is shown as 200.
    QCOMPARE(ui.ProgressDialog()->value(), 200);
    QCOMPARE(ui.ProgressDialog()->labelText(), QStringLiteral("Converting the chosen models..."));

    ui.ShowProgress(1'000'000, 1'000'000);
    // Reporting the full count closes the progress and drops the dialog, after which the accessor
    // returns null.
    QVERIFY(ui.ProgressDialog() == nullptr);
}

#include "ConvertFormTest.moc"

// Two files dropped together go through one run: a question whether to save each or merge, one
// folder for both, a selection dialog for each file, and a single summary at the end.
void ConvertFormTest::twoDroppedFilesAreSavedEachWithOneSummary() {
    Scratch scratch;
    const QString kerbs = scratch.Write(QStringLiteral("kerbs.12da"), TwoModels);
    const QString fences =
        scratch.Write(QStringLiteral("fences.12da"),
                      "model \"Fences\"\n{\n string 3d {\n  name fence\n  data {\n   4 5 6\n  }\n }\n}\n");
    const QString folder = scratch.Path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(kerbs), QUrl::fromLocalFile(fences)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    // Several names share the one edit, each in double quotes with a blank between them, so that
    // paths containing blanks can still be told apart.
    QCOMPARE(form.FileNameEdit->text(), '"' + kerbs + "\" \"" + fences + '"');

    WindowScript script;
    // Used for both files. Fences has a single model, for which ticking the first item works
    // whether or not it is ticked already.
    const auto tickFirstAndOk = [](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
        selection->OKBtn->click();
    };
    script
        .Then([](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            for (QAbstractButton* button : box->buttons())
                if (button->text().contains(QStringLiteral("Each")))
                    button->click();
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            // The dialog must ask for a folder here, because the files get their names from the
            // inputs: kerbs.12da becomes kerbs.mos and fences.12da becomes fences.mos.
            script.Note(dialog->fileMode() == QFileDialog::Directory ? "folder" : "file");
            dialog->setDirectory(folder);
            dialog->selectFile(folder);
            static_cast<QDialog*>(dialog)->accept();
        })
        .Then(tickFirstAndOk)
        .Then(tickFirstAndOk)
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            script.Note(box->detailedText());
            box->button(QMessageBox::Ok)->click();
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    const QString kerbsOut = folder + QStringLiteral("/kerbs.mos");
    const QString fencesOut = folder + QStringLiteral("/fences.mos");
    // Compares the complete sequence: titles that number the files, one completion box, and in its
    // details one line for each file with the count of strings and the path written.
    QCOMPARE(
        script.Seen,
        (QStringList{
            "Convert 2 Files: Save each of the 2 files as a GENIO file of its own, or merge them into one "
            "GENIO file?",
            "File dialog: Folder for the GENIO Files", "folder",
            SelectionTitle + QStringLiteral(" \u2013 kerbs.12da (1 of 2)"),
            SelectionTitle + QStringLiteral(" \u2013 fences.12da (2 of 2)"),
            "Information: File processing completed",
            "kerbs.12da: wrote 1 design string to " + kerbsOut + "\n" +
                "fences.12da: wrote 1 design string to " + fencesOut + "\n"}));
    QVERIFY(Scratch::Read(kerbsOut).startsWith("GENIO   KERBS\r\n"));
    // The string's name fence is cut to the four characters of a label, giving fenc. Finding it
    // here also shows that each file got its own models.
    QVERIFY(Scratch::Read(fencesOut).contains("080,fenc,"));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Saved);
}
