// The program start: the empty main window, and command-line runs with their dialogs and exit
// status, run in this process with a script answering the windows.
#include "app/ProgramStart.h"

#include "GuiTestSupport.h"
#include "app/ConvertForm.h"
#include "app/dialogs/ModelSelection.h"
#include "app/dialogs/SaveFileForm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace genioconv;
using namespace genioconv::testing;

namespace {

const QString SelectionTitle = QStringLiteral("Select the 12d Model Data to be Written to GENIO Road File");

std::vector<std::string> Arguments(const QStringList& arguments, const QString& folder) {
    std::vector<std::string> result;
    for (const QString& argument : arguments)
        result.push_back(QString(argument).replace("%1", folder).toStdString());
    return result;
}

} // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { PrepareApplication(); }

private slots:
    void emptyMainWindow_data();
    void emptyMainWindow();
    void commandLineRun_data();
    void commandLineRun();
    void quotedNameOnTheCommandLine();
};

void ProgramStartTest::emptyMainWindow_data() {
    QTest::addColumn<QStringList>("arguments"); // %1 stands for the test's folder
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("missing file") << QStringList{"%1/missing.12da"};
    QTest::newRow("missing file and an output name") << QStringList{"%1/missing.12da", "%1/out.mos"};
    QTest::newRow("a folder") << QStringList{"%1"};
    QTest::newRow("empty first argument") << QStringList{"", "%1/out.mos"};
}

void ProgramStartTest::emptyMainWindow() {
    QFETCH(QStringList, arguments);
    Scratch scratch;
    const QString folder = QFileInfo(scratch.Path("x")).path();
    WindowScript script;
    script.Then([&](QWidget* window) {
        auto* form = qobject_cast<TConvertForm*>(window);
        script.Note("edit: " + form->FileNameEdit->text());
        script.Note(form->BatchMode ? "batch" : "interactive");
        script.Note(form->CommandLineOutputName.empty() ? "no output name" : "output name");
        form->CloseBtn->click();
    });
    const int status = StartProgram(Arguments(arguments, folder));
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{"Main window", "edit: ", "interactive", "no output name"}));
    QCOMPARE(status, 0);
}

// Each step answers one window of a command-line run:
//   "tick"        ticks the first model and presses OK in the selection dialog
//   "tick all"    ticks every model and presses OK in the selection dialog
//   "cancel"      closes the window as by its Cancel
//   "ok"          presses OK in a message box
//   "save NAME"   notes the name the save dialog proposes and saves as NAME in the test's folder
//   "keep"        notes the name in the output file name dialog and presses OK
void ProgramStartTest::commandLineRun_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("arguments"); // %1 stands for the test's folder, %2 for the input
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QString>("saved"); // the file the run saves, if any
    QTest::addColumn<int>("status");

    const QString saveDialog = "File dialog: Save GENIO File";
    const QString outputDialog = "Specify output file name";
    const QString completed = "Information: File processing completed";
    QTest::newRow("input only: save dialog and completion message")
        << TwoModels << QStringList{"%2"} << QStringList{"tick", "save chosen.mos", "ok"}
        << QStringList{SelectionTitle, saveDialog, "proposed two.mos", completed} << "chosen.mos" << 0;
    QTest::newRow("empty second argument counts as none")
        << TwoModels << QStringList{"%2", ""} << QStringList{"tick", "save chosen.mos", "ok"}
        << QStringList{SelectionTitle, saveDialog, "proposed two.mos", completed} << "chosen.mos" << 0;
    QTest::newRow("output name: its dialog instead, no completion message")
        << TwoModels << QStringList{"%2", "%1/out/job.mos", "ignored"} << QStringList{"tick", "keep"}
        << QStringList{SelectionTitle, outputDialog, "name job"} << "out/job.mos" << 0;
    // Roads' alignment has no intersection points and writes nothing: a run that named its output
    // says so in a summary as well, though it ends without the completion box otherwise.
    QTest::newRow("output name, a string that wrote nothing: the summary says it")
        << TwoModels << QStringList{"%2", "%1/out/job.mos"} << QStringList{"tick all", "keep", "ok"}
        << QStringList{SelectionTitle, outputDialog, "name job",
                       "Warning: File processing completed; 1 string wrote nothing"}
        << "out/job.mos" << 0;
    // A second export named as the output is refused at once, before any model is chosen; it
    // stays as it was.
    QTest::newRow("output named .12da: refused, naming it")
        << TwoModels << QStringList{"%2", "%1/two.12da"} << QStringList{"ok"}
        << QStringList{"Error: %1/two.12da: the GENIO file cannot replace the 12d ASCII file it is converted "
                       "from; choose another name"}
        << "" << 1;
    QTest::newRow("output another .12da: refused, naming it")
        << TwoModels << QStringList{"%2", "%1/out/b.12DA"} << QStringList{"ok"}
        << QStringList{"Error: %1/out/b.12DA is a 12d ASCII file: the GENIO file is never saved over one; "
                       "choose another name (.mos)"}
        << "" << 1;
    QTest::newRow("output name dialog cancelled")
        << TwoModels << QStringList{"%2", "%1/out/job.mos"} << QStringList{"tick", "cancel"}
        << QStringList{SelectionTitle, outputDialog} << "" << 2;
    QTest::newRow("save dialog cancelled") << TwoModels << QStringList{"%2"} << QStringList{"tick", "cancel"}
                                           << QStringList{SelectionTitle, saveDialog} << "" << 2;
    QTest::newRow("selection cancelled") << TwoModels << QStringList{"%2", "%1/out/job.mos"}
                                         << QStringList{"cancel"} << QStringList{SelectionTitle} << "" << 2;
    QTest::newRow("nothing to convert") << NothingToConvert << QStringList{"%2"} << QStringList{"ok"}
                                        << QStringList{"Error: No 12d models containing suitable string data "
                                                       "could be located in the selected file"}
                                        << "" << 2;
    QTest::newRow("empty input")
        << "" << QStringList{"%2"} << QStringList{"ok", "ok"}
        << QStringList{"%3: Exception two.12da: The file is empty: it holds no 12d ASCII text",
                       "Error: Error processing file (%2)"}
        << "" << 1;
    QTest::newRow("exception") << BadNumber << QStringList{"%2", "%1/out/job.mos"}
                               << QStringList{"tick", "ok", "ok"}
                               << QStringList{SelectionTitle,
                                              "%3: Exception 'two' is not a valid floating point value",
                                              "Error: Error processing file (%2)"}
                               << "" << 1;
}

void ProgramStartTest::commandLineRun() {
    QFETCH(QString, input);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, seen);
    QFETCH(QString, saved);
    QFETCH(int, status);

    Scratch scratch;
    const QString folder = QFileInfo(scratch.Path("x")).path();
    QDir(folder).mkdir("out");
    const QString inputFile = scratch.Write("two.12da", input.toStdString());
    const auto fill = [&](QString text) {
        return text.replace("%1", folder)
            .replace("%2", inputFile)
            .replace("%3", QCoreApplication::applicationName());
    };

    WindowScript script;
    for (const QString& step : steps) {
        script.Then([&script, step, folder](QWidget* window) {
            if (step == "tick" || step == "tick all") {
                auto* selection = qobject_cast<TSelectModelsForm*>(window);
                for (int row = 0; row < (step == "tick" ? 1 : selection->ModelsListBox->count()); ++row)
                    selection->ModelsListBox->item(row)->setCheckState(Qt::Checked);
                selection->OKBtn->click();
            } else if (step == "cancel") {
                qobject_cast<QDialog*>(window)->reject();
            } else if (step == "ok") {
                qobject_cast<QMessageBox*>(window)->button(QMessageBox::Ok)->click();
            } else if (step.startsWith("save ")) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                script.Note("proposed " + QFileInfo(dialog->selectedFiles().value(0)).fileName());
                dialog->selectFile(folder + "/" + step.mid(5));
                static_cast<QDialog*>(dialog)->accept(); // as its Save or Open button
            } else if (step == "keep") {
                auto* dialog = qobject_cast<TOutputFileNameForm*>(window);
                script.Note("name " + dialog->edtFileName->text());
                dialog->btnOK->click();
            }
        });
    }

    std::vector<std::string> commandLine;
    for (const QString& argument : arguments)
        commandLine.push_back(fill(argument).toStdString());
    const int result = StartProgram(commandLine);

    QVERIFY(!script.WatchdogFired());
    QStringList expected;
    for (const QString& line : seen)
        expected.append(fill(line));
    // The main window never appears.
    QCOMPARE(script.Seen, expected);
    QVERIFY(script.AllAnswered());
    QCOMPARE(result, status);

    QStringList files = QDir(folder).entryList(QDir::Files);
    files.append(
        QDir(folder + "/out").entryList(QDir::Files).replaceInStrings(QRegularExpression("^"), "out/"));
    QStringList expectedFiles{"two.12da"};
    if (!saved.isEmpty())
        expectedFiles.append(saved);
    files.sort();
    expectedFiles.sort();
    QCOMPARE(files, expectedFiles);
    if (!saved.isEmpty()) {
        const QByteArray text = Scratch::Read(folder + "/" + saved);
        QVERIFY(text.startsWith("GENIO   TWO\r\n017,RADI\r\n"));
        QVERIFY(text.endsWith("999\r\nFINISH  \r\n"));
    }
    QVERIFY(!QApplication::overrideCursor());
}

// A name given on the command line is the whole name, double quotes and all; the main window's
// reading of quoted lists of names is for what is typed or dropped.
void ProgramStartTest::quotedNameOnTheCommandLine() {
    Scratch scratch;
    const QString input = scratch.Write(QStringLiteral("\"two\".12da"), TwoModels);
    const QString output = scratch.Path(QStringLiteral("out.mos"));
    WindowScript script;
    script
        .Then([](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            if (!selection)
                return Reject()(window);
            selection->ModelsListBox->item(0)->setCheckState(Qt::Checked);
            selection->OKBtn->click();
        })
        .Then([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog)
                return Reject()(window);
            dialog->selectFile(output);
            static_cast<QDialog*>(dialog)->accept();
        })
        .Then(Press(QMessageBox::Ok));
    // As a file manager in that folder passes it: the bare name, starting with its quote.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QFileInfo(input).path());
    const int status = StartProgram({QFileInfo(input).fileName().toStdString()});
    QDir::setCurrent(before);
    QVERIFY(!script.WatchdogFired());
    QCOMPARE(script.Seen, (QStringList{SelectionTitle, "File dialog: Save GENIO File",
                                       "Information: File processing completed"}));
    QCOMPARE(status, 0);
    QVERIFY(Scratch::Read(output).contains("080,kerb,"));
}

QTEST_MAIN(ProgramStartTest)
#include "ProgramStartTest.moc"
