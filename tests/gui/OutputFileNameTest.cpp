// The output file name dialog: splitting the given name, rebuilding it around the typed text, and
// the question before an existing file is replaced.
#include "GuiTestSupport.h"
#include "app/dialogs/SaveFileForm.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace genioconv;
using namespace genioconv::testing;

namespace {

// The question before a file is replaced names it.
QString Question(const QString& file) {
    // Has the form in which WindowScript::Seen records a message box, title first, so it can be
    // compared with an entry directly. The file is given with its full path.
    return QStringLiteral("Confirm: %1 already exists. Overwrite file?").arg(file);
}

// Replaces the edit's text by `text`, key by key.
void Type(QLineEdit* edit, const QString& text) {
    // Emptying the edit first makes the result independent of the text it held. Real key events
    // are used, so the edit treats the text as typed input, which setText would bypass.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

// Tests the splitting function by itself, then the dialog around it. A dialog test sets FileName,
// lets a WindowScript type and press buttons while exec() blocks, and reads FileName back
// afterwards. Where files matter, a Scratch folder holds them for that one test.
class OutputFileNameTest : public QObject {
    Q_OBJECT
public:
    // Has to be static and carry this name for QTEST_MAIN to call it ahead of the application's
    // construction.
    static void initMain() { PrepareApplication(); }

private slots:
    void splitFileName_data();
    void splitFileName();
    void layout();
    void okRebuildsTheName_data();
    void okRebuildsTheName();
    void existingFileAsksFirst();
    void inputOr12dFileRefusedAtOnce_data();
    void inputOr12dFileRefusedAtOnce();
    void cancelKeepsTheName();
};

// In each row folder, name and extension joined give the file name again, which is what lets the
// dialog rebuild a name around the typed part. The folder keeps its closing slash and the
// extension its dot.
void OutputFileNameTest::splitFileName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("folder, name, extension") << "out/job.mos"
                                             << "out/"
                                             << "job"
                                             << ".mos";
    QTest::newRow("absolute") << "/data/a/job.mos"
                              << "/data/a/"
                              << "job"
                              << ".mos";
    QTest::newRow("bare name") << "out1"
                               << ""
                               << "out1"
                               << "";
    // The last dot decides: "a.b.mos" splits into "a.b" and ".mos".
    QTest::newRow("two dots") << "out/a.b.mos"
                              << "out/"
                              << "a.b"
                              << ".mos";
    // A dot ahead of the last slash belongs to the folder and starts no extension.
    QTest::newRow("dot only in the folder") << "out.d/job"
                                            << "out.d/"
                                            << "job"
                                            << "";
    // A leading dot counts as the start of the extension, which leaves the name empty.
    QTest::newRow("name that is an extension") << "out/.mos"
                                               << "out/"
                                               << ""
                                               << ".mos";
    QTest::newRow("blanks kept") << "out/ job .mos"
                                 << "out/"
                                 << " job "
                                 << ".mos";
    QTest::newRow("folder only") << "out/"
                                 << "out/"
                                 << ""
                                 << "";
}

void OutputFileNameTest::splitFileName() {
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    // The function works on std::string, so the text crosses as UTF-8 on the way in and out.
    const FileNameParts parts = SplitFileName(fileName.toStdString());
    QCOMPARE(QString::fromStdString(parts.Folder), folder);
    QCOMPARE(QString::fromStdString(parts.Name), name);
    QCOMPARE(QString::fromStdString(parts.Extension), extension);
}

void OutputFileNameTest::layout() {
    TOutputFileNameForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Specify output file name"));
    QCOMPARE(form.size(), QSize(540, 127));
    // Equal minimum and maximum sizes mean the user cannot resize this dialog.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowSystemMenuHint));
    const struct {
        QWidget* Control;
        QRect Geometry;
        // Empty for the edit, which is neither label nor button and so has only its geometry
        // compared. Its empty caption is zero wide and passes the width check.
        QString Caption;
    } controls[] = {
        {form.lblHeader,
         {16, 13, 430, 16},
         "Specify the name for the file containing the data from the selected models"},
        {form.lblFileName, {16, 45, 62, 16}, "File name:"},
        {form.edtFileName, {88, 43, 433, 24}, QString()},
        {form.btnOK, {168, 88, 75, 25}, "OK"},
        {form.btnCancel, {296, 88, 75, 25}, "Cancel"},
    };
    for (const auto& control : controls) {
        QCOMPARE(control.Control->geometry(), control.Geometry);
        if (auto* label = qobject_cast<QLabel*>(control.Control))
            QCOMPARE(label->text(), control.Caption);
        // Captions are compared as they stand, so a mnemonic '&' in one of these buttons would
        // fail here.
        if (auto* button = qobject_cast<QPushButton*>(control.Control))
            QCOMPARE(button->text(), control.Caption);
        QVERIFY(QFontMetrics(control.Control->font()).horizontalAdvance(control.Caption) <=
                control.Geometry.width());
    }
    QVERIFY(form.btnOK->isDefault());
    // The Cancel button keeps the window's smaller font.
    QCOMPARE(form.btnCancel->font().pixelSize(), form.font().pixelSize());
    // Compares direct neighbours in the focus chain, so another widget placed between them fails
    // the test even if Tab would skip it.
    QCOMPARE(form.edtFileName->nextInFocusChain(), static_cast<QWidget*>(form.btnOK));
    QCOMPARE(form.btnOK->nextInFocusChain(), static_cast<QWidget*>(form.btnCancel));
}

// The shown column is what the edit holds on opening: the name without folder or extension. The
// result is the given folder, the typed text and the given extension, joined.
void OutputFileNameTest::okRebuildsTheName_data() {
    QTest::addColumn<QString>("given"); // %1 stands for the test's folder
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("new name") << "%1/out/job.mos"
                              << "job"
                              << "site"
                              << "%1/out/site.mos";
    // The given extension is added whatever was typed: "site.txt" becomes "site.txt.mos".
    QTest::newRow("typed extension kept too") << "%1/out/job.mos"
                                              << "job"
                                              << "site.txt"
                                              << "%1/out/site.txt.mos";
    QTest::newRow("name unchanged") << "%1/out/job.mos"
                                    << "job"
                                    << "job"
                                    << "%1/out/job.mos";
    QTest::newRow("blanks not trimmed") << "%1/out/job.mos"
                                        << "job"
                                        << " site "
                                        << "%1/out/ site .mos";
    // This name is relative to the working directory, not the scratch folder. It is one that
    // should not exist there, since an existing file would bring up a question for which the
    // script has no answer.
    QTest::newRow("no folder, no extension") << "out1"
                                             << "out1"
                                             << "genioconv-typed-name"
                                             << "genioconv-typed-name";
}

void OutputFileNameTest::okRebuildsTheName() {
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    Scratch scratch;
    // Only the text of the path is used, so no file "x" has to exist.
    const QString folder = QFileInfo(scratch.Path("x")).path();
    QDir(folder).mkdir("out");

    TOutputFileNameForm form;
    form.FileName = given.arg(folder).toStdString();
    WindowScript script;
    script.Then([&](QWidget*) {
        // Noted before typing replaces it, to be compared with the shown column.
        script.Note(form.edtFileName->text());
        Type(form.edtFileName, typed);
        QTest::keyClick(form.edtFileName, Qt::Key_Return); // the default button, OK
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(!script.WatchdogFired());
    // Exactly two entries: the dialog's title and the note. A question or an error box would add
    // another and fail the comparison.
    QCOMPARE(script.Seen, (QStringList{"Specify output file name", shown}));
    // The row without a folder has no %1 to fill in, so its result is compared as it is.
    QCOMPARE(QString::fromStdString(form.FileName), result.contains("%1") ? result.arg(folder) : result);
}

// The first question is declined and the second accepted, which shows that declining leads back to
// the dialog and not out of it.
void OutputFileNameTest::existingFileAsksFirst() {
    Scratch scratch;
    const QString folder = QFileInfo(scratch.Path("x")).path();
    QDir(folder).mkdir("out");
    // The given name is job.mos, which does not exist; only the typed name "site" leads to this
    // file.
    scratch.Write("out/site.mos", "old");

    TOutputFileNameForm form;
    form.FileName = (folder + "/out/job.mos").toStdString();
    WindowScript script;
    // The answers are used up in order: the dialog, the first question, then the second question.
    script
        .Then([&](QWidget*) {
            Type(form.edtFileName, "site");
            // Brings up the question, which takes the next answer.
            form.btnOK->click();
        })
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            script.Note(box->icon() == QMessageBox::Question ? "confirmation" : "other icon");
            script.Note(box->standardButtons() == (QMessageBox::Ok | QMessageBox::Cancel) ? "OK and Cancel"
                                                                                          : "other buttons");
            // Enter keeps the file.
            script.Note(box->defaultButton() == box->button(QMessageBox::Cancel) ? "Cancel default"
                                                                                 : "OK default");
            // The box has been examined by now, so it can be closed. What follows waits in a zero
            // timer for the event loop, so that OK is not pressed again from within the answer to
            // the first question.
            box->button(QMessageBox::Cancel)->click();
            // Back in the dialog with the typed name; OK again, and this time agree.
            QTimer::singleShot(0, &form, [&]() {
                script.Note(form.isVisible() ? "dialog open" : "dialog closed");
                script.Note(form.edtFileName->text());
                form.btnOK->click();
            });
        })
        .Then(Press(QMessageBox::Ok));
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(!script.WatchdogFired());
    const QString question = Question(folder + "/out/site.mos");
    // The question stands twice, once declined and once agreed to. Between them come the notes on
    // the box and on the dialog, which still holds "site".
    QCOMPARE(script.Seen, (QStringList{"Specify output file name", question, "confirmation", "OK and Cancel",
                                       "Cancel default", "dialog open", "site", question}));
    QCOMPARE(QString::fromStdString(form.FileName), folder + "/out/site.mos");
    // The dialog only names the file; the old one is still there.
    QCOMPARE(Scratch::Read(folder + "/out/site.mos"), QByteArray("old"));
}

// A name that may never be saved under is refused at once in a box naming it, never asked about
// first: the file being converted, or another 12d ASCII file (by its extension or by what it holds).
void OutputFileNameTest::inputOr12dFileRefusedAtOnce_data() {
    QTest::addColumn<QString>("given"); // %1 stands for the test's folder
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("why");
    // The given name has no extension, so nothing is added to the typed "two.12da" and it meets
    // the input file exactly.
    QTest::newRow("the input") << "%1/out1"
                               << "two.12da"
                               << "%1/two.12da"
                               << "cannot replace the 12d ASCII file it is converted from";
    QTest::newRow("another export") << "%1/out1"
                                    << "other.12da"
                                    << "%1/other.12da"
                                    << "is a 12d ASCII file";
    // Here ".mos" is added to the typed "export". The extension gives no hint of a 12d file, so
    // the refusal has to come from what the file holds.
    QTest::newRow("an export named .mos") << "%1/job.mos"
                                          << "export"
                                          << "%1/export.mos"
                                          << "is a 12d ASCII file";
}

void OutputFileNameTest::inputOr12dFileRefusedAtOnce() {
    QFETCH(QString, given);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    QFETCH(QString, why);
    Scratch scratch;
    const QString folder = QFileInfo(scratch.Path("x")).path();
    // Write returns the path of the new file, which is passed on as the input below. The other two
    // files hold the same text but are not listed as inputs.
    const QString input = scratch.Write("two.12da", TwoModels);
    scratch.Write("other.12da", TwoModels);
    scratch.Write("export.mos", TwoModels);

    TOutputFileNameForm form;
    form.FileName = given.arg(folder).toStdString();
    // Only this file counts as being converted, so the first row gets its own wording and the
    // other two the general one.
    form.Inputs = {input.toStdString()};
    WindowScript script;
    script
        .Then([&](QWidget*) {
            Type(form.edtFileName, typed);
            form.btnOK->click();
        })
        .Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // The message has to begin with the full path of the refused file and give the reason
            // expected for this row.
            script.Note(box && box->text().startsWith(refused.arg(folder)) && box->text().contains(why)
                            ? "names the file and why"
                            : "other text");
            box->button(QMessageBox::Ok)->click();
            QTimer::singleShot(0, &form, [&]() {
                // The refusal must leave the dialog open for another name. Cancel then ends
                // exec(), hence the Rejected below.
                script.Note(form.isVisible() ? "dialog open" : "dialog closed");
                form.btnCancel->click();
            });
        });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QVERIFY(!script.WatchdogFired());
    // Entry 0 is the dialog's title and entry 1 the box, so the notes start at 2. A further box
    // would show up among them.
    QCOMPARE(script.Seen.mid(2), (QStringList{"names the file and why", "dialog open"}));
    // value() gives an empty string if there is no second entry, so a missing box fails the check
    // without an index out of range. The title "Error" tells the refusal from the "Confirm"
    // question.
    QVERIFY(script.Seen.value(1).startsWith("Error: "));
    // The refused file still holds its text, unchanged.
    QCOMPARE(Scratch::Read(refused.arg(folder)), QByteArray(TwoModels));
}

// The typed text reaches FileName only when the dialog is accepted, so a caller that gets Rejected
// still has the name it passed in.
void OutputFileNameTest::cancelKeepsTheName() {
    TOutputFileNameForm form;
    form.FileName = "out/job.mos";
    WindowScript script;
    script.Then([&](QWidget*) {
        Type(form.edtFileName, "site");
        form.btnCancel->click();
    });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QCOMPARE(form.FileName, std::string("out/job.mos"));
}

// Makes this file a test program of its own, separate from the one for the model selection dialog.
QTEST_MAIN(OutputFileNameTest)
#include "OutputFileNameTest.moc"
