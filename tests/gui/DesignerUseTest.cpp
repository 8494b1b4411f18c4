// The desktop program as a designer uses it day to day, each case a script of user steps with the
// boxes and files it must give: the summary after saving, a failed save asked again, the line of a
// failure, Cancel while converting or saving, the model selection on real files (contents, filter,
// size, remembered ticks), the folders and recent files, the keyboard and dropped files.
#include "GuiTestSupport.h"
#include "app/ConvertForm.h"
#include "app/QtUserInterface.h"
#include "app/dialogs/ModelSelection.h"
#include "app/dialogs/SaveFileForm.h"
#include "app/widgets/PlanPreview.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

using namespace genioconv;
using namespace genioconv::testing;

namespace {

// Checked word for word as the first entry a script notes for the selection dialog. With several
// files the program adds the file's place after it, as in oneChoiceServesTheOtherFiles().
const QString SelectionTitle = QStringLiteral("Select the 12d Model Data to be Written to GENIO Road File");
// A message box is noted in WindowScript::Seen as its kind, a colon and its text, so this stands
// for a plain success. A run in which a string wrote nothing gives "Warning: " and a longer text
// instead.
const QString Completed = QStringLiteral("Information: File processing completed");

// One model of one 3d string of `points` points: a large input when `points` is large.
std::string LargeInput(int points) {
    // The model's opening is 52 characters and its closing 9, which the 100 spare characters
    // reserved below cover.
    std::string text = "model \"Survey\"\n{\n string 3d {\n  name spots\n  data {\n";
    // One allocation serves the whole text. At a million points the longest line, "   1000999.125
    // 2000000.5 300.25" with its line end, is 32 characters, under the 40 allowed for each point.
    // The cast comes before the multiplication so that the product is worked out in size_t and not
    // in int.
    text.reserve(static_cast<std::size_t>(points) * 40 + 100);
    // The first coordinate grows by one with each point, from 1000.125 to 1000999.125 for a
    // million points, so no two points of the string fall together.
    for (int k = 0; k < points; ++k)
        text += "   " + std::to_string(1000 + k) + ".125 2000000.5 300.25\n";
    text += "  }\n }\n}\n";
    return text;
}

// The answer adds its ticks to those the dialog opens with and then presses OK; it clears none.
// Rows count from 0 in the order the models stand in the file.
WindowScript::Answer TickAndOk(std::initializer_list<int> rows) {
    return [rows](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        for (int row : rows)
            selection->SetTicked(row, true);
        selection->OKBtn->click();
    };
}

// Serves open dialogs as well as save dialogs, since both arrive as a QFileDialog; the browse test
// uses it to choose an input.
WindowScript::Answer SaveAs(const QString& path) {
    return [path](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        dialog->selectFile(path);
        // QFileDialog declares accept() protected while QDialog has it public. The cast gets at it
        // through the base class, and because it is virtual the file dialog's own version still
        // runs.
        static_cast<QDialog*>(dialog)->accept(); // as its Save button
    };
}

// Notes the summary's details and closes it.
WindowScript::Answer NoteDetails(WindowScript& script) {
    // The script is held by reference, so it must outlive the answer. The tests keep it as a local
    // variable that is still there when ConvertBtnClick() runs the answers.
    return [&script](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        script.Note(box->detailedText());
        box->button(QMessageBox::Ok)->click();
    };
}

// Lists the plain files in the folder that holds `path`, not `path` itself. Subfolders and hidden
// files are left out.
QStringList FilesIn(const QString& path) {
    return QDir(QFileInfo(path).path()).entryList(QDir::Files);
}

// Waits until the plan shows the drawing of its latest change; false when none comes.
bool PlanDrawn(TPlanPreview* plan) {
    // The spy is connected before the first look at the plan, so a drawing finished between the
    // look and the wait is not missed.
    QSignalSpy ready(plan, &TPlanPreview::DrawingReady);
    // Both conditions are needed: a drawing of an earlier change may still be there while a new
    // one is being built, and before the first one there is none at all. A signal for an outdated
    // drawing only leads to another turn. The 30 seconds hold for each wait, not for the whole
    // loop.
    while (plan->Building() || !plan->Drawing()) {
        if (!ready.wait(30000))
            return false;
    }
    // Reached only with nothing being built and a drawing present, so a caller may use Drawing()
    // without a null check after true.
    return true;
}

// QProgressDialog gives no access to its cancel button, so it is looked up among the child buttons
// by its English text. The text is compared without its mnemonic mark; text() returns a copy, so
// removing the '&' leaves the button itself alone.
QPushButton* CancelButtonOf(QProgressDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().remove('&') == QStringLiteral("Cancel"))
            return button;
    // Null tells the tests that the dialog cannot be cancelled; they note it as "without Cancel",
    // which then fails the comparison of what was seen.
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table for the slot of the same name, which then runs once for each row. In most cases a
// WindowScript is filled with answers first, then one call such as ConvertBtnClick() opens the
// windows; the script answers them in turn and notes each title, followed by whatever the answer
// notes, in Seen. The order of Seen is therefore part of what is tested.
class DesignerUseTest : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain() before it creates the application object, so this is the place
    // for settings that must stand before Qt starts up.
    static void initMain() { PrepareApplication(); }

private slots:
    // Runs before each case and before each row of a table. Recent files, ticks, folders and
    // window places are kept between runs of the program, so without this one case would change
    // the start of the next.
    void init() { ForgetSettings(); }

    void summaryNamesTheSavedFileAndTheStringsThatWroteNothing();
    void failedSaveIsShownAndTheSaveDialogOpensAgain();
    void failureBoxNamesTheLine_data();
    void failureBoxNamesTheLine();
    void failureBoxNamesTheFile_data();
    void failureBoxNamesTheFile();
    void cancelStopsALargeConversion_data();
    void cancelStopsALargeConversion();
    void savingALargeOutputShowsProgress();
    void selectionSaysWhatEachModelHoldsAndFilters();
    void selectionGrowsWithTheDialogAndElidesLongNames();
    void onlyModelStartsTickedAndTicksAreOfferedAgain();
    void enterMeansOkAfterAllOrNone_data();
    void enterMeansOkAfterAllOrNone();
    void outputNameRefusesEmptyAndFolders_data();
    void outputNameRefusesEmptyAndFolders();
    void saveDialogOpensBesideTheInput();
    void browseRemembersItsFolderAndRecentFilesAreOffered();
    void mainWindowWidensAndEscCloses();
    void droppedFileIsConverted();
    void selectionShowsThePlanOfTheTickedModels();
    void planSaysWhereAnUnreadableValueStopsIt();
    void planStopIsSaidOnlyForATickedModel();
    void mainWindowSizeAndPlaceAreRemembered();
    void summarySavesItsDetailsAsText();
    void oneChoiceServesTheOtherFiles();
};

// The general pattern of these cases: ConvertBtnClick() comes back only when its last window is
// closed, so the script must hold its answers before the click, and the checks follow after it.
void DesignerUseTest::summaryNamesTheSavedFileAndTheStringsThatWroteNothing() {
    // Kerbs writes its string; the alignment of Roads has no intersection points and writes nothing.
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    const QString output = scratch.Path(QStringLiteral("two.mos"));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    script.Then(TickAndOk({0, 1})).Then(SaveAs(output)).Then([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        script.Note(box->icon() == QMessageBox::Warning ? "warning icon" : "other icon");
        // The details are open and can be selected for copying.
        auto* details = box->findChild<QTextEdit*>();
        // QMessageBox keeps its details in a text edit that stays hidden until they are opened.
        // Finding the edit is therefore not enough; it must also be visible.
        script.Note(details && details->isVisible() ? "details open" : "details closed");
        script.Note(details && details->isReadOnly() &&
                            (details->textInteractionFlags() & Qt::TextSelectableByMouse)
                        ? "selectable"
                        : "not selectable");
        // Builds the answer and runs it at once on the same box. It comes last because it presses
        // OK, after which the box can no longer be examined.
        NoteDetails(script)(window);
    });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    // Seven entries: three windows and the four notes taken in the last of them. The details name
    // the model, the string and its line, so that the designer can find the string that wrote
    // nothing.
    QCOMPARE(script.Seen,
             // A string that wrote nothing needs a look: the summary counts it, as a warning.
             (QStringList{SelectionTitle, "File dialog: Save GENIO File",
                          "Warning: File processing completed; 1 string wrote nothing", "warning icon",
                          "details open", "selectable",
                          "Wrote 1 design string from 2 models to " + output +
                              "\n\n1 string wrote nothing:\nmodel \"Roads\", string \"mc\", line 12: "
                              "it has fewer than two distinct horizontal intersection points\n"}));
    // A string that writes nothing does not make the run a failure: the file is saved and only the
    // summary turns into a warning.
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Saved);
}

void DesignerUseTest::failedSaveIsShownAndTheSaveDialogOpensAgain() {
    // The chosen folder is gone by the time the file is saved (a network drive dropped out): the
    // save fails, the box says so and blames no input, the converted data stays, and the save
    // dialog opens again.
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    // The path of "x" is never written; it only gives the scratch folder's own name, under which
    // "share" is made.
    const QString gone = QFileInfo(scratch.Path("x")).path() + QStringLiteral("/share");
    // The folder must exist while the save dialog is answered. Only then does the failure come
    // from writing the file and not from choosing its name.
    QVERIFY(QDir().mkpath(gone));
    const QString output = scratch.Path(QStringLiteral("second try.mos"));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    script.Then(TickAndOk({0}))
        .Then([&](QWidget* window) {
            SaveAs(gone + QStringLiteral("/two.mos"))(window);
            // Done within the answer, after the dialog has accepted the name but before control
            // goes back to the code that writes the file. Removed any earlier, the folder would be
            // missing in the dialog already.
            QDir(gone).removeRecursively();
        })
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            script.Note(box->informativeText());
            box->button(QMessageBox::Ok)->click();
        })
        .Then(SaveAs(output))
        .Then(NoteDetails(script));
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    // Five windows and two notes. The count is checked first; the value() calls after it return an
    // empty string for a missing entry, so a short list fails a comparison and does not stop the
    // program.
    QCOMPARE(script.Seen.size(), 7);
    QCOMPARE(script.Seen.value(0), SelectionTitle);
    QCOMPARE(script.Seen.value(1), QStringLiteral("File dialog: Save GENIO File"));
    // Only the start is compared, up to the file name, since the text after it is not fixed by
    // this test.
    QVERIFY2(script.Seen.value(2).startsWith(QCoreApplication::applicationName() +
                                             ": Exception Cannot create file \"" + gone + "/two.mos\""),
             qPrintable(script.Seen.value(2)));
    QCOMPARE(script.Seen.value(3),
             QStringLiteral("Nothing was saved; the converted data is kept. Choose another name."));
    QCOMPARE(script.Seen.value(4), QStringLiteral("File dialog: Save GENIO File"));
    QCOMPARE(script.Seen.value(5), Completed);
    QCOMPARE(script.Seen.value(6), "Wrote 1 design string from 1 model to " + output + "\n");
    // The first attempt failed, so this content can only come from the converted data that was
    // kept: the models were not chosen a second time.
    QVERIFY(Scratch::Read(output).contains("080,kerb,"));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Saved);
}

// Each row gives a file name, its text, the message of the box and the place written under it. The
// place names the file without its folder.
void DesignerUseTest::failureBoxNamesTheLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("place");
    QTest::newRow("word for a number")
        << "bad.12da" << BadNumber << "'two' is not a valid floating point value"
        << "In bad.12da, line 5.";
    QTest::newRow("decimal comma, line 7")
        << "bad-number.12da"
        << "model \"Kerbs\"\n{\n string 3d {\n  name k\n  data {\n   1 2 3\n   1,5 2 3\n  }\n }\n}\n"
        << "'1,5' is not a valid floating point value"
        << "In bad-number.12da, line 7.";
}

// The selection still opens for these files, because the value is met only when the chosen model
// is converted. Two boxes follow: the first with the reason and the place, the second with the
// whole path of the input.
void DesignerUseTest::failureBoxNamesTheLine() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, place);
    Scratch scratch;
    const QString input = scratch.Write(name, text.toStdString());
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    script.Then(TickAndOk({0}))
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // Noted before OK is pressed, so the place follows the box's own text in Seen and
            // stands before the last box.
            script.Note(box->informativeText());
            box->button(QMessageBox::Ok)->click();
        })
        .Then(Press(QMessageBox::Ok));
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen,
             (QStringList{SelectionTitle, QCoreApplication::applicationName() + ": Exception " + message,
                          place, "Error: Error processing file (" + input + ")"}));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Failed);
}

// A file wrong as a whole stops the run before the selection. Its box says what is wrong with which
// file, once (no line to place under it); then the box of the failed run with the whole path.
void DesignerUseTest::failureBoxNamesTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // An empty byte array makes a file of zero bytes, which is a different case from a file with
    // text but no models.
    QTest::newRow("empty file") << "empty.12da" << QByteArray()
                                << "empty.12da: The file is empty: it holds no 12d ASCII text";
    QTest::newRow("12d text named .12daz")
        << "renamed.12daz" << QByteArray(TwoModels)
        << "renamed.12daz: The file is named as a 12d archive (.12daz) but is not a ZIP archive: it holds "
           "plain text. If it is a 12d ASCII file, name it .12da";
    // The archive is read while the table is being filled. If it cannot be opened, QVERIFY ends
    // this function and the row for the cut archive is not added.
    QFile archive(QString::fromUtf8(GENIOCONV_E2E_DIR "/modern.12daz"));
    QVERIFY(archive.open(QIODevice::ReadOnly));
    const QByteArray whole = archive.readAll();
    // A ZIP archive keeps its list of contents at the end. The first half therefore still begins
    // like an archive but has lost that list, which is the state the message describes.
    QTest::newRow("archive cut in half")
        << "cut.12daz" << whole.left(whole.size() / 2)
        << "cut.12daz: The archive is cut short: it ends before the list of its contents that closes every "
           "ZIP "
           "archive (a copy or a download broken off, or an archive still being written)";
}

void DesignerUseTest::failureBoxNamesTheFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Scratch scratch;
    const QString input = scratch.Write(name, bytes.toStdString());
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    script
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // QVERIFY returns only from this answer. The failure is recorded, and the test itself
            // goes on to its checks after ConvertBtnClick().
            QVERIFY(box);
            // The fixed words in front give an empty text an entry that can be recognised: "under
            // it: " with nothing behind it shows that no place was given.
            script.Note("under it: " + box->informativeText());
            box->button(QMessageBox::Ok)->click();
        })
        .Then(Press(QMessageBox::Ok));
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{QCoreApplication::applicationName() + ": Exception " + message,
                                       "under it: ", "Error: Error processing file (" + input + ")"}));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Failed);
}

void DesignerUseTest::cancelStopsALargeConversion_data() {
    QTest::addColumn<QString>("how");
    // Three ways to leave the same progress dialog. The test expects the same entries and the same
    // outcome from each.
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("title bar close") << "close";
}

void DesignerUseTest::cancelStopsALargeConversion() {
    QFETCH(QString, how);
    Scratch scratch;
    // The input must be large enough for the progress dialog to come up and for the conversion to
    // be still running when it is answered. The small inputs of the other cases show no progress
    // dialog at all.
    const QString input = scratch.Write(QStringLiteral("large.12da"), LargeInput(1'000'000));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script(120);
    script.Then(TickAndOk({0})).Then([&](QWidget* window) {
        auto* progress = qobject_cast<QProgressDialog*>(window);
        // The label is noted before the dialog is left, because cancelling may already close it.
        script.Note(progress->labelText());
        QPushButton* cancel = CancelButtonOf(progress);
        script.Note(cancel ? "with Cancel" : "without Cancel");
        if (how == "button")
            cancel->click();
        else if (how == "esc")
            QTest::keyClick(progress, Qt::Key_Escape);
        else
            progress->close();
    });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, QCoreApplication::applicationName(),
                                       "Converting the chosen models...", "with Cancel"}));
    // Nothing saved, no box, and the program is ready for the next file.
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Cancelled);
    // The input is still the only file in its folder, so neither an output nor a part of one was
    // left there. This must be checked before the second input is written below.
    QCOMPARE(FilesIn(input), QStringList{"large.12da"});
    // overrideCursor() is null when no cursor is set over the application's own. A wait cursor
    // left behind by the cancelled run would show up here.
    QVERIFY(!QApplication::overrideCursor());
    // topLevelWidgets() returns hidden windows too, hence the test for visibility. The form itself
    // is never shown in this case, so no window at all may be visible.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));

    const QString small = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    const QString output = scratch.Path(QStringLiteral("two.mos"));
    // The same form is used again on purpose: a cancel request that outlived its run would stop
    // this one as well.
    form.FileNameEdit->setText(small);
    WindowScript next;
    next.Then(TickAndOk({0})).Then(SaveAs(output)).Then(Press(QMessageBox::Ok));
    form.ConvertBtnClick();
    QCOMPARE(next.Seen, (QStringList{SelectionTitle, "File dialog: Save GENIO File", Completed}));
    QCOMPARE(form.LastRunOutcome(), RunOutcome::Saved);
    QVERIFY(Scratch::Read(output).contains("080,kerb,"));
}

void DesignerUseTest::savingALargeOutputShowsProgress() {
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("large.12da"), LargeInput(1'000'000));
    const QString output = scratch.Path(QStringLiteral("large.mos"));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    // A timer that must keep running while the output is written.
    int ticks = 0;
    // Made here but started only when the save dialog is answered, so the conversion before it
    // adds nothing to the count.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // Stays -1 until the progress dialog of the saving has been seen.
    int ticksAtSave = -1;
    WindowScript script(120);
    // The second step only notes the label and touches nothing. The dialog goes away by itself
    // when the conversion ends, and the save dialog is the next window.
    script.Then(TickAndOk({0}))
        .Then([&](QWidget* window) { script.Note(qobject_cast<QProgressDialog*>(window)->labelText()); })
        .Then([&](QWidget* window) {
            // With an interval of 0 the timer fires on each pass of the event loop. The count
            // therefore rises only while events are being handled, which is also what keeps the
            // window responding.
            timer.start(0);
            SaveAs(output)(window);
        })
        .Then([&](QWidget* window) {
            auto* progress = qobject_cast<QProgressDialog*>(window);
            script.Note(progress->labelText());
            script.Note(CancelButtonOf(progress) ? "with Cancel" : "without Cancel");
            // Taken while the saving dialog is open; the next step compares it with the count at
            // the summary. If events were not handled in between, the two would be equal.
            ticksAtSave = ticks;
        })
        .Then([&](QWidget* window) {
            script.Note(ticks > ticksAtSave ? "timers ran while saving" : "timers stopped");
            Press(QMessageBox::Ok)(window);
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, QCoreApplication::applicationName(),
                                       "Converting the chosen models...", "File dialog: Save GENIO File",
                                       QCoreApplication::applicationName(), "Saving the GENIO file...",
                                       "with Cancel", Completed, "timers ran while saving"}));
    const QByteArray saved = Scratch::Read(output);
    // This is 33,554,432 bytes, so each of the million points has to write about 34 bytes on
    // average for the output to be large enough.
    QVERIFY(saved.size() > 2 * 16 * 1024 * 1024); // more than two pieces
    // The closing lines are the last thing written, so finding them at the end shows that the
    // final piece reached the file too.
    QVERIFY(saved.endsWith("999\r\nFINISH  \r\n"));
}

void DesignerUseTest::selectionSaysWhatEachModelHoldsAndFilters() {
    Scratch scratch;
    // Kerbs holds a 3d and a 2d string, which are counted together as point strings. The
    // alignments of Road Design have no data and are counted all the same. Road Survey has a
    // single string, for the singular wording.
    const QString input =
        scratch.Write(QStringLiteral("models.12da"),
                      "model \"Kerbs\"\n{\n string 3d {\n  data {\n   1 2 3\n  }\n }\n string 2d {\n  data "
                      "{\n   1 2\n  }\n }\n}\n"
                      "model \"Road Design\"\n{\n string alignment {\n }\n string alignment {\n }\n}\n"
                      "model \"Road Survey\"\n{\n string interface {\n  data {\n   1 2 3 1\n  }\n }\n}\n");
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    script.Then([&](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        for (int row = 0; row < selection->ModelsListBox->count(); ++row) {
            const QListWidgetItem* item = selection->ModelsListBox->item(row);
            // An item keeps the model's name as its text and the description of its contents under
            // a role of its own, so the name can be read without the description.
            script.Note(item->text() + ": " + item->data(TSelectModelsForm::ContentsRole).toString());
        }
        // Typing narrows the list; All ticks what is shown.
        QTest::keyClicks(selection->FilterEdit, QStringLiteral("road"));
        // "road" is found in Road Design and Road Survey whatever the case of the letters, so two
        // of the three stay visible.
        script.Note(QStringLiteral("%1 shown").arg(selection->VisibleCount()));
        // The keys are added to what is already typed and make "road s". Only Road Survey contains
        // that, space included.
        QTest::keyClicks(selection->FilterEdit, QStringLiteral(" s"));
        script.Note(QStringLiteral("%1 shown").arg(selection->VisibleCount()));
        selection->FilterEdit->clear();
        QTest::keyClicks(selection->FilterEdit, QStringLiteral("ROAD"));
        // All is pressed while only the two Road models are shown. Once the filter is cleared the
        // three models are visible again with two ticked, which proves that All passed over the
        // hidden Kerbs.
        selection->AllBtn->click();
        selection->FilterEdit->clear();
        script.Note(QStringLiteral("%1 shown, %2 ticked")
                        .arg(selection->VisibleCount())
                        .arg(selection->TickedCount()));
        script.Note(selection->IsTicked(0) ? "Kerbs ticked" : "Kerbs not ticked");
        selection->CancelBtn->click();
    });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, "Kerbs: 2 point strings", "Road Design: 2 alignments",
                                       "Road Survey: 1 interface string", "2 shown", "1 shown",
                                       "3 shown, 2 ticked", "Kerbs not ticked"}));
}

void DesignerUseTest::selectionGrowsWithTheDialogAndElidesLongNames() {
    TSelectModelsForm form;
    // The 300 letters make the name wider than the list even after the dialog has grown by 300
    // pixels.
    const QString longName =
        QStringLiteral("Design strings of the northern bypass, stage 2, ") + QString(300, 'x');
    form.AddModel(longName, ModelColourPlain);
    form.SetModelContents(0, QStringLiteral("12 point strings, 2 alignments"));
    form.show();
    // The positions are reliable only once the window is really on the screen, so the list is not
    // measured before this.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect listBefore = form.ModelsListBox->geometry();
    form.resize(form.width() + 300, form.height() + 200);
    // Lets the waiting events run, so that the controls have taken their new places before they
    // are measured.
    QTest::qWait(0);
    // The list takes what the dialog gained, in whole items; the buttons keep their corners.
    QCOMPARE(form.ModelsListBox->width(), listBefore.width() + 300);
    // The list is a whole number of items high, so of the 200 pixels gained it may leave unused
    // less than the height of one item.
    QVERIFY(form.ModelsListBox->height() > listBefore.height() + 200 - TSelectModelsForm::ItemHeight);
    // OK and Cancel follow the right edge: from x 572 to 872 with the same y. All and None follow
    // the bottom edge: from y 338 to 538 with the same x.
    QCOMPARE(form.OKBtn->pos(), QPoint(572 + 300, 55));
    QCOMPARE(form.CancelBtn->pos(), QPoint(572 + 300, 94));
    QCOMPARE(form.AllBtn->pos(), QPoint(12, 338 + 200));
    QCOMPARE(form.NoneBtn->pos(), QPoint(109, 338 + 200));
    // The name is cut short in its row and whole in the tooltip.
    QCOMPARE(form.ModelsListBox->item(0)->toolTip(), longName + "\n12 point strings, 2 alignments");
    // Makes sure that the case is a real one: the whole name needs more room than the row offers,
    // so it cannot have been shown in full.
    QVERIFY(QFontMetrics(form.ModelsListBox->font()).horizontalAdvance(longName) >
            form.ModelsListBox->viewport()->width());
}

void DesignerUseTest::onlyModelStartsTickedAndTicksAreOfferedAgain() {
    Scratch scratch;
    const QString one = scratch.Write(QStringLiteral("one.12da"), BadNumber);
    const QString two = scratch.Write(QStringLiteral("two.12da"), TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    // Writes the ticks as one character for each row, 'x' or '-', so "-x" means that the second of
    // two models is ticked.
    const auto noteTicks = [](WindowScript& script) {
        return [&script](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            QString ticks;
            for (int row = 0; row < selection->ModelsListBox->count(); ++row)
                ticks += selection->IsTicked(row) ? 'x' : '-';
            script.Note(ticks);
        };
    };
    // The steps share one form and one set of settings, since init() does not run between them.
    // The order matters: the third step expects what the second one left behind.
    const struct {
        QString Input;
        QString TicksShown;
        int Tick; // the row ticked before OK, or -1 for Cancel
    } steps[] = {
        {one, "x", -1},  // a file with one model: ticked at once
        {two, "--", 1},  // first run of two.12da: Roads ticked, OK, the save dialog cancelled
        {two, "-x", -1}, // its next run offers Roads again
        {one, "x", -1},
    };
    for (const auto& step : steps) {
        form.FileNameEdit->setText(step.Input);
        WindowScript script;
        script.Then([&](QWidget* window) {
            noteTicks(script)(window);
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            if (step.Tick < 0) {
                selection->CancelBtn->click();
                return;
            }
            selection->SetTicked(step.Tick, true);
            selection->OKBtn->click();
        });
        // A save dialog follows only when the selection was left with OK. An answer added after
        // Cancel would wait for a window that does not come.
        if (step.Tick >= 0)
            script.Then(Reject()); // the save dialog
        form.ConvertBtnClick();
        QVERIFY(!script.WatchdogFired());
        // Entry 0 is the title of the dialog and entry 1 the note of its ticks as it opened, taken
        // before the step changed any.
        QCOMPARE(script.Seen.value(1), step.TicksShown);
    }
}

void DesignerUseTest::enterMeansOkAfterAllOrNone_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("ticked");
    QTest::newRow("All") << "All" << 2;
    QTest::newRow("All then None") << "None" << 0;
}

void DesignerUseTest::enterMeansOkAfterAllOrNone() {
    QFETCH(QString, button);
    QFETCH(int, ticked);
    TSelectModelsForm form;
    form.AddModel(QStringLiteral("Kerbs"), ModelColourPlain);
    form.AddModel(QStringLiteral("Roads"), ModelColourAlignment);
    WindowScript script;
    // The answer runs inside form.exec() further down, so the dialog is open and able to take the
    // focus while the buttons are clicked.
    script.Then([&](QWidget*) {
        // Sent as a mouse event and not by click(), because only a real click can also move the
        // keyboard focus to the button. That is the state in which Enter could press All once more
        // and not OK.
        QTest::mouseClick(form.AllBtn, Qt::LeftButton);
        if (button == "None")
            QTest::mouseClick(form.NoneBtn, Qt::LeftButton);
        script.Note(QStringLiteral("ticked %1").arg(form.TickedCount()));
        // Goes to the widget that has the focus, as a key from the keyboard would, and to the
        // dialog itself when nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Return);
    });
    // Accepted is expected for None as well: the dialog closes with OK even when no model is
    // ticked.
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, QStringLiteral("ticked %1").arg(ticked)}));
}

void DesignerUseTest::outputNameRefusesEmptyAndFolders_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    // The expected texts are built from the program's own constants. A changed wording needs no
    // change here, but using the wrong message for a case still fails.
    QTest::newRow("empty") << "" << QString("Error: ") + messages::EmptyOutputName;
    QTest::newRow("parent folder") << "../x" << QString("Error: ") + messages::OutputNameWithFolder;
    QTest::newRow("sub folder") << "sub/site" << QString("Error: ") + messages::OutputNameWithFolder;
    QTest::newRow("absolute") << "/tmp/site" << QString("Error: ") + messages::OutputNameWithFolder;
}

void DesignerUseTest::outputNameRefusesEmptyAndFolders() {
    QFETCH(QString, typed);
    QFETCH(QString, box);
    Scratch scratch;
    const QString folder = QFileInfo(scratch.Path("x")).path();
    TOutputFileNameForm form;
    // The name given in advance supplies the folder. The user types a bare name, and the result is
    // put together from this folder and that name.
    form.FileName = (folder + "/job.mos").toStdString();
    WindowScript script;
    script
        .Then([&](QWidget*) {
            form.edtFileName->setText(typed);
            QTest::keyClick(form.edtFileName, Qt::Key_Return);
        })
        .Then([&](QWidget* window) {
            Press(QMessageBox::Ok)(window);
            // Still open, for another name; a typed extension stays part of the name.
            QTimer::singleShot(0, &form, [&]() {
                script.Note(form.isVisible() ? "dialog open" : "dialog closed");
                form.edtFileName->setText(QStringLiteral("site.txt"));
                form.btnOK->click();
            });
        });
    // The refused name does not end exec(); it returns only after the second name has been
    // accepted by btnOK.
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{"Specify output file name", box, "dialog open"}));
    // "site.txt" gives "site.txt.mos": the extension is added after the typed one and does not
    // replace it.
    QCOMPARE(QString::fromStdString(form.FileName), folder + "/site.txt.mos");
    // The dialog only settles a name and must create nothing, neither for the refused name nor for
    // the accepted one. Hidden files are listed too, so that a leftover temporary file would be
    // found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void DesignerUseTest::saveDialogOpensBesideTheInput() {
    Scratch scratch;
    // The input is written into this folder, so the folder has to be there first.
    QDir(QFileInfo(scratch.Path("x")).path()).mkdir(QStringLiteral("job"));
    const QString input = scratch.Write(QStringLiteral("job/Road 1.12da"), TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    script.Then(TickAndOk({0})).Then([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        script.Note(dialog->directory().absolutePath() == QFileInfo(input).absolutePath() ? "input's folder"
                                                                                          : "another folder");
        // The proposed name is the input's with its extension replaced: "Road 1.12da" gives "Road
        // 1.mos", and the space is kept.
        script.Note(QFileInfo(dialog->selectedFiles().value(0)).fileName());
        dialog->reject();
    });
    form.ConvertBtnClick();
    QCOMPARE(script.Seen,
             (QStringList{SelectionTitle, "File dialog: Save GENIO File", "input's folder", "Road 1.mos"}));
}

void DesignerUseTest::browseRemembersItsFolderAndRecentFilesAreOffered() {
    Scratch scratch;
    QDir(QFileInfo(scratch.Path("x")).path()).mkdir(QStringLiteral("site"));
    const QString road = scratch.Write(QStringLiteral("site/road.12da"), TwoModels);
    const QString kerbs = scratch.Write(QStringLiteral("kerbs.12da"), TwoModels);
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    // Depends on init() having cleared the settings; a list left by an earlier case would enable
    // the button.
    QVERIFY(!form.RecentBtn->isEnabled()); // nothing converted yet

    // One script serves four clicks. Its first two steps answer the two Browse dialogs, and then
    // each conversion takes three: the selection, the save dialog and the summary. Changing the
    // clicks below means changing the steps with them.
    WindowScript script;
    script
        .Then(SaveAs(road)) // Browse: road.12da chosen
        .Then([&](QWidget* window) {
            // Browse again: where the last file was chosen.
            auto* dialog = qobject_cast<QFileDialog*>(window);
            script.Note(dialog->directory().absolutePath() == QFileInfo(road).absolutePath()
                            ? "same folder"
                            : "another folder");
            dialog->reject();
        })
        // Convert road.12da and kerbs.12da, each saved: only files converted are offered again.
        .Then(TickAndOk({0}))
        .Then(SaveAs(scratch.Path(QStringLiteral("road.mos"))))
        .Then(Press(QMessageBox::Ok))
        .Then(TickAndOk({0}))
        .Then(SaveAs(scratch.Path(QStringLiteral("kerbs.mos"))))
        .Then(Press(QMessageBox::Ok));
    // The first Browse puts road.12da into the edit. The second is given up and must leave it
    // there, because the conversion that follows sets no name of its own.
    form.BrowseBtnClick();
    form.BrowseBtnClick();
    form.ConvertBtnClick();
    form.FileNameEdit->setText(kerbs);
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    // Entries 0 and 1 are the titles of the two Browse dialogs, so the note taken in the second
    // one is entry 2.
    QCOMPARE(script.Seen.value(2), QStringLiteral("same folder"));

    // The latest first; choosing one puts it into the edit.
    QVERIFY(form.RecentBtn->isEnabled());
    const QList<QAction*> recent = form.RecentBtn->menu()->actions();
    // The road file was both browsed for and converted but is listed once; kerbs.12da, converted
    // last, stands in front of it.
    QCOMPARE(recent.size(), 2);
    QCOMPARE(recent[0]->text(), QDir::toNativeSeparators(kerbs));
    QCOMPARE(recent[1]->text(), QDir::toNativeSeparators(road));
    // The menu shows the path with the separators of the platform, but the edit must get it as it
    // was given, with forward slashes.
    recent[1]->trigger();
    QCOMPARE(form.FileNameEdit->text(), road);
    // A new window offers them too.
    TConvertForm later(&outputForm);
    // The first window is still open at this point, so the list must already be available when a
    // file has been converted and not only when the window closes.
    QCOMPARE(later.RecentBtn->menu()->actions().size(), 2);
}

void DesignerUseTest::mainWindowWidensAndEscCloses() {
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    WindowScript script;
    // An answer that does nothing, so that the window is left as it is for the test to resize and
    // close.
    script.Then([](QWidget*) {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(844, 113);
    QTest::qWait(0);
    // The edit starts at x 103 and is 645 wide, so it ends at 748. Browse begins 6 pixels further,
    // at 754: the edit takes the added width and the button moves along with the right edge.
    QCOMPARE(form.FileNameEdit->geometry(), QRect(103, 28, 645, 24));
    QCOMPARE(form.BrowseBtn->pos(), QPoint(754, 26));
    QCOMPARE(form.ConvertBtn->pos(), QPoint(336, 77));
    QCOMPARE(form.CloseBtn->pos(), QPoint(432, 77));
    QCOMPARE(form.UniqueLabelsBox->pos(), QPoint(679, 80));
    // Each button has a mnemonic of its own.
    QSet<QKeySequence> mnemonics;
    // QAbstractButton covers check boxes as well as push buttons, so a check box may not take the
    // letter of a button either.
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        QVERIFY2(!QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
        mnemonics.insert(QKeySequence::mnemonic(button->text()));
    }
    // The set keeps equal keys once. Two buttons with the same mnemonic would make it smaller than
    // the number of buttons.
    QCOMPARE(mnemonics.size(), form.findChildren<QAbstractButton*>().size());
    // Sent to the edit and not to the form, since that is where the user types: Esc must close the
    // window from there too.
    QTest::keyClick(form.FileNameEdit, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

void DesignerUseTest::droppedFileIsConverted() {
    Scratch scratch;
    QFile archive(QString::fromUtf8(GENIOCONV_E2E_DIR "/modern.12daz"));
    QVERIFY(archive.open(QIODevice::ReadOnly));
    // The archive is copied under a new name, and the header checked at the end carries that name
    // in capitals.
    const QString input = scratch.Write(QStringLiteral("dropped.12daz"), archive.readAll().toStdString());
    const QString output = scratch.Path(QStringLiteral("dropped.mos"));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The events keep only a pointer to this data, so it has to live until both have been sent.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(input)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    // In a real drag Qt delivers the drop only if the enter event was accepted. sendEvent() goes
    // past that rule, so it is checked here by hand.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    QCOMPARE(form.FileNameEdit->text(), input);

    // A .12daz archive is unpacked and converted.
    WindowScript script;
    script.Then(TickAndOk({0})).Then(SaveAs(output)).Then(Press(QMessageBox::Ok));
    // The drop has only filled in the name; the conversion starts with Enter in the edit. As with
    // a click on Convert, the call comes back when the last box is closed, so the checks can
    // follow directly.
    QTest::keyClick(form.FileNameEdit, Qt::Key_Return);
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, "File dialog: Save GENIO File", Completed}));
    QVERIFY(Scratch::Read(output).startsWith("GENIO   DROPPED\r\n"));
}

void DesignerUseTest::selectionShowsThePlanOfTheTickedModels() {
    // A kerb of two points, and the road MC10: north from (0, 0) to (0, 100), a quarter circle of
    // radius 100 about (100, 100) to (100, 200), east to (200, 200).
    Scratch scratch;
    const QString input = scratch.Write(
        QStringLiteral("road.12da"),
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n}\n"
        "model \"Roads\"\n{\n string alignment {\n  name MC10\n  hipdata {\n"
        "   0 0 0\n   0 200 100\n   200 200 0\n  }\n  vipdata {\n   0 10\n   400 10\n  }\n }\n}\n");
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    // Allows a difference of 12 in each colour channel, so that a pixel of a smoothed line still
    // counts as the line's colour.
    const auto near = [](const QColor& c, PlanColour e) {
        return std::abs(c.red() - e.R) <= 12 && std::abs(c.green() - e.G) <= 12 &&
               std::abs(c.blue() - e.B) <= 12;
    };
    WindowScript script(120);
    script.Then([&](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        TPlanPreview* plan = selection->Plan;
        script.Note(plan && plan->isVisible() ? "plan shown" : "no plan");
        // Right of the buttons, taking the room the dialog gained.
        script.Note(plan->mapTo(selection, QPoint(0, 0)).x() >
                            selection->OKBtn->mapTo(selection, QPoint(selection->OKBtn->width(), 0)).x()
                        ? "right of the buttons"
                        : "elsewhere");
        selection->SetTicked(0, true);
        selection->SetTicked(1, true);
        // The drawing is built after the ticks are set, so it has to be waited for. If none comes,
        // the dialog must still be closed before returning, or ConvertBtnClick() would not come
        // back.
        if (!PlanDrawn(plan)) {
            script.Note("no drawing");
            selection->CancelBtn->click();
            return;
        }
        // A copy, because the plan replaces its drawing at the next change of the ticks, while the
        // transform and the background used below belong to this one.
        const PlanDrawing drawing = *plan->Drawing();
        // Kept outside the drawing: the search for leftover pixels needs the road's colour after
        // the road has gone from the plan.
        PlanColour road{};
        for (const PlanPolyline& line : drawing.Polylines) {
            if (line.Name == "MC10")
                road = line.Style.Colour;
        }
        QImage image = plan->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Turns a point of the model into the pixel that contains it. floor() is used because a
        // plain cast rounds towards zero and would move a negative position into the picture.
        const auto pixel = [&](double x, double y) {
            const PlanPixel p = drawing.Transform.ToPixel(x, y);
            return image.pixelColor(static_cast<int>(std::floor(p.X)), static_cast<int>(std::floor(p.Y)));
        };
        // Along the road's two straights, in its colour; clear of every string, the background.
        script.Note(near(pixel(0, 50), road) && near(pixel(150, 200), road) ? "road drawn" : "road missing");
        // (150, 60) lies well away from the strings: the nearest is the second straight at (150,
        // 200), 140 units off. Its pixel therefore has to show the background.
        script.Note(near(pixel(150, 60), drawing.Background) ? "background between" : "ink between");

        // Roads ticked off: nothing of the road is left in the picture.
        selection->SetTicked(1, false);
        if (!PlanDrawn(plan)) {
            script.Note("no drawing");
            selection->CancelBtn->click();
            return;
        }
        image = plan->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Counts over the whole picture and not at two points only. The result 0 also depends on
        // the kerb, which is still drawn, having a colour clearly different from the road's.
        int roadPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                roadPixels += near(image.pixelColor(x, y), road) ? 1 : 0;
        script.Note(QStringLiteral("%1 strings, %2 road pixels")
                        .arg(plan->Drawing()->Polylines.size())
                        .arg(roadPixels));
        selection->CancelBtn->click();
    });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, "plan shown", "right of the buttons", "road drawn",
                                       "background between", "1 strings, 0 road pixels"}));
}

void DesignerUseTest::planSaysWhereAnUnreadableValueStopsIt() {
    // Line 16 holds "1,5": the kerb before it is drawn, the edge is not, and the plan says why.
    Scratch scratch;
    const QString input = scratch.Write(
        QStringLiteral("bad-edge.12da"),
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n}\n"
        "model \"Edges\"\n{\n string 2d {\n  name edge\n  data {\n   1,5 10\n   9 10\n  }\n }\n}\n");
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script(120);
    script.Then([&](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        TPlanPreview* plan = selection->Plan;
        selection->SetTicked(0, true);
        selection->SetTicked(1, true);
        PlanDrawn(plan);
        // The plan uses the same words as the failure box of a conversion, but it only notes them:
        // the selection stays open and the run is not stopped.
        script.Note(plan->NoteText());
        script.Note(QStringLiteral("%1 drawn").arg(plan->Drawing() ? plan->Drawing()->Polylines.size() : 0));
        selection->CancelBtn->click();
    });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle,
                                       "The plan stops at line 16: '1,5' is not a valid floating point value",
                                       "1 drawn"}));
}

void DesignerUseTest::planStopIsSaidOnlyForATickedModel() {
    // Line 16 holds "1,5" in Edges; Kerbs before it and Lanes after it read well. A run with Edges
    // left unticked converts Kerbs and Lanes, so the plan draws both and says nothing of line 16.
    Scratch scratch;
    const QString input = scratch.Write(
        QStringLiteral("bad-edge.12da"),
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n}\n"
        "model \"Edges\"\n{\n string 2d {\n  name edge\n  data {\n   1,5 10\n   9 10\n  }\n }\n}\n"
        "model \"Lanes\"\n{\n string 3d {\n  name lane\n  data {\n   7 8 9\n   10 11 12\n  }\n }\n}\n");
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script(120);
    script.Then([&](QWidget* window) {
        auto* selection = qobject_cast<TSelectModelsForm*>(window);
        TPlanPreview* plan = selection->Plan;
        // Waits for the plan and notes the names drawn in their order, then a bar, then the plan's
        // note. With nothing to say the entry simply ends after the bar, as in "kerb lane | ".
        const auto look = [&]() {
            PlanDrawn(plan);
            QStringList drawn;
            for (const PlanPolyline& line : plan->Drawing()->Polylines)
                drawn.append(QString::fromStdString(line.Name));
            script.Note(drawn.join(' ') + " | " + plan->NoteText());
        };
        // Edges, row 1, stays unticked for the first look. Ticking it afterwards must add the note
        // while kerb and lane remain drawn, so the unreadable model takes nothing away from the
        // readable ones around it.
        selection->SetTicked(0, true);
        selection->SetTicked(2, true);
        look();
        selection->SetTicked(1, true);
        look();
        selection->CancelBtn->click();
    });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(
        script.Seen,
        (QStringList{SelectionTitle, "kerb lane | ",
                     "kerb lane | The plan stops at line 16: '1,5' is not a valid floating point value"}));
}

void DesignerUseTest::mainWindowSizeAndPlaceAreRemembered() {
    TOutputFileNameForm outputForm;
    QRect left;
    {
        TConvertForm form(&outputForm);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setGeometry(QRect(QPoint(40, 50), QSize(700, 140)));
        QTest::qWait(0);
        // Read back from the window and not assumed, since the window system may have placed it a
        // little differently from what was asked.
        left = form.geometry();
        form.close();
    }
    TConvertForm again(&outputForm);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.geometry(), left);
    // The controls follow the remembered width.
    QCOMPARE(again.FileNameEdit->width(), 345 + 700 - again.minimumWidth());
    again.close();
}

// The summary's Save Details... writes its headline and details to a text file beside the file
// saved; its Open Folder is offered for the file saved. Neither closes the summary.
void DesignerUseTest::summarySavesItsDetailsAsText() {
    Scratch scratch;
    const QString input = scratch.Write(
        QStringLiteral("kerbs.12da"),
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n}\n");
    const QString output = scratch.Path(QStringLiteral("kerbs.mos"));
    const QString details = scratch.Path(QStringLiteral("kerbs summary.txt"));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.FileNameEdit->setText(input);
    WindowScript script;
    // Becomes null by itself if the box is destroyed, so the check after the click also works when
    // the summary has gone.
    QPointer<QMessageBox> summary;
    script.Then(TickAndOk({0}))
        .Then(SaveAs(output))
        .Then([&](QWidget* window) {
            summary = qobject_cast<QMessageBox*>(window);
            // The two buttons are found by their object names, which the program therefore has to
            // keep.
            auto* open = window->findChild<QPushButton*>(QStringLiteral("OpenFolderBtn"));
            script.Note(open && open->isEnabled() ? "open folder offered" : "no open folder");
            auto* save = window->findChild<QPushButton*>(QStringLiteral("SaveDetailsBtn"));
            QVERIFY(save);
            // Does not return until the file dialog it opens has been answered by the next step of
            // the script. That is why "summary still open" comes after the entries of that dialog
            // in Seen.
            save->click();
            script.Note(summary && summary->isVisible() ? "summary still open" : "summary gone");
            summary->button(QMessageBox::Ok)->click();
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            // The proposal is built from the name of the saved file: "kerbs.mos" gives "kerbs
            // summary.txt".
            script.Note("proposed " + QFileInfo(dialog->selectedFiles().value(0)).fileName());
            SaveAs(details)(window);
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, "File dialog: Save GENIO File", Completed,
                                       "open folder offered", "File dialog: Save the Details",
                                       "proposed kerbs summary.txt", "summary still open"}));
    // The headline comes first, then an empty line, then the details. The line ends in the file
    // are \r\n, while the box holds its details with a plain \n.
    QCOMPARE(QString::fromUtf8(Scratch::Read(details)),
             QStringLiteral("File processing completed\r\n\r\nWrote 1 design string from 1 model to ") +
                 output + QStringLiteral("\r\n"));
}

// Of two files each on its own, "Same models for the other files" in the first's selection serves
// the second, whose selection is not shown.
void DesignerUseTest::oneChoiceServesTheOtherFiles() {
    Scratch scratch;
    const QString first = scratch.Write(QStringLiteral("a.12da"), TwoModels);
    const QString second = scratch.Write(QStringLiteral("b.12da"), TwoModels);
    // The folder must exist before the dialog can be pointed at it.
    QDir().mkpath(scratch.Path(QStringLiteral("out")));
    TOutputFileNameForm outputForm;
    TConvertForm form(&outputForm);
    form.SetFileNames({first, second});
    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // The button is recognised by the start of its text, without the mnemonic mark.
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove('&').startsWith(QStringLiteral("Each")))
                    button->click();
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            // A folder is wanted here and not a file, so the dialog is both opened in "out" and
            // given "out" itself as the selection.
            dialog->setDirectory(scratch.Path(QStringLiteral("out")));
            dialog->selectFile(scratch.Path(QStringLiteral("out")));
            static_cast<QDialog*>(dialog)->accept();
        })
        .Then([&](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            // The box is looked up before it is used, as it may be missing or hidden; this case
            // has a second file for it to serve.
            QVERIFY(selection->SameForOthersBox && selection->SameForOthersBox->isVisible());
            selection->SetTicked(0, true);
            selection->SameForOthersBox->setChecked(true);
            selection->OKBtn->click();
        })
        .Then([&](QWidget* window) {
            // Presses OK on a message box and leaves a window of another kind unanswered, so a
            // selection opened for the second file would not be accepted here by mistake.
            if (auto* box = qobject_cast<QMessageBox*>(window))
                box->button(QMessageBox::Ok)->click();
        });
    form.ConvertBtnClick();
    QVERIFY(!script.WatchdogFired());
    // The question about the files, the folder dialog, the selection for a.12da and the summary. A
    // second selection would make a fifth entry.
    QCOMPARE(script.Seen.size(), 4);
    QCOMPARE(script.Seen[2], SelectionTitle + QStringLiteral(" \u2013 a.12da (1 of 2)"));
    QCOMPARE(script.Seen[3], Completed);
    // b.mos is read because its selection was never shown: the kerb can be in it only through the
    // choice made for a.12da.
    QVERIFY(Scratch::Read(scratch.Path(QStringLiteral("out/b.mos"))).contains("kerb"));
    QVERIFY(!Scratch::Read(scratch.Path(QStringLiteral("out/b.mos"))).contains("080,mc"));
}

QTEST_MAIN(DesignerUseTest)
#include "DesignerUseTest.moc"
