// Shows each window of the desktop program and saves a picture of it:
//   genioconv-gui-screenshots FOLDER LARGE.12da SMALL.12da
// writes FOLDER/main-window.png (SMALL's name in the box, Recent offering it) and
// output-file-name.png (SMALL's GENIO name), then runs the program on the files:
// model-selection.png (SMALL's models with their contents, all ticked, and their plan),
// progress.png (LARGE converting, with Cancel, which is then pressed) and summary.png (SMALL
// converted and saved into a scratch folder, the details open). Without the files it pictures the
// first two windows with sample names. Run it under a display with a window manager
// (scripts/screenshots does), so that the title bars show.
#include "GuiTestSupport.h"
#include "app/ConvertForm.h"
#include "app/QtUserInterface.h"
#include "app/Settings.h"
#include "app/dialogs/ModelSelection.h"
#include "app/dialogs/SaveFileForm.h"
#include "app/widgets/PlanPreview.h"
#include "convert/UserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdio>

using namespace genioconv;
using namespace genioconv::testing;

namespace {

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window that is up (a dialog may be running its own event loop): pictured where it stands,
// with its frame when the screen can be read.
bool PictureShown(QWidget* window, const QString& file) {
    window->raise();
    window->activateWindow();
    Wait(1500);
    // On a busy machine the window manager may frame the window late: wait for its frame a while.
    for (int waited = 0; waited < 3000 && window->frameGeometry().height() <= window->height(); waited += 250)
        Wait(250);
    QPixmap picture;
    const QRect frame = window->frameGeometry();
    if (QScreen* screen = window->screen())
        picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (picture.isNull() || picture.size() != frame.size())
        picture = window->grab();
    const bool saved = picture.save(file);
    std::printf("%s %dx%d%s\n", qPrintable(file), picture.width(), picture.height(),
                saved ? "" : " NOT SAVED");
    return saved;
}

// The model selection answered with All and OK.
void TickAllAndOk(QWidget* window) {
    auto* selection = qobject_cast<TSelectModelsForm*>(window);
    selection->AllBtn->click();
    selection->OKBtn->click();
}

// A window shown for its picture and hidden again.
bool Picture(QWidget* window, const QString& file) {
    window->show();
    const bool saved = PictureShown(window, file);
    window->hide();
    Wait(200);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("genioconv-gui")); // as the program calls itself
    QtUserInterface::ProgressDelay = 0; // the progress of the large file shows at once
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    bool ok = true;

    TOutputFileNameForm outputForm;
    const bool files = argc >= 4;
    const QString large = files ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString small = files ? QString::fromLocal8Bit(argv[3]) : QString();

    // The main window as it opens after the small file was converted: its name in the box, and
    // Recent offering it. Then the output file name window proposing its GENIO name. (Without
    // files, sample names.) These are pictured first, while the window manager frames at once.
    {
        TConvertForm convertForm(&outputForm);
        if (files)
            RememberRecentFile(QFileInfo(small).absoluteFilePath());
        convertForm.UpdateRecentFiles();
        convertForm.FileNameEdit->setText(
            files ? small : QStringLiteral("/home/designer/projects/bypass/bypass-design.12da"));
        ok = Picture(&convertForm, folder + "/main-window.png") && ok;
    }
    outputForm.FileName =
        files ? (QFileInfo(small).path() + "/" + QFileInfo(small).completeBaseName() + ".mos").toStdString()
              : "/home/designer/projects/bypass/out/bypass-design.mos";
    ok = Picture(&outputForm, folder + "/output-file-name.png") && ok;
    if (!files)
        return ok ? 0 : 1;

    // The selection of the small file, a real export of roads: every model ticked, their plan drawn
    // at the size the dialog opens at; then Cancel.
    TConvertForm runForm(&outputForm);
    runForm.show();
    Wait(500);
    runForm.FileNameEdit->setText(small);
    {
        WindowScript script(600);
        script.Then([&](QWidget* window) {
            auto* selection = qobject_cast<TSelectModelsForm*>(window);
            for (int row = 0; row < selection->ModelsListBox->count(); ++row)
                selection->SetTicked(row, true);
            selection->ModelsListBox->setCurrentRow(0);
            QSignalSpy ready(selection->Plan, &TPlanPreview::DrawingReady);
            while (selection->Plan->Building() || !selection->Plan->Drawing())
                if (!ready.wait(60000))
                    break;
            ok = PictureShown(selection, folder + "/model-selection.png") && ok;
            selection->CancelBtn->click();
        });
        runForm.ConvertBtnClick();
    }

    // The large file converting: its progress with Cancel, which stops it.
    runForm.FileNameEdit->setText(large);
    {
        WindowScript script(600);
        script.Then(TickAllAndOk).Then([&](QWidget* window) {
            ok = PictureShown(window, folder + "/progress.png") && ok;
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->text().remove('&') == QStringLiteral("Cancel"))
                    button->click();
        });
        runForm.ConvertBtnClick();
    }

    // The small file saved: the completion box with its details.
    QTemporaryDir scratch;
    runForm.FileNameEdit->setText(small);
    {
        WindowScript script(600);
        script.Then(TickAllAndOk)
            .Then([&](QWidget* window) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                dialog->selectFile(scratch.filePath(QFileInfo(small).completeBaseName() + ".mos"));
                static_cast<QDialog*>(dialog)->accept();
            })
            .Then([&](QWidget* window) {
                ok = PictureShown(window, folder + "/summary.png") && ok;
                static_cast<QDialog*>(window)->accept();
            });
        runForm.ConvertBtnClick();
    }

    return ok ? 0 : 1;
}
